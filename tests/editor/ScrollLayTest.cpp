// The scroll layer of scroll views in preview: limits, drag and wheel
// scrolling of the focus layer, mobile indicators and their fading.

#include "TestSupport.h"
#include "PageWorkerFixture.h"

#include <editor/UZorvScrollLay.h>
#include <editor/UZorvWorkArea.h>

#include <components/UZorvGroup.h>
#include <controls/URootUI.h>

#include <QGraphicsRectItem>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/** A scroll view standing in for the kind: a group with a layer over it and a content item under the layer. */
class TScrollOwner : public TZorvGroup, public IScrollLayOwner
{
public:
    TScrollOwner(TZorvGroupBase *AParent, TFormUIManager *AManager, const QRectF &ABounds, const QSizeF &AContent,
                 bool AMobile)
        : TZorvGroup(AParent, -1, nullptr, QStringLiteral("__group__"))
    {
        SetPoisition(float(ABounds.x()), float(ABounds.y()));
        SetSize(ABounds.size());
        Content = new QGraphicsRectItem(QRectF(QPointF(0, 0), AContent), this);
        Lay = new TScrollLay(this, AManager);
        Lay->SetViewportSize(ABounds.size());
        Lay->SetMaxValue(AContent);
        Lay->SetCanVertScroll(true);
        Lay->SetViewport(Content);
        Lay->SetIsMobilePlatform(AMobile);
        Lay->SetIsLocked(false);
    }
    TScrollLay *ScrollLay() const override { return Lay; }

    TScrollLay *Lay = nullptr;
    QGraphicsRectItem *Content = nullptr;
};

class ScrollLayTest : public PageWorkerFixture
{
protected:
    ScrollLayTest() : PageWorkerFixture(QSize(900, 700)) {}

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        LoadWith(QString());
        Worker->show();
    }
    void TearDown() override
    {
        Worker->hide();
        PageWorkerFixture::TearDown();
    }

    TScrollOwner *MakeOwner(const QRectF &ABounds, const QSizeF &AContent, bool AMobile = false,
                            TZorvGroupBase *AParent = nullptr)
    {
        return new TScrollOwner(AParent ? AParent : Worker->RootGroup(), &Manager, ABounds, AContent, AMobile);
    }
    /** The window point over a point of an item. */
    QPointF At(const QGraphicsItem *AItem, const QPointF &ALocal) const
    {
        return MapWorkPoint(Worker.get(), AItem->mapToScene(ALocal), TZorvCoordSpace::Scene, TZorvCoordSpace::Window);
    }
    void MoveTo(const QPointF &P) { Manager.ExecHookMouseMove(TShiftState(), float(P.x()), float(P.y())); }
    void Wheel(int ADelta)
    {
        bool handled = false;
        Manager.ExecHookMouseWheel(TShiftState(), ADelta, handled);
    }

    TFormUIManager Manager;
};

} // namespace

TEST(ScrollLayWheel, StepIsFiftyTimesTheTruncatedScaleAndOnlyTheSignCounts)
{
    struct Case
    {
        double Scale;
        int Delta;
        float Step;
    };
    for (const Case &c : {Case{1, -120, 50}, Case{1.5, -120, 50}, Case{2, -120, 100}, Case{1, 120, -50},
                          Case{1, -1, 50}, Case{2, 240, -100}}) {
        SCOPED_TRACE(testing::Message() << c.Scale << " " << c.Delta);
        EXPECT_EQ(ScrollLayWheelStep(c.Scale, c.Delta), c.Step);
    }
}

TEST_F(ScrollLayTest, PositionsStayBetweenZeroAndTheEndOnBothLooks)
{
    for (bool mobile : {false, true}) {
        SCOPED_TRACE(mobile ? "mobile" : "desktop");
        TScrollOwner *o = MakeOwner(QRectF(10, 10, 300, 400), QSizeF(300, 1000), mobile);
        TScrollLay *l = o->Lay;
        int told = 0;
        l->SetOnVerScroll([&](TScrollLay *) { ++told; });
        l->ScrollBy(0, 700);
        EXPECT_EQ(l->GetVPosition(), 600);
        EXPECT_EQ(o->Content->y(), -600);
        EXPECT_EQ(told, 1);
        l->ScrollBy(0, -900);
        EXPECT_EQ(l->GetVPosition(), 0);
        l->ScrollTo(0, 1000); // kept inside the view
        EXPECT_EQ(l->GetVPosition(), 600);
        EXPECT_EQ(o->Content->y(), -600);
        l->ScrollBy(50, 0); // sideways not allowed
        EXPECT_EQ(l->GetHPosition(), 0);
        l->SetIsLocked(true);
        l->ScrollBy(0, -100);
        l->ScrollTo(0, 0);
        EXPECT_EQ(l->GetVPosition(), 600);
        if (!mobile) {
            ASSERT_NE(l->VScrollBar(), nullptr);
            EXPECT_EQ(l->VScrollBar()->maximum(), 600);
        }
        delete o;
    }
}

TEST_F(ScrollLayTest, DragScrollsOnlyWhereTheLayerMayScroll)
{
    TScrollOwner *o = MakeOwner(QRectF(20, 20, 300, 400), QSizeF(600, 1000), true);
    TScrollLay *l = o->Lay;
    // Diagonal drag up-left: the content follows vertically only.
    const QPointF start = At(o, QPointF(150, 300));
    MoveTo(start);
    Manager.ExecHookMouseDown(mbLeft, TShiftState(), float(start.x()), float(start.y()));
    MoveTo(start + QPointF(-40, -100));
    EXPECT_EQ(l->GetVPosition(), 100);
    EXPECT_EQ(l->GetHPosition(), 0);
    Manager.ExecHookMouseUp(mbLeft, TShiftState(), float(start.x()), float(start.y()));
    // A sideways drag inside a layer that cannot scroll sideways scrolls nothing.
    MoveTo(start);
    Manager.ExecHookMouseDown(mbLeft, TShiftState(), float(start.x()), float(start.y()));
    MoveTo(start + QPointF(-80, 0));
    EXPECT_EQ(l->GetVPosition(), 100);
    EXPECT_EQ(l->GetHPosition(), 0);
    Manager.ExecHookMouseUp(mbLeft, TShiftState(), float(start.x()), float(start.y()));
    // Once released, moves scroll nothing.
    MoveTo(start + QPointF(0, -200));
    EXPECT_EQ(l->GetVPosition(), 100);
}

TEST_F(ScrollLayTest, WheelScrollsTheInnermostScrollableRegionAndKeepsThePageStill)
{
    TScrollOwner *outer = MakeOwner(QRectF(20, 20, 300, 400), QSizeF(300, 1000));
    TScrollOwner *inner = MakeOwner(QRectF(0, 0, 200, 100), QSizeF(200, 500), false, outer);
    inner->setParentItem(outer->Content);
    inner->setPos(30, 40);

    MoveTo(At(inner, QPointF(50, 50)));
    EXPECT_EQ(outer->Lay->FocusScrollLayer(), inner->Lay);
    Wheel(-120);
    EXPECT_EQ(inner->Lay->GetVPosition(), 50);
    EXPECT_EQ(outer->Lay->GetVPosition(), 0);
    EXPECT_TRUE(Manager.StopMainMouseWheel()) << "the work area ignores this turn";

    // Content that fits: the outer view scrolls instead.
    inner->Lay->SetMaxValue(QSizeF(200, 100));
    MoveTo(At(inner, QPointF(50, 50)));
    EXPECT_EQ(inner->Lay->FocusScrollLayer(), outer->Lay);
    Wheel(-120);
    EXPECT_EQ(outer->Lay->GetVPosition(), 50);

    // Outside every layer the page scrolls.
    MoveTo(At(Worker->RootGroup(), QPointF(600, 600)));
    EXPECT_EQ(outer->Lay->FocusScrollLayer(), nullptr);
    Wheel(-120);
    EXPECT_FALSE(Manager.StopMainMouseWheel());
    EXPECT_EQ(outer->Lay->GetVPosition(), 50);
}

TEST_F(ScrollLayTest, LayersShareOneFocusLookupPerMouseMove)
{
    TScrollOwner *a = MakeOwner(QRectF(20, 20, 100, 100), QSizeF(100, 300));
    MakeOwner(QRectF(200, 20, 100, 100), QSizeF(100, 300));
    MakeOwner(QRectF(400, 20, 100, 100), QSizeF(100, 300));
    const int before = ScrollLayFocusLookupCount();
    MoveTo(At(a, QPointF(10, 10)));
    EXPECT_EQ(ScrollLayFocusLookupCount() - before, 1);
    EXPECT_EQ(a->Lay->FocusScrollLayer(), a->Lay);
}

TEST_F(ScrollLayTest, DestroyedFocusLayerIsForgottenAndTheWheelIsFreed)
{
    TScrollOwner *a = MakeOwner(QRectF(20, 20, 100, 100), QSizeF(100, 300));
    TScrollOwner *b = MakeOwner(QRectF(200, 20, 100, 100), QSizeF(100, 300));
    MoveTo(At(a, QPointF(10, 10)));
    Wheel(-120);
    ASSERT_TRUE(Manager.StopMainMouseWheel());
    delete a;
    EXPECT_EQ(b->Lay->FocusScrollLayer(), nullptr);
    EXPECT_FALSE(Manager.StopMainMouseWheel());
    delete b;
    EXPECT_EQ(Manager.HookCount(), 0) << "the last layer takes the shared hook with it";
}

TEST_F(ScrollLayTest, MobileIndicatorsAppearAtThirtyPercentAndFadeInOneSecond)
{
    TScrollOwner *o = MakeOwner(QRectF(20, 20, 300, 400), QSizeF(300, 1000), true);
    TScrollLay *l = o->Lay;
    l->ScrollBy(0, 100);
    EXPECT_FLOAT_EQ(l->IndicatorAlpha(), 0.3f);
    ASSERT_NE(l->FadeTimer(), nullptr);
    EXPECT_TRUE(l->FadeTimer()->isActive());
    EXPECT_EQ(l->FadeTimer()->interval(), 20);
    for (int i = 0; i < 49; ++i)
        l->FadeTick();
    EXPECT_GT(l->IndicatorAlpha(), 0.0f) << "49 ticks: about 0.98 s";
    l->FadeTick();
    EXPECT_EQ(l->IndicatorAlpha(), 0.0f);
    EXPECT_FALSE(l->FadeTimer()->isActive());

    l->SetAutoHide(false);
    l->ScrollBy(0, 100);
    EXPECT_FLOAT_EQ(l->IndicatorAlpha(), 0.3f);
    EXPECT_FALSE(l->FadeTimer()->isActive()) << "without auto-hide they stay";
}

TEST_F(ScrollLayTest, ThumbEndsAreRoundOnIOSAndSquareOnAndroid)
{
    auto render = [&](TShellOS AOS) {
        TScrollOwner *o = MakeOwner(QRectF(0, 0, 100, 200), QSizeF(100, 400), true);
        o->setVisible(false); // drawn alone below
        TScrollLay *l = o->Lay;
        l->SetPreviewAppOS(AOS);
        l->SetAutoHide(false);
        l->SetIndicatorAlpha(1);
        l->ScrollBy(0, 100); // thumb at 50, 100 high, opacity 0.3
        QImage img(100, 200, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        l->paint(&p, nullptr, nullptr);
        p.end();
        zvtest::SaveShot(img, QStringLiteral("scrolllay_%1.png").arg(int(AOS)));
        delete o;
        return img;
    };
    const QImage ios = render(SoIOS), android = render(SoAndroid);
    // Thumb: x 94..100, y 50..150; black at 0.3 over white is 179.
    EXPECT_NEAR(qRed(android.pixel(96, 100)), 179, 2);
    EXPECT_NEAR(qRed(android.pixel(94, 50)), 179, 2) << "square corner";
    EXPECT_NEAR(qRed(ios.pixel(96, 100)), 179, 2);
    EXPECT_GT(qRed(ios.pixel(94, 50)), 220) << "rounded corner";
    EXPECT_EQ(qRed(ios.pixel(90, 100)), 255) << "nothing beside the 6-pixel track";
}

TEST_F(ScrollLayTest, DesktopBarsShowOnlyWhereContentOverflowsAndTheCornerIsFilled)
{
    TScrollOwner *o = MakeOwner(QRectF(0, 0, 200, 150), QSizeF(500, 600));
    TScrollLay *l = o->Lay;
    l->SetCanHoriScroll(true);
    ASSERT_TRUE(l->VScrollBar() && l->HScrollBar());
    QImage img(200, 150, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    l->paint(&p, nullptr, nullptr);
    p.end();
    EXPECT_EQ(img.pixel(192, 142), 0xFFF0F0F0u) << "the corner square in the track colour";
    EXPECT_EQ(img.pixel(100, 75), 0xFFFFFFFFu);

    // On the canvas: the bars are drawn along the right and bottom edges, the content shows elsewhere.
    QImage shot(200, 150, QImage::Format_ARGB32);
    shot.fill(Qt::white);
    QPainter ps(&shot);
    Worker->Scene()->render(&ps, QRectF(0, 0, 200, 150), o->mapRectToScene(QRectF(0, 0, 200, 150)));
    ps.end();
    zvtest::SaveShot(shot, QStringLiteral("scrolllay_desktop.png"));
    EXPECT_NE(shot.pixel(192, 60), 0xFFFFFFFFu) << "vertical bar";
    EXPECT_NE(shot.pixel(80, 142), 0xFFFFFFFFu) << "horizontal bar";

    l->SetMaxValue(QSizeF(200, 150)); // fits: no bars, no corner
    QImage img2(200, 150, QImage::Format_ARGB32);
    img2.fill(Qt::white);
    QPainter p2(&img2);
    l->paint(&p2, nullptr, nullptr);
    p2.end();
    EXPECT_EQ(img2.pixel(192, 142), 0xFFFFFFFFu);
}

TEST_F(ScrollLayTest, IndicatorsFadeOnTheirOwnTimer)
{
    TScrollOwner *o = MakeOwner(QRectF(20, 20, 300, 400), QSizeF(300, 1000), true);
    o->Lay->ScrollBy(0, 100);
    const float shown = o->Lay->IndicatorAlpha();
    ASSERT_GT(shown, 0.0f);
    ASSERT_TRUE(o->Lay->FadeTimer() && o->Lay->FadeTimer()->isActive());
    // The fade goes by its timer's ticks, however late they come: after the first the
    // indicators still show, only fainter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return o->Lay->IndicatorAlpha() < shown; }, 10000));
    EXPECT_GT(o->Lay->IndicatorAlpha(), 0.0f) << "gone at the first tick";
    EXPECT_TRUE(QTest::qWaitFor([&] { return o->Lay->IndicatorAlpha() <= 0.0f; }, 10000));
    EXPECT_EQ(o->Lay->IndicatorAlpha(), 0.0f);
    EXPECT_FALSE(o->Lay->FadeTimer()->isActive());
}

TEST_F(ScrollLayTest, DragFollowsTheMouseInPagePixelsWhenZoomed)
{
    TScrollOwner *o = MakeOwner(QRectF(20, 20, 300, 400), QSizeF(300, 1000), true);
    Worker->SetScaleValue(2);
    Worker->horizontalScrollBar()->setValue(Worker->horizontalScrollBar()->minimum());
    Worker->verticalScrollBar()->setValue(Worker->verticalScrollBar()->minimum());
    const QPointF start = At(o, QPointF(10, 100));
    ASSERT_TRUE(QRectF(Worker->viewport()->rect()).contains(
        MapWorkPoint(Worker.get(), start, TZorvCoordSpace::Window, TZorvCoordSpace::Viewport)));
    MoveTo(start);
    Manager.ExecHookMouseDown(mbLeft, TShiftState(), float(start.x()), float(start.y()));
    MoveTo(start + QPointF(0, -100)); // 100 screen pixels are 50 page pixels at 200 %
    EXPECT_EQ(o->Lay->GetVPosition(), 50);
    Manager.ExecHookMouseUp(mbLeft, TShiftState(), 0, 0);
    Worker->SetScaleValue(1);
}

TEST_F(ScrollLayTest, HiddenBarsAndAnAppScrollYieldingToTheContent)
{
    TScrollOwner *o = MakeOwner(QRectF(20, 20, 300, 400), QSizeF(300, 1000), true);
    TScrollLay *l = o->Lay;
    l->SetShowScrollBars(false);
    l->ScrollBy(0, 100);
    EXPECT_EQ(l->GetVPosition(), 100) << "hidden bars still scroll";
    EXPECT_EQ(l->IndicatorAlpha(), 0.0f) << "but show nothing";

    l->SetIsAppScroll(true);
    Manager.SetStopContentMouseWheel(true);
    const QPointF start = At(o, QPointF(150, 300));
    MoveTo(start);
    Manager.ExecHookMouseDown(mbLeft, TShiftState(), float(start.x()), float(start.y()));
    MoveTo(start + QPointF(0, -50));
    EXPECT_EQ(l->GetVPosition(), 100) << "the content takes the drag";
    Manager.SetStopContentMouseWheel(false);
    MoveTo(start + QPointF(0, -80));
    EXPECT_EQ(l->GetVPosition(), 180);
    Manager.ExecHookMouseUp(mbLeft, TShiftState(), 0, 0);
}
