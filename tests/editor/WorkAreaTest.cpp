/*
 * Checks the page work area, from tick arithmetic up to pixels in a grabbed image. Functions such
 * as RulerTicks and PageSizeGripZones are tested on numbers alone, while the WorkAreaTest cases
 * call Make to build a document, a page, a container and a worker, then send Qt events directly to
 * the widgets and read back positions, sizes or colours. The platform must be set before Make,
 * because the document and the device frame depend on it. Some cases also change state that
 * outlives the widgets, such as the project type, the wheel stop flag and the override cursor.
 */
#include "EditorProjectFixture.h"
#include "PageXmlHelpers.h"
#include "TestSupport.h"
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <editor/UCanvasEditing.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UZorvPageSizeGrip.h>
#include <editor/UZorvScrollViewController.h>
#include <editor/UZorvSelectFrame.h>
#include <components/UZorvScrollViewIntf.h>

#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <controls/UAppCustomCursor.h>
#include <controls/UAppRes.h>
#include <controls/URootUI.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <foundation/UXmlNodeHelper.h>
#include <platform/ZvMessaging.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Both index and pixel must match, because the index carries no sign: with the origin at 150,
// index 10 stands at pixel 50 as well as at 250. The result points into ATicks and is valid only
// as long as that vector.
const TRulerTick *FindTick(const std::vector<TRulerTick> &ATicks, int AIndex, int APixel)
{
    for (const TRulerTick &t : ATicks)
        if (t.Index == AIndex && t.Pixel == APixel)
            return &t;
    return nullptr;
}

// One row of the table: the arguments for RulerTicks, then the tick to look for and what it must
// look like.
struct TTickCase
{
    const char *Name;
    TZorvRulerMode Mode;
    bool IsHori;
    // Origin is the ruler pixel of the page's zero. ZoomedPage is the page's length already
    // multiplied by the zoom, so a page of 800 is passed as 200 at zoom 0.25 and as 48 at 0.06.
    double Zoom, Origin, Length, ZoomedPage;
    // Index counts steps away from the page's edge; at zoom 1 with the origin at 50, index 10 lies
    // at 50 + 10 * 10 = 150.
    int Index, Pixel;
    double Start; ///< < 0: the tick is not drawn
    const char *Label; ///< nullptr: no label
};

class RulerTickTest : public ::testing::TestWithParam<TTickCase>
{
};

TEST_P(RulerTickTest, TickStartAndLabel)
{
    const TTickCase &c = GetParam();
    const auto ticks = RulerTicks(c.Mode, c.IsHori, c.Zoom, c.Origin, c.Length, c.ZoomedPage);
    const TRulerTick *t = FindTick(ticks, c.Index, c.Pixel);
    // For an absent tick the test ends here, since there is no tick whose start or label could be
    // read. It proves only that no tick of this index stands at this pixel.
    if (c.Start < 0) {
        EXPECT_EQ(t, nullptr) << c.Name;
        return;
    }
    ASSERT_NE(t, nullptr) << c.Name;
    EXPECT_DOUBLE_EQ(t->Start, c.Start) << c.Name;
    EXPECT_EQ(t->IsEdge, c.Index == 0) << c.Name;
    if (c.Label) {
        EXPECT_TRUE(t->HasLabel) << c.Name;
        EXPECT_EQ(t->Label, QString::fromUtf8(c.Label)) << c.Name;
    } else
        EXPECT_FALSE(t->HasLabel) << c.Name;
}

// In pixel mode a step is 10 page pixels times the zoom, so index 5 at zoom 0.25 falls on 12.5 and
// is expected at 12. In percent mode a step is a hundredth of ZoomedPage: 400 gives 4 pixels,
// which puts index 20 at pixel 80.
INSTANTIATE_TEST_SUITE_P(
    Ticks, RulerTickTest,
    ::testing::Values(
        // Zoom 1, pixels: 10 px apart, every 5th medium, every 10th long and labelled.
        TTickCase{"edge", rmPixel, true, 1.0, 50, 400, 800, 0, 50, 0, nullptr},
        TTickCase{"minor", rmPixel, true, 1.0, 50, 400, 800, 1, 60, 14.5, nullptr},
        TTickCase{"medium", rmPixel, true, 1.0, 50, 400, 800, 5, 100, 9.5, nullptr},
        TTickCase{"long", rmPixel, true, 1.0, 50, 400, 800, 10, 150, 0, "100"},
        TTickCase{"left of the edge unsigned", rmPixel, true, 1.0, 150, 400, 800, 10, 50, 0, "100"},
        TTickCase{"near the end unlabelled", rmPixel, true, 1.0, 0, 210, 800, 20, 200, 0, nullptr},
        TTickCase{"vertical always labelled", rmPixel, false, 1.0, 0, 210, 800, 20, 200, 0, "200"},
        // Zoom 0.25: a label every 20 ticks (200 page pixels), no minor ticks.
        TTickCase{"0.25 minor", rmPixel, true, 0.25, 0, 400, 200, 1, 3, -1, nullptr},
        TTickCase{"0.25 medium halves to even", rmPixel, true, 0.25, 0, 400, 200, 5, 12, 9.5, nullptr},
        TTickCase{"0.25 no label at 10", rmPixel, true, 0.25, 0, 400, 200, 10, 25, 9.5, nullptr},
        TTickCase{"0.25 label", rmPixel, true, 0.25, 0, 400, 200, 20, 50, 0, "200"},
        // Zoom 0.06: every 60 ticks; no medium ticks either.
        TTickCase{"0.06 medium gone", rmPixel, true, 0.06, 0, 400, 48, 5, 3, -1, nullptr},
        TTickCase{"0.06 label", rmPixel, true, 0.06, 0, 400, 48, 60, 36, 0, "600"},
        TTickCase{"0.06 nothing at 40", rmPixel, true, 0.06, 0, 400, 48, 40, 24, -1, nullptr},
        // Percent at 0.5: the horizontal ruler drops minor ticks, the vertical one keeps them.
        TTickCase{"percent hori minor", rmPercent, true, 0.5, 0, 400, 400, 1, 4, -1, nullptr},
        TTickCase{"percent hori five", rmPercent, true, 0.5, 0, 400, 400, 5, 20, 14.5, nullptr},
        TTickCase{"percent hori label", rmPercent, true, 0.5, 0, 400, 400, 20, 80, 0, "20"},
        TTickCase{"percent vert minor", rmPercent, false, 0.5, 0, 400, 400, 1, 4, 15, nullptr},
        TTickCase{"percent vert five", rmPercent, false, 0.5, 0, 400, 400, 5, 20, 9.5, nullptr}),
    [](const ::testing::TestParamInfo<TTickCase> &I) {
        std::string n = I.param.Name;
        // GoogleTest refuses parameter names with spaces or dots, so "0.25 minor" becomes
        // "0_25_minor". Names must still differ after this replacement, as duplicates are refused
        // too. The cast is needed because isalnum is undefined for negative char values.
        std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

// A page of length 0 makes the percent step 0 pixels, a distance at which ticks could never
// advance along the ruler. The answer must be an empty list.
TEST(RulerTicks, ZeroPercentStepDrawsNothing)
{
    EXPECT_TRUE(RulerTicks(rmPercent, true, 1.0, 0, 400, 0).empty());
}

/** A page of APageSize shown in a work area of AAreaSize, rulers on. */
class WorkAreaTest : public EditorProjectFixture
{
protected:
    // The container goes before the document, because its worker still shows a page of that
    // document. The wheel flag belongs to the shared UI manager and not to the container, so it is
    // cleared here for whichever test runs next.
    void TearDown() override
    {
        Container.reset();
        Doc.reset();
        EditorProjectFixture::TearDown();
        RootUI().Manager()->SetStopMainMouseWheel(false);
    }

    // Builds everything from the document up to the visible window. The order matters: the project
    // parameters are set before the page is added, and the page gets its size, background and
    // controls before it is shown. A second call in one test needs Container.reset() first,
    // because the assignment to Doc destroys the old document while an old container would still
    // be showing it.
    void Make(QSize APageSize, QSize AAreaSize, const QString &AControls = QString())
    {
        Doc = std::make_unique<TZorvDocument>();
        Doc->ProjectParam().Params.ZorvPlatform = Platform;
        Doc->ProjectParam().Params.FDefaultPageSize = APageSize;
        Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
        Page->PageDocument()->SetPageSize(APageSize);
        Page->PageDocument()->SetBackgroundColor(0xFFFFFFFF);
        // The controls are added as XML to the page's data, so they must be there before the page
        // is shown and its components are looked up by ID.
        pagexml::AppendControls(Page->PageDocument()->ControlsData(), AControls);
        Container = std::make_unique<TZorvPageWorkContainer>();
        Container->resize(AAreaSize);
        Worker = new TZorvPageWorker(Doc->ProjectParam().Params, Container.get());
        Worker->SetDocument(Doc.get());
        Container->SetWorker(Worker);
        // ASSERT_TRUE leaves only Make, not the test that called it, so after a failure here the
        // test would carry on with a container that shows no page.
        ASSERT_TRUE(ZvShowPageInWorkArea(Container.get(), Page));
        Container->SetIsShowRuler(true);
        Container->SetIsShowGuideLines(true);
        Container->show();
        // Lets the events queued by show() run, so that tests meet a laid out window with valid
        // scroll ranges and geometry.
        QApplication::processEvents();
    }

    // Read once by Make, so a test for a phone or desktop page sets it beforehand; changing it
    // later has no effect on the page already built.
    TZorvPlatform Platform = MtWeb;

    // APos is in AWidget's own coordinates. As Qt expects, a move carries no button of its own and
    // tells only through AButtons that the left one is held, while a release passes the state
    // after it, which is no button. sendEvent delivers at once, so the effect can be checked on
    // the next line.
    void SendMouse(QWidget *AWidget, QEvent::Type AType, QPointF APos, Qt::MouseButtons AButtons)
    {
        QMouseEvent e(AType, APos, AWidget->mapToGlobal(APos), AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      AButtons, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &e);
    }
    // There is a single move between press and release, so the target receives the whole distance
    // in one step.
    void Drag(QWidget *AWidget, QPointF AFrom, QPointF ATo)
    {
        SendMouse(AWidget, QEvent::MouseButtonPress, AFrom, Qt::LeftButton);
        SendMouse(AWidget, QEvent::MouseMove, ATo, Qt::LeftButton);
        SendMouse(AWidget, QEvent::MouseButtonRelease, ATo, Qt::NoButton);
    }
    // Qt counts 120 units to one wheel notch, negative when the wheel turns towards the user. The
    // event goes to the viewport, where a real wheel event over the page would arrive.
    void Wheel(Qt::KeyboardModifiers AMods, int ADelta)
    {
        QWidget *vp = Worker->viewport();
        const QPointF p(50, 50);
        QWheelEvent e(p, vp->mapToGlobal(p), QPoint(), QPoint(0, ADelta), Qt::NoButton, AMods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
    }

    // Declared before Container so that it is destroyed after it, even where the members go
    // without TearDown.
    std::unique_ptr<TZorvDocument> Doc;
    TZorvPage *Page = nullptr;
    std::unique_ptr<TZorvPageWorkContainer> Container;
    // Does not own the worker. It goes away with the container, so it must not be used after
    // Container.reset() until Make has set it again.
    TZorvPageWorker *Worker = nullptr;
};

// The page fits at both axes, so neither a direct scroll nor the wheel may move it away from zero.
TEST_F(WorkAreaTest, SmallPageHasNoBars)
{
    Make(QSize(300, 200), QSize(800, 600));
    EXPECT_FALSE(Container->HasHoriScroll());
    EXPECT_FALSE(Container->HasVertScroll());
    EXPECT_EQ(Container->PosValue(), QPointF(0, 0));
    Container->ScrollBy(-100, -100);
    EXPECT_EQ(Container->PosValue(), QPointF(0, 0));
    Wheel(Qt::NoModifier, -120);
    EXPECT_EQ(Container->PosValue(), QPointF(0, 0));
}

TEST_F(WorkAreaTest, WheelScrollsSixtyPageUnitsAndCtrlZooms)
{
    Make(QSize(2000, 3000), QSize(800, 600));
    ASSERT_TRUE(Container->HasHoriScroll());
    ASSERT_TRUE(Container->HasVertScroll());
    Wheel(Qt::NoModifier, -120);
    EXPECT_EQ(Container->PosValue(), QPointF(0, 60));
    // Shift turns the same notch to the horizontal axis: x becomes 60 while y keeps its 60.
    Wheel(Qt::ShiftModifier, -120);
    EXPECT_EQ(Container->PosValue(), QPointF(60, 60));
    Wheel(Qt::NoModifier, 120);
    EXPECT_EQ(Container->PosValue(), QPointF(60, 0));

    int steps = 0;
    // The container only reports the direction of a zoom step and leaves the scaling to this
    // handler. The handler sets 0.5 whatever the direction, so steps is what tells zooming in from
    // zooming out.
    Container->OnZoomStep = [&](int ADir) {
        steps += ADir;
        Worker->setTransform(QTransform::fromScale(0.5, 0.5));
    };
    const QPointF before = Container->PosValue();
    Wheel(Qt::ControlModifier, -120);
    EXPECT_EQ(steps, -1);
    EXPECT_DOUBLE_EQ(Container->Zoom(), 0.5);
    // Zoomed out, a notch still moves 60 page units.
    Container->SetPosValue(QPointF(0, 100));
    Wheel(Qt::NoModifier, -120);
    // At zoom 0.5 the 60 page units are 30 view pixels, so the position goes from 100 to 160. It
    // is compared with a tolerance because it passes through that conversion.
    EXPECT_NEAR(Container->PosValue().y(), 160, 1e-9);
    (void)before;

    // A scroll layer holding the wheel stops scrolling, but not zooming.
    RootUI().Manager()->SetStopMainMouseWheel(true);
    Wheel(Qt::NoModifier, -120);
    EXPECT_NEAR(Container->PosValue().y(), 160, 1e-9);
    Wheel(Qt::ControlModifier, 120);
    // The earlier step out gave -1 and this step in adds 1, so 0 proves that the handler was
    // called although scrolling is held.
    EXPECT_EQ(steps, 0);
}

TEST_F(WorkAreaTest, PosValueBeyondTheEndGoesToZero)
{
    Make(QSize(2000, 3000), QSize(800, 600));
    Container->SetPosValue(QPointF(100, 200));
    EXPECT_EQ(Container->PosValue(), QPointF(100, 200));
    // Only the axis that is out of range falls back to 0; the y of 200 is valid and is kept. The
    // value is not clamped to the end, which is how SetPosValue differs from ScrollTo below.
    Container->SetPosValue(QPointF(100000, 200));
    EXPECT_EQ(Container->PosValue(), QPointF(0, 200));
    // ScrollTo stays within the page.
    Container->ScrollTo(100000, 100000);
    const QScrollBar *v = Worker->verticalScrollBar();
    EXPECT_EQ(v->value(), v->maximum());
}

// Zoom 2 and an uneven scroll position are set first, so a mapping that left out either of them
// would not pass.
TEST_F(WorkAreaTest, OneMappingRoundTripsAtAnyZoomAndScroll)
{
    Make(QSize(2000, 3000), QSize(800, 600));
    Worker->setTransform(QTransform::fromScale(2, 2));
    Container->SetPosValue(QPointF(120, 340));
    const QPointF scene(300, 500);
    const QPointF win = MapWorkPoint(Worker, scene, TZorvCoordSpace::Scene, TZorvCoordSpace::Window);
    const QPointF vp = MapWorkPoint(Worker, scene, TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport);
    // QGraphicsView::mapFromScene returns whole pixels. Exact equality suits this point because
    // whole scene coordinates at zoom 2 stay whole.
    EXPECT_EQ(vp, QPointF(Worker->mapFromScene(scene)));
    EXPECT_EQ(win, Worker->viewport()->mapTo(Container.get(), vp));
    const QPointF back = MapWorkPoint(Worker, win, TZorvCoordSpace::Window, TZorvCoordSpace::Scene);
    EXPECT_NEAR(back.x(), scene.x(), 1e-6);
    EXPECT_NEAR(back.y(), scene.y(), 1e-6);
    // The rulers measure the page through the same mapping.
    EXPECT_NEAR(Container->RulerToPage(true, Container->PageToRuler(true, 250)), 250, 1e-6);
}

// The drag starts at x 4: at 7 it has moved 3 pixels and does nothing, at 8 it has moved 4 and
// creates the line. Guide lines are switched off first to show that the drag turns them on again.
TEST_F(WorkAreaTest, DefaultButtonDragOfFourPixelsMakesAGuideLine)
{
    Make(QSize(600, 400), QSize(800, 600));
    Container->SetIsShowGuideLines(false);
    QWidget *b = Container->DefaultButton(true);
    SendMouse(b, QEvent::MouseButtonPress, QPointF(4, 10), Qt::LeftButton);
    SendMouse(b, QEvent::MouseMove, QPointF(7, 10), Qt::LeftButton);
    EXPECT_TRUE(Container->GuideLines().empty()) << "3 px is not a drag";
    SendMouse(b, QEvent::MouseMove, QPointF(8, 10), Qt::LeftButton);
    ASSERT_EQ(Container->GuideLines().size(), 1u);
    // IsHori names the ruler the line belongs to, not the way the line runs: this one holds a page
    // x and stands upright.
    EXPECT_TRUE(Container->GuideLines()[0].IsHori);
    EXPECT_TRUE(Container->IsShowGuideLines());
    // It follows the mouse into the page and stays there when let go.
    SendMouse(b, QEvent::MouseMove, QPointF(208, 10), Qt::LeftButton);
    SendMouse(b, QEvent::MouseButtonRelease, QPointF(208, 10), Qt::NoButton);
    ASSERT_EQ(Container->GuideLines().size(), 1u);
    // The button receives the mouse events in its own coordinates, so the point is carried over to
    // the ruler before it is turned into a page value.
    const double x = MapWidgetPoint(b, Container->HoriRuler(), QPointF(208, 10)).x();
    EXPECT_NEAR(Container->GuideLines()[0].Value, Container->RulerToPage(true, x), 1e-3);
}

TEST_F(WorkAreaTest, GuideLineDroppedOnItsRulerIsDeletedAfterTheChangeEvent)
{
    Make(QSize(600, 400), QSize(800, 600));
    QStringList events;
    // Notes how many lines exist at the moment of the call, which is what shows whether a dropped
    // line is still in the list when its event arrives.
    Container->OnGuideLineValueChanged = [&](TZorvPageWorkContainer *, int AIndex, float) {
        events << QStringLiteral("changed %1 of %2").arg(AIndex).arg(Container->GuideLines().size());
    };
    TZorvRuler *ruler = Container->VertRuler();
    // From the ruler into the page: a horizontal line at the mouse.
    Drag(ruler, QPointF(10, 100), QPointF(10, 150));
    ASSERT_EQ(Container->GuideLines().size(), 1u);
    EXPECT_FALSE(Container->GuideLines()[0].IsHori);
    EXPECT_NEAR(Container->GuideLines()[0].Value, Container->RulerToPage(false, 150), 1e-3);
    // Its button, dragged up past the view's top, takes it away.
    const double c = Container->PageToRuler(false, Container->GuideLines()[0].Value);
    Drag(ruler, QPointF(3, c), QPointF(3, -40));
    EXPECT_TRUE(Container->GuideLines().empty());
    // One event comes from each finished drag. The second still counts one line, so a handler may
    // look the line up by its index before it is removed.
    EXPECT_EQ(events, QStringList({"changed 0 of 1", "changed 0 of 1"}));
}

TEST_F(WorkAreaTest, GuideLinesAndUserLocksSurviveSaveLoadAndThePageLock)
{
    Make(QSize(600, 400), QSize(800, 600));
    Container->AddGuideLine(TGuideLineValue{true, false, 120.5f}, true);
    Container->AddGuideLine(TGuideLineValue{false, false, 33}, true);
    Container->SetCurrentGuideLine(0);
    Container->LockGuideLine();

    CurrentProjectType = ptTeamProject;
    // The message carries whether the page may be edited: false locks it, true gives it back. It
    // takes effect because the project type was set to a team project just before.
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TZorvPageLockedMessage>(false));
    EXPECT_TRUE(Container->IsPageLocked());
    // The page lock stops every drag, the unlocked line's too.
    Container->BeginGuideLineDrag(1, 10);
    EXPECT_FALSE(Container->IsDraggingGuideLine());
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TZorvPageLockedMessage>(true));
    EXPECT_FALSE(Container->IsPageLocked());
    EXPECT_TRUE(Container->GuideLines()[0].IsLocked) << "the page lock never overwrites the user's";
    EXPECT_FALSE(Container->GuideLines()[1].IsLocked);

    // Writes the container's lines to the page and marks it modified. Showing the page again then
    // replaces the container's lines with the stored ones, so the checks that follow read what was
    // saved.
    ZvStoreGuideLines(Container.get(), Page);
    EXPECT_TRUE(Page->IsModified());
    ASSERT_TRUE(ZvShowPageInWorkArea(Container.get(), Page));
    const auto lines = Container->GuideLineValueList();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].IsHori);
    EXPECT_TRUE(lines[0].IsLocked);
    EXPECT_FLOAT_EQ(lines[0].Value, 120.5f);
    EXPECT_FALSE(lines[1].IsHori);
    EXPECT_FALSE(lines[1].IsLocked);
    EXPECT_FLOAT_EQ(lines[1].Value, 33);
    // A locked line does not move.
    Container->BeginGuideLineDrag(0, 10);
    EXPECT_FALSE(Container->IsDraggingGuideLine());
}

// Compares single pixels of the grabbed window. Each sample point is a page position mapped to the
// viewport and from there to the container, because the rulers push the viewport away from the
// window's corner.
TEST_F(WorkAreaTest, ScreenshotShowsComponentsRulersAndPageFrame)
{
    Make(QSize(400, 300), QSize(700, 500),
         QStringLiteral(R"(<control controlID="B" controlTypeID="Arrow" zOrder="0" x="40" y="30" w="120" h="40"/>)"));
    Container->AddGuideLine(TGuideLineValue{true, false, 200}, false);
    QApplication::processEvents();
    const QImage img = Container->grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-workarea-shot.png"));
    TZorvRuler *h = Container->HoriRuler();
    // The page edge on the ruler is its red first tick, at the page's left in the window.
    const double edge = Container->RulerOrigin(true);
    // The origin may be fractional, so it is rounded to a whole pixel with nearbyint, which takes
    // halves to the even number, as in the ruler case where 12.5 becomes 12.
    const QPoint edgeAt = h->mapTo(Container.get(), QPoint(int(std::nearbyint(edge)), 18));
    EXPECT_EQ(img.pixelColor(edgeAt).rgb(), QColor::fromRgba(0xFFFF461F).rgb());
    // Page content white inside, work-area background outside.
    const QPointF pageTL = MapWorkPoint(Worker, Worker->Content()->scenePos(), TZorvCoordSpace::Scene,
                                        TZorvCoordSpace::Viewport);
    // Page point (10, 290) lies in the page's 400 x 300 but below the arrow, which covers y 30 to
    // 70, so nothing but the background can be there.
    const QPoint inPage = Worker->viewport()->mapTo(Container.get(), (pageTL + QPointF(10, 290)).toPoint());
    EXPECT_EQ(img.pixelColor(inPage).rgb(), QColor(Qt::white).rgb());
    // x 450 is 50 pixels past the page's right edge at 400 and still within the window.
    const QPoint outside = Worker->viewport()->mapTo(Container.get(), (pageTL + QPointF(450, 150)).toPoint());
    EXPECT_NE(img.pixelColor(outside).rgb(), QColor(Qt::white).rgb());
    // The arrow draws something that is not the page's white.
    int drawn = 0;
    // The loops cover the arrow's own box, 120 x 40 at (40, 30). The limit of 20 coloured pixels
    // out of 4800 only asks that something is drawn, so the test does not depend on the arrow's
    // exact shape.
    for (int y = 30; y < 70; ++y)
        for (int x = 40; x < 160; ++x) {
            const QPoint p = Worker->viewport()->mapTo(Container.get(), (pageTL + QPointF(x, y)).toPoint());
            drawn += img.pixelColor(p).rgb() != QColor(Qt::white).rgb();
        }
    EXPECT_GT(drawn, 20);
    // The guide line at page x 200.
    const QPoint line = Worker->viewport()->mapTo(Container.get(), (pageTL + QPointF(200, 250)).toPoint());
    // Samples at y 250, well below the arrow, so the colour can come only from the line or the
    // page behind it.
    EXPECT_EQ(img.pixelColor(line).rgb(), QColor::fromRgba(0xFF41C7D6).rgb());
}

TEST_F(WorkAreaTest, EditGroupMaskLeavesTheGroupClearAndDimsTheRest)
{
    Make(QSize(400, 300), QSize(700, 500),
         QStringLiteral(R"(<control controlID="G" controlTypeID="__group__" zOrder="0" x="100" y="80" w="100" h="60">)"
                        R"(<controlProperties><groupChildrenDescriptors>)"
                        R"(<control controlID="G1" controlTypeID="Arrow" zOrder="0" x="0" y="0" w="100" h="60"/>)"
                        R"(</groupChildrenDescriptors></controlProperties></control>)"));
    auto *g = qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID("G", false));
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(Container->EditGroupMask()->isVisible());
    Worker->EditGroup(g, false);
    QApplication::processEvents();
    TZorvEditGroupMaskLayer *mask = Container->EditGroupMask();
    ASSERT_TRUE(mask->isVisible());
    const QPointF tl = MapWorkPoint(Worker, g->scenePos(), TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport);
    // At zoom 1 the group measures 100 x 60 view pixels; the hole is 1 pixel smaller on every
    // side, hence 98 x 58.
    EXPECT_EQ(mask->HollowRect(), QRectF(tl + QPointF(1, 1), QSizeF(98, 58)));
    const QImage img = Container->grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-workarea-mask.png"));
    // Reads the colour at a page point from the one image grabbed above, so a change made after
    // the grab is not seen through it.
    auto at = [&](QPointF APagePoint) {
        const QPointF c = MapWorkPoint(Worker, Worker->Content()->scenePos(), TZorvCoordSpace::Scene,
                                       TZorvCoordSpace::Viewport);
        return img.pixelColor(Worker->viewport()->mapTo(Container.get(), (c + APagePoint).toPoint()));
    };
    // The page's white around the group is dimmed by black at 0.08; the hole stays white
    // (the two rectangles are filled even-odd).
    EXPECT_NEAR(at(QPointF(300, 250)).red(), 235, 2);
    // This point lies in the group's lower left, where the arrow leaves the page's white
    // uncovered.
    EXPECT_EQ(at(QPointF(110, 130)).rgb(), QColor(Qt::white).rgb());
    Worker->EndEditGroup(g, false);
    EXPECT_FALSE(mask->isVisible());
    EXPECT_TRUE(mask->HollowRect().isEmpty());
}

TEST_F(WorkAreaTest, LinkSetStateLaysOneHalfBlackSheetOverTheWindow)
{
    Make(QSize(400, 300), QSize(700, 500));
    QWidget *window = Worker->window();
    TLinkSetMask *mask = EnterLinkSetState(Worker);
    ASSERT_NE(mask, nullptr);
    // Entering the state twice must return the same sheet; a second one on top would darken the
    // window further.
    EXPECT_EQ(EnterLinkSetState(Worker), mask);
    EXPECT_EQ(window->findChildren<TLinkSetMask *>().size(), 1);
    EXPECT_EQ(mask->geometry(), window->rect());
    window->resize(window->size() + QSize(40, 30));
    // The sheet has to follow the window's size, or a strip along the right and bottom edges would
    // stay uncovered.
    EXPECT_EQ(mask->geometry(), window->rect());
    // White under black at half opacity.
    const QImage img = window->grab().toImage();
    const QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
    EXPECT_NEAR(c.alpha(), 255, 0);
    // White at half opacity comes to about 127, so 130 leaves a little room for rounding, while an
    // undimmed white centre would fail.
    EXPECT_LE(std::max({c.red(), c.green(), c.blue()}), 130);
}

} // namespace

// ---- the page in the view: device frame, page-size grip, hand panning, lock layer ----------------

/** A view point over a page pixel. */
static QPointF ViewAtPage(TZorvPageWorker *AWorker, QPointF APagePoint)
{
    // Goes from the page's own coordinates to the scene and on to view pixels, so it holds at any
    // zoom and scroll. Points outside the page are allowed: the tests use negative and oversized
    // ones to hit the device frame or the area beside it.
    return MapWorkPoint(AWorker, AWorker->Content()->mapToScene(APagePoint), TZorvCoordSpace::Scene,
                        TZorvCoordSpace::Viewport);
}

TEST_F(WorkAreaTest, ScreenshotShowsTheDeviceFrameAroundAPhonePage)
{
    Platform = MtMobile;
    Make(QSize(320, 480), QSize(600, 760),
         QStringLiteral(R"(<control controlID="B" controlTypeID="Arrow" zOrder="0" x="40" y="30" w="120" h="40"/>)"));
    const QMarginsF pad = Worker->ShellFramePadding();
    // The padding is the frame's thickness around the page. More than 10 pixels are required so
    // that the sample 6 pixels above the frame's lower end, taken further down, is certain to lie
    // on the frame and not on the page.
    ASSERT_GT(pad.top(), 10);
    ASSERT_GT(pad.bottom(), 10);
    const QImage img = Container->grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-workarea-phone.png"));
    auto at = [&](QPointF APagePoint) {
        return img.pixelColor(Worker->viewport()->mapTo(Container.get(), ViewAtPage(Worker, APagePoint).toPoint()));
    };
    // The frame's body in the editor's default colour left of and below the page, the page white in it.
    EXPECT_EQ(at(QPointF(-pad.left() / 2, 240)).rgb(), QColor::fromRgba(0xFF666666).rgb());
    EXPECT_EQ(at(QPointF(100, 480 + pad.bottom() - 6)).rgb(), QColor::fromRgba(0xFF666666).rgb());
    EXPECT_EQ(at(QPointF(300, 470)).rgb(), QColor(Qt::white).rgb());
    // The work-area background beside the frame.
    EXPECT_EQ(at(QPointF(320 + pad.right() + 20, 240)).rgb(), Container->BackgroundColor().rgb());
    // The rulers count from the page's edge inside the frame: the red edge tick lies over the page's left.
    const QPoint edgeAt = Container->HoriRuler()->mapTo(
        Container.get(), QPoint(int(std::nearbyint(Container->RulerOrigin(true))), 18));
    EXPECT_EQ(img.pixelColor(edgeAt).rgb(), QColor::fromRgba(0xFFFF461F).rgb());
    // The ruler's origin and the page's left edge are worked out along separate paths and must
    // meet on the same window pixel.
    EXPECT_EQ(edgeAt.x(), Worker->viewport()->mapTo(Container.get(), ViewAtPage(Worker, {0, 0}).toPoint()).x());
    // The component.
    int drawn = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 40; x < 160; ++x)
            drawn += at(QPointF(x, y)).rgb() != QColor(Qt::white).rgb();
    EXPECT_GT(drawn, 20);
}

TEST(PageSizeGripZones, TableByPlatform)
{
    // The shell is the page together with its frame: a 320 x 480 page with insets of 8 left and
    // right, 30 on top and 8 at the bottom gives 336 x 518.
    const QRectF shell(0, 0, 336, 518);
    const QMarginsF phone(8, 30, 8, 8);
    // Desktop: corner, right edge, bottom edge; the grip size widens the corner leftwards.
    const auto desk = PageSizeGripZones(MtDesktop, shell, phone, 3);
    ASSERT_EQ(desk.size(), 3u);
    EXPECT_EQ(desk[0].Grip, TPageGrip::RB);
    // The corner is twice the 8 pixel insets, 16 x 16, and 3 wider to the left for the grip size,
    // so it starts at (317, 502). It overlaps the ends of both edge zones, which makes its place
    // at the head of the list part of what is checked.
    EXPECT_EQ(desk[0].Rect, QRectF(QPointF(336 - 16 - 3, 518 - 16), QPointF(336, 518)));
    EXPECT_EQ(desk[1].Grip, TPageGrip::R);
    EXPECT_EQ(desk[1].Rect, QRectF(QPointF(328, 30), QPointF(336, 510)));
    EXPECT_EQ(desk[2].Grip, TPageGrip::B);
    // The bottom strip is one inset high, from 518 - 8 = 510, and ends at 320, where 16 pixels are
    // left for the corner.
    EXPECT_EQ(desk[2].Rect, QRectF(QPointF(8, 510), QPointF(320, 518)));
    // A phone: only the bottom edge, from the frame's left inset to the right end.
    const auto mob = PageSizeGripZones(MtMobile, shell, QMarginsF(16, 60, 16, 40), 3);
    ASSERT_EQ(mob.size(), 1u);
    EXPECT_EQ(mob[0].Grip, TPageGrip::B);
    // The strip starts at 518 - 40 = 478 and, with no corner zone on a phone, runs on to the
    // shell's right end.
    EXPECT_EQ(mob[0].Rect, QRectF(QPointF(16, 478), QPointF(336, 518)));
    // The hover table keeps the corner twice the insets and the right edge above it.
    const auto hot = PageHotGripZones(MtDesktop, shell, phone);
    // The right edge stops at 518 - 16 = 502, where the corner begins, while the pressed table
    // lets it run down to 510.
    EXPECT_EQ(hot[1].Rect, QRectF(QPointF(328, 30), QPointF(336, 502)));
}

// The content ends at x 328 and y 510, so (332, 200) is to its right and (100, 514) is below it.
// For the phone the bottom inset of 40 starts the strip at 478, which puts (100, 500) inside it.
TEST(PageSizeGripZones, FrameMargin)
{
    const QRectF shell(0, 0, 336, 518), content(8, 30, 320, 480);
    const QMarginsF pad(8, 30, 8, 8);
    // Phones: the bottom strip only; the top strip is not a margin for resizing.
    EXPECT_TRUE(IsPointOnFrameMargin(true, shell, QMarginsF(16, 60, 16, 40), content, {100, 500}));
    EXPECT_FALSE(IsPointOnFrameMargin(true, shell, QMarginsF(16, 60, 16, 40), content, {100, 20}));
    // Others: right of or below the page, not on it and not in the title bar or left edge.
    EXPECT_TRUE(IsPointOnFrameMargin(false, shell, pad, content, {332, 200}));
    EXPECT_TRUE(IsPointOnFrameMargin(false, shell, pad, content, {100, 514}));
    EXPECT_FALSE(IsPointOnFrameMargin(false, shell, pad, content, {100, 200}));
    EXPECT_FALSE(IsPointOnFrameMargin(false, shell, pad, content, {100, 10}));
    EXPECT_FALSE(IsPointOnFrameMargin(false, shell, pad, content, {4, 200}));
}

TEST_F(WorkAreaTest, PhoneBottomFrameDragResizesThePageLive)
{
    Platform = MtMobile;
    Make(QSize(320, 480), QSize(600, 760));
    const QMarginsF pad = Worker->ShellFramePadding();
    QWidget *vp = Worker->viewport();
    // Pressed halfway into the bottom frame, so the expected height has to account for half an
    // inset.
    const QPointF from = ViewAtPage(Worker, QPointF(160, 480 + pad.bottom() / 2));
    TZorvPageSizeGrip *grip = Container->PageSizeGrip();
    SendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    ASSERT_TRUE(grip->isVisible());
    EXPECT_EQ(grip->PressedGrip(), TPageGrip::B);
    SendMouse(vp, QEvent::MouseMove, from + QPointF(0, 50), Qt::LeftButton);
    // The bottom edge goes to the pointer: the page is 50 taller less the half inset pressed into.
    const double expected = std::trunc(480 + 50 + pad.bottom() / 2 - pad.bottom());
    EXPECT_NEAR(Worker->Content()->Size().height(), expected, 1);
    EXPECT_EQ(Worker->Content()->Size().width(), 320);
    // The label shows the page's size, not the frame's.
    EXPECT_EQ(grip->SizeLabelText(),
              QStringLiteral("320 * %1").arg(std::llround(Worker->Content()->Size().height())));
    const QImage img = Container->grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-workarea-grip.png"));
    // Three pixels in from the label's corner, to sample its background and not its border or the
    // text.
    const QPoint labelAt = grip->mapTo(Container.get(), grip->SizeLabelRect().topLeft().toPoint() + QPoint(3, 3));
    EXPECT_LT(img.pixelColor(labelAt).lightness(), Container->BackgroundColor().lightness());
    SendMouse(vp, QEvent::MouseButtonRelease, from + QPointF(0, 50), Qt::NoButton);
    EXPECT_FALSE(grip->isVisible());
    // The page already had this size during the move; letting go must not change it again.
    EXPECT_NEAR(Worker->Content()->Size().height(), expected, 1);
    // Pressing the top strip starts no resize.
    SendMouse(vp, QEvent::MouseButtonPress, ViewAtPage(Worker, QPointF(160, -pad.top() / 2)), Qt::LeftButton);
    EXPECT_FALSE(grip->isVisible());
    // The release completes the click, so no pressed button is left behind.
    SendMouse(vp, QEvent::MouseButtonRelease, ViewAtPage(Worker, QPointF(160, -pad.top() / 2)), Qt::NoButton);
}

// Repeats the press and move that resize a phone page, but with a group open for editing, and
// expects the page to keep its size.
TEST_F(WorkAreaTest, NoPageResizeWhileAGroupIsEdited)
{
    Platform = MtMobile;
    Make(QSize(320, 480), QSize(600, 760),
         QStringLiteral(R"(<control controlID="G" controlTypeID="__group__" zOrder="0" x="100" y="80" w="100" h="60">)"
                        R"(<controlProperties><groupChildrenDescriptors>)"
                        R"(<control controlID="G1" controlTypeID="Arrow" zOrder="0" x="0" y="0" w="100" h="60"/>)"
                        R"(</groupChildrenDescriptors></controlProperties></control>)"));
    Worker->EditGroup(qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID("G", false)), false);
    const QPointF from = ViewAtPage(Worker, QPointF(160, 480 + Worker->ShellFramePadding().bottom() / 2));
    Drag(Worker->viewport(), from, from + QPointF(0, 50));
    EXPECT_EQ(Worker->Content()->Size(), QSizeF(320, 480));
}

TEST_F(WorkAreaTest, NoPageResizeOnALockedPageAndAgainOnceItIsGivenBack)
{
    Platform = MtMobile;
    Make(QSize(320, 480), QSize(600, 760));
    CurrentProjectType = ptTeamProject;
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TZorvPageLockedMessage>(false));
    // Pressed on the frame itself, past the lock layer.
    const QPointF from = ViewAtPage(Worker, QPointF(160, 480 + Worker->ShellFramePadding().bottom() / 2));
    Drag(Worker->viewport(), from, from + QPointF(0, 50));
    EXPECT_EQ(Worker->Content()->Size(), QSizeF(320, 480));
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TZorvPageLockedMessage>(true));
    // The same drag now works, which also shows that the first one failed because of the lock and
    // not because it missed the frame.
    Drag(Worker->viewport(), from, from + QPointF(0, 50));
    EXPECT_GT(Worker->Content()->Size().height(), 480);
}

TEST_F(WorkAreaTest, DesktopPageResizesFromCornerAndRightEdge)
{
    Platform = MtDesktop;
    Make(QSize(400, 300), QSize(800, 600));
    const QMarginsF pad = Worker->ShellFramePadding();
    ASSERT_EQ(pad, QMarginsF(8, 30, 8, 8));
    const QPointF corner = ViewAtPage(Worker, QPointF(400 + 4, 300 + 4));
    Drag(Worker->viewport(), corner, corner + QPointF(30, 20));
    // The shell's corner goes to the pointer: 400 + 4 + 30 - 8 = 426 and 300 + 4 + 20 - 8 = 316.
    // The 4 is where the press lies in the frame and the 8 is the inset.
    EXPECT_EQ(Worker->Content()->Size(), QSizeF(400 + 26, 300 + 16));
    const QPointF right = ViewAtPage(Worker, QPointF(426 + 4, 150));
    Drag(Worker->viewport(), right, right + QPointF(40, 0));
    // Starts from the new width: 426 + 4 + 40 - 8 = 462. The height stays at 316, since the right
    // edge changes only the width.
    EXPECT_EQ(Worker->Content()->Size(), QSizeF(426 + 36, 316));
}

// Make's default platform is a web page. A press 2 pixels below it, where a desktop page would
// have its frame, must not start a resize.
TEST_F(WorkAreaTest, WebPagePressMakesNoGrip)
{
    Make(QSize(400, 300), QSize(800, 600));
    const QPointF below = ViewAtPage(Worker, QPointF(200, 302));
    SendMouse(Worker->viewport(), QEvent::MouseButtonPress, below, Qt::LeftButton);
    EXPECT_FALSE(Container->PageSizeGrip()->isVisible());
    SendMouse(Worker->viewport(), QEvent::MouseButtonRelease, below, Qt::NoButton);
}

TEST_F(WorkAreaTest, HandPanningFollowsTheHandAlongScrollableAxes)
{
    // A phone page taller and wider than the view moves only up and down.
    Platform = MtMobile;
    Make(QSize(800, 1600), QSize(400, 400));
    ASSERT_TRUE(Container->HasVertScroll());
    Container->SetPosValue(QPointF(0, 0));
    // Space switches the worker's panning mode; the work area moves the view for it.
    SetIsDragging(*Worker, true);
    ASSERT_TRUE(Container->IsHandPanning());
    Drag(Worker->viewport(), QPointF(200, 300), QPointF(150, 200));
    // The hand moves 50 left and 100 up, and the page goes with it, so the scroll position grows
    // by the opposite amount: y becomes 100. The 50 in x is dropped although the page is wider
    // than the view.
    EXPECT_EQ(Container->PosValue(), QPointF(0, 100));
    Container->SetIsHandPanning(false);
}

TEST_F(WorkAreaTest, SpaceBarPanningShowsTheHandPicturePressedAndReleased)
{
    Make(QSize(1600, 1600), QSize(400, 400));
    auto key = [&](QEvent::Type AType) {
        QKeyEvent e(AType, Qt::Key_Space, Qt::NoModifier);
        QCoreApplication::sendEvent(Worker, &e);
    };
    // Returns a null image when no override cursor is set. The pictures are all brought to one
    // pixel format, so that comparing them compares their colours and not the way they are stored.
    auto shownPicture = [] {
        const QCursor *c = QGuiApplication::overrideCursor();
        return c ? c->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
    };
    const QImage open = ResourceManager().GetPicRes(QStringLiteral("cur_hand2")).convertToFormat(QImage::Format_ARGB32);
    const QImage closed = ResourceManager().GetPicRes(QStringLiteral("cur_hand3")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(open.isNull());
    ASSERT_NE(open, closed);
    // The override cursor belongs to the application and not to a window, so one left over from
    // elsewhere would spoil the comparisons below.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);

    key(QEvent::KeyPress);
    ASSERT_TRUE(Container->IsHandPanning());
    EXPECT_EQ(shownPicture(), open);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(16, 16));
    SendMouse(Worker->viewport(), QEvent::MouseButtonPress, QPointF(200, 200), Qt::LeftButton);
    // The closed hand shows only while the button is down; the release brings back the open hand
    // because the space bar is still held.
    EXPECT_EQ(shownPicture(), closed);
    SendMouse(Worker->viewport(), QEvent::MouseButtonRelease, QPointF(200, 200), Qt::NoButton);
    EXPECT_EQ(shownPicture(), open);
    key(QEvent::KeyRelease);
    EXPECT_FALSE(Container->IsHandPanning());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the system cursor is back";

    // A worker that goes while panned gives the cursor back too.
    key(QEvent::KeyPress);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    // No key release is sent here: the destruction itself has to take back the override, or the
    // hand would stay on for the whole application.
    Container.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WorkAreaTest, HandPanningOnAWebPageMovesBothWaysAndNotOnAPageThatFits)
{
    Make(QSize(1600, 1600), QSize(400, 400));
    Container->SetIsHandPanning(true);
    Drag(Worker->viewport(), QPointF(200, 300), QPointF(150, 200));
    EXPECT_EQ(Container->PosValue(), QPointF(50, 100));
    // Panning presses never reach the canvas.
    EXPECT_FALSE(Container->PageSizeGrip()->isVisible());
    Container->SetIsHandPanning(false);
    // Must come before the second Make, which replaces the document that the old container is
    // still showing.
    Container.reset();
    Make(QSize(200, 100), QSize(400, 400));
    Container->SetIsHandPanning(true);
    // A page that fits the view has nothing to pan, so the request is refused and the mode stays
    // off.
    EXPECT_FALSE(Container->IsHandPanning());
}

TEST_F(WorkAreaTest, LockLayerCoversATeamPageThatMayNotBeEdited)
{
    Make(QSize(400, 300), QSize(700, 500));
    TZorvPageWorkerLockLayer *layer = Container->LockLayer();
    EXPECT_FALSE(layer->IsLocked());
    // Outside team projects the message never locks.
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TZorvPageLockedMessage>(false));
    EXPECT_FALSE(layer->IsLocked());
    CurrentProjectType = ptTeamProject;
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TZorvPageLockedMessage>(false));
    ASSERT_TRUE(layer->IsLocked());
    // The layer covers the viewport exactly, which leaves the rulers outside it.
    EXPECT_EQ(layer->geometry(), QRect(Worker->viewport()->mapTo(Container.get(), QPoint(0, 0)),
                                       Worker->viewport()->size()));
    // The click lands on the layer, which shows its panel; the canvas gets nothing.
    QWidget *hit = Container->childAt(layer->geometry().center());
    // The topmost child at the centre may be the layer or something lying on it; either way the
    // canvas is not what a click would reach.
    EXPECT_TRUE(hit == layer || layer->isAncestorOf(hit));
    SendMouse(layer, QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton);
    EXPECT_TRUE(layer->IsPanelVisible());
    zvtest::SaveShot(Container->grab().toImage(), QStringLiteral("zv-workarea-lock.png"));
    int asked = 0;
    Container->OnChangeLock = [&](TZorvPageWorkContainer *) { ++asked; };
    // Calls the layer's own callback directly, without looking for the control on the panel that
    // would trigger it. The container must pass the call on to its OnChangeLock exactly once.
    layer->OnChangeLock(layer);
    EXPECT_EQ(asked, 1);
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TZorvPageLockedMessage>(true));
    EXPECT_FALSE(layer->IsLocked());
    // Unlocking must close the panel that was opened by the click, not just lift the lock.
    EXPECT_FALSE(layer->IsPanelVisible());
}

TEST_F(WorkAreaTest, DoubleClickBesideThePageEndsGroupEditing)
{
    Make(QSize(400, 300), QSize(700, 500),
         QStringLiteral(R"(<control controlID="G" controlTypeID="__group__" zOrder="0" x="100" y="80" w="100" h="60">)"
                        R"(<controlProperties><groupChildrenDescriptors>)"
                        R"(<control controlID="G1" controlTypeID="Arrow" zOrder="0" x="0" y="0" w="100" h="60"/>)"
                        R"(</groupChildrenDescriptors></controlProperties></control>)"));
    auto *g = qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID("G", false));
    Worker->EditGroup(g, false);
    ASSERT_TRUE(Worker->ActiveGroupIsInEdit());
    // Over the group's content (an empty spot of the page ends the edit on the canvas too).
    SendMouse(Worker->viewport(), QEvent::MouseButtonDblClick, ViewAtPage(Worker, QPointF(150, 110)), Qt::LeftButton);
    EXPECT_TRUE(Worker->ActiveGroupIsInEdit()) << "inside the page the double click is the canvas's";
    // x 500 is 100 pixels past the page's right edge at 400, so the double click falls outside the
    // page and ends the edit.
    SendMouse(Worker->viewport(), QEvent::MouseButtonDblClick, ViewAtPage(Worker, QPointF(500, 150)), Qt::LeftButton);
    EXPECT_FALSE(Worker->ActiveGroupIsInEdit());
    EXPECT_TRUE(Worker->UndoManager()->CanUndo()) << "leaving is recorded";
}

TEST_F(WorkAreaTest, PageContentSizeChangesOnlyThroughTheWorker)
{
    Make(QSize(400, 300), QSize(700, 500));
    // EXPECT_THROW cannot look at the exception's text, so the first case is written out by hand;
    // ADD_FAILURE is reached only when nothing was thrown.
    try {
        Worker->Content()->SetSize(QSizeF(500, 300));
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Can not change content Size directly,  you should do this via contentSize property.");
    }
    EXPECT_THROW(Worker->Content()->SetSize(QSizeF(400, 200)), std::exception);
    // The refused calls must leave the size as it was, so the check is made before the permitted
    // change through the worker.
    EXPECT_EQ(Worker->Content()->Size(), QSizeF(400, 300));
    Worker->SetContentSize(QSizeF(500, 320), false);
    EXPECT_EQ(Worker->Content()->Size(), QSizeF(500, 320));
}

/** A scroll view's content panel as the scroll-view kind will answer for it. */
class TTestScrollContent : public TZorvGroup, public IScrollViewContent
{
public:
    // The group is created inside AView, so its position is relative to the view and scrolling it
    // means moving it there.
    explicit TTestScrollContent(TZorvGroupBase *AView) : TZorvGroup(AView, -1, nullptr, QStringLiteral("__group__")) {}
    bool IsInScrollView() const override { return true; }
    bool IsSupportUsesScrollWhenEdit() const override { return true; }
    QPointF GetScrollPos() const override { return ScrollPos; }
    // Only stores the value and moves nothing, so where a test sees the item itself move, the work
    // area has done it.
    void SetScrollPos(const QPointF &AValue) override { ScrollPos = AValue; }
    bool CanHoriScroll() const override { return true; }
    bool CanVertScroll() const override { return true; }
    // In page units and positive, the opposite sign of the item's position: a scroll of 60 puts
    // the content at y -60.
    QPointF ScrollPos;
};

class WorkAreaScrollViewTest : public WorkAreaTest
{
protected:
    // Makes a 200 x 150 view at (100, 100) with a 400 x 500 content, larger on both axes so that
    // both bars have somewhere to go. The scroll position is set before editing starts, because
    // that is when it is applied. The view is opened first and then the content inside it.
    void Build()
    {
        Make(QSize(800, 600), QSize(900, 700));
        View = new TZorvGroup(Worker->RootGroup(), -1, nullptr, QStringLiteral("__group__"));
        View->SetPoisition(100, 100);
        View->SetSize(QSizeF(200, 150));
        Content = new TTestScrollContent(View);
        Content->SetSize(QSizeF(400, 500));
        Content->ScrollPos = QPointF(0, 60);
        Worker->EditGroup(View, false);
        Worker->EditGroup(Content, false);
        QApplication::processEvents();
    }
    TZorvGroup *View = nullptr;
    TTestScrollContent *Content = nullptr;
};

TEST_F(WorkAreaScrollViewTest, EditingTheContentShowsTheControllerAtItsStoredScrollPosition)
{
    Build();
    TScrollViewController *c = Container->ScrollViewController();
    ASSERT_FALSE(c->isHidden());
    EXPECT_EQ(Content->pos(), QPointF(0, -60));
    EXPECT_EQ(c->VScrollValue(), 60);
    EXPECT_EQ(c->HScrollValue(), 0);
    EXPECT_TRUE(c->VScrollBar()->isVisible());
    // Just inside the view's rectangle, in view pixels.
    const QPointF tl = ViewAtPage(Worker, QPointF(100, 100));
    // The view's 200 x 150 pixels at zoom 1, less 1 on every side; the content's 400 x 500 below
    // is reduced by the same 2.
    EXPECT_EQ(c->BoundRect(), QRectF(tl + QPointF(1, 1), QSizeF(198, 148)));
    EXPECT_EQ(c->ContentSize(), QSizeF(398, 498));
    // The mask's hole is the view: the content shows only through it.
    EXPECT_EQ(Container->EditGroupMask()->HollowRect(), QRectF(tl + QPointF(1, 1), QSizeF(198, 148)));
    const QImage img = Container->grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-workarea-scrollview.png"));
    // Leaving the content hides it with its bars.
    Worker->EndEditGroup(Content, false);
    EXPECT_TRUE(c->isHidden());
    EXPECT_FALSE(c->VScrollBar()->isVisible());
}

TEST_F(WorkAreaScrollViewTest, ScrollingBy100AtZoom2MovesTheContentBy50)
{
    Build();
    Worker->SetScaleValue(2.0);
    QApplication::processEvents();
    TScrollViewController *c = Container->ScrollViewController();
    ASSERT_FALSE(c->isHidden());
    // The bars count view pixels, so the stored 60 page units read as 120 at zoom 2.
    EXPECT_EQ(c->VScrollValue(), 120);
    const QPointF framePos = Worker->SelectFrame()->pos();
    c->VScrollBar()->setValue(c->VScrollBar()->value() + 100);
    EXPECT_EQ(Content->pos(), QPointF(0, -110));
    // 100 bar pixels are 50 page units at this zoom, so 60 becomes 110. The item's position and
    // the stored value have to change together.
    EXPECT_EQ(Content->ScrollPos, QPointF(0, 110));
    EXPECT_EQ(Worker->SelectFrame()->pos(), framePos) << "nothing selected: the frame stays";
}

TEST_F(WorkAreaScrollViewTest, ShrinkingAtTheRightEndKeepsTheRightEdgeOnTheView)
{
    Build();
    TScrollViewController *c = Container->ScrollViewController();
    c->HScrollBar()->setValue(c->HScrollBar()->maximum());
    // Makes sure the case is the interesting one: the content sits further left than -150, where a
    // width of 350 alone would no longer reach the view's right edge at 200.
    EXPECT_LT(Content->X(), -150);
    Container->DoScrollViewControllerChangeSize(QSizeF(350, 500));
    EXPECT_EQ(Content->LocalRect().size(), QSizeF(350, 500));
    // The content has to move right by what it lost, to x -150, so that -150 + 350 meets the
    // view's right edge and no gap opens.
    EXPECT_EQ(Content->X() + 350, 200);
    EXPECT_TRUE(Page->IsModified());
}

TEST_F(WorkAreaTest, GripBelowTheViewGrowsThePageAndCtrlScrollsFaster)
{
    Platform = MtMobile;
    Make(QSize(320, 480), QSize(600, 400));
    // The page is taller than the view, so it is scrolled to its end to bring the bottom frame
    // into reach; 5000 is beyond the page and is held at the maximum.
    Container->ScrollTo(0, 5000);
    QWidget *vp = Worker->viewport();
    const double pb = Worker->ShellFramePadding().bottom();
    const QPointF from = ViewAtPage(Worker, QPointF(160, 480 + pb / 2));
    ASSERT_LT(from.y(), vp->height());
    SendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    TZorvPageSizeGrip *grip = Container->PageSizeGrip();
    ASSERT_TRUE(grip->IsPressed());
    // Into the last 20 pixels of the view: the page grows on its own.
    SendMouse(vp, QEvent::MouseMove, QPointF(from.x(), vp->height() - 5), Qt::LeftButton);
    ASSERT_TRUE(grip->Sizer()->IsAutoGrowing());
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    // The key goes to the worker, not to the grip, and must be passed on to the sizer of the
    // running drag.
    QApplication::sendEvent(Worker, &ctrl);
    EXPECT_TRUE(grip->Sizer()->CtrlPress);
    // Each tick grows the page by 10 and the view follows it to the bottom.
    grip->Sizer()->DoAutoGrowTimer();
    // Measured after one tick, so that the size set by the move itself is not counted. Calling the
    // tick by hand keeps the test free of real waiting.
    const double h0 = Worker->Content()->Size().height();
    grip->Sizer()->DoAutoGrowTimer();
    EXPECT_EQ(Worker->Content()->Size().height(), h0 + 10);
    EXPECT_EQ(Worker->verticalScrollBar()->value(), Worker->verticalScrollBar()->maximum());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(Worker, &up);
    EXPECT_FALSE(grip->Sizer()->CtrlPress);
    // Letting go must stop the growth as well as hide the grip, or the page would go on growing
    // without a button held.
    SendMouse(vp, QEvent::MouseButtonRelease, QPointF(from.x(), vp->height() - 5), Qt::NoButton);
    EXPECT_FALSE(grip->Sizer()->IsAutoGrowing());
    EXPECT_FALSE(grip->isVisible());
}
