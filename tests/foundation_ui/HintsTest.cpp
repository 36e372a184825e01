/*
 * Checks where a hint is placed and when it comes and goes. Entering a registered control starts
 * the manager's timer with the delay; the first tick shows the callout and starts the timer again
 * with the show time, and the second hides it. Leaving, pressing or freeing the control ends the
 * hint early. The tests send the events and call TimerTick themselves, so nothing waits for real
 * time.
 */
#include <foundation_ui/UZorvHints.h>
#include <foundation_ui/ZvUiHelpers.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class HintsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.resize(400, 300);
        // Made before the form is shown, since a child added to a visible parent stays hidden
        // until it is shown itself.
        Button = new QPushButton(QStringLiteral("b"), &Form);
        Button->setGeometry(10, 10, 80, 30);
        Form.show();
    }
    void Enter(QWidget *w)
    {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &e);
    }
    void Leave(QWidget *w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
    // Callout() can be null, so it is tested first. isHidden asks only about the callout itself,
    // while isVisible would also depend on its parents.
    bool Shown() { return Manager.Callout() && !Manager.Callout()->isHidden(); }

    // Members are destroyed in reverse order, so the manager ends while the form and the controls
    // on it still exist.
    QWidget Form;
    QPushButton *Button = nullptr;
    THintManager Manager;
};

// Counts the control's own enter events, to see that it still gets them.
class EnterCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int Enters = 0;

protected:
    void enterEvent(QEnterEvent *) override { ++Enters; }
};

} // namespace

TEST(HintLayout, Placement)
{
    const QSize client(400, 300);
    // The callout is the text plus 6 on each side and 10 in height: 50 x 14 becomes 62 x 24. It
    // opens 2 under the control, and when it would pass the right edge it moves left to end 5
    // inside: 400 - 5 - 612 = -217. The offset then spans from callout to control, 10 + 217 = 227
    // or 380 - 333 = 47. In the last case 290 + 2 + 24 would pass the height of 300.
    struct { QRect control; QSize text; QRect callout; int offset; bool bottom; const char *what; } cases[] = {
        {{10, 10, 80, 30}, {50, 14}, {10, 42, 62, 24}, 12, false, "below, left-aligned"},
        {{10, 10, 80, 30}, {800, 14}, {-217, 42, 612, 24}, 227, false, "text capped at 600, moved left"},
        {{380, 10, 20, 20}, {50, 14}, {333, 32, 62, 24}, 47, false, "right edge: ends 5 inside"},
        {{10, 270, 80, 20}, {50, 14}, {10, 243, 62, 24}, 12, true, "no room below: opens above"},
    };
    for (const auto &c : cases) {
        const THintLayout l = LayoutHint(c.control, client, c.text);
        EXPECT_EQ(l.Callout, c.callout) << c.what;
        EXPECT_EQ(l.CalloutOffset, c.offset) << c.what;
        EXPECT_EQ(l.PointerAtBottom, c.bottom) << c.what;
    }
    const THintLayout right = LayoutHint({380, 10, 20, 20}, client, {50, 14});
    // QRect::right() is left + width - 1, so one is added: 333 + 62 = 395.
    EXPECT_EQ(right.Callout.right() + 1, client.width() - 5);
    EXPECT_EQ(LayoutHint({10, 270, 80, 20}, client, {50, 14}).TextMargins, QMargins(6, 2, 6, 8));
}

TEST_F(HintsTest, DelaysAndShowTime)
{
    EXPECT_EQ(Manager.TimeShow(), 2000);
    Manager.Init(300, 1500, Qt::black, Qt::black, Qt::white, false);
    EXPECT_EQ(Manager.CommonTimeBefore(), 300);
    Manager.SetHint(Button, QStringLiteral("Hello"), QString(), 1000);
    EXPECT_EQ(Manager.TimeShow(), 5000); // any registration sets 5 s
    Enter(Button);
    EXPECT_TRUE(Manager.Timer()->isActive());
    // The hint's own delay goes before the common 300, which serves the hint below that gives
    // none.
    EXPECT_EQ(Manager.Timer()->interval(), 1000);
    EXPECT_FALSE(Shown());
    Manager.TimerTick(); // the delay ran out
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Manager.Callout()->parentWidget(), &Form);
    EXPECT_EQ(Manager.Timer()->interval(), 5000);
    Manager.TimerTick(); // the show time ran out
    EXPECT_FALSE(Shown());

    QPushButton other(QStringLiteral("o"), &Form);
    Manager.SetHint(&other, QStringLiteral("x")); // default delay
    Enter(&other);
    EXPECT_EQ(Manager.Timer()->interval(), 300);
}

TEST_F(HintsTest, DynamicShowTimeGrowsWithText)
{
    // A delay of -1 results in the 400 ms checked below.
    Manager.Init(-1, 0, Qt::black, Qt::black, Qt::white, true);
    Manager.SetHint(Button, QStringLiteral("0123456789"));
    EXPECT_EQ(Manager.CommonTimeBefore(), 400);
    Enter(Button);
    Manager.TimerTick();
    // 45 ms for each of the ten characters on top of 5 seconds makes 5450 ms.
    EXPECT_EQ(Manager.Timer()->interval(), 45 * 10 + 5000);
}

TEST_F(HintsTest, LeavePressAndCancel)
{
    Manager.SetHint(Button, QStringLiteral("Hello"));
    Enter(Button);
    Manager.TimerTick();
    ASSERT_TRUE(Shown());
    Leave(Button);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(Manager.Timer()->isActive());

    Enter(Button);
    Manager.TimerTick();
    int clicks = 0;
    QObject::connect(Button, &QPushButton::pressed, [&] { ++clicks; });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Button, &press);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(clicks, 1); // the control's own press still runs

    QWidget never;
    Manager.CancelHint(&never); // not registered: nothing
    Manager.CancelHint(Button);
    EXPECT_FALSE(Manager.IsRegistered(Button));
    Enter(Button);
    EXPECT_FALSE(Manager.Timer()->isActive());
}

TEST_F(HintsTest, ControlKeepsItsOwnEnterHandling)
{
    auto *w = new EnterCounter(&Form);
    Manager.SetHint(w, QStringLiteral("t"));
    Enter(w);
    EXPECT_EQ(w->Enters, 1);
    Manager.SetHint(w, QStringLiteral("again")); // re-registration is clean
    // One more enter, not two: the second registration must not make the control see the event
    // twice.
    Enter(w);
    EXPECT_EQ(w->Enters, 2);
}

TEST_F(HintsTest, SettingAHintAgainChangesItsTextAndDelayAndKeepsOneWatch)
{
    Manager.SetHint(Button, QStringLiteral("Hello"), QString(), 1000);
    Manager.SetHint(Button, QStringLiteral("Hallo"), QString(), 700);
    EXPECT_EQ(Button->property("ZvHint").toString(), QStringLiteral("Hallo"));
    Enter(Button);
    EXPECT_EQ(Manager.Timer()->interval(), 700);
    Manager.TimerTick();
    ASSERT_TRUE(Shown());
    Leave(Button);
    EXPECT_FALSE(Shown());
    // One cancel ends the watch: it was not registered twice.
    Manager.CancelHint(Button);
    EXPECT_FALSE(Manager.IsRegistered(Button));
    Enter(Button);
    EXPECT_FALSE(Manager.Timer()->isActive());
}

TEST_F(HintsTest, FreeingShownControlHidesHint)
{
    Manager.SetHint(Button, QStringLiteral("Hello"));
    Enter(Button);
    Manager.TimerTick();
    ASSERT_TRUE(Shown());
    // A deleted child leaves its parent's list, so the form does not free it again. The hint must
    // go at the same moment, or it would stand for a control that no longer exists.
    delete Button;
    Button = nullptr;
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(Manager.Timer()->isActive());
}

TEST_F(HintsTest, HelpIconsAreIndependent)
{
    QImage down(2, 2, QImage::Format_ARGB32);
    down.fill(Qt::red);
    Manager.SetHelpButtonDownBitmap(down);
    QImage hover(3, 3, QImage::Format_ARGB32);
    Manager.SetHelpButtonHoverBitmap(hover);
    EXPECT_EQ(Manager.HelpButtonDownBitmap(), down);
    EXPECT_EQ(Manager.HelpButtonHoverBitmap().size(), QSize(3, 3));
    EXPECT_TRUE(Manager.HelpButtonBitmap().isNull());
    EXPECT_NE(GetHintManager(), nullptr);
    EXPECT_EQ(GetHintManager(), GetHintManager());
}

TEST(UiHelpers, ScreenshotSizes)
{
    QWidget w;
    w.setGeometry(0, 0, 100, 51);
    w.setStyleSheet(QStringLiteral("background: red"));
    const QImage img = MakeScreenshotWithNotScenceScale(&w);
    EXPECT_EQ(img.size(), QSize(100, 51));
    // The height of 51 * 0.5 = 25.5 is rounded up to 26.
    EXPECT_EQ(MakeScreenshotScaleSize(&w, QSizeF(2, 0.5)).size(), QSize(200, 26));
    EXPECT_TRUE(MakeScreenshotScaleSize(nullptr, QSizeF(1, 1)).isNull());
    EXPECT_EQ(BoundsRectF(1, 2, 3, 4), QRectF(1, 2, 3, 4));
}
