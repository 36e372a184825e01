// A tall phone page in the preview: its clip area plays as a scroll view, the wheel
// over it scrolls it, and the markup rolls with the page or stays put as the side
// panel says. The scroll-view kind is not built yet: a stand-in of this file takes
// its place in the factory for the time of a test.

#include "PreviewTestSupport.h"
#include "TestSupport.h"

#include <components/UZorvComInterface.h>
#include <editor/UPreviewStop.h>
#include <foundation/UZorvaneOptions.h>

#include <QCheckBox>
#include <QWheelEvent>

using namespace ptest;

namespace {

/** Scrolls the stand-ins told of, as a kind listening to its own scrolls would count them. */
int GViewScrolls = 0;

/** Scrolls its first child (the content panel) up and down; tells each scroll. */
class TStandInScrollView : public TZorvGroup, public IScrollViewCom
{
public:
    TStandInScrollView(TZorvGroupBase *G, int Z, TZorvComData *D, const QString &ID, IPageWorker *C)
        : TZorvGroup(G, Z, D, ID, C)
    {
        setFlag(QGraphicsItem::ItemClipsChildrenToShape);
        OnScrollChange = [](IScrollViewCom *, const QPointF &) { ++GViewScrolls; };
    }
    TZorvComponent *Content() const { return Items().isEmpty() ? nullptr : Items().first(); }
    bool CanVertScroll() const override { return true; }
    QSizeF GetMaxValue() const override
    {
        TZorvComponent *c = Content();
        return c ? QSizeF(c->Width(), c->Height()) : QSizeF();
    }
    QSizeF GetViewPortSize() const override { return QSizeF(Width(), Height()); }
    float GetVertPosition() const override { return FPos; }
    void SetVertPosition(float AValue) override
    {
        FPos = AValue;
        if (TZorvComponent *c = Content())
            c->SetY(-AValue);
        if (OnScrollChange)
            OnScrollChange(this, QPointF(0, AValue));
    }

private:
    float FPos = 0;
};

/** The factory's creator of a kind: the stand-in AStandIn, or the generic component. */
template <typename TStandIn>
TZorvComCreator Creator(bool AStandIn)
{
    return [AStandIn](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id,
                      IPageWorker *c) -> TZorvComponent * {
        if (AStandIn)
            return new TStandIn(g, z, d, id, c);
        return new TZorvGenericCom(g, z, d, id, c);
    };
}

class PreviewClipAreaTest : public PreviewFixture
{
protected:
    PreviewClipAreaTest() : PreviewFixture(MtMobile) {}

    void SetUp() override
    {
        GlobalFactory().RegisterCreator(QStringLiteral("ScrollView"), Creator<TStandInScrollView>(true));
        GlobalFactory().RegisterCreator(QStringLiteral("ScrollViewContentPanel"), Creator<TZorvGroup>(true));
        PreviewFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The markup note lies on the page, over the clip area; the page's clip area is
        // 100 to 1100 of its 1200, on a screen 640 high.
        Com(QStringLiteral("NOTE"))->SetIsCommentCom(true);
        Worker->SavePageComsData(false);
        ASSERT_TRUE(ZvShowPageInWorkArea(Container, P1));
    }

    void TearDown() override
    {
        PreviewFixture::TearDown();
        GlobalFactory().RegisterCreator(QStringLiteral("ScrollView"), Creator<TStandInScrollView>(false));
        GlobalFactory().RegisterCreator(QStringLiteral("ScrollViewContentPanel"), Creator<TZorvGroup>(false));
    }

    void ShapePages() override
    {
        TZorvPageDocument *d = P1->PageDocument();
        d->SetZorvPlatform(MtMobile);
        d->SetDefaultPageSize(QSize(360, 640));
        d->SetPageSize(QSize(360, 1200));
        d->SetClipArea(QRectF(0, 100, 360, 1000));
        AddControls(P1, pagexml::SizedControl("HEAD", "Button", 0, 0, 0, 360, 60) +
                            pagexml::SizedControl("IN1", "Button", 1, 20, 200, 120, 40) +
                            pagexml::SizedControl("IN2", "Button", 2, 20, 900, 120, 40) +
                            pagexml::SizedControl("NOTE", "Button", 3, 200, 300, 100, 40) +
                            pagexml::SizedControl("FOOT", "Button", 4, 0, 1140, 360, 60));
        AddControls(P2, pagexml::SizedControl("D", "Button", 0, 40, 40, 100, 40));
        AddControls(P3, pagexml::SizedControl("F", "Button", 0, 60, 60, 100, 40));
    }

    /** The preview with its clip area followed (the page-load steps ran). */
    TZorvPreviewController *StartAndFollow()
    {
        TZorvPreviewController *c = StartPreview();
        EXPECT_TRUE(WaitUntil([&] { return c->ClipAreaView() != nullptr; }));
        return c;
    }

    /** A wheel notch (120 per notch, negative rolls the page up) at a viewport point. */
    void Wheel(const QPoint &AAt, int ADelta)
    {
        QWidget *vp = Worker->viewport();
        QWheelEvent e(QPointF(AAt), QPointF(vp->mapToGlobal(AAt)), QPoint(), QPoint(0, ADelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
    }

    void ClickRoll(TZorvPreviewController *c)
    {
        QCheckBox *box = c->LeftPanel()->Chk_ScrollComments;
        ASSERT_TRUE(box->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    QPointF ScenePos(const QString &AID) const { return Com(AID)->scenePos(); }
};

} // namespace

TEST_F(PreviewClipAreaTest, TheWheelScrollsTheClipAreaAndTheMarkupRollsWithThePageOnlyWhenAsked)
{
    TZorvPreviewController *c = StartAndFollow();
    IScrollViewCom *view = c->ClipAreaView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dynamic_cast<TZorvComponent *>(view)->Alias(), ClipAreaAlias());
    EXPECT_EQ(c->ClipAreaScrollValue(), QPointF(0, 0));
    ASSERT_EQ(c->CommontLayer().ComList(), QList<TZorvComponent *>({Com(QStringLiteral("NOTE"))}));
    const double zoom = Worker->ScaleValue();
    const QPointF note = ScenePos(QStringLiteral("NOTE"));
    const QPointF in1 = ScenePos(QStringLiteral("IN1"));
    const QPointF head = ScenePos(QStringLiteral("HEAD"));

    // Down one notch over the clip area: 60 page units; the note rolls with the page.
    Wheel(CentreOf(QStringLiteral("IN1")), -120);
    EXPECT_EQ(view->GetVertPosition(), 60.f);
    EXPECT_EQ(c->ClipAreaScrollValue(), QPointF(0, 60));
    EXPECT_NEAR(ScenePos(QStringLiteral("IN1")).y(), in1.y() - 60, 0.01);
    EXPECT_NEAR(ScenePos(QStringLiteral("NOTE")).y(), note.y() - 60, 0.01);
    EXPECT_EQ(ScenePos(QStringLiteral("HEAD")), head) << "the fixed header does not scroll";
    zvtest::SaveShot(Form->grab().toImage(), QStringLiteral("preview-clip-scrolled.png"));

    // "Markup roll with the page" off: the note stays where the page put it while the area scrolls.
    ClickRoll(c);
    EXPECT_FALSE(GetAppOption()->Preview()->IsScrollComments);
    EXPECT_NEAR(ScenePos(QStringLiteral("NOTE")).y(), note.y(), 0.01);
    Wheel(CentreOf(QStringLiteral("IN1")), -120);
    EXPECT_EQ(c->ClipAreaScrollValue(), QPointF(0, 120));
    EXPECT_NEAR(ScenePos(QStringLiteral("NOTE")).y(), note.y(), 0.01);
    // On again: it follows the content where it now is.
    ClickRoll(c);
    EXPECT_NEAR(ScenePos(QStringLiteral("NOTE")).y(), note.y() - 120, 0.01);

    // A wheel over the fixed header scrolls nothing; the area stops at its ends.
    Wheel(CentreOf(QStringLiteral("HEAD")), -120);
    EXPECT_EQ(c->ClipAreaScrollValue(), QPointF(0, 120));
    auto *viewCom = dynamic_cast<TZorvComponent *>(view);
    const QPoint inView = MapWorkPoint(Worker, viewCom->mapToScene(viewCom->LocalRect().center()),
                                       TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport)
                              .toPoint();
    for (int i = 0; i < 40; ++i)
        Wheel(inView, -120);
    const QSizeF range = view->GetMaxValue() - view->GetViewPortSize();
    EXPECT_EQ(c->ClipAreaScrollValue(), QPointF(0, range.height()));
    for (int i = 0; i < 40; ++i)
        Wheel(inView, 120);
    EXPECT_EQ(c->ClipAreaScrollValue(), QPointF(0, 0));
    EXPECT_NEAR(ScenePos(QStringLiteral("NOTE")).y(), note.y(), 0.01);
    EXPECT_NEAR(zoom, Worker->ScaleValue(), 1e-9) << "a plain wheel never zooms";
}

TEST_F(PreviewClipAreaTest, AScrollFromTheViewItselfIsFollowedAndEachPageStartsAtTheTop)
{
    GViewScrolls = 0;
    TZorvPreviewController *c = StartAndFollow();
    IScrollViewCom *view = c->ClipAreaView();
    ASSERT_NE(view, nullptr);
    const QPointF note = ScenePos(QStringLiteral("NOTE"));
    // A scroll the view makes itself (as a command makes it): followed, and the view's own
    // handler from before the preview still called.
    view->SetVertPosition(200);
    EXPECT_EQ(GViewScrolls, 1);
    EXPECT_EQ(c->ClipAreaScrollValue(), QPointF(0, 200));
    EXPECT_NEAR(ScenePos(QStringLiteral("NOTE")).y(), note.y() - 200, 0.01);
    // Carried again after a change of the page: still where the content put it.
    c->RefreshPageworkerWhenPageChange();
    EXPECT_NEAR(ScenePos(QStringLiteral("NOTE")).y(), note.y() - 200, 0.01);

    // Another page (without a clip area): the note is given its own place back as the page is
    // left, nothing is followed and the value is back at zero.
    QPointer<TZorvComponent> old = Com(QStringLiteral("NOTE"));
    c->SkipPage(P2);
    if (old) {
        EXPECT_EQ(old->pos(), QPointF(200, 300));
    }
    ASSERT_TRUE(WaitUntil([&] { return Shown() == QStringLiteral("Two"); }));
    EXPECT_EQ(c->ClipAreaView(), nullptr);
    EXPECT_EQ(c->ClipAreaScrollValue(), QPointF(0, 0));

    // Back on the tall page: its new view is followed from the top.
    QTest::mouseClick(c->NavigateBar()->Btn_back, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Shown() == QStringLiteral("One") && c->ClipAreaView(); }));
    view = c->ClipAreaView();
    EXPECT_EQ(view->GetVertPosition(), 0.f);
    EXPECT_NEAR(ScenePos(QStringLiteral("NOTE")).y(), note.y(), 0.01);
    Wheel(CentreOf(QStringLiteral("IN1")), -240);
    EXPECT_EQ(c->ClipAreaScrollValue(), QPointF(0, 120));
    EXPECT_NEAR(ScenePos(QStringLiteral("NOTE")).y(), note.y() - 120, 0.01);

    // Leaving the preview lets the view go; the editor shows the note where the page keeps it.
    GViewScrolls = 0;
    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !c->IsStarted(); }));
    EXPECT_EQ(c->ClipAreaView(), nullptr);
    EXPECT_EQ(c->ClipAreaScrollValue(), QPointF(0, 0));
    EXPECT_EQ(Com(QStringLiteral("NOTE"))->pos(), QPointF(200, 300));
}
