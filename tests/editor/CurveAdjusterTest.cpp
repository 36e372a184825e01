/*
 * Exercises the handles that bend an arrow or move its ends, on a real page worker. Selecting a
 * single arrow attaches the worker's one adjuster to it; presses, moves and releases then go
 * through the scene's input dispatcher, as they would from the mouse. The adjuster gives its
 * points in scene coordinates and the arrow gives its own in local ones, so the tests map between
 * the two before comparing. Undo steps are counted as differences from a starting value.
 */
#include "TestSupport.h"
#include "PageWorkerFixture.h"

#include <components/UZorvComArrow.h>
#include <components/UZorvComInput.h>
#include <editor/UCurveAdjuster.h>
#include <editor/UZorvSelectFrame.h>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QMenu>
#include <QPainter>

namespace {

// Adj and D are borrowed from the worker and its scene, and are fetched only after the base SetUp
// and the page load.
class CurveAdjuster : public PageWorkerFixture
{
protected:
    CurveAdjuster() : PageWorkerFixture(QSize(900, 700)) {}
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        LoadWith(QString());
        Adj = Worker->ArrowCurveAdjuster();
        D = TZorvInputDispatcher::Find(Worker->Scene());
    }
    // Returns null when the created component is not an arrow type. Creation passes false where
    // the one-step creation test passes true.
    TZorvArrowBase *NewCom(const char *AType, QPointF APos)
    {
        return qobject_cast<TZorvArrowBase *>(Worker->RootGroup()->CreateNewCom(QString::fromLatin1(AType), APos, false, QString()));
    }
    // The undo position of the current page. Compare it with an earlier reading instead of a fixed
    // number.
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Header(); }
    // A complete drag with a single move. The release carries an empty shift state because the
    // button is already up by then.
    void Drag(QPointF AFrom, QPointF ATo)
    {
        D->Press(AFrom, mbLeft, ssLeft);
        D->Move(ATo, ssLeft);
        D->Release(ATo, mbLeft, TShiftState());
    }

    TCurvedLineAdujster *Adj = nullptr;
    TZorvInputDispatcher *D = nullptr;
};

TEST_F(CurveAdjuster, SelectingOneArrowShowsItsHandlesAndAnotherSelectionClosesIt)
{
    TZorvArrowBase *a = NewCom("Arrow", QPointF(100, 100));
    TZorvComponent *b = Worker->RootGroup()->CreateNewCom(QStringLiteral("Button"), QPointF(400, 400), false, QString());
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(Adj->isVisible());
    Worker->RootGroup()->SelOneItem(a);
    ASSERT_TRUE(Adj->isVisible());
    EXPECT_EQ(Adj->Arrow(), a);
    EXPECT_TRUE(Adj->ControlPointVisible()); // a bendable arrow shows its control point
    // A new arrow's control point sits at (0.8 w, 0.2 h): (96, 24) on a 120 x 120 one.
    const double w = a->Width(), h = a->Height();
    EXPECT_EQ(a->mapFromScene(Adj->ControlAbsolutePoint()), QPointF(0.8 * h * h / w, 0.2 * h));
    EXPECT_EQ(a->mapFromScene(Adj->StartAbsolutePoint()), QPointF(0, 0));
    EXPECT_EQ(a->mapFromScene(Adj->EndAbsolutePoint()), QPointF(w, h));
    // Selecting a component that is not an arrow closes the adjuster, just as clearing the
    // selection does below.
    Worker->RootGroup()->SelOneItem(b);
    EXPECT_FALSE(Adj->isVisible());
    Worker->RootGroup()->SelOneItem(a);
    EXPECT_TRUE(Adj->isVisible());
    Worker->RootGroup()->SelNone(true);
    EXPECT_FALSE(Adj->isVisible());
}

TEST_F(CurveAdjuster, ANewLineIsStraightAndItsCreationIsOneStep)
{
    const int steps = Steps();
    auto *l = qobject_cast<TZorvArrowBase *>(
        Worker->RootGroup()->CreateNewCom(QStringLiteral("Line"), QPointF(100, 100), true, QString()));
    ASSERT_NE(l, nullptr);
    // Mind the sense of this flag: true goes with a straight line, whose control point is kept in
    // the middle of its ends, and false with an arrow that can be bent.
    EXPECT_TRUE(l->IsCurved());
    EXPECT_EQ(l->CurveAdjuster(), Adj);
    EXPECT_EQ(l->ControlPoint(), (l->StartPoint() + l->EndPoint()) / 2);
    // Straightening the new line adds no step of its own, so the single Undo below removes the
    // whole component.
    EXPECT_EQ(Steps(), steps + 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Worker->RootGroup()->ItemCount(), 0);
    // An arrow stays bendable.
    EXPECT_FALSE(NewCom("Arrow", QPointF(100, 100))->IsCurved());
}

TEST_F(CurveAdjuster, AStraightLineHidesItsControlPoint)
{
    TZorvArrowBase *l = NewCom("Line", QPointF(100, 100));
    Worker->RootGroup()->SelOneItem(l);
    EXPECT_TRUE(Adj->isVisible());
    // The adjuster still opens for the two ends. The control point of a straight line follows from
    // them, so there is nothing to drag.
    EXPECT_FALSE(Adj->ControlPointVisible());
}

// The reach is constant on screen, so it varies in scene units: 6 pixels are 3 units at zoom 2 and
// 12 units at zoom 0.5. The offset (-6, 6) is about 8.5 pixels away and is still taken, so each
// axis is tested by itself: the area is a square, not a circle.
TEST_F(CurveAdjuster, APressTakesAHandleWithinSevenScreenPixels)
{
    struct Case
    {
        double Zoom;
        QPointF Offset; // from the start point, in screen pixels
        bool Takes;
    } cases[] = {
        {1.0, {-6, 0}, true}, {1.0, {-8, 0}, false}, {1.0, {-6, 6}, true}, {1.0, {0, -8}, false},
        {2.0, {-6, 0}, true}, {2.0, {-8, 0}, false}, {0.5, {-6, 0}, true}, {0.5, {-8, 0}, false},
    };
    TZorvArrowBase *a = NewCom("Arrow", QPointF(200, 200));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.Zoom << " offset " << c.Offset.x() << "," << c.Offset.y());
        Worker->SetScaleValue(c.Zoom);
        // Needed in each round, because a missed press in an earlier one may have closed the
        // adjuster.
        Worker->RootGroup()->SelOneItem(a);
        ASSERT_TRUE(Adj->isVisible());
        const QPointF start = Adj->StartAbsolutePoint();
        D->Press(start + c.Offset / c.Zoom, mbLeft, ssLeft);
        EXPECT_EQ(Adj->DragType() == DgStartPoint, c.Takes);
        // At 100 % a press beside the handle is off the curve too: the adjuster closes.
        if (c.Zoom == 1.0)
            EXPECT_EQ(Adj->isVisible(), c.Takes);
        // Ends the drag at the spot where it began, so no held handle carries over into the next
        // zoom.
        D->Release(start + c.Offset / c.Zoom, mbLeft, TShiftState());
    }
}

TEST_F(CurveAdjuster, MovingAStraightLinesEndRecordsOneStepAndUndoPutsItBack)
{
    TZorvArrowBase *l = NewCom("Line", QPointF(100, 100));
    // Makes the line straight, so its control point must follow the ends.
    l->SetIsCurved(true);
    Worker->RootGroup()->SelOneItem(l);
    const QString before = l->CoordinateContent();
    const QRectF oldBounds(l->X(), l->Y(), l->Width(), l->Height());
    const QPointF end = Adj->EndAbsolutePoint();
    // Read after the line is created, straightened and selected, so that only the drag is counted.
    const int steps = Steps();
    // The end moves 50 px to the right, away from the start's x and y.
    D->Press(end, mbLeft, ssLeft);
    ASSERT_EQ(Adj->DragType(), DgEndPoint);
    D->Move(end + QPointF(25, 0), ssLeft);
    // The arrow counts as changing from the first move until the release. That is how two moves
    // end up as one undo step.
    EXPECT_TRUE(l->IsChanging());
    D->Move(end + QPointF(50, 0), ssLeft);
    D->Release(end + QPointF(50, 0), mbLeft, TShiftState());
    EXPECT_EQ(Adj->DragType(), DgNone);
    EXPECT_FALSE(l->IsChanging());
    EXPECT_EQ(Steps(), steps + 1);
    // Compared in scene coordinates, since the arrow's local ones depend on its bounds, which the
    // drag changes.
    EXPECT_EQ(l->mapToScene(l->EndPoint()), end + QPointF(50, 0));
    EXPECT_EQ(l->ControlPoint(), (l->StartPoint() + l->EndPoint()) / 2);
    EXPECT_EQ(l->X(), oldBounds.x());
    EXPECT_NEAR(l->Width(), oldBounds.width() + 50, 1);
    Worker->UndoManager()->Undo();
    // The text form covers the points and the rectangle below covers the bounds; undo has to
    // restore both.
    EXPECT_EQ(l->CoordinateContent(), before);
    EXPECT_EQ(QRectF(l->X(), l->Y(), l->Width(), l->Height()), oldBounds);
}

TEST_F(CurveAdjuster, AStraightLinesEndNearTheStartsXTurnsItVertical)
{
    TZorvArrowBase *l = NewCom("Line", QPointF(100, 100));
    l->SetIsCurved(true);
    Worker->RootGroup()->SelOneItem(l);
    const QPointF start = Adj->StartAbsolutePoint();
    // 9 units beside the start is under the snapping distance of 10, so x jumps to the start's own
    // and the end lands straight below it, at (0, 80) from the start.
    Drag(Adj->EndAbsolutePoint(), start + QPointF(9, 80));
    EXPECT_EQ(l->mapToScene(l->EndPoint()), start + QPointF(0, 80));
    EXPECT_EQ(l->ControlPoint(), (l->StartPoint() + l->EndPoint()) / 2);
    // A vertical line can be resized in height only.
    EXPECT_EQ(l->SizeModes(), TComSizeModes({SmVert}));
}

TEST_F(CurveAdjuster, ABendableArrowsHandlesMoveFreely)
{
    TZorvArrowBase *a = NewCom("Arrow", QPointF(100, 100));
    Worker->RootGroup()->SelOneItem(a);
    const QPointF start = Adj->StartAbsolutePoint();
    // Kept from before the first drag, as both later checks of the control point are measured from
    // it.
    const QPointF ctl = Adj->ControlAbsolutePoint();
    Drag(ctl, ctl + QPointF(30, -10));
    EXPECT_EQ(a->mapToScene(a->ControlPoint()), ctl + QPointF(30, -10));
    // No snapping either: the end goes exactly where it was dropped, 5 units off the start's x.
    Drag(Adj->EndAbsolutePoint(), start + QPointF(5, 60));
    EXPECT_EQ(a->mapToScene(a->EndPoint()), start + QPointF(5, 60));
    // Moving the end leaves the control point where it was on the canvas, unlike on a straight
    // line, where it would move to the new middle.
    EXPECT_EQ(a->mapToScene(a->ControlPoint()), ctl + QPointF(30, -10));
}

// The function is static and needs no arrow. It compares the mouse with the other end one axis at
// a time and pulls an axis in when it is less than 10 away, so 109 becomes 100 and 110 stays. At
// most one axis changes, which is why (105, 105) gives (100, 105) and not (100, 100).
TEST_F(CurveAdjuster, SnapPointToOtherLinesUpOneAxisOnly)
{
    const QPointF o(100, 100);
    struct Case
    {
        QPointF Mouse, Expected;
    } cases[] = {
        {{109, 200}, {100, 200}}, // vertical
        {{110, 200}, {110, 200}}, // 10 is too far
        {{200, 95}, {200, 100}},  // horizontal
        {{105, 105}, {100, 105}}, // x first; y is then left alone
        {{105, 100}, {105, 100}}, // already level: x is kept
        {{100, 100}, {100, 100}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCurvedLineAdujster::SnapPointToOther(o, c.Mouse), c.Expected) << c.Mouse.x() << "," << c.Mouse.y();
}

TEST_F(CurveAdjuster, APressOnTheArrowGoesToTheArrowAndMovesItThroughTheFrame)
{
    TZorvArrowBase *a = NewCom("Arrow", QPointF(100, 100));
    Worker->RootGroup()->SelOneItem(a);
    // A point on the drawn curve. It needs more than 150 curve points, and it must lie clear of
    // the handles, or the press would take a handle instead of moving the arrow.
    const QPointF onCurve = a->mapToScene(a->CurvePoints().at(150));
    const QPointF oldPos = a->pos();
    Drag(onCurve, onCurve + QPointF(20, 10));
    EXPECT_TRUE(Adj->isVisible());
    EXPECT_EQ(a->pos(), oldPos + QPointF(20, 10));
    // The handles followed the arrow.
    EXPECT_EQ(a->mapFromScene(Adj->StartAbsolutePoint()), QPointF(0, 0));
}

TEST_F(CurveAdjuster, ARightPressOnEmptyCanvasClosesItAndPopsThePageMenuUp)
{
    QMenu comMenu, pageMenu;
    comMenu.addAction(QStringLiteral("com"));
    pageMenu.addAction(QStringLiteral("page"));
    Worker->SetComPopupMenu(&comMenu);
    Worker->SetPageContentPopupMenu(&pageMenu);
    TZorvArrowBase *a = NewCom("Arrow", QPointF(100, 100));
    Worker->RootGroup()->SelOneItem(a);
    int missed = 0;
    // Counts only the calls whose sender is the adjuster: the comparison adds 1 or 0.
    Worker->OnArrowCurveAdjusterNotSelfAreaMouseDown = [&](QObject *Sender, TMouseButton, TShiftState, float, float,
                                                           bool &) { missed += Sender == Adj; };
    // Far from both the arrow and its handles, so the press belongs to the page and not to the
    // component.
    D->Press(QPointF(600, 500), mbRight, ssRight);
    D->Release(QPointF(600, 500), mbRight, TShiftState());
    EXPECT_FALSE(Adj->isVisible());
    EXPECT_TRUE(pageMenu.isVisible());
    EXPECT_FALSE(comMenu.isVisible());
    EXPECT_EQ(missed, 1);
    // The same press also drops the selection, so the page menu opens with nothing selected.
    EXPECT_TRUE(Worker->RootGroup()->SelItems().isEmpty());
    // Closes the popup before its menu object goes out of scope.
    pageMenu.hide();
}

TEST_F(CurveAdjuster, ARightPressOnTheArrowPopsTheComponentMenuUp)
{
    QMenu comMenu, pageMenu;
    comMenu.addAction(QStringLiteral("com"));
    pageMenu.addAction(QStringLiteral("page"));
    Worker->SetComPopupMenu(&comMenu);
    Worker->SetPageContentPopupMenu(&pageMenu);
    TZorvArrowBase *a = NewCom("Arrow", QPointF(100, 100));
    const QPointF onCurve = a->mapToScene(a->CurvePoints().at(150));
    // Not selected yet: the press selects it, which attaches the adjuster, whose menu then opens.
    D->Press(onCurve, mbRight, ssRight);
    D->Release(onCurve, mbRight, TShiftState());
    // The right press selects like a left one, so the component menu acts on the arrow under the
    // mouse.
    EXPECT_EQ(Worker->RootGroup()->GetSelOneItem(), a);
    EXPECT_TRUE(Adj->isVisible());
    EXPECT_TRUE(comMenu.isVisible());
    EXPECT_FALSE(pageMenu.isVisible());
    comMenu.hide();
}

TEST_F(CurveAdjuster, ASelectedArrowWhoseAdjusterIsClosedIsDrawnInTheSelectionColour)
{
    TZorvArrowBase *a = NewCom("Arrow", QPointF(100, 100));
    Worker->RootGroup()->SelOneItem(a);
    // Draws the 7 x 7 units around a curve point at full size on white and returns the darkest
    // pixel, so the line need not cross the exact centre. If nothing were drawn the result would
    // be white, which fails both colour checks below.
    auto curveColour = [&] {
        const QPointF at = a->mapToScene(a->CurvePoints().at(150));
        const QRectF area(at - QPointF(3, 3), QSizeF(7, 7));
        QImage img(7, 7, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        Worker->Scene()->render(&p, QRectF(0, 0, 7, 7), area);
        // The painter has to finish before the image's pixels are read.
        p.end();
        QColor darkest = Qt::white;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                if (qGray(img.pixel(x, y)) < qGray(darkest.rgb()))
                    darkest = img.pixelColor(x, y);
        return darkest;
    };
    const QColor shown = curveColour();
    EXPECT_LT(shown.blue(), 0xA0); // the arrow's own grey
    // Closes the adjuster alone; the arrow stays selected and now has to show that by its own
    // colour.
    Adj->CloseSelf();
    const QColor closed = curveColour();
    // A margin between the channels instead of an exact colour. Grey and white have equal red and
    // blue, so neither can pass.
    EXPECT_GT(closed.blue(), closed.red() + 40); // cyan
}

TEST_F(CurveAdjuster, InPreviewItStaysHidden)
{
    TZorvArrowBase *a = NewCom("Arrow", QPointF(100, 100));
    // Attaches the arrow directly, without a selection, so the preview state is what ShowSelf() is
    // tested against.
    Adj->SetArrow(a);
    Worker->SetIsPreview(true);
    Adj->ShowSelf();
    EXPECT_FALSE(Adj->isVisible());
    Worker->SetIsPreview(false);
}

TEST_F(CurveAdjuster, DeletingTheArrowClosesIt)
{
    TZorvArrowBase *a = NewCom("Arrow", QPointF(100, 100));
    Worker->RootGroup()->SelOneItem(a);
    ASSERT_TRUE(Adj->isVisible());
    Worker->RootGroup()->DeleteSelComs(true);
    // Carries out pending deleteLater() calls now. No event loop runs between these lines, so an
    // arrow deleted that way would otherwise still exist during the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Adj->isVisible());
    // The adjuster must let go of the deleted arrow, or the press below would reach a dangling
    // pointer.
    EXPECT_EQ(Adj->Arrow(), nullptr);
    D->Press(QPointF(150, 150), mbLeft, ssLeft); // nothing to hand to, nothing breaks
    D->Release(QPointF(150, 150), mbLeft, TShiftState());
}

TEST_F(CurveAdjuster, PaintsGuideLinesAndHandlesInTheSelectionColour)
{
    TZorvArrowBase *a = NewCom("Arrow", QPointF(100, 100));
    Worker->RootGroup()->SelOneItem(a);
    // Hover the end point: it turns red.
    D->Move(Adj->EndAbsolutePoint(), TShiftState());
    EXPECT_TRUE(Adj->IsEndPointHot());
    const QRectF area(60, 60, 200, 200);
    QImage img(area.size().toSize(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The inner block destroys the painter, which finishes the drawing before the image is
        // saved and read.
        QPainter p(&img);
        Worker->Scene()->render(&p, QRectF(QPointF(0, 0), area.size()), area);
    }
    zvtest::SaveShot(img, QStringLiteral("curve_adjuster.png"));
    // Turns a scene point into a pixel of the shot by taking off the area's corner: (100, 100)
    // reads pixel (40, 40).
    auto at = [&](QPointF AScene) { return img.pixelColor((AScene - area.topLeft()).toPoint()); };
    EXPECT_EQ(at(Adj->StartAbsolutePoint()), QColor(0x41, 0xC7, 0xD6));
    EXPECT_EQ(at(Adj->ControlAbsolutePoint()), QColor(0x41, 0xC7, 0xD6));
    EXPECT_EQ(at(Adj->EndAbsolutePoint()), QColor(0xFF, 0, 0));
    // The guide line from the control point towards the start is drawn faintly (a quarter opacity).
    const QPointF mid = (Adj->ControlAbsolutePoint() + Adj->StartAbsolutePoint()) / 2;
    const QColor g = at(mid);
    // A quarter of the handle colour's red, 0x41 = 65, over white gives 0.25 * 65 + 0.75 * 255,
    // about 208. The limits leave room for smoothing, yet rule out both bare white and a line at
    // full strength.
    EXPECT_LT(g.red(), 250);
    EXPECT_GT(g.red(), 180);
}

} // namespace
