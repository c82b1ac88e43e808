#pragma once
// The airing check's test set (made by build_test_set.sh beside this file) and the figures of a run over
// it: how many aired spots were verified, how far the offsets were off, how cut-offs and negatives came
// out. Shared by the test and by the method comparison in bench/.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace TestSet {

struct Case {
    int id = 0;
    QString kind;  // aired, hour, midnight, partial, silence, other, twin, cutdown, norecording, compressed, masked,
                   // wrongversion, rightversion, truncated, damaged
    QString reference;  // absolute path
    QDateTime logged;
    double duration = 0;    // seconds
    QString expected;       // verified, partial, not_found, not_verified, no_recording
    double trueOffset = 0;  // seconds from logged to where it really starts
    double airedFraction = 1;
    QString otherVersion;  // absolute path of the campaign's other version; empty when it has none
    double tempo = 1;      // how much faster it aired
};

// Runs the builder into folder (cases, seed, spot length); an error text, empty on success.
QString build(const QString &folder, int cases, int seed, int spotSeconds);
// Runs the builder for a day of airings (airings of spots in hour-long recordings); an error text.
QString buildDay(const QString &folder, int airings, int hours, int seed, int spotSeconds);

// The cases of a built set; an error text in error when the manifest cannot be read.
QList<Case> read(const QString &folder, QString &error);

// The archive of a built set.
QString recordings(const QString &folder);

struct Figures {
    int aired = 0, verified = 0;           // spots that aired whole; of them verified
    QList<double> offsetErrors;            // |offset - true offset| of the verified ones
    int cutOff = 0, reportedPartial = 0;   // spots cut off; of them reported partial
    int negatives = 0, falseVerified = 0;  // negatives (other audio, silence, no recording); verified
    int noRecording = 0, reportedNoRecording = 0;
    QStringList misses;  // one line per case that missed its goal

    void add(const Case &c, const QString &status, std::optional<double> offset);
    double verifiedPercent() const;
    double partialPercent() const;
    double medianOffsetError() const;
    double maxOffsetError() const;
    QString summary() const;
};

}  // namespace TestSet
