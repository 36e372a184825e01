// Page transitions: the player of the preview, the routine between two
// controls and the picker of a link's transition, on the manual clock.

#include "InteractionTestSupport.h"
#include "ZvLocalService.h"

#include <interactions/UAnimate.h>
#include <interactions/UPreview.h>

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

using namespace itest;

namespace {

class TransitionTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock = std::make_unique<TManualClock>(); }
    void TearDown() override { Clock.reset(); }
    std::unique_ptr<TManualClock> Clock;

    static QImage Page(QColor AColor)
    {
        QImage img(200, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(AColor);
        return img;
    }
};

} // namespace

TEST_F(TransitionTest, ThePlayerEndsEachTypeWithTheNewPageInPlace)
{
    const struct
    {
        TZorvLinkAnimateType Type;
        QPoint OldEnd;
        float OldOpacity;
        QPoint MidNew; // after half the duration
    } cases[] = {
        {AmPushLeft, {-200, 0}, 1, {100, 0}},  {AmPushRight, {200, 0}, 1, {-100, 0}},
        {AmPushUp, {0, -300}, 1, {0, 150}},    {AmPushDown, {0, 300}, 1, {0, -150}},
        {AmSlideLeft, {0, 0}, 1, {100, 0}},    {AmSlideRight, {0, 0}, 1, {-100, 0}},
        {AmSlideUp, {0, 0}, 1, {0, 150}},      {AmSlideDown, {0, 0}, 1, {0, -150}},
        {AmFade, {0, 0}, 0, {0, 0}},
    };
    for (const auto &c : cases) {
        TPageView view;
        view.resize(200, 300);
        view.Clear();
        view.SetCurrentPageBmp(Page(Qt::red));
        view.SetNextPageBmp(Page(Qt::blue));
        int skipped = 0;
        view.OnPageSkiped = [&](TPageView *) { ++skipped; };
        view.Skip(c.Type, 100, 0);
        // Started between two steps, the animations join the clock at the next one
        // (or at this one when nothing ran before): half way within a millisecond.
        Clock->Advance(51);
        EXPECT_NEAR(view.NextImg()->x(), c.MidNew.x(), 4) << int(c.Type);
        EXPECT_NEAR(view.NextImg()->y(), c.MidNew.y(), 4) << int(c.Type);
        EXPECT_EQ(skipped, 0);
        Clock->Advance(60);
        EXPECT_EQ(skipped, 1) << int(c.Type);
        EXPECT_EQ(view.CurrentImg()->pos(), c.OldEnd) << int(c.Type);
        EXPECT_FLOAT_EQ(WidgetOpacity(view.CurrentImg()), c.OldOpacity) << int(c.Type);
        EXPECT_EQ(view.NextImg()->pos(), QPoint(0, 0)) << int(c.Type);
        EXPECT_FLOAT_EQ(WidgetOpacity(view.NextImg()), 1) << int(c.Type);
        EXPECT_TRUE(view.NextImg()->isVisibleTo(&view));
    }
}

TEST_F(TransitionTest, NoneAndIrisEndAtOnce)
{
    for (TZorvLinkAnimateType type : {AmNone, AmIris}) {
        TPageView view;
        view.resize(200, 300);
        int skipped = 0;
        view.OnPageSkiped = [&](TPageView *) { ++skipped; };
        view.Skip(type, 500, 0);
        EXPECT_EQ(skipped, 1) << int(type);
    }
}

TEST_F(TransitionTest, AnAutoDelayKeepsTheOldPageStillForItsTime)
{
    TPageView view;
    view.resize(200, 300);
    view.Clear();
    view.SetScheduler(Clock->Scheduler());
    int skipped = 0;
    view.OnPageSkiped = [&](TPageView *) { ++skipped; };
    view.Skip(AmPushLeft, 100, 1000);
    Clock->Advance(999);
    EXPECT_TRUE(view.IsDelayPending());
    EXPECT_EQ(view.CurrentImg()->pos(), QPoint(0, 0));
    EXPECT_FALSE(view.NextImg()->isVisibleTo(&view));
    Clock->Advance(1);
    EXPECT_FALSE(view.IsDelayPending());
    Clock->Advance(110);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(view.CurrentImg()->pos(), QPoint(-200, 0));

    // Stopped during its delay, a transition never starts.
    view.Clear();
    view.Skip(AmPushLeft, 100, 1000);
    view.Stop();
    Clock->Advance(1200);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(view.CurrentImg()->pos(), QPoint(0, 0));
}

TEST_F(TransitionTest, PlayBringsTheTargetInAndTheWaitingFormReturnsAtTheEnd)
{
    QWidget parent;
    parent.resize(100, 200);
    QWidget current(&parent), target(&parent);
    current.resize(100, 200);
    target.resize(100, 200);
    EXPECT_EQ(TAniUtil::StandardDuration(AmSlideUp), 180);
    EXPECT_EQ(TAniUtil::StandardDuration(AmFade), 120);
    EXPECT_EQ(TAniUtil::StandardDuration(AmPushLeft), 280);
    EXPECT_EQ(TAniUtil::StandardDuration(AmNone), 0);
    EXPECT_EQ(TAniUtil::GetReverseAni(AmSlideUp), AmSlideDown);
    EXPECT_EQ(TAniUtil::GetReverseAni(AmFade), AmFade);

    TAniUtil::Play(AmPushUp, &current, &target, false, 100);
    EXPECT_EQ(target.pos(), QPoint(0, 200)) << "placed below before it moves";
    Clock->Advance(149);
    EXPECT_NE(target.pos(), QPoint(0, 0)) << "a portrait page takes half as long again upwards";
    Clock->Advance(2);
    EXPECT_EQ(target.pos(), QPoint(0, 0));
    EXPECT_EQ(current.pos(), QPoint(0, -200));

    // The waiting form: something else drives the clock meanwhile.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [this] { Clock->Advance(10); });
    ticker.start(0);
    TAniUtil::Play(AmSlideLeft, &current, &target, true, 100);
    ticker.stop();
    EXPECT_EQ(current.pos(), QPoint(0, 0));
    EXPECT_EQ(target.pos(), QPoint(0, 0));
}

TEST_F(TransitionTest, TheWaitingFormTakesNoUserInputUntilItReturns)
{
    QWidget window;
    window.resize(300, 200);
    QWidget current(&window), target(&window);
    current.resize(100, 200);
    target.resize(100, 200);
    // Beside the pages: the new one comes in from x 100 to 200.
    QPushButton button(QStringLiteral("Next"), &window);
    button.setGeometry(220, 10, 60, 30);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, zvtest::WaitCeilingMs));
    QCoreApplication::processEvents();

    // A click reaches the program as the window system queues it, while the transition plays.
    QWindow *handle = window.windowHandle();
    const QPointF at = QPointF(button.geometry().center());
    const QPointF global = QPointF(window.mapToGlobal(button.geometry().center()));
    int clicksDuringWait = -1;
    bool clicked = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!clicked) {
            clicked = true;
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                handle, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                handle, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        }
        clicksDuringWait = clicks;
        Clock->Advance(10);
    });
    ticker.start(0);
    // Qt's own animation timer delivers no events when it fires; the manual clock
    // leaves them to the waiting loop too.
    Clock->ProcessEvents = false;
    TAniUtil::Play(AmSlideLeft, &current, &target, true, 100);
    Clock->ProcessEvents = true;
    ticker.stop();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(clicksDuringWait, 0);
    EXPECT_EQ(clicks, 0) << "the click waits until the transition has played";
    EXPECT_EQ(target.pos(), QPoint(0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1) << "and then reaches the button";
}

TEST_F(TransitionTest, ThePickerOffersTheTypesInItsOrderAndSelectsByClick)
{
    TAniSelector picker;
    picker.resize(400, 40);
    picker.SetData(TZorvLinkAnimateTypes::FromBits(2047));
    QList<TZorvLinkAnimateType> order;
    for (TAniSelectorItem *item : picker.Items())
        order << item->AniType();
    EXPECT_EQ(order, QList<TZorvLinkAnimateType>({AmPushLeft, AmPushRight, AmPushUp, AmPushDown, AmSlideLeft,
                                                   AmSlideRight, AmSlideUp, AmSlideDown, AmFade, AmNone}));
    EXPECT_EQ(picker.Items()[1]->pos(), QPoint(30, 0));

    QList<TZorvLinkAnimateType> changes;
    picker.OnItemSelectedChange = [&](TAniSelector *, TAniSelectorItem *AItem) { changes << AItem->AniType(); };
    picker.show();
    QTest::mouseClick(picker.Items()[8], Qt::LeftButton);
    EXPECT_EQ(changes, QList<TZorvLinkAnimateType>({AmFade}));
    EXPECT_EQ(picker.AniType(), AmFade);
    EXPECT_TRUE(picker.Items()[8]->Selected());
    const QImage look = picker.grab().toImage();
    EXPECT_EQ(look.pixel(8 * 30 + 1, 1), 0xFF1E828Cu) << "the selected item";
    EXPECT_EQ(look.pixel(1, 1), 0xFF41C7D6u);

    picker.SetAniType(AmPushLeft);
    EXPECT_FALSE(picker.Items()[8]->Selected());
    EXPECT_EQ(picker.SelItem(), picker.Items()[0]);

    // Only "none" offered: another type selects nothing.
    picker.SetData(TZorvLinkAnimateTypes{AmNone});
    ASSERT_EQ(picker.Items().size(), 1);
    changes.clear();
    picker.SetAniType(AmFade);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(picker.SelItem(), nullptr);
    picker.SetData({});
    EXPECT_TRUE(picker.Items().isEmpty());
}

TEST_F(TransitionTest, HoveringAnItemPreviewsItsTransitionVerticalOnesIn750Milliseconds)
{
    TAniSelector picker;
    picker.resize(400, 40);
    picker.SetData(TZorvLinkAnimateTypes::FromBits(2047));
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker, zvtest::WaitCeilingMs));
    TAniSelectorItem *up = picker.Items()[2];
    ASSERT_EQ(up->AniType(), AmPushUp);
    // A test before may leave the left button down, for the program or for QTest's own
    // count of buttons (a double click without its release): every move would then be
    // a drag, which enters no item. The release goes to empty space.
    if (QGuiApplication::mouseButtons() != Qt::NoButton || QTestPrivate::qtestMouseButtons != Qt::NoButton)
        QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(395, 35));
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    ASSERT_EQ(QTestPrivate::qtestMouseButtons, Qt::NoButton);
    QTest::mouseMove(&picker, QPoint(5, 5));
    QTest::mouseMove(&picker, up->geometry().center());
    ASSERT_TRUE(up->TargetRect()->isVisible()) << "the pointer entered the item";
    Clock->Advance(375);
    EXPECT_EQ(up->TargetRect()->pos(), QPoint(0, 10));
    // For a look by hand: ZV_GRAB_DIR=<folder> saves the picker in the middle of the preview.
    if (const QByteArray dir = qgetenv("ZV_GRAB_DIR"); !dir.isEmpty())
        picker.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/picker-hover.png"));
    Clock->Advance(355);
    EXPECT_EQ(up->TargetRect()->pos(), QPoint(0, 1)) << "still moving after 730 ms";
    Clock->Advance(21);
    EXPECT_EQ(up->TargetRect()->pos(), QPoint(0, 0));
    EXPECT_EQ(up->CurrentRect()->pos(), QPoint(0, -20));

    // Leaving puts both back and hides them.
    QTest::mouseMove(&picker, QPoint(395, 35));
    EXPECT_FALSE(up->TargetRect()->isVisible());
    EXPECT_EQ(up->TargetRect()->pos(), QPoint(20, 0));
    EXPECT_EQ(up->CurrentRect()->pos(), QPoint(0, 0));

    // A fade on the small square item takes its plain 500 ms.
    TAniSelectorItem *fade = picker.Items()[8];
    QTest::mouseMove(&picker, fade->geometry().center());
    Clock->Advance(499);
    EXPECT_LT(WidgetOpacity(fade->TargetRect()), 1.0f);
    Clock->Advance(2);
    EXPECT_FLOAT_EQ(WidgetOpacity(fade->TargetRect()), 1.0f);
}
