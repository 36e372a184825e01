/*
 * Checks a component that holds freehand strokes: its point text, its rendering, its stored form
 * and the board on which strokes are edited. A point is written as (x,y,type), where type 1 starts
 * a stroke and type 2 draws a line on from the point before. DoEditCanvas hands the points to the
 * board shifted by -2 on both axes, and a commit shifts them back by +2. Undo is disabled while
 * the board is open, so a board test has to leave through OK, Cancel or ExitEdit; OK alone brings
 * the drawn points back.
 */
#include "KindsFixture.h"

#include <kinds/UZorvComGraffiti.h>

#include <controls/UCustomToolbar.h>
#include <editor/UUndo.h>

#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

class Graffiti : public KindsFixture
{
protected:
    // Pins the invitation text that an empty component draws, as EmptyOneInvitesADoubleClick
    // counts its dark pixels.
    TScopedMessageTexts KindTexts{{msgComDefaultTextDoubleToEdit, QStringLiteral("Double click to edit")}};
    // Renders just the component's own bound without selection marks. With the component at (0,0),
    // an image pixel has the same coordinates as a stroke point, which the pixel checks rely on.
    QImage Shot(TZorvComponent *ACom)
    {
        Worker->RootGroup()->scene()->clearSelection();
        return Render(ACom->GetValidBound());
    }
};

TEST(GraffitiPoints, ReadSkipsBadPiecesAndWritesTheNormalForm)
{
    struct Case
    {
        const char *Text, *Normal;
    };
    // A piece needs brackets, three values and a numeric type, or it is dropped: of the second
    // text just (1.5,2,1) remains. A coordinate that is not a number reads as 0, so (a,b,2) is
    // kept while (a,b,x) is not. Blanks are trimmed, and 1e9 is written back in full digits.
    const Case cases[] = {
        {"(10,20,1)|(30,40,2)", "(10,20,1)|(30,40,2)"},
        {"(10,20)|10,20,1|(a,b,x)|(1.5,2,1)", "(1.5,2,1)"},
        {"(a,b,2)", "(0,0,2)"},
        {"", ""},
        {"||( 7 , 8.25 , 2 )|", "(7,8.25,2)"},
        {"(1e9,1e9,1)", "(1000000000,1000000000,1)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GraffitiPointsText(ParseGraffitiPoints(QString::fromLatin1(c.Text))), QString::fromLatin1(c.Normal))
            << c.Text;
    const QList<TGraffitiPoint> p = ParseGraffitiPoints(QStringLiteral("(a,b,2)"));
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0], (TGraffitiPoint{0, 0, 2}));
}

TEST_F(Graffiti, OnePieceDrawsOneLineAndALonePointADot)
{
    auto *g = qobject_cast<TZorvGraffiti *>(New(QStringLiteral("Graffiti"), QPointF(0, 0)));
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->IsCommentCom());
    // AFarPointAllocatesNothingLarge builds its limits on these defaults, a size of 400 and a
    // thickness of 6.
    EXPECT_EQ(QSizeF(g->Width(), g->Height()), QSizeF(400, 400));
    EXPECT_EQ(g->GetColor(), 0xFFFF0000u);
    EXPECT_EQ(g->StrokeThicknessValue(), 6.f);
    g->SetSize(QSizeF(100, 100));
    g->SetPointListContent(QStringLiteral("(10,20,1)|(30,40,2)"));
    QImage img = Shot(g);
    // The line from (10,20) to (30,40) follows y = x + 10, so it passes through (20,30). The point
    // (30,20) is about 14 away, well beyond half the thickness of 6.
    EXPECT_EQ(img.pixel(20, 30), 0xFFFF0000u); // on the line
    EXPECT_EQ(img.pixel(30, 20), 0xFFFFFFFFu); // off it
    EXPECT_EQ(img.pixel(60, 60), 0xFFFFFFFFu);
    g->SetPointListContent(QStringLiteral("(50,50,1)"));
    img = Shot(g);
    EXPECT_EQ(img.pixel(50, 50), 0xFFFF0000u);
    // The dot reaches about 3 from its centre, so 6 below it the page is still white.
    EXPECT_EQ(img.pixel(50, 56), 0xFFFFFFFFu);
    // The colour re-renders the strokes.
    g->SetColor(0xFF0000FF);
    // A new colour drops the cached strokes, and the next Shot builds them again in blue.
    EXPECT_TRUE(g->Cache().isNull());
    EXPECT_EQ(Shot(g).pixel(50, 50), 0xFF0000FFu);
}

TEST_F(Graffiti, AFarPointAllocatesNothingLarge)
{
    auto *g = qobject_cast<TZorvGraffiti *>(New(QStringLiteral("Graffiti"), QPointF(0, 0)));
    g->SetPointListContent(QStringLiteral("(10,10,1)|(1e9,1e9,2)"));
    // The cache is built by painting, so it has to be rendered once before its size can be read.
    Shot(g);
    ASSERT_FALSE(g->Cache().isNull());
    // The cache is bounded by the component's size plus the stroke thickness and one pixel, not by
    // the point at 1e9.
    EXPECT_LE(g->Cache().width(), 400 + 6 + 1);
    EXPECT_LE(g->Cache().height(), 400 + 6 + 1);
}

TEST_F(Graffiti, EmptyOneInvitesADoubleClick)
{
    auto *g = New(QStringLiteral("Graffiti"), QPointF(0, 0));
    g->SetSize(QSizeF(200, 100));
    const QImage img = Shot(g);
    int dark = 0;
    // Counts dark pixels in the middle 160 x 40 of the 200 x 100 component, away from the frame.
    // The low limit of 20 shows that text is there without depending on the exact shape of the
    // font.
    for (int y = 30; y < 70; ++y)
        for (int x = 20; x < 180; ++x)
            dark += qGray(img.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20); // the invitation's text
    EXPECT_NE(img.pixel(0, 50), 0xFFFFFFFFu); // the thin frame
}

TEST_F(Graffiti, ACommitShiftsTheBoardPointsAndRecordsOneStepOnlyWhenTheyChanged)
{
    auto *g = qobject_cast<TZorvGraffiti *>(New(QStringLiteral("Graffiti"), QPointF(0, 0)));
    g->SetPointListContent(QStringLiteral("(10,20,1)|(30,40,2)"));
    // The board holds the points shifted by (-2, -2); committing them unchanged changes nothing.
    g->SetPointList({{8, 18, 1}, {28, 38, 2}});
    EXPECT_EQ(g->PointListContent(), QStringLiteral("(10,20,1)|(30,40,2)"));
    // The added board point (48,58) is stored as (50,60), with the same shift of 2 as the others.
    g->SetPointList({{8, 18, 1}, {28, 38, 2}, {48, 58, 2}});
    EXPECT_EQ(g->PointListContent(), QStringLiteral("(10,20,1)|(30,40,2)|(50,60,2)"));
}

TEST_F(Graffiti, StoredStrokesSaveBackAsRead)
{
    // The page holds values other than the defaults, such as a thickness of 3 and the fractional
    // 15.5, so that defaults written in their place would show up as a difference.
    const QString page = QStringLiteral(
        R"X(<control controlID="g" controlTypeID="Graffiti" isShow="True" caption="Mine+g" x="10" y="10" w="300" h="200" measuredW="0" measuredH="0" zOrder="0" locked="False" sizeLocked="False"><controlProperties><basic color="4278190335" borderVisible="True" borderColor="4284900966" isAutoSize="False" status="MsEnabled" opacity="0.5" isCommentCom="True" canMove="True" alias="" rotation="0"/><states/><verticalScrollbarShow>False</verticalScrollbarShow><verticalScrollbarProgress>0</verticalScrollbarProgress><horizontalScrollbarShow>False</horizontalScrollbarShow><horizontalScrollbarProgress>0</horizontalScrollbarProgress><links eventType="AtClick" animate="AmNone" animateAutoDelay="0" animateDuration="500"><link targetPageID="" linkType="ltPageLink" isApplyIncludePage="False" title=""><area shape="0" alt="" ID="{g-L}" coords="(0,0,300,200)"/></link></links><interactiveData><entry title=""><area shape="0" alt="" ID="{g-E}" coords="(0,0,300,200)"/><events title=""/></entry></interactiveData><strokeThickness>3</strokeThickness><pointList>(10,20,1)|(15.5,22,2)|(40,40,1)</pointList><zvNote>kept</zvNote></controlProperties></control>)X");
    LoadWith(page);
    auto *g = qobject_cast<TZorvGraffiti *>(Com(QStringLiteral("g")));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Points().size(), 3);
    EXPECT_EQ(g->StrokeThicknessValue(), 3.f);
    // Both texts go through Comparable, so they are compared in that form and not byte by byte.
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}

// Adds the open board to the fixture. The view has to be shown here, because the tests send real
// mouse events and read widget geometry.
class GraffitiBoard : public Graffiti
{
protected:
    TZorvGraffiti *OpenBoard(const QString &APoints)
    {
        Worker->show();
        auto *g = qobject_cast<TZorvGraffiti *>(New(QStringLiteral("Graffiti"), QPointF(20, 20)));
        g->SetSize(QSizeF(200, 150));
        // Size and points are set before DoEditCanvas, since the board starts from what the
        // component holds then. The events are run afterwards so that the geometry is settled when
        // a test reads it.
        g->SetPointListContent(APoints);
        g->DoEditCanvas();
        QCoreApplication::processEvents();
        return g;
    }
    /** Board units to the overlay's pixels. */
    QPoint At(TZorvGraffiti *AG, QPointF ABoard)
    {
        // The zoom is read at the call, so the result holds until the next zoom, scroll or resize.
        // With the board's corner at (30,30) and a zoom of 2, board point (50,50) lies at pixel
        // (130,130).
        const double z = Worker->ScaleValue();
        return (AG->Canvas()->DrawRect().topLeft() + ABoard * z).toPoint();
    }
    void TearDown() override
    {
        // Undoes the show() of OpenBoard. It also runs after a failed ASSERT, so a test that stops
        // early does not leave the view on screen.
        Worker->hide();
        Graffiti::TearDown();
    }
};

TEST_F(GraffitiBoard, DrawingAndOkCommitAsOneUndoStep)
{
    TZorvGraffiti *g = OpenBoard(QStringLiteral("(10,20,1)|(30,40,2)"));
    ASSERT_TRUE(g->IsEditStatus());
    TGraffitiCanvas *c = g->Canvas();
    EXPECT_EQ(c->PointList().size(), 2);
    EXPECT_EQ(c->PointList()[0], (TGraffitiPoint{8, 18, 1}));
    EXPECT_FALSE(Worker->UndoManager()->Enable());
    const int steps = Worker->UndoManager()->CurrentPage()->Count();
    // The press adds a type 1 point and the two moves add one point apiece, which makes 2 + 3 = 5.
    // The release is at the place of the last move and adds none.
    QTest::mousePress(c, Qt::LeftButton, {}, At(g, {50, 50}));
    QTest::mouseMove(c, At(g, {60, 55}));
    QTest::mouseMove(c, At(g, {70, 60}));
    QTest::mouseRelease(c, Qt::LeftButton, {}, At(g, {70, 60}));
    ASSERT_EQ(c->PointList().size(), 5);
    EXPECT_EQ(c->PointList()[2].CoordinateType, 1);
    // The button acts on the press, so no release is sent. The events are run before the edit
    // state is read.
    QTest::mousePress(c->OkButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(g->IsEditStatus());
    EXPECT_TRUE(Worker->UndoManager()->Enable());
    EXPECT_EQ(g->Points().size(), 5);
    EXPECT_EQ(g->Points()[2], (TGraffitiPoint{52, 52, 1}));
    // The stroke's three points count as one step, so the single Undo below removes them together.
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), steps + 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(g->PointListContent(), QStringLiteral("(10,20,1)|(30,40,2)"));
}

TEST_F(GraffitiBoard, OkWithoutDrawingRecordsNoStepAndCancelKeepsThePoints)
{
    TZorvGraffiti *g = OpenBoard(QStringLiteral("(10,20,1)|(30,40,2)"));
    const int steps = Worker->UndoManager()->CurrentPage()->Count();
    QTest::mousePress(g->Canvas()->OkButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->PointListContent(), QStringLiteral("(10,20,1)|(30,40,2)"));
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), steps);

    // The same component can be edited again after an OK. This time a dot is drawn, so that Cancel
    // has something to discard.
    g->DoEditCanvas();
    TGraffitiCanvas *c = g->Canvas();
    QTest::mousePress(c, Qt::LeftButton, {}, At(g, {50, 50}));
    QTest::mouseRelease(c, Qt::LeftButton, {}, At(g, {50, 50}));
    QTest::mousePress(c->CancelButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(g->IsEditStatus());
    EXPECT_EQ(g->PointListContent(), QStringLiteral("(10,20,1)|(30,40,2)"));
    // Cancel has to enable undo again just as OK does, or the page would be left without it.
    EXPECT_TRUE(Worker->UndoManager()->Enable());
}

TEST_F(GraffitiBoard, LeavingAndReenteringTheBoardSplitsTheStrokeAtTheBorder)
{
    TZorvGraffiti *g = OpenBoard(QString());
    TGraffitiCanvas *c = g->Canvas();
    // The stroke runs down x = 100 and leaves the 200 x 150 board between y = 100 and y = 180. The
    // five points are the start, the first move, the exit, the re-entry and the last move.
    QTest::mousePress(c, Qt::LeftButton, {}, At(g, {100, 50}));
    QTest::mouseMove(c, At(g, {100, 100}));
    QTest::mouseMove(c, At(g, {100, 180})); // below the 150-high board
    QTest::mouseMove(c, At(g, {120, 100})); // back in
    QTest::mouseRelease(c, Qt::LeftButton, {}, At(g, {120, 100}));
    const QList<TGraffitiPoint> &p = c->PointList();
    ASSERT_EQ(p.size(), 5);
    EXPECT_EQ(p[2], (TGraffitiPoint{100, 150, 2})); // out at the bottom edge
    EXPECT_EQ(p[3].CoordinateType, 1);              // a new stroke where it came back
    // The way back from (100,180) to (120,100) crosses y = 150 at about x = 107.5; just the edge
    // coordinate is checked.
    EXPECT_FLOAT_EQ(p[3].Y, 150);
    EXPECT_EQ(p[4], (TGraffitiPoint{120, 100, 2}));
    // ExitEdit closes the board without a commit, so the component stays empty although five
    // points were drawn.
    g->ExitEdit();
    EXPECT_TRUE(g->Points().isEmpty());
}

TEST_F(GraffitiBoard, TheBoardFollowsAZoomChange)
{
    TZorvGraffiti *g = OpenBoard(QString());
    const QRectF before = g->Canvas()->DrawRect();
    EXPECT_EQ(before.size(), QSizeF(200, 150) * Worker->ScaleValue());
    Worker->SetScaleValue(Worker->ScaleValue() * 2);
    EXPECT_EQ(g->Canvas()->DrawRect().size(), before.size() * 2);
    // The toolbar stays right-aligned under the board.
    EXPECT_EQ(g->Canvas()->Toolbar()->geometry().right() + 1, int(std::trunc(g->Canvas()->DrawRect().right())));
    g->ExitEdit();
    Worker->SetScaleValue(1);
}

TEST_F(GraffitiBoard, TheBoardFollowsAResizeAndAScrollOfTheViewWithoutAPaint)
{
    const QSize size = Worker->size();
    Worker->resize(300, 240);
    TZorvGraffiti *g = OpenBoard(QString());
    QCoreApplication::processEvents();
    TGraffitiCanvas *c = g->Canvas();
    const QRectF before = c->DrawRect();
    // The overlay widget covers the whole viewport; the board itself is the DrawRect inside it.
    EXPECT_EQ(c->geometry(), Worker->viewport()->rect());
    // The board places itself only when the view tells it (never at its paints).
    Worker->resize(600, 420);
    QCoreApplication::processEvents();
    ASSERT_GT(Worker->viewport()->width(), 400) << "the view took its new size";
    EXPECT_EQ(c->geometry(), Worker->viewport()->rect());
    // Works out the expected corner from the component and the view's current transform, scroll
    // included, independently of the board.
    const auto onScreen = [&] { return Worker->viewportTransform().map(g->mapToScene(QPointF(0, 0))); };
    EXPECT_EQ(c->DrawRect().topLeft(), onScreen());
    // The small view leaves part of the page outside, which gives the scroll bars the range needed
    // below.
    Worker->resize(300, 240);
    QCoreApplication::processEvents();
    EXPECT_EQ(c->geometry(), Worker->viewport()->rect());
    QScrollBar *bars[] = {Worker->horizontalScrollBar(), Worker->verticalScrollBar()};
    for (QScrollBar *bar : bars) {
        ASSERT_GT(bar->maximum(), 30) << "the page must be larger than the view";
        const QRectF from = c->DrawRect();
        // No events are run between the scroll and the checks, so the board has to move within
        // setValue itself. The content moves against the bar: +30 on the bar shifts the board by
        // -30.
        bar->setValue(bar->value() + 30);
        const QPointF shift = bar == bars[0] ? QPointF(-30, 0) : QPointF(0, -30);
        EXPECT_EQ(c->DrawRect(), from.translated(shift));
        EXPECT_EQ(c->DrawRect().topLeft(), onScreen());
        // The toolbar stays right-aligned under the board.
        EXPECT_EQ(c->Toolbar()->geometry().right() + 1, int(std::trunc(c->DrawRect().right())));
    }
    EXPECT_EQ(c->DrawRect().size(), before.size());
    g->ExitEdit();
    Worker->horizontalScrollBar()->setValue(0);
    Worker->verticalScrollBar()->setValue(0);
    Worker->resize(size);
}

TEST_F(Graffiti, AStoredElementReadsItsColourAsTheBaseReadsIt)
{
    // Without "controlProperties" nothing of the base is read and the graffiti stays red; with
    // "controlProperties" a missing "basic" or "color" reads the base's white, as any kind does.
    struct Case
    {
        const char *Name, *Props;
        quint32 Color;
    };
    const Case cases[] = {
        {"no properties", "", 0xFFFF0000},
        {"no basic", "<controlProperties><pointList>(10,10,1)|(20,20,2)</pointList></controlProperties>", 0xFFFFFFFF},
        {"basic without colour", "<controlProperties><basic/><pointList>(10,10,1)</pointList></controlProperties>",
         0xFFFFFFFF},
        {"blue", "<controlProperties><basic color=\"4278190335\"/></controlProperties>", 0xFF0000FF},
    };
    for (const Case &k : cases) {
        LoadWith(QStringLiteral(R"X(<control controlID="g" controlTypeID="Graffiti" x="10" y="10" w="100" h="80">%1</control>)X")
                     .arg(QLatin1String(k.Props)));
        auto *g = qobject_cast<TZorvGraffiti *>(Com(QStringLiteral("g")));
        ASSERT_TRUE(g) << k.Name;
        EXPECT_EQ(g->GetColor(), k.Color) << k.Name;
    }
}

TEST(GraffitiCrossing, BorderCrossings)
{
    const QRectF b(0, 0, 100, 50);
    EXPECT_EQ(GraffitiBorderCrossing(b, {50, 25}, {150, 25}), QPointF(100, 25));
    EXPECT_EQ(GraffitiBorderCrossing(b, {50, 25}, {-10, 25}), QPointF(0, 25));
    EXPECT_EQ(GraffitiBorderCrossing(b, {50, 25}, {50, 80}), QPointF(50, 50));
    EXPECT_EQ(GraffitiBorderCrossing(b, {50, 25}, {50, -5}), QPointF(50, 0));
    // At 45 degrees the line reaches the bottom edge after 25 units, at (75,50), before it could
    // reach x = 100. The nearer edge gives the crossing.
    EXPECT_EQ(GraffitiBorderCrossing(b, {50, 25}, {110, 85}), QPointF(75, 50));
    EXPECT_EQ(GraffitiBorderCrossing(b, {50, 25}, {100, 75}), QPointF(100, 75)); // an end on an edge is the crossing
    // A start that already lies on the edge is itself the crossing when the line leads outwards.
    EXPECT_EQ(GraffitiBorderCrossing(b, {0, 25}, {-10, 30}), QPointF(0, 25));
}

TEST_F(GraffitiBoard, AMoveAddsOnlyItsSegmentToTheDrawnStrokes)
{
    TZorvGraffiti *g = OpenBoard(QStringLiteral("(10,20,1)|(30,40,2)"));
    TGraffitiCanvas *c = g->Canvas();
    // repaint() paints at once, while update() would just schedule it, so DrawnCount can be read
    // on the next line.
    c->repaint();
    EXPECT_EQ(c->DrawnCount(), 2);
    QTest::mousePress(c, Qt::LeftButton, {}, At(g, {50, 50}));
    QTest::mouseMove(c, At(g, {90, 50}));
    c->repaint();
    // The press and the move add one point apiece to the two already drawn.
    EXPECT_EQ(c->DrawnCount(), 4);
    // The new segment is on the board as drawn on screen.
    const QImage shown = c->grab().toImage();
    // (70,50) is the middle of the new segment from (50,50) to (90,50), and (70,80) is 30 below
    // it. The grab is of the canvas itself, so the pixels from At apply directly.
    EXPECT_EQ(shown.pixel(At(g, {70, 50})), 0xFFFF0000u);
    EXPECT_EQ(shown.pixel(At(g, {70, 80})), 0xFFFFFFFFu);
    QTest::mouseRelease(c, Qt::LeftButton, {}, At(g, {90, 50}));
    g->ExitEdit();
}
