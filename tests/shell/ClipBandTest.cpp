// The clip and scroll band of phone pages in the main window: handles beside a
// page taller than the screen, dragged with the mouse, the area they leave in
// the page, and what the band shades while a handle is held.
#include "MainWindowFixture.h"

#include <EnglishMessageTexts.h>
#include <TestSupport.h>

#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UCurveAdjuster.h>
#include <editor/UZorvPageWorker.h>
#include <shell/UClipScrolls.h>
#include <shell/UMainEditorAnswers.h>

#include <QMouseEvent>

namespace {

// Each test opens a phone page, fetches the band, moves its handles by mouse events sent to the
// editor's viewport, and compares the handle values with the clip area stored in the page
// document. Values and areas are in page coordinates, with 0 at the top of the page.
class ClipBandTest : public zvtest::MainWindowFixture
{
protected:
    TEnglishMessageTexts English;

    /** A phone project (375 x 667 screens) whose first page has the given size. */
    TFrm_Main &Open(const QSize &APageSize)
    {
        const QString file = MakeProject(
            QStringLiteral("clip.zv"), {"Tall"},
            [APageSize](TZorvDocument *D) {
                TZorvPageDocument *page = D->GetAllPages().at(0)->PageDocument();
                // Only a page wider than it is tall is turned here. 667 x 800 keeps its
                // orientation, although its case expects a screen height of 375 too.
                if (APageSize.width() > APageSize.height())
                    page->SetScreenOrientation(MoLandscape);
                page->SetPageSize(APageSize);
                D->GetAllPages().at(0)->SetIsModified(true);
            },
            MtMobile);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        // The whole page and the strip beside it in view.
        if (w.PageWorker())
            w.PageWorker()->SetScaleValue(0.4);
        // At 0.4 a page 1200 high takes 480 viewport pixels, and a drag by 100 is exactly 40
        // pixels, so tests can expect round values from such drags.
        return w;
    }
    TClipScrollWorker *Band(TFrm_Main &W) { return W.EditorAnswers()->ScrollClipManager()->ClipScrollWorker(); }
};

/** Presses, drags and releases the left button through the editor's viewport (scene points). */
void Drag(TZorvPageWorker *AWorker, QPointF AFrom, QPointF ATo, bool ARelease = true)
{
    // The events are sent, not posted, so the editor has handled the whole drag by the time this
    // function returns.
    QWidget *vp = AWorker->viewport();
    auto send = [vp](QEvent::Type AType, QPointF AScenePoint, Qt::MouseButtons AButtons, QGraphicsView *AView) {
        // The point is rounded to a whole viewport pixel, so a distance that is no multiple of 2.5
        // at 40 % can arrive slightly off.
        const QPointF local = AView->mapFromScene(AScenePoint);
        QMouseEvent e(AType, local, vp->mapToGlobal(local), Qt::LeftButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, AFrom, Qt::LeftButton, AWorker);
    // Four equal steps, for example 25, 50, 75 and 100 of a drag by 100. The last move already
    // reaches ATo, so the release adds no movement.
    for (int i = 1; i <= 4; ++i)
        send(QEvent::MouseMove, AFrom + (ATo - AFrom) * (i / 4.0), Qt::LeftButton, AWorker);
    // With ARelease false the button stays held, and the caller has to send the release itself.
    if (ARelease)
        send(QEvent::MouseButtonRelease, ATo, Qt::NoButton, AWorker);
}

// The point is fixed in the handle's own coordinates and mapped at the time of the call, so it has
// to be asked for again after each drag. In a Drag call both arguments are worked out before the
// first press.
QPointF HandleCentre(TClipScrollControlPoint *AHandle)
{
    return AHandle->mapToScene(QPointF(14, 5.5));
}

TEST_F(ClipBandTest, ATallPageShowsHandlesAndKeepsTheScrollingPartAsLongAsTheExcess)
{
    TFrm_Main &w = Open(QSize(375, 1200));
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_EQ(worker->GetContentSize(), QSizeF(375, 1200));
    TClipScrollWorker *band = Band(w);
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->TopCtrlPoint()->isVisible());
    EXPECT_DOUBLE_EQ(band->TopCtrlPoint()->Value(), 0);
    EXPECT_DOUBLE_EQ(band->BottomCtrlPoint()->Value(), 1200);
    QList<QRectF> reported;
    TScrollClipManager *m = w.EditorAnswers()->ScrollClipManager();
    // This assignment replaces the handler set before, so the test checks the reported rectangles
    // and not the page's ClipArea.
    m->OnClipAreaRectChanged = [&reported](TScrollClipManager *, const QRectF &, const QRectF &ANew) { reported << ANew; };

    // Far down: the top stops 1200 - 667 = 533 above the bottom.
    Drag(worker, HandleCentre(band->TopCtrlPoint()), HandleCentre(band->TopCtrlPoint()) + QPointF(0, 1000));
    EXPECT_DOUBLE_EQ(band->BottomCtrlPoint()->Value() - band->TopCtrlPoint()->Value(), 533);
    // The drag makes four moves, asking for 250, 500, 750 and 1000, yet the area is reported once.
    ASSERT_EQ(reported.size(), 1);
    // The two points are opposite corners, not a position and a size: the area runs from 667 to
    // 1200.
    EXPECT_EQ(reported.first(), QRectF(QPointF(0, 667), QPointF(375, 1200)));
    // The bottom cannot come nearer either.
    Drag(worker, HandleCentre(band->BottomCtrlPoint()), HandleCentre(band->BottomCtrlPoint()) - QPointF(0, 400));
    // The drag asks for 800, which would leave 133 above it with the top at 667. The bottom has to
    // stay at 1200.
    EXPECT_DOUBLE_EQ(band->BottomCtrlPoint()->Value() - band->TopCtrlPoint()->Value(), 533);
    // Up again: the top follows the mouse.
    Drag(worker, HandleCentre(band->TopCtrlPoint()), HandleCentre(band->TopCtrlPoint()) - QPointF(0, 567));
    // (At 40 % a screen pixel is 2.5 page pixels.)
    EXPECT_NEAR(band->TopCtrlPoint()->Value(), 100, 2.5);
}

TEST_F(ClipBandTest, ThePageRunningInPreviewShowsNoBand)
{
    TFrm_Main &w = Open(QSize(375, 1200));
    TZorvPageWorker *worker = w.PageWorker();
    TClipScrollWorker *band = Band(w);
    ASSERT_NE(band, nullptr);
    ASSERT_TRUE(band->isVisible());
    // Kept from before the switch, so that the same page is loaded in preview and again in
    // editing.
    TZorvPage *page = worker->CurrentPage();
    worker->SetIsPreview(true);
    worker->LoadPageInPreviewState(page, nullptr, 0, false, false);
    EXPECT_FALSE(band->isVisible());
    worker->SetIsPreview(false);
    worker->LoadPage(page, false, false);
    EXPECT_TRUE(band->isVisible());
}

TEST_F(ClipBandTest, AHandleBesideASelectedArrowStillTakesTheDrag)
{
    TFrm_Main &w = Open(QSize(375, 1200));
    TZorvPageWorker *worker = w.PageWorker();
    TClipScrollWorker *band = Band(w);
    TZorvGroup *root = worker->RootGroup();
    // An arrow whose curve adjuster is open takes the presses around it.
    TZorvComponent *arrow = root->CreateNewCom(QStringLiteral("Arrow"), QPointF(200, 20), false, QString());
    ASSERT_NE(arrow, nullptr);
    // Clearing the selection first leaves the arrow as the only selected item.
    root->SelNone(false);
    root->SelOneItem(arrow);
    QCoreApplication::processEvents();
    // Without an open adjuster there would be nothing to compete for the press, and the drag below
    // would prove nothing.
    ASSERT_TRUE(worker->ArrowCurveAdjuster()->isVisible());
    Drag(worker, HandleCentre(band->TopCtrlPoint()), HandleCentre(band->TopCtrlPoint()) + QPointF(0, 100));
    EXPECT_DOUBLE_EQ(band->TopCtrlPoint()->Value(), 100);
    EXPECT_EQ(worker->CurrentPage()->PageDocument()->ClipArea(), QRectF(QPointF(0, 100), QPointF(375, 1200)));
}

TEST_F(ClipBandTest, TheWindowKeepsTheAreaInThePageOnlyWhileEnabled)
{
    TFrm_Main &w = Open(QSize(375, 1200));
    TZorvPageWorker *worker = w.PageWorker();
    TClipScrollWorker *band = Band(w);
    TZorvPageDocument *page = worker->CurrentPage()->PageDocument();
    Drag(worker, HandleCentre(band->TopCtrlPoint()), HandleCentre(band->TopCtrlPoint()) + QPointF(0, 100));
    EXPECT_EQ(page->ClipArea(), QRectF(QPointF(0, 100), QPointF(375, 1200)));
    w.EditorAnswers()->ScrollClipManager()->Enabled = false;
    Drag(worker, HandleCentre(band->TopCtrlPoint()), HandleCentre(band->TopCtrlPoint()) + QPointF(0, 100));
    // Disabling the manager does not lock the handle: it moves on from 100 to 200, while the page
    // keeps the 100 from the first drag.
    EXPECT_DOUBLE_EQ(band->TopCtrlPoint()->Value(), 200);
    EXPECT_EQ(page->ClipArea(), QRectF(QPointF(0, 100), QPointF(375, 1200)));
}

TEST_F(ClipBandTest, AGrowingPageKeepsItsFixedBottom)
{
    TFrm_Main &w = Open(QSize(375, 1200));
    TZorvPageWorker *worker = w.PageWorker();
    TClipScrollWorker *band = Band(w);
    // A fixed bottom of 100.
    band->SetClipAreaRect(QRectF(QPointF(0, 50), QPointF(375, 1100)));
    worker->SetContentSize(QSizeF(375, 1500), false);
    // The distance to the page's end is what is kept: 1200 - 1100 = 100, so the bottom moves to
    // 1500 - 100 = 1400. The top is measured from the page's start and stays at 50.
    EXPECT_DOUBLE_EQ(band->BottomCtrlPoint()->Value(), 1400);
    EXPECT_DOUBLE_EQ(band->TopCtrlPoint()->Value(), 50);
    EXPECT_EQ(band->boundingRect().height(), 1500);
    // No handle was dragged here: the change of content size alone has to bring both the area and
    // the size in the document up to date.
    EXPECT_EQ(worker->CurrentPage()->PageDocument()->ClipArea(), QRectF(QPointF(0, 50), QPointF(375, 1400)));
    EXPECT_EQ(worker->CurrentPage()->PageDocument()->PageSize(), QSize(375, 1500));
}

TEST_F(ClipBandTest, PagesNoTallerThanTheScreenOrWithoutAScreenShowNoHandles)
{
    // Handles and Screen are the expected results. A page exactly as high as the screen, such as
    // 667 on 667, counts as not taller, while 800 on 375 does.
    struct Case { QSize Page; bool Handles; double Screen; };
    // A landscape page is measured against the screen turned: 375 high.
    const Case cases[] = {{QSize(375, 667), false, 667}, {QSize(375, 500), false, 667}, {QSize(667, 375), false, 375},
                          {QSize(667, 800), true, 375}};
    for (const Case &c : cases) {
        TFrm_Main &w = Open(c.Page);
        TClipScrollWorker *band = Band(w);
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(w.PageWorker()->GetContentSize(), QSizeF(c.Page)) << c.Page.width() << "x" << c.Page.height();
        EXPECT_EQ(band->TopCtrlPoint()->isVisible(), c.Handles) << c.Page.height();
        EXPECT_DOUBLE_EQ(band->ScreenHeight(), c.Screen);
        if (!c.Handles)
            EXPECT_TRUE(w.EditorAnswers()->ScrollClipManager()->ClipAreaRect().isEmpty());
        w.CloseProject(false);
        // Every case gets a new window. The project is closed first, while w is still valid; after
        // the reset neither w nor band may be used.
        Window.reset();
    }
}

TEST_F(ClipBandTest, WithoutAScreenSizeTheHandlesStayHiddenAndQuiet)
{
    TFrm_Main &w = Open(QSize(375, 1200));
    TClipScrollWorker *band = Band(w);
    band->SetProjectDefaultSize(QSize(0, 0));
    band->ChangeLayout(false, 0, 0);
    // A page of 1200 shows handles when the screen size is known, so it is the zero size that
    // hides them here.
    EXPECT_FALSE(band->TopCtrlPoint()->isVisible());
    const QPointF at = band->TopCtrlPoint()->mapToScene(QPointF(10, 5));
    EXPECT_NO_THROW(Drag(w.PageWorker(), at, at + QPointF(0, 50)));
    EXPECT_DOUBLE_EQ(band->TopCtrlPoint()->Value(), 0);
}

TEST_F(ClipBandTest, AHeldHandleShadesTheFixedAndScrollingAreas)
{
    TFrm_Main &w = Open(QSize(375, 1200));
    TZorvPageWorker *worker = w.PageWorker();
    TClipScrollWorker *band = Band(w);
    band->SetClipAreaRect(QRectF(QPointF(0, 100), QPointF(375, 1100)));
    // Takes page coordinates and goes through the scene to the viewport pixel, because the
    // pictures show the page scaled and shifted.
    auto grabAt = [worker](const QImage &AShot, double AX, double AY) {
        return AShot.pixelColor(worker->mapFromScene(worker->Content()->mapToScene(QPointF(AX, AY))));
    };
    // The reference for all later comparisons, so it is taken once the area is set and before the
    // press.
    const QImage before = worker->viewport()->grab().toImage();
    // Held, not released: the band lies over the page.
    Drag(worker, HandleCentre(band->TopCtrlPoint()), HandleCentre(band->TopCtrlPoint()), false);
    // Start and end of that drag are the same point, so the area stays 100 to 1100 and the heights
    // sampled below keep their meaning.
    ASSERT_TRUE(band->Actived());
    const QImage held = worker->viewport()->grab().toImage();
    zvtest::SaveShot(held, QStringLiteral("clip-band-held.png"));
    // Fixed top and bottom: darkened, grey stays grey (left of their white hint).
    for (double y : {50.0, 1150.0}) {
        // 50 lies above the area's top at 100 and 1150 below its bottom at 1100, so both are in
        // the fixed parts.
        const QColor was = grabAt(before, 12, y), now = grabAt(held, 12, y);
        EXPECT_LT(now.lightness(), was.lightness() - 40) << y;
        EXPECT_NEAR(now.red(), now.blue(), 4) << y;
    }
    // The part one screen shows, and the rest of the scrolling part: yellow, the first stronger.
    const QColor view = grabAt(held, 300, 300), rest = grabAt(held, 300, 900), plain = grabAt(before, 300, 300);
    // Red minus blue serves as the measure of yellow. It is near zero on the plain page, so a
    // large difference in the held picture comes from the shading.
    EXPECT_NEAR(plain.red(), plain.blue(), 4);
    EXPECT_GT(view.red() - view.blue(), 100);
    EXPECT_GT(view.green() - view.blue(), 80);
    EXPECT_GT(rest.red() - rest.blue(), 30);
    EXPECT_GT(view.red() - view.blue(), rest.red() - rest.blue());
    // Released: the band goes under the page again and shades nothing.
    const QPoint at = worker->mapFromScene(HandleCentre(band->TopCtrlPoint()));
    // The release that the drag above left out, sent at the handle's centre, where the press was
    // made.
    QMouseEvent up(QEvent::MouseButtonRelease, at, worker->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(worker->viewport(), &up);
    EXPECT_FALSE(band->Actived());
    const QImage after = worker->viewport()->grab().toImage();
    // Exact equality, with no tolerance, shows that no trace of the shading is left in the fixed
    // part or the scrolling part.
    EXPECT_EQ(grabAt(after, 12, 50), grabAt(before, 12, 50));
    EXPECT_EQ(grabAt(after, 300, 300), plain);
}

} // namespace
