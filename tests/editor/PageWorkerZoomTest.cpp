/*
 * Drives a page worker, a zoomable view over a scene that holds one page, through zoom, sizing,
 * preview, painting, auto scroll and the rotate button. GoogleTest builds a fresh fixture for each
 * test, so changes to the document, page or worker do not leak from one test to another. Page and
 * project settings are made first, then LoadWith puts the page and its controls into the worker,
 * and after that the worker is resized or zoomed and read back. Callbacks hooked on the worker
 * record the order and values of its events. Two tests replace the worker, because its constructor
 * takes the project parameters they have just changed.
 */
#include <editor/UZorvPageShell.h>
#include "ScopedMessageTexts.h"
#include "PageWorkerFixture.h"

#include <editor/UZorvPageWorker.h>

#include <components/UZorvAfterPaintLayer.h>
#include <components/UZorvComInput.h>
#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsRectItem>
#include <QScrollBar>

namespace {

class PageWorkerZoom : public PageWorkerFixture
{
protected:
    PageWorkerZoom() : PageWorkerFixture(QSize(400, 300)) {}
    void SetUp() override
    {
        // The base set-up has to run first, since the next line already uses Page.
        PageWorkerFixture::SetUp();
        // Set before a test calls LoadWith; TextComponentsTakeThePageFont reads this 17 back from
        // the worker.
        Page->PageDocument()->SetFontSize(17);
    }
};

} // namespace

TEST_F(PageWorkerZoom, ScaleValueIsClampedAndReadAsPercent)
{
    QList<double> seen;
    // Only the last argument, the new scale, is kept, so the list shows what each zoom call ended
    // on.
    Worker->OnZoomChange = [&](TZorvPageWorker *, double, double n) { seen << n; };
    // A request of 10 ends at the upper limit of 4.0, and the event carries the clamped 4.0 rather
    // than the 10.
    Worker->SetScaleValue(10);
    EXPECT_DOUBLE_EQ(Worker->ScaleValue(), 4.0);
    EXPECT_EQ(Worker->PercentScaleStr(), QStringLiteral("400%"));
    EXPECT_DOUBLE_EQ(Worker->transform().m11(), 4.0);
    Worker->SetScaleList({QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("200%")});
    // The steps come from the list: 4.0 lies above its largest entry, so one step out lands on
    // 200%. From the 1.0 that ZoomNone restores, one step in lands on 200% again.
    Worker->ZoomOut();
    EXPECT_DOUBLE_EQ(Worker->ScaleValue(), 2.0);
    Worker->ZoomNone();
    Worker->ZoomIn();
    EXPECT_DOUBLE_EQ(Worker->ScaleValue(), 2.0);
    // Four entries for four zoom calls: setting the scale list adds none, although the scale of
    // 4.0 is not in that list.
    EXPECT_EQ(seen, (QList<double>{4.0, 2.0, 1.0, 2.0}));
}

TEST_F(PageWorkerZoom, ZoomKeepsTheSelectionCentreOnScreen)
{
    LoadWith(QStringLiteral(R"(<control controlID="A" controlTypeID="Button" zOrder="0" x="500" y="400" w="40" h="30"/>)"));
    TZorvComponent *com = Worker->RootGroup()->Items().value(0);
    ASSERT_NE(com, nullptr);
    Worker->RootGroup()->SelOneItem(com);
    // Taken once in scene coordinates, so the two mappings below differ only by what the zoom did
    // to the view.
    const QPointF centre = com->sceneBoundingRect().center();
    const QPoint before = Worker->mapFromScene(centre);
    Worker->SetScaleValue(1.5);
    const QPoint after = Worker->mapFromScene(centre);
    // mapFromScene gives whole pixels, so a small rounding shift is allowed. The length adds both
    // axes: one pixel off in x and one in y still passes.
    EXPECT_LE((after - before).manhattanLength(), 2);
}

TEST_F(PageWorkerZoom, ContentSizeWithOneZeroSideIsRefused)
{
    try {
        // FAIL leaves the test at once, so a missing exception cannot go unnoticed. Only one side
        // is zero here; (0, 0) is a legal value with its own case in ContentAndShellSizeByState.
        Worker->SetContentSize(QSizeF(0, 300), false);
        FAIL() << "no error";
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid page size."));
    }
    // A refused size leaves the worker usable: the next valid one is taken as given.
    Worker->SetContentSize(QSizeF(320, 480), false);
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(320, 480));
}

TEST_F(PageWorkerZoom, ValidBoundAndThumbOfThePage)
{
    LoadWith(QString());
    EXPECT_EQ(Worker->GetComsValidBound(), QRectF());
    const QImage emptyThumb = Worker->CreatePageThumb(); // an empty web page: the page itself
    EXPECT_LE(emptyThumb.width(), 160);
    EXPECT_LE(emptyThumb.height(), 160);
    EXPECT_FALSE(emptyThumb.isNull());

    LoadWith(QStringLiteral(R"(<control controlID="A" controlTypeID="Button" zOrder="0" x="10" y="20" w="40" h="30"/>)"));
    EXPECT_EQ(Worker->GetComsValidBound().topLeft(), QPointF(10, 20));
    const QImage thumb = Worker->CreatePageThumb();
    // The 40 x 30 button is wider than tall, so the width is the side that reaches 160.
    EXPECT_EQ(thumb.width(), 160); // a web page with children: their rectangle, fitted
}

TEST_F(PageWorkerZoom, TextComponentsTakeThePageFont)
{
    LoadWith(QString());
    EXPECT_EQ(Worker->PageFontSize(), 17);
}

TEST_F(PageWorkerZoom, TheSceneHasOneAfterPaintLayerAndOneDispatcher)
{
    // Both helpers are found through the scene, so they have to be in place as soon as the fixture
    // is set up, before any LoadWith.
    EXPECT_NE(TZorvAfterPaintLayer::Find(Worker->Scene()), nullptr);
    TZorvInputDispatcher *d = TZorvInputDispatcher::Find(Worker->Scene());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ActiveGroup(), Worker->RootGroup());
}

TEST_F(PageWorkerZoom, ScreenshotOfAnotherPageComesBackToTheCurrentPage)
{
    TZorvPage *other = Doc->AddPage(Doc->MainModule(), QStringLiteral("Q"));
    other->PageDocument()->SetPageSize(QSize(300, 200));
    LoadWith(QString());
    // The shot takes the size of the page passed in, not of the current one: 300 x 200 at 0.5
    // gives 150 x 100.
    const QImage shot = Worker->CreateScreenShotByScale(0.5, other, false);
    EXPECT_EQ(shot.size(), QSize(150, 100));
    EXPECT_EQ(Worker->CurrentPage(), Page);
}

#include <QDir>

TEST_F(PageWorkerZoom, TheViewShowsTheSelectionFrameAboveTheComponents)
{
    LoadWith(QStringLiteral(R"(<control controlID="A" controlTypeID="Button" zOrder="0" x="20" y="20" w="120" h="40"/>)"));
    TZorvComponent *com = Worker->RootGroup()->Items().value(0);
    ASSERT_NE(com, nullptr);
    Worker->RootGroup()->SelOneItem(com);
    com->SetIsSelected(true);
    com->Links().Items(0)->SetTargetPageID(QStringLiteral("P2"));
    com->SetLinkFlagVisible(true);
    Worker->SetScaleValue(2.0);
    Worker->SetPosValue(QPointF(0, 0));
    const QImage shot = Worker->grab().toImage();
    // QImage::save does not create folders, so the path is made first.
    QDir().mkpath(QStringLiteral(ZV_BINARY_DIR "/paint"));
    shot.save(QStringLiteral(ZV_BINARY_DIR "/paint/pageworker_zoom2.png"));
    // the frame's top edge at y = 20 page units, 2 pixels per unit on screen
    // (a quarter along: the middle holds the top grip, drawn above the outline)
    const QPoint onScreen = Worker->mapFromScene(com->mapToScene(QPointF(30, 0.5)));
    int frame = 0;
    // Five rows around the expected edge are searched, because pen width and rounding can move the
    // line by a pixel or so. One matching row is enough.
    for (int dy = -2; dy <= 2; ++dy) {
        const QColor c = shot.pixelColor(onScreen.x(), onScreen.y() + dy);
        // Each channel may differ by up to 19, which leaves room for antialiasing to blend the
        // frame colour with what lies under it.
        frame += (std::abs(c.red() - 0x41) < 20 && std::abs(c.green() - 0xC7) < 20 && std::abs(c.blue() - 0xD6) < 20) ? 1 : 0;
    }
    EXPECT_GT(frame, 0);
}

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

TEST_F(PageWorkerZoom, VisibleContentRectFollowsTheZoom)
{
    LoadWith(QString());
    Worker->SetPosValue(QPointF(0, 0));
    const QRectF at1 = Worker->GetActualVisualWorkContentRect();
    Worker->SetScaleValue(2.0);
    // The position is set again after the zoom so that both rectangles are measured from the same
    // place. At scale 2 the same view then covers half as many page units each way.
    Worker->SetPosValue(QPointF(0, 0));
    const QRectF at2 = Worker->GetActualVisualWorkContentRect();
    EXPECT_NEAR(at2.width(), at1.width() / 2, 2);
    EXPECT_NEAR(at2.height(), at1.height() / 2, 2);
}

TEST_F(PageWorkerZoom, AutoScrollStepsEveryTenMillisecondsUntilStopped)
{
    int steps = 0;
    Worker->OnAutoScrollStep = [&](TZorvPageWorker *) { ++steps; };
    EXPECT_FALSE(Worker->IsAutoScrolling());
    Worker->StartAutoScroll();
    EXPECT_TRUE(Worker->IsAutoScrolling());
    QTimer *timer = Worker->AutoScrollTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10);
    // The timer's ticks, sent by hand: each is one step, without waiting for real time.
    const auto tick = [&] {
        // QTimer ignores an event whose id is not its own, so the id is read at each tick.
        // sendEvent delivers before it returns, and no event loop runs here, so real ticks cannot
        // add to the count of 2.
        QTimerEvent e(timer->timerId());
        QCoreApplication::sendEvent(timer, &e);
    };
    tick();
    tick();
    EXPECT_EQ(steps, 2);
    Worker->StopAutoScroll();
    EXPECT_FALSE(Worker->IsAutoScrolling());
    EXPECT_FALSE(timer->isActive()) << "a stopped scroll gets no more ticks";
}

namespace {

/** A stand-in frame: the worker only needs an item to hang the page in. */
struct FrameSizes
{
    const char *Name;
    bool Preview;
    bool Loading;
    // Value is the size passed to SetContentSize; Content and Shell are the sizes expected
    // afterwards.
    QSizeF Value;
    QSizeF Content;
    QSizeF Shell;
    // Concerns OnContentSizeChanged only; OnContentSizeChanging is expected once in every case.
    bool SizeEventRaised;
};

} // namespace

TEST_F(PageWorkerZoom, ContentAndShellSizeByState)
{
    // Insets: 10 left, 20 top, 30 right, 40 bottom, so the shell adds (40, 60).
    // The loaded page is 800 x 600.
    const FrameSizes cases[] = {
        {"plain", false, false, {320, 480}, {320, 480}, {360, 540}, true},
        {"loading takes the page's size for the shell", false, true, {320, 480}, {320, 480}, {840, 660}, true},
        {"(0, 0) keeps the content and shell", false, false, {0, 0}, {800, 600}, {840, 660}, true},
        {"preview shows the page's own size in the current shell", true, false, {100, 100}, {800, 600}, {840, 660},
         false},
    };
    for (const FrameSizes &c : cases) {
        SCOPED_TRACE(c.Name);
        LoadWith(QString());
        // A graphics item deletes its children when it is destroyed, so this local frame is
        // detached from the worker at the end of each pass.
        QGraphicsRectItem frame;
        Worker->SetShellFrame(&frame, QMarginsF(10, 20, 30, 40));
        // Gives every case the same starting size, before the callbacks are hooked, so this call
        // is not among the recorded events.
        Worker->SetContentSize(QSizeF(800, 600), false);
        Worker->SetIsPreview(c.Preview);
        QList<QSizeF> events;
        int changing = 0;
        Worker->OnContentSizeChanging = [&](TZorvPageWorker *) { ++changing; };
        Worker->OnContentSizeChanged = [&](TZorvPageWorker *, float ow, float oh, float nw, float nh) {
            // Two entries per event, old size then new. In the (0, 0) case both are 800 x 600: the
            // event comes even though the size stays.
            events << QSizeF(ow, oh) << QSizeF(nw, nh);
        };
        Worker->SetContentSize(c.Value, c.Loading);
        EXPECT_EQ(Worker->GetContentSize(), c.Content);
        EXPECT_EQ(QSizeF(Worker->RootGroup()->Width(), Worker->RootGroup()->Height()), c.Content);
        // Plain case: 320 + 10 + 30 = 360 and 480 + 20 + 40 = 540. While loading, the shell
        // follows the 800 x 600 page instead, giving 840 x 660 around a 320 x 480 content.
        EXPECT_EQ(Worker->ShellSize(), c.Shell);
        EXPECT_EQ(Worker->ProjectParams().PageShellSize, c.Shell);
        EXPECT_EQ(Worker->Content()->pos(), QPointF(10, 20));
        EXPECT_EQ(changing, 1);
        if (c.SizeEventRaised)
            EXPECT_EQ(events, (QList<QSizeF>{QSizeF(800, 600), c.Content}));
        else
            EXPECT_TRUE(events.isEmpty());
        // The callbacks hold references to locals of this pass, so they are cleared before the
        // calls below could raise them and before those locals end.
        Worker->OnContentSizeChanged = nullptr;
        Worker->OnContentSizeChanging = nullptr;
        Worker->SetIsPreview(false);
        Worker->SetShellFrame(nullptr, QMarginsF());
    }
}

TEST_F(PageWorkerZoom, MobilePreviewAndPreviewWindowSizes)
{
    Doc->ProjectParam().Params.ZorvPlatform = MtMobile;
    Doc->ProjectParam().Params.FDefaultPageSize = QSize(375, 667);
    Doc->ProjectParam().Params.ScreenOrientation = MoPortrait;
    Page->PageDocument()->SetDefaultPageSize(QSize(375, 667));
    Page->PageDocument()->SetPageSize(QSize(667, 375));
    Page->PageDocument()->SetScreenOrientation(MoLandscape);
    // Built again only after the mobile parameters are set, then given the document, as a new
    // worker has none.
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->SetDocument(Doc.get());
    LoadWith(QString());
    QGraphicsRectItem frame;
    Worker->SetShellFrame(&frame, QMarginsF(10, 20, 30, 40));

    // A landscape page of a portrait project shows its default size turned.
    Worker->SetIsPreview(true);
    // The value passed has no effect in preview; the result comes from the page's default size,
    // turned from 375 x 667 to 667 x 375.
    Worker->SetContentSize(QSizeF(1, 1), false);
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(667, 375));

    // The window's shell size, less the insets, never below the turned default size.
    Worker->SetIsPreview(false);
    // 1040.5 - 40 = 1000.5 and 500.9 - 60 = 440.9, and the fractions are dropped, not rounded.
    // Both sides exceed 667 x 375, so the minimum does not apply.
    Worker->RefreshSize(QSizeF(1040.5, 500.9));
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(1000, 440));
    // 300 - 40 = 260 and 300 - 60 = 240 are both below the minimum, so the turned default size is
    // used.
    Worker->RefreshSize(QSizeF(300, 300));
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(667, 375));
    Worker->SetShellFrame(nullptr, QMarginsF());
}

TEST_F(PageWorkerZoom, RotateButtonSitsBesideTheDeviceWithTheHintOfItsTurn)
{
    // Kept in a named variable so the texts stay in place until the test ends, as the hint is read
    // twice.
    const TScopedMessageTexts texts{{msgScreenChangeToLandscape, QStringLiteral("Change to landscape")},
                                    {msgScreenChangeToPortrait, QStringLiteral("Change to portrait")}};

    // Web projects have no rotate button.
    LoadWith(QString());
    EXPECT_EQ(Worker->RotateButton(), nullptr);

    Doc->ProjectParam().Params.ZorvPlatform = MtMobile;
    Doc->ProjectParam().Params.FDefaultPageSize = QSize(375, 667);
    Page->PageDocument()->SetZorvPlatform(MtMobile);
    Page->PageDocument()->SetDefaultPageSize(QSize(375, 667));
    Page->PageDocument()->SetPageSize(QSize(375, 667));
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->resize(900, 900);
    Worker->SetDocument(Doc.get());
    LoadWith(QString());
    auto *shell = new TZorvPageShell(Worker.get());
    // Passing the current size back runs the sizing again now that the shell exists; the button's
    // place is read after that.
    Worker->SetContentSize(Worker->GetContentSize(), false);
    QGraphicsItem *button = Worker->RotateButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    const QRectF content = Worker->Content()->sceneBoundingRect();
    QRectF b = button->sceneBoundingRect();
    ASSERT_EQ(b.size(), QSizeF(24, 24));
    // Portrait: above the screen's top right corner, 10 apart.
    EXPECT_NEAR(b.right(), content.right(), 1);
    EXPECT_NEAR(b.bottom(), content.top() - 10, 1);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Change to landscape"));
    // A view scrolls only within its scene rectangle, so a button outside it might be out of
    // reach.
    EXPECT_TRUE(Worker->Scene()->sceneRect().contains(b));
    // Kept in the build folder for looking at, never beside the sources.
    QDir().mkpath(QStringLiteral(ZV_BINARY_DIR "/paint"));
    Worker->grab().save(QStringLiteral(ZV_BINARY_DIR "/paint/rotate_button_portrait.png"));

    // Landscape: 10 right of the screen, level with its top.
    Page->PageDocument()->SetPageSize(QSize(667, 375));
    Page->PageDocument()->SetScreenOrientation(MoLandscape);
    LoadWith(QString());
    Worker->SetContentSize(QSizeF(667, 375), false);
    // The earlier rectangles are copies and do not follow the turn, so both are read again; the
    // button is still the same item.
    b = button->sceneBoundingRect();
    const QRectF turned = Worker->Content()->sceneBoundingRect();
    EXPECT_NEAR(b.left(), turned.right() + 10, 1);
    EXPECT_NEAR(b.top(), turned.top(), 1);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Change to portrait"));

    // Hidden in preview.
    Worker->SetIsPreview(true);
    Worker->SetContentSize(QSizeF(667, 375), false);
    EXPECT_FALSE(button->isVisible());
    // Deleted by hand while the worker it was given still exists; the fixture releases the worker
    // later.
    delete shell;
}
