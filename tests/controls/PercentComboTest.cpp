/*
 * Checks a percentage combo box from two sides: values set by code, and values that come from
 * typing, leaving the box, picking a row or turning the wheel. Where reports matter, a callback
 * appends to a log, which shows what counts as a change and what stays silent. A text is
 * normalised first, then read as a number and limited to bounds taken from the preset rows.
 */
#include <controls/UZorvPercentCombo.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QAbstractItemView>

#include <gtest/gtest.h>

namespace {

struct TChangeLog
{
    int Notify = 0;
    QList<int> Values;
};

// Sends the focus-out event directly, so the box takes over its text without the test needing real
// window focus. The event is handled before the call returns, so results can be checked at once.
void Leave(TPercentComboEdit &ABox)
{
    QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&ABox, &Out);
}

// Backspace empties the box only because the whole text is selected first. With an empty AText the
// box therefore stays empty, which is how the fallback case is set up.
void TypeInto(TPercentComboEdit &ABox, const QString &AText)
{
    ABox.lineEdit()->selectAll();
    QTest::keyClick(&ABox, Qt::Key_Backspace);
    QTest::keyClicks(&ABox, AText);
}

} // namespace

TEST(PercentCombo, PresetsGiveTheBoundsAndCodeSetValuesReportNothing)
{
    TPercentComboEdit Box;
    TChangeLog Log;
    Box.OnChangeProc = [&](int v) { Log.Values << v; };
    EXPECT_EQ(Box.Items().size(), 14);
    EXPECT_EQ(Box.Items().first(), "6%");
    EXPECT_EQ(Box.Items().last(), "400%");
    EXPECT_EQ(Box.MinValue(), 6);
    EXPECT_EQ(Box.MaxValue(), 400);
    EXPECT_EQ(Box.maxVisibleItems(), 14);
    // Values outside the presets are limited on the way in: 1000 becomes 400 and 3 becomes 6.
    Box.SetValue(1000);
    EXPECT_EQ(Box.Text(), "400%");
    Box.SetValue(3);
    EXPECT_EQ(Box.Text(), "6%");
    Box.SetValue(50);
    EXPECT_EQ(Box.Text(), "50%");
    EXPECT_TRUE(Log.Values.isEmpty());
}

TEST(PercentCombo, ValueReadsTheNormalisedText)
{
    struct Case
    {
        QString Text;
        int Value;
    };
    // A zero or a text without digits reads as 100 and is not raised to the minimum, while "05%"
    // is 5 and so becomes 6. Reading stops at the percent sign: "12%3" is 12.
    const Case Cases[] = {
        {"0%", 100},  {"05%", 6},    {"", 100},   {"%", 100},    {"150", 150},
        {"9999", 400}, {"80%", 80},  {"12%3", 12}, {"007", 7},
    };
    TPercentComboEdit Box;
    for (const Case &c : Cases) {
        Box.lineEdit()->setText(c.Text);
        EXPECT_EQ(Box.Value(), c.Value) << c.Text.toStdString();
    }
    EXPECT_EQ(TPercentComboEdit::NormalizeText("  0050%12 "), "50%");
    EXPECT_EQ(TPercentComboEdit::NormalizeText("000%"), "");
}

TEST(PercentCombo, TypingOnlyTakesDigitsAndPercentFourAtMost)
{
    TPercentComboEdit Box;
    Box.show();
    // The letters are refused. Of the remaining 1, 2, %, 3 and 4 only the first four fit, so the 4
    // is lost.
    TypeInto(Box, "1a2b%34");
    EXPECT_EQ(Box.Text(), "12%3");
}

TEST(PercentCombo, LeavingTheBoxShowsTheLimitedNumberAndReports)
{
    TPercentComboEdit Box;
    TChangeLog Log;
    Box.OnChangeProc = [&](int v) { Log.Values << v; };
    // This 80 stays the fallback for an empty text even after 50 has been typed and reported.
    Box.SetValue(80);
    Box.show();
    TypeInto(Box, "50");
    EXPECT_TRUE(Log.Values.isEmpty()); // typing alone reports nothing
    Leave(Box);
    EXPECT_EQ(Box.Text(), "50%");
    EXPECT_EQ(Log.Values, QList<int>{50});

    // An empty text falls back to the last value code set.
    TypeInto(Box, "");
    Leave(Box);
    EXPECT_EQ(Box.Text(), "80%");
    EXPECT_EQ(Log.Values, (QList<int>{50, 80}));

    TypeInto(Box, "999");
    QTest::keyClick(&Box, Qt::Key_Return);
    EXPECT_EQ(Box.Text(), "400%");
    EXPECT_EQ(Log.Values.last(), 400);
}

TEST(PercentCombo, OnChangeWinsOverTheProcedure)
{
    TPercentComboEdit Box;
    TChangeLog Log;
    Box.OnChangeProc = [&](int v) { Log.Values << v; };
    Box.OnChange = [&](QObject *s) {
        EXPECT_EQ(s, &Box);
        ++Log.Notify;
    };
    Box.SetText("125%");
    EXPECT_EQ(Log.Notify, 1);
    EXPECT_TRUE(Log.Values.isEmpty());
    Box.SetText("125%"); // the same text is no change
    EXPECT_EQ(Log.Notify, 1);
    Box.SetAllowCauseChange(false);
    Box.SetText("150%");
    EXPECT_EQ(Log.Notify, 1);
}

TEST(PercentCombo, PickingARowReportsIt)
{
    TPercentComboEdit Box;
    TChangeLog Log;
    Box.OnChangeProc = [&](int v) { Log.Values << v; };
    Box.show();
    // Starting at row 0, one Down in the list reaches row 1, "12%". Setting the row from code is
    // not reported, so 12 is the only entry.
    Box.setCurrentIndex(0);
    QTest::keyClick(&Box, Qt::Key_Down, Qt::AltModifier);
    QWidget *Popup = Box.view();
    ASSERT_TRUE(Popup);
    QTest::keyClick(Popup, Qt::Key_Down);
    QTest::keyClick(Popup, Qt::Key_Return);
    EXPECT_EQ(Box.Text(), "12%");
    EXPECT_EQ(Log.Values, QList<int>{12});
}

TEST(PercentCombo, AWheelTurnReportsShortlyAfter)
{
    TPercentComboEdit Box;
    TChangeLog Log;
    Box.OnChangeProc = [&](int v) { Log.Values << v; };
    Box.show();
    Box.setCurrentIndex(5);
    const QPointF At(5, 5);
    QWheelEvent Turn(At, Box.mapToGlobal(At), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Box, &Turn);
    EXPECT_EQ(Box.Text(), "66%");
    // The report comes later, from the event loop, so the test waits for it; the ten seconds only
    // bound a failing run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Log.Values.isEmpty(); }, 10000));
    ASSERT_EQ(Log.Values.size(), 1);
    EXPECT_EQ(Log.Values.first(), 66);
}

TEST(PercentCombo, EmptyItemsGiveZeroToHundred)
{
    TPercentComboEdit Box;
    Box.SetItems({});
    EXPECT_EQ(Box.MinValue(), 0);
    EXPECT_EQ(Box.MaxValue(), 100);
    // A number in the middle row sets no bound when the first and last rows are not numbers.
    Box.SetItems({"x", "25%", "y"});
    EXPECT_EQ(Box.MinValue(), 0);
    EXPECT_EQ(Box.MaxValue(), 100);
    Box.SetItems({"10%", "20%"});
    EXPECT_EQ(Box.MinValue(), 10);
    EXPECT_EQ(Box.MaxValue(), 20);
    // Setting -1 lifts a bound, so 5000 is read unchanged.
    Box.SetMinValue(-1);
    Box.SetMaxValue(-1);
    Box.lineEdit()->setText("5000");
    EXPECT_EQ(Box.Value(), 5000);
}
