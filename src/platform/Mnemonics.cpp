#include "platform/Mnemonics.h"

#include <QSet>

namespace {

// The letter a "&" marks in Label, or a null character when it has none ("&&", or "&" before a space, is
// the sign itself).
QChar Marked(const QString &Label)
{
    for (qsizetype i = 0; i + 1 < Label.size(); ++i) {
        if (Label.at(i) != QLatin1Char('&'))
            continue;
        if (Label.at(i + 1).isLetterOrNumber())
            return Label.at(i + 1).toLower();
        ++i;
    }
    return {};
}

// Where the first free letter of Label is: word starts first, then any letter; -1 when none is free.
qsizetype FreeLetter(const QString &Label, const QSet<QChar> &Taken)
{
    const auto free = [&](qsizetype i) { return Label.at(i).isLetter() && !Taken.contains(Label.at(i).toLower()); };
    for (qsizetype i = 0; i < Label.size(); ++i) {
        if ((i == 0 || Label.at(i - 1).isSpace()) && free(i))
            return i;
    }
    for (qsizetype i = 0; i < Label.size(); ++i) {
        if (free(i))
            return i;
    }
    return -1;
}

}  // namespace

QStringList WithMnemonics(const QStringList &Labels)
{
    QSet<QChar> taken;
    for (const QString &label : Labels) {
        if (const QChar letter = Marked(label); !letter.isNull())
            taken.insert(letter);
    }
    QStringList result;
    for (const QString &label : Labels) {
        QString marked = label;
        if (Marked(label).isNull()) {
            marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
            const qsizetype at = FreeLetter(marked, taken);
            if (at >= 0) {
                taken.insert(marked.at(at).toLower());
                marked.insert(at, QLatin1Char('&'));
            }
        }
        result << marked;
    }
    return result;
}
