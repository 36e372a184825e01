/*
 * Tests number entry at two levels: TNumberModel, which verifies a text against type, range and
 * last accepted value, and the widgets TNumberEdit and TNumberComboEdit, which feed it on Enter,
 * on leaving the field, on closing the list or from code. OldText is the link between entries, so
 * many tests set it directly instead of going through a focus change. Verify handlers report
 * whether the entry was accepted, and change handlers count notifications.
 */
#include <controls/VaskNumbers.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include "InputSim.h"
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

struct TVerifyLog
{
    int Count = 0;
    // Starts as true, so a false can only come from a report.
    bool Last = true;
    TNumberEditVerifyEvent Handler()
    {
        // The handler holds a pointer to this log, so the log must stay alive and in place for as
        // long as it can be called.
        return [this](TNumberModel *, bool v) {
            ++Count;
            Last = v;
        };
    }
};

TNumberModel IntModel(int AMin, int AMax, const QString &AOld)
{
    TNumberModel m;
    m.SetMinValue(AMin);
    m.SetMaxValue(AMax);
    m.SetOldText(AOld);
    return m;
}

} // namespace

// One row per entry: what the model shows and reports after verifying it.
TEST(NumberModel, VerifyTable)
{
    struct Case
    {
        TNumValueType Type;
        QString Old;
        QString Entry;
        bool AllowEmpty;
        QString Text;
        bool Valid;
        QString OldAfter;
    };
    // An entry outside 0 to 100 shows the nearest bound, is reported false and leaves OldText
    // alone: 150 shows 100 while OldText stays 10. An accepted entry also becomes the new OldText.
    const Case cases[] = {
        {TNumValueType::Integer, "10", "150", false, "100", false, "10"},
        {TNumValueType::Integer, "10", "-5", false, "0", false, "10"},
        {TNumValueType::Integer, "10", "42", false, "42", true, "42"},
        // Not a number: the last accepted value, and still valid.
        {TNumValueType::Integer, "10", "4x", false, "10", true, "10"},
        // Before any focus OldText is empty: even a good number is reported false.
        {TNumValueType::Integer, "", "42", false, "42", false, "0"},
        {TNumValueType::Integer, "10", "", false, "0", false, "10"},
        {TNumValueType::Float, "2.5", "1.5.2", false, "2.5", true, "2.5"},
        {TNumValueType::Float, "2.5", "0.25", false, "0.25", true, "0.25"},
        {TNumValueType::Float, "2.5", "1000", false, "100", false, "2.5"},
        // A float left in a field switched to whole numbers: a good entry is taken,
        {TNumValueType::Integer, "1.5", "7", false, "7", true, "7"},
        // and a bad one falls back to the default, as OldText is no whole number.
        {TNumValueType::Integer, "1.5", "x", false, "0", true, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Entry.toStdString() + " old " + c.Old.toStdString());
        TNumberModel m = IntModel(0, 100, c.Old);
        m.SetNumberType(c.Type);
        m.SetIsAllowEmpty(c.AllowEmpty);
        TVerifyLog log;
        m.OnVerify = log.Handler();
        m.Verify(c.Entry);
        EXPECT_EQ(m.Text(), c.Text);
        // Each Verify reports exactly once, whether the entry is good or bad.
        EXPECT_EQ(log.Count, 1);
        EXPECT_EQ(log.Last, c.Valid);
        EXPECT_EQ(m.OldText(), c.OldAfter);
    }
}

TEST(NumberModel, EmptyAllowedKeepsLastValueAndEqualBoundsDoNotClamp)
{
    TNumberModel m = IntModel(0, 100, "5");
    m.SetIsAllowEmpty(true);
    m.Verify("33");
    m.Verify("");
    // The empty entry is let through, but the model goes on holding 33.
    EXPECT_EQ(m.Text(), "33");
    EXPECT_EQ(m.Value(), 33);

    // Equal bounds mean no limit, so 12345 passes a range of 0 to 0.
    TNumberModel free = IntModel(0, 0, "5");
    free.Verify("12345");
    EXPECT_EQ(free.Text(), "12345");
}

TEST(NumberModel, ValueChainsToOldTextAndDefault)
{
    // Value() takes the first source that is there: the verified text, then OldText, then the
    // default. With no entry yet it gives 7, and 3 once OldText is set.
    TNumberModel m;
    m.SetDefaultValue(7);
    EXPECT_EQ(m.Value(), 7);
    m.SetOldText("3");
    EXPECT_EQ(m.Value(), 3);
    m.SetNumberType(TNumValueType::Float);
    m.Verify("1.5");
    EXPECT_FLOAT_EQ(m.FloatValue(), 1.5f);
    EXPECT_EQ(m.NormalizeText("1.5"), "1.5");
    m.SetNumberType(TNumValueType::Integer);
    // A fraction is no whole number, and the result here is 0, not the default 7.
    EXPECT_EQ(m.NormalizeText("1.5"), "0");
}

TEST(NumberEdit, EnterClampsAndReportsFalse)
{
    TNumberEdit edit;
    TVerifyLog log;
    int changes = 0;
    edit.SetOnVerify(log.Handler());
    edit.SetOnChange([&](QObject *) { ++changes; });
    edit.show();
    edit.setFocus();
    QApplication::processEvents();
    // The field had the focus, so OldText is set and only the range decides.
    edit.NumberModel()->SetOldText("0");
    edit.setText("150");
    zvinput::Key(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), "100");
    EXPECT_FALSE(log.Last);
    EXPECT_EQ(edit.Value(), 100);
    // Setting the text did not count; the one notification belongs to the Enter key.
    EXPECT_EQ(changes, 1);

    edit.setText("42");
    zvinput::Key(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), "42");
    EXPECT_TRUE(log.Last);
    EXPECT_EQ(edit.NumberModel()->OldText(), "42");
    EXPECT_EQ(changes, 2);
    // The same text again is no change.
    zvinput::Key(&edit, Qt::Key_Return);
    EXPECT_EQ(changes, 2);
}

TEST(NumberEdit, WithoutAutoCorrectTheTypedTextStays)
{
    TNumberEdit edit;
    edit.SetIsAutoCorrect(false);
    edit.NumberModel()->SetOldText("1");
    edit.setText("150");
    edit.CommitEntry();
    EXPECT_EQ(edit.text(), "150");
    // Only the display is left alone: the value is still limited to 100.
    EXPECT_EQ(edit.Value(), 100);
}

TEST(NumberEdit, EmptyEntryShowsDefaultUnlessAllowed)
{
    TNumberEdit edit;
    edit.SetDefaultValue(5);
    edit.NumberModel()->SetOldText("9");
    edit.setText("");
    edit.CommitEntry();
    // The default 5 is shown, not the last accepted 9.
    EXPECT_EQ(edit.text(), "5");

    TNumberEdit allowed;
    allowed.SetIsAllowEmpty(true);
    allowed.NumberModel()->SetOldText("9");
    allowed.setText("30");
    allowed.CommitEntry();
    allowed.setText("");
    allowed.CommitEntry();
    EXPECT_EQ(allowed.text(), "");
    // The field is empty, yet the value is still the last one committed.
    EXPECT_EQ(allowed.Value(), 30);
}

TEST(NumberEdit, MinusAllowedOnlyWhenMinValueCameFirst)
{
    TNumberEdit a;
    // The allowed characters are worked out in SetNumberType from the minimum known at that
    // moment. A minimum set afterwards, as for b, does not add the minus.
    a.SetMinValue(-10);
    a.SetNumberType(TNumValueType::Float);
    EXPECT_TRUE(a.FilterChar().contains('-'));
    TNumberEdit b;
    b.SetNumberType(TNumValueType::Float);
    b.SetMinValue(-10);
    EXPECT_FALSE(b.FilterChar().contains('-'));
    // The set filters only a text set from code: typed keys all stay, and the
    // entry is judged when it is committed.
    b.SetText("-1a.5");
    EXPECT_EQ(b.text(), "1.5");
    b.show();
    b.setFocus();
    // With everything selected, the typed text replaces 1.5 instead of being added to it.
    b.selectAll();
    zvinput::Type(&b, "-1a.5");
    EXPECT_EQ(b.text(), "-1a.5");
}

TEST(NumberEdit, FocusSetsOldTextInTheFieldsOwnType)
{
    QWidget host;
    auto *edit = new TNumberEdit(&host);
    auto *other = new TNumberEdit(&host);
    edit->SetNumberType(TNumValueType::Float);
    edit->setText("1.5");
    host.show();
    // Focus events reach only widgets of the active window. Focusing the other field first makes
    // the next call a real focus change.
    QApplication::setActiveWindow(&host);
    other->setFocus();
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->NumberModel()->OldText(), "1.5");
}

TEST(NumberEdit, LeavingWithoutAcceptExitNotifiesNobodyUntilFocusReturns)
{
    QWidget host;
    auto *edit = new TNumberEdit(&host);
    auto *other = new TNumberEdit(&host);
    edit->SetIsAcceptExit(false);
    int changes = 0;
    edit->SetOnChange([&](QObject *) { ++changes; });
    host.show();
    QApplication::setActiveWindow(&host);
    edit->setFocus();
    QApplication::processEvents();
    edit->setText("12");
    other->setFocus();
    QApplication::processEvents();
    // The field was left with a changed text, but without accept on exit nobody is told. Enter
    // below then gives the first notification.
    EXPECT_EQ(changes, 0);
    edit->setFocus();
    QApplication::processEvents();
    edit->setText("13");
    zvinput::Key(edit, Qt::Key_Return);
    EXPECT_EQ(changes, 1);
}

TEST(NumberComboEdit, WheelStepsThroughPresetsWithinBounds)
{
    TNumberComboEdit box;
    box.addItems({"10", "20", "30"});
    box.setCurrentIndex(1);
    // 120 is one notch of a usual mouse wheel. A positive delta goes to the next higher index, and
    // at either end the index stays instead of wrapping round.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &e);
    };
    wheel(120);
    EXPECT_EQ(box.currentIndex(), 2);
    wheel(120);
    EXPECT_EQ(box.currentIndex(), 2);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(box.currentIndex(), 0);
}

TEST(NumberComboEdit, FilterFollowsMinValueForWholeNumbersToo)
{
    TNumberComboEdit box;
    EXPECT_EQ(box.FilterChar(), "0123456789");
    // The minimum must come before the type here as well, since setting the type rebuilds the
    // allowed characters.
    box.SetMinValue(-1);
    box.SetNumberType(TNumValueType::Integer);
    EXPECT_EQ(box.FilterChar(), "-0123456789");
}

TEST(NumberComboEdit, ClosingTheListCommitsTheEntry)
{
    TNumberComboEdit box;
    box.addItems({"10", "20", "300"});
    int changes = 0;
    TVerifyLog log;
    box.SetOnChange([&](QObject *) { ++changes; });
    box.SetOnVerify(log.Handler());
    box.setCurrentIndex(2);
    // Closing is called directly, without opening the list first; selecting and closing together
    // give one change and one report.
    box.hidePopup();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(log.Count, 1);
    // 300 is out of range: the shown text is corrected.
    EXPECT_EQ(box.currentText(), "100");
}

TEST(NumberEdit, SettingTextFromCodeVerifiesAndFilters)
{
    TNumberEdit edit;
    TVerifyLog log;
    edit.SetOnVerify(log.Handler());
    // SetText, unlike Qt's own setText, drops characters that are not allowed, here the a, and
    // verifies the rest once.
    edit.SetText("1a2");
    EXPECT_EQ(log.Count, 1);
    EXPECT_EQ(edit.text(), "12");
}
