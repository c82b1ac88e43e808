// The shared progress window through its six functions, on the offscreen platform.

#include "common/ShortcutCheck.h"
#include "core/NvkProgress.h"
#include "forms/NvkProgressFrm.h"
#include "platform/Errors.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <cmath>

namespace {

const QString kCaption = QStringLiteral("Por favor espere ...");

// Looks the shared window up by object name among the top-level widgets, because the functions
// under test hand out levels and not the window. Gives null when there is none.
TNvkfrmProgress *progressWindow()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (widget->objectName() == QLatin1String("NvkfrmProgress"))
            return qobject_cast<TNvkfrmProgress *>(widget);
    }
    return nullptr;
}

// These helpers need an open window, as progressWindow() is used without a check. For a level that
// has no bar or label they give null, which endingLevelOneKeepsTheSize relies on.
QProgressBar *bar(int level) { return progressWindow()->findChild<QProgressBar *>(QStringLiteral("bar%1").arg(level)); }
QLabel *label(int level) { return progressWindow()->findChild<QLabel *>(QStringLiteral("label%1").arg(level)); }
QPushButton *cancelButton() { return progressWindow()->findChild<QPushButton *>(QStringLiteral("btnCancelar")); }
int barCount() { return int(progressWindow()->findChildren<QProgressBar *>().size()); }
QRect screenRect() { return QGuiApplication::primaryScreen()->geometry(); }

double luminance(const QColor &colour)
{
    // Undoes the gamma curve of an sRGB channel, with a straight line near black. The three
    // weights add up to 1, so black gives 0 and white 1.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The contrast ratio of two colours as readability guidelines measure it: 1 (none) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // Larger over smaller, so the order of the arguments does not matter. White on black gives
    // 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark desktop theme as one is handed to the program, its highlighted text hardly showing on its
// highlight.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3b));
    dark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Base, QColor(0x23, 0x26, 0x29));
    dark.setColor(QPalette::AlternateBase, QColor(0x31, 0x36, 0x3b));
    dark.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    dark.setColor(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
    // With the text colour below this pair reaches a contrast of only about 2.4, so a bar that
    // took both from the theme unchanged would fail the 4.5 asked for in countReadsInBothThemes.
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    return dark;
}

}  // namespace

// Opens levels with BeginProgress, moves them with the step, position and maximum functions, and
// reads the result from the real widgets found by name. The window is shared by the whole process
// and lives from the first BeginProgress until level 0 ends, so a case that left it open would
// hand its levels, width and cancelled state to the next; cleanup prevents that. Pixel positions
// are part of what is checked, so a change of layout has to be followed here.
class NvkProgressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Ending level 0 closes the window whatever levels are still open. This runs after failed
        // cases too, which may have stopped halfway.
        while (ProgressWindowExists())
            EndProgress(0);
    }

    void windowAsDesigned()
    {
        QVERIFY(!ProgressWindowExists());
        QCOMPARE(BeginProgress(10, QStringLiteral("Uno"), 3, QStringLiteral("Título"), false), 0);
        QVERIFY(ProgressWindowExists());
        TNvkfrmProgress *window = progressWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Título"));
        const Qt::WindowFlags flags = window->windowFlags();
        // The mask keeps the window's type and leaves out the hints, which are checked one by one
        // below.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(!(flags
                  & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                     | Qt::WindowSystemMenuHint)));
        QCOMPARE(window->minimumSize(), window->maximumSize());  // not resizable

        QPushButton *cancel = cancelButton();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("&Cancelar"));
        QCOMPARE(cancel->size(), QSize(75, 25));
        // The button exists from the start and is merely hidden, so its text and size can be
        // checked before any work allows cancelling.
        QVERIFY(!cancel->isVisible());
    }

    // "Cancelar", shown when the work can be cancelled, has an Alt key.
    void everyButtonHasItsOwnAltKey()
    {
        BeginProgress(5, QStringLiteral("Generando fidelos ..."), 3, kCaption, true);
        QVERIFY(cancelButton()->isVisible());
        const QStringList faults = ShortcutCheck::Faults(progressWindow());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void barsAndLabelsStackOneRowPerLevel()
    {
        // The levels are left open on purpose, so each round adds a row below the earlier ones.
        for (int level = 0; level < 3; ++level) {
            QCOMPARE(BeginProgress(10, QStringLiteral("Nivel %1").arg(level), 3, kCaption, false), level);
            TNvkfrmProgress *window = progressWindow();
            QCOMPARE(window->width(), 271);
            // 40 pixels a row plus 24 for the margins: 64, 104 and 144 for one, two and three
            // levels.
            QCOMPARE(window->height(), 40 * (level + 1) + 24);
            // The bars start at y 23, 63 and 103, and a width of 271 - 32 = 239 leaves 16 pixels
            // on either side.
            QCOMPARE(bar(level)->geometry(), QRect(16, 40 * level + 23, 271 - 32, 16));
            QCOMPARE(label(level)->pos(), QPoint(16, 40 * level + 8));
            QCOMPARE(label(level)->text(), QStringLiteral("Nivel %1").arg(level));
            QCOMPARE(bar(level)->maximum(), 10);
            QCOMPARE(bar(level)->value(), 0);
            const QRect screen = screenRect();
            // The window is centred again each time it grows: 40 pixels more in height move its
            // top up by 20.
            QCOMPARE(window->pos(), QPoint(screen.x() + (screen.width() - 271) / 2,
                                           screen.y() + (screen.height() - window->height()) / 2));
        }
    }

    void barIsDrawnInNavy()
    {
        BeginProgress(4, QStringLiteral("Color"), 3, kCaption, false);
        SetProgressPosition(0, 4);
        const QImage image = progressWindow()->grab().toImage();
        // The bar's geometry is relative to the window, and so are the pixels of the grabbed
        // image.
        const QRect barRect = bar(0)->geometry();
        // A point inside the full bar, left of its centred percentage text.
        QCOMPARE(image.pixelColor(barRect.left() + 6, barRect.center().y()), QColor(0, 0, 128));
    }

    // "n de N" in the bar, and the time left at the pace so far once a second of work is measured.
    void barCountsAndTellsTheTimeLeft()
    {
        const int level = BeginProgress(10, QStringLiteral("Generando fidelos ..."), 3, kCaption, true);
        QCOMPARE(bar(level)->text(), QStringLiteral("0 de 10"));
        for (int i = 0; i < 3; ++i)
            StepProgress(level);
        // Just the beginning is compared, since on a slow machine a second may already have passed
        // and the time left would follow.
        QVERIFY2(bar(level)->text().startsWith(QStringLiteral("3 de 10")), qPrintable(bar(level)->text()));
        // Passes the second needed for a pace; the next step then rewrites the text. The exact
        // time depends on the machine, so the pattern checks its form alone.
        QTest::qWait(1100);
        StepProgress(level);
        static const QRegularExpression timeLeft(QStringLiteral("^4 de 10, faltan \\d+:\\d\\d:\\d\\d$"));
        QVERIFY2(timeLeft.match(bar(level)->text()).hasMatch(), qPrintable(bar(level)->text()));
        SetProgressPosition(level, 10);
        // With nothing left to do, the time left disappears from the text.
        QCOMPARE(bar(level)->text(), QStringLiteral("10 de 10"));
        // A higher maximum turns finished work into unfinished work again, so a time left may
        // return after the count.
        SetProgressMax(level, 20);
        QVERIFY2(bar(level)->text().startsWith(QStringLiteral("10 de 20")), qPrintable(bar(level)->text()));
    }

    void countReadsInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("position");
        QTest::newRow("light theme, over the empty bar") << false << 0;
        // 120 is the maximum used below, so this row has the filled part behind the whole text.
        QTest::newRow("light theme, over the filled bar") << false << 120;
        QTest::newRow("dark theme, over the empty bar") << true << 0;
        QTest::newRow("dark theme, over the filled bar") << true << 120;
    }

    // The text over the bar stands out from what lies behind it as readable text must (a contrast of at
    // least 4.5), in a light and in a dark desktop theme.
    void countReadsInBothThemes()
    {
        QFETCH(bool, dark);
        QFETCH(int, position);
        // The palette belongs to the whole application. It is put back before the check at the
        // end, because a failing QVERIFY2 leaves the method at once and would pass the dark theme
        // on to later cases.
        const QPalette before = QApplication::palette();
        // Set before BeginProgress, so that the window is created under the theme being tested.
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        const int level = BeginProgress(120, QStringLiteral("Generando fidelos ..."), 3, kCaption, true);
        SetProgressPosition(level, position);
        // Grabbed before the optional pictures below, which move the bar and change its text; the
        // measurement does not see those changes.
        const QImage image = bar(level)->grab().toImage();
        // Names an existing folder to save pictures for looking at; without the variable this
        // block is skipped and the case takes no extra time.
        const QString shots = qEnvironmentVariable("FIDELOS_PROGRESS_SCREENSHOTS");
        if (!shots.isEmpty()) {
            // The row at 0 is moved to 37 so that its picture shows a partly filled bar.
            SetProgressPosition(level, position == 0 ? 37 : position);
            QTest::qWait(1100);
            // A step of 0 leaves the position alone but renews the text, now that a second has
            // passed and a time left can be told.
            StepProgress(level, 0);
            progressWindow()->grab().save(shots
                                          + QStringLiteral("/%1-%2.png").arg(dark ? "oscuro" : "claro").arg(position));
        }
        QApplication::setPalette(before);

        // Inside the frame: the most frequent colour is what lies behind the text; the text's own pixels are
        // those farthest from it.
        QHash<QRgb, int> counts;
        // Three pixels are cut from each side so that the frame's colours do not enter the count.
        const QRect inside = image.rect().adjusted(3, 3, -3, -3);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++counts[image.pixel(x, y)];
        // Any colour will do to start with, as the loop replaces it by a more frequent one; on a
        // tie the one found first stays.
        QRgb behind = counts.constBegin().key();
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            if (it.value() > counts.value(behind))
                behind = it.key();
        // 1 is the lowest ratio possible. Smoothed edges of the letters are blends with the
        // background and score lower, so the maximum finds the solid colour of the text.
        double best = 1;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            best = std::max(best, contrast(QColor(it.key()), QColor(behind)));
        QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("contrast %1 behind %2").arg(best).arg(QColor(behind).name())));
    }

    void cancelButtonSetsTheHeight()
    {
        BeginProgress(5, QStringLiteral("Generando fidelos ..."), 3, kCaption, true);
        QPushButton *cancel = cancelButton();
        QVERIFY(cancel->isVisible());
        // The button takes the place where the window would otherwise end, 40 + 24 = 64, and adds
        // its own 25 pixels and a margin of 16: 105 in all.
        QCOMPARE(cancel->geometry(), QRect(97, 64, 75, 25));
        QCOMPARE(progressWindow()->height(), 64 + 25 + 16);

        // The false of a nested level does not take back the button that the outer level offered.
        BeginProgress(5, QStringLiteral("Anidado"), 3, kCaption, false);  // stays visible, moves below bar 1
        QVERIFY(cancel->isVisible());
        QCOMPARE(cancel->geometry(), QRect(97, 104, 75, 25));
        QCOMPARE(progressWindow()->height(), 104 + 25 + 16);
    }

    void longTextWidensAndRecentres_data()
    {
        QTest::addColumn<int>("letters");
        QTest::newRow("wider than the window") << 60;
        QTest::newRow("wider than the screen") << 400;
    }

    void longTextWidensAndRecentres()
    {
        QFETCH(int, letters);
        // W is a wide letter: 60 of them outgrow the 271 pixels, 400 the screen as well.
        BeginProgress(10, QString(letters, QLatin1Char('W')), 3, kCaption, true);
        TNvkfrmProgress *window = progressWindow();
        const QRect screen = screenRect();
        // The label's width plus the two margins of 16, but no wider than the screen.
        const int expectedWidth = std::min(label(0)->width() + 32, screen.width());
        QVERIFY(expectedWidth > 271);
        QCOMPARE(window->width(), expectedWidth);
        QCOMPARE(window->x(), screen.x() + (screen.width() - expectedWidth) / 2);
        QCOMPARE(bar(0)->width(), expectedWidth - 32);  // bars stretch with the window
        // The Cancel button, anchored to the top only, keeps its centre at the same fraction of the width.
        QCOMPARE(cancelButton()->x(), 134 * expectedWidth / 271 - 37);

        // The width never goes back within this case: neither a short text on a new level nor a
        // shorter one on the first level narrows the window, so it does not jump about while work
        // goes on.
        BeginProgress(10, QStringLiteral("corto"), 3, kCaption, false);
        StepProgress(0, 1, QStringLiteral("más corto"));
        QCOMPARE(window->width(), expectedWidth);
        QCOMPARE(bar(1)->geometry(), QRect(16, 63, expectedWidth - 32, 16));
    }

    void endingLevelOneKeepsTheSize()
    {
        BeginProgress(10, QStringLiteral("Uno"), 3, kCaption, false);
        BeginProgress(10, QStringLiteral("Dos"), 3, kCaption, false);
        const QRect geometry = progressWindow()->geometry();

        EndProgress(1);
        QVERIFY(ProgressWindowExists());
        QCOMPARE(barCount(), 1);
        // The label goes together with its bar, at once, so the lookup by name finds nothing.
        QVERIFY(!label(1));
        QCOMPARE(progressWindow()->geometry(), geometry);

        // The freed level is handed out again and fills the empty row, which is why the window
        // need not grow.
        QCOMPARE(BeginProgress(7, QStringLiteral("Otra vez"), 3, kCaption, false), 1);
        QCOMPARE(bar(1)->geometry(), QRect(16, 63, 271 - 32, 16));
        QCOMPARE(label(1)->pos(), QPoint(16, 48));
        QCOMPARE(label(1)->text(), QStringLiteral("Otra vez"));
        QCOMPARE(progressWindow()->geometry(), geometry);
    }

    void positionStaysWithinTheRange()
    {
        const int level = BeginProgress(3, QStringLiteral("Pasos"), 3, kCaption, false);
        // Five steps on a maximum of 3: the last two change nothing.
        for (int i = 0; i < 5; ++i)
            StepProgress(level);
        QCOMPARE(bar(level)->value(), 3);
        QCOMPARE(label(level)->text(), QStringLiteral("Pasos"));  // an empty text keeps the label

        // A negative step goes back and stops at 0 instead of reaching -7.
        StepProgress(level, -10, QStringLiteral("Nuevo texto"));
        QCOMPARE(bar(level)->value(), 0);
        QCOMPARE(label(level)->text(), QStringLiteral("Nuevo texto"));

        SetProgressPosition(level, 99);
        QCOMPARE(bar(level)->value(), 3);
        // Lowering the maximum below the position pulls the position down with it, here from 3 to
        // 2.
        SetProgressMax(level, 2);
        QCOMPARE(bar(level)->maximum(), 2);
        QCOMPARE(bar(level)->value(), 2);
        // After the maximum is raised the position may go beyond the old limits, so none of them
        // may be kept elsewhere.
        SetProgressMax(level, 1000);
        SetProgressPosition(level, 500);
        QCOMPARE(bar(level)->value(), 500);
    }

    void cancelGreysAtOnceAndLastsUntilLevelZeroEnds()
    {
        BeginProgress(5, QStringLiteral("Generando fidelos ..."), 3, kCaption, true);
        BeginProgress(5, QStringLiteral("Anidado"), 3, kCaption, false);
        QVERIFY(!ProgressCancelled());

        QPushButton *cancel = cancelButton();
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Greyed before the work has reacted, which tells the user that the click was taken.
        QVERIFY(!cancel->isEnabled());
        QVERIFY(ProgressCancelled());

        // The request has to outlive the nested level, otherwise the outer loop would not learn of
        // it and would carry on.
        EndProgress(1);
        QVERIFY(ProgressCancelled());
        QVERIFY(cancel->isVisible());

        EndProgress(0);
        // The state ends with the window, so the next piece of work does not start out cancelled.
        QVERIFY(!ProgressCancelled());

        BeginProgress(5, QStringLiteral("Nueva ventana"), 3, kCaption, false);
        QVERIFY(!ProgressCancelled());
        // isVisibleTo looks at the button's own state, whether or not the window itself is on the
        // screen.
        QVERIFY(!cancelButton()->isVisibleTo(progressWindow()));
        QVERIFY(cancelButton()->isEnabled());
    }

    void fourthLevelHasNoBar()
    {
        for (int level = 0; level < 3; ++level)
            QCOMPARE(BeginProgress(10, QStringLiteral("Nivel %1").arg(level), 3, kCaption, false), level);
        const QRect geometry = progressWindow()->geometry();

        // With three levels allowed, the fourth still gets its number but no row, and its wish for
        // a Cancel button is passed over too.
        QCOMPARE(BeginProgress(10, QStringLiteral("Cuarto"), 3, kCaption, true), 3);
        QCOMPARE(barCount(), 3);
        QCOMPARE(progressWindow()->geometry(), geometry);
        QVERIFY(!cancelButton()->isVisibleTo(progressWindow()));
        // Calls for a level without a bar are ignored; none of them may spill over to the three
        // bars above, as the loop checks.
        StepProgress(3, 1, QStringLiteral("nada"));
        SetProgressPosition(3, 5);
        SetProgressMax(3, 1);
        for (int level = 0; level < 3; ++level) {
            QCOMPARE(bar(level)->value(), 0);
            QCOMPARE(label(level)->text(), QStringLiteral("Nivel %1").arg(level));
        }

        EndProgress(3);
        QCOMPARE(barCount(), 3);
        // The fourth level is counted although it is not drawn: ended and begun again, it gets the
        // number 3 once more.
        QCOMPARE(BeginProgress(10, QStringLiteral("Cuarto otra vez"), 3, kCaption, false), 3);
    }

    void endingLevelZeroDestroysTheWindow()
    {
        BeginProgress(10, QStringLiteral("Uno"), 3, kCaption, false);
        BeginProgress(10, QStringLiteral("Dos"), 3, kCaption, false);
        const QPointer<TNvkfrmProgress> window = progressWindow();
        // Level 1 is still open here; ending level 0 takes everything with it.
        EndProgress(0);
        QVERIFY(!ProgressWindowExists());
        // A QPointer turns null when its object is destroyed, so this shows that the window is
        // gone when EndProgress returns, not later in the event loop.
        QVERIFY(window.isNull());

        // Without a window every operation does nothing.
        StepProgress(0, 1, QStringLiteral("x"));
        SetProgressPosition(0, 1);
        SetProgressMax(0, 1);
        EndProgress(0);
        QVERIFY(!ProgressCancelled());
        QVERIFY(!ProgressWindowExists());
    }

    void wrongArgumentsRaise_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("levels");
        QTest::newRow("negative max") << -1 << 3;
        QTest::newRow("no levels") << 5 << 0;
    }

    void wrongArgumentsRaise()
    {
        QFETCH(int, max);
        QFETCH(int, levels);
        // Either argument alone is enough to raise: a maximum below 0, or no levels at all.
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, BeginProgress(max, QStringLiteral("x"), levels, kCaption, false));
        QVERIFY(!ProgressWindowExists());  // no hidden window is left behind

        QCOMPARE(BeginProgress(5, QStringLiteral("Uno"), 3, kCaption, false), 0);
        // The same wrong call with a window open must leave it there and use up no level, so the
        // next proper call gets 1 and not 2.
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, BeginProgress(max, QStringLiteral("x"), levels, kCaption, false));
        QVERIFY(ProgressWindowExists());
        QCOMPARE(BeginProgress(5, QStringLiteral("Dos"), 3, kCaption, false), 1);
    }

    void focusComesBack()
    {
        QWidget form;
        auto *edit = new QLineEdit(&form);
        auto *other = new QLineEdit(&form);
        other->move(0, 40);
        form.show();
        // Keyboard focus is reported for the active window, so the form has to be active before
        // focusWidget() can be compared.
        QApplication::setActiveWindow(&form);
        edit->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), edit);

        BeginProgress(5, QStringLiteral("Uno"), 3, kCaption, false);
        // The focus is moved to the other field while the window is open, to tell the two apart:
        // the field that had it when BeginProgress was called gets it back, not the one that has
        // it at the end.
        QApplication::setActiveWindow(&form);
        other->setFocus();
        QCOMPARE(QApplication::focusWidget(), other);
        EndProgress(0);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    void destroyedFocusOwnerIsNotTouched()
    {
        // On the heap so that it can be deleted while the progress window is still open.
        auto *form = new QWidget;
        auto *edit = new QLineEdit(form);
        form->show();
        QApplication::setActiveWindow(form);
        edit->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(form));

        BeginProgress(5, QStringLiteral("Uno"), 3, kCaption, false);
        // The field goes with its form, so EndProgress has to notice that the widget it would give
        // the focus to no longer exists.
        delete form;
        EndProgress(0);
        QVERIFY(!ProgressWindowExists());
    }

    void stayOnTopKeepsThePlace()
    {
        // A window of its own, outside the shared functions: cleanup does not see it, and it is
        // destroyed when the method ends.
        TNvkfrmProgress window;
        window.AddBar(3, QStringLiteral("Uno"), 3, true, false);
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window.isVisible());
        const QRect geometry = window.geometry();

        window.SetStayOnTop(false);
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Qt hides a window when its flags change, so it has to be shown again, and in the same
        // place, for the user not to notice.
        QVERIFY(window.isVisible());
        QCOMPARE(window.geometry(), geometry);
    }
};

QTEST_MAIN(NvkProgressTest)
#include "test_NvkProgress.moc"
