/*
 * Checks how a page worker sizes a page by platform, how turning it changes that size, and how
 * screenshot options are handed on or applied. The tests share the base fixture's Doc, Page and
 * Worker; Remake puts a platform and default size into project and page, then replaces the worker.
 * A test then stores the page's own size, attaches a shell if it needs a device frame, and calls
 * LoadWith, after which sizes and scene items can be read. Listeners are callbacks on the worker
 * that count or record what they are told.
 */
#include "PageWorkerFixture.h"
#include "ScopedMessageTexts.h"

#include <components/UZorvComInput.h>
#include <editor/UPageExport.h>
#include <editor/UZorvPageShell.h>

#include <foundation/UMessageTable.h>

#include <QGraphicsScene>
#include <QImage>

namespace {

class PageOrientation : public PageWorkerFixture
{
protected:
    PageOrientation() : PageWorkerFixture(QSize(900, 900)) {}

    /** A worker on a project of this platform and default page size. */
    void Remake(TZorvPlatform APlatform, QSize ADefault)
    {
        // Platform and default size are held by both the project parameters and the page document.
        // Both get the same values before the new worker is built from the parameters.
        Doc->ProjectParam().Params.ZorvPlatform = APlatform;
        Doc->ProjectParam().Params.FDefaultPageSize = ADefault;
        Doc->ProjectParam().Params.ScreenOrientation = MoPortrait;
        Page->PageDocument()->SetZorvPlatform(APlatform);
        Page->PageDocument()->SetDefaultPageSize(ADefault);
        // The assignment destroys the old worker, and callbacks set on it go with it. A test
        // therefore calls Remake before it sets listeners, creates a shell or loads the page.
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(900, 900);
        Worker->SetDocument(Doc.get());
    }
};

TEST_F(PageOrientation, TheLoadedPageTakesItsSizeByPlatform)
{
    struct Case
    {
        const char *Name;
        TZorvPlatform Platform;
        // Stored is the size kept in the page, with 0 by 0 for a page that has none; Content is
        // what the loaded page must measure. Stored 500 by 300 wins over Default 800 by 600, while
        // Stored 0 by 0 with Default 1024 by 768 gives 1024 by 768.
        QSize Default, Stored, Content;
    } cases[] = {
        {"own size", MtWeb, {800, 600}, {500, 300}, {500, 300}},
        {"web without a size takes the project's", MtWeb, {1024, 768}, {0, 0}, {1024, 768}},
        {"mobile without a size takes the project's", MtMobile, {375, 667}, {0, 0}, {375, 667}},
        {"desktop without a frame or size takes the project's", MtDesktop, {640, 480}, {0, 0}, {640, 480}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Remake(c.Platform, c.Default);
        Page->PageDocument()->SetPageSize(c.Stored);
        int changed = 0;
        // Set after Remake, because the callback belongs to the new worker, and before the load,
        // so that the load's own notification is counted.
        Worker->OnContentSizeChanged = [&](TZorvPageWorker *, float, float, float, float) { ++changed; };
        LoadWith(QString());
        const QSize content = c.Content;
        EXPECT_EQ(Worker->GetContentSize(), QSizeF(content));
        EXPECT_EQ(Worker->RootGroup()->Width(), content.width());
        // No shell is attached here, so the shell size is just the content size.
        EXPECT_EQ(Worker->ShellSize(), QSizeF(content));
        EXPECT_EQ(changed, 1);
    }
}

TEST_F(PageOrientation, ALoadedPageInsideADeviceFrameSizesTheShell)
{
    Remake(MtMobile, QSize(375, 667));
    // The height differs from the project's 667, so the checks below show that the frame follows
    // the page's own size and not the default.
    Page->PageDocument()->SetPageSize(QSize(375, 800));
    auto *shell = new TZorvPageShell(Worker.get());
    LoadWith(QString());
    const QMarginsF pad = Worker->ShellFramePadding();
    EXPECT_GT(pad.left(), 0);
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(375, 800));
    // The shell is the page plus the padding on both sides; the tolerance of one pixel leaves room
    // for fractional frame sizes.
    EXPECT_NEAR(Worker->ShellSize().width(), 375 + pad.left() + pad.right(), 1);
    EXPECT_NEAR(Worker->ShellSize().height(), 800 + pad.top() + pad.bottom(), 1);
    delete shell;
}

TEST_F(PageOrientation, TurningAMobilePageSwapsItsSizeAndTellsTheListener)
{
    Remake(MtMobile, QSize(375, 667));
    Page->PageDocument()->SetPageSize(QSize(375, 667));
    LoadWith(QString());
    QList<TZorvScreenOrientation> told;
    Worker->OnOrientationChanged = [&](TZorvPageWorker *, TZorvScreenOrientation O) { told << O; };
    Worker->SetScreenOrientation(MoLandscape);
    EXPECT_EQ(Worker->ScreenOrientation(), MoLandscape);
    EXPECT_EQ(Page->PageDocument()->ScreenOrientation(), MoLandscape);
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(667, 375));
    EXPECT_EQ(Worker->ShellSize(), QSizeF(667, 375));
    // The swap must reach the document too: 375 by 667 is stored as 667 by 375.
    EXPECT_EQ(Page->PageDocument()->PageSize(), QSize(667, 375));
    // The same orientation again changes nothing but is still told.
    Worker->SetScreenOrientation(MoLandscape);
    // A second swap would bring the size back to 375 by 667, so this catches a turn that ignores
    // the current orientation.
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(667, 375));
    EXPECT_EQ(told, (QList<TZorvScreenOrientation>{MoLandscape, MoLandscape}));
}

TEST_F(PageOrientation, TurningAWebPageOnlyTellsTheListener)
{
    // Without Remake the page is the fixture's own, which the checks below expect to be upright
    // and 800 by 600.
    LoadWith(QString());
    int told = 0;
    Worker->OnOrientationChanged = [&](TZorvPageWorker *, TZorvScreenOrientation) { ++told; };
    Worker->SetScreenOrientation(MoLandscape);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Page->PageDocument()->ScreenOrientation(), MoPortrait);
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(800, 600));
}

TEST_F(PageOrientation, AClickOnTheRotateButtonTurnsThePage)
{
    // The tooltips are compared as text below, so both messages need known wording for the whole
    // test.
    const TScopedMessageTexts texts{{msgScreenChangeToLandscape, QStringLiteral("Change to landscape")},
                                    {msgScreenChangeToPortrait, QStringLiteral("Change to portrait")}};

    Remake(MtMobile, QSize(375, 667));
    Page->PageDocument()->SetPageSize(QSize(375, 667));
    auto *shell = new TZorvPageShell(Worker.get());
    LoadWith(QString());
    QGraphicsItem *button = Worker->RotateButton();
    ASSERT_NE(button, nullptr);
    TZorvInputDispatcher *d = TZorvInputDispatcher::Find(Worker->Scene());
    auto click = [&] {
        // Worked out anew for every click, because the button moves when the page turns and a
        // remembered point would miss it.
        const QPointF at = button->sceneBoundingRect().center();
        d->Press(at, mbLeft, ssLeft);
        d->Release(at, mbLeft, TShiftState());
    };
    click();
    EXPECT_EQ(Page->PageDocument()->ScreenOrientation(), MoLandscape);
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(667, 375));
    // The tooltip names the turn that the next click makes, not the present orientation.
    EXPECT_EQ(button->toolTip(), QStringLiteral("Change to portrait"));
    // The button moved beside the turned screen: a click on it turns the page back.
    click();
    EXPECT_EQ(Page->PageDocument()->ScreenOrientation(), MoPortrait);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Change to landscape"));
    // With the main window's handler the button only tells it.
    int rotated = 0;
    Worker->OnRotateScreen = [&](TZorvPageWorker *) { ++rotated; };
    click();
    EXPECT_EQ(rotated, 1);
    EXPECT_EQ(Page->PageDocument()->ScreenOrientation(), MoPortrait);
    // Disabled or hidden, it takes no press.
    Worker->SetRotateButtonEnabled(false);
    click();
    // Enabled again before hiding, so that the next click is stopped by the hidden state alone.
    Worker->SetRotateButtonEnabled(true);
    Worker->SetRotateButtonVisible(false);
    EXPECT_FALSE(button->isVisible());
    click();
    // Still 1 after two more clicks, so this one check covers both the disabled and the hidden
    // button.
    EXPECT_EQ(rotated, 1);
    Worker->SetRotateButtonVisible(true);
    EXPECT_TRUE(button->isVisible());
    delete shell;
}

/** Records what a shot was asked for. */
class TFakeExporter : public IPageSnapshotExporter
{
public:
    QList<TExportOptions> Asked;
    QImage SnapBitmapForExport(TZorvPageWorker &, const TExportOptions &AOptions) override
    {
        // Kept as a copy, so the test can read the options after the call has returned.
        Asked << AOptions;
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(Qt::red);
        return img;
    }
};

TEST_F(PageOrientation, AScreenshotHandsItsOptionsToTheExporter)
{
    LoadWith(QString());
    TFakeExporter fake;
    IPageSnapshotExporter *old = SetPageSnapshotExporter(&fake);
    const QImage shot = Worker->CreateScreenShotByScale(2.0, nullptr, false, true, true, true, false, true);
    // The fake is a local object, so the former exporter is put back right after the shot, before
    // a failing assert could leave the test early.
    SetPageSnapshotExporter(old);
    EXPECT_EQ(shot.size(), QSize(4, 4));
    ASSERT_EQ(fake.Asked.size(), 1);
    const TExportOptions &o = fake.Asked.first();
    EXPECT_EQ(o.Scale, 2.0);
    EXPECT_TRUE(o.IsIncludeDeviceShell);
    EXPECT_TRUE(o.IsTransparentBackground());
    EXPECT_TRUE(o.IsIncludeBorderLine);
    EXPECT_TRUE(o.IsIncludeOverBoundsComs);
    // Of the options checked, only this one is off, so swapping it with a neighbour would show.
    EXPECT_FALSE(o.IsIncludeCommentComs);
    EXPECT_TRUE(o.IsIncludeOverBoundsCommentComs);
}

TEST_F(PageOrientation, TheCanvasOwnShotLeavesCommentsOutWhenAsked)
{
    Page->PageDocument()->SetBackgroundColor(0xFFFFFFFF);
    LoadWith(QStringLiteral("<control controlID=\"A\" controlTypeID=\"Arrow\" zOrder=\"0\" x=\"0\" y=\"0\" w=\"120\" h=\"120\"/>"));
    TZorvComponent *arrow = Worker->RootGroup()->Items().value(0);
    ASSERT_TRUE(arrow && arrow->IsCommentCom());
    // Counts pixels with a grey value below 200 that are not fully transparent. White is 255 and
    // does not count; a cleared pixel has grey 0 and would count without the alpha test.
    auto darkPixels = [](const QImage &AImg) {
        int n = 0;
        for (int y = 0; y < AImg.height(); ++y)
            for (int x = 0; x < AImg.width(); ++x)
                n += qGray(AImg.pixel(x, y)) < 200 && qAlpha(AImg.pixel(x, y)) > 0;
        return n;
    };
    const QImage with = Worker->CreateScreenShotByScale(1.0, nullptr, true, false, false, false, true, false);
    const QImage without = Worker->CreateScreenShotByScale(1.0, nullptr, true, false, false, false, false, false);
    ASSERT_EQ(with.size(), QSize(800, 600));
    EXPECT_GT(darkPixels(with), 20);
    EXPECT_EQ(darkPixels(without), 0);
    // Leaving the arrow out of a shot must not leave it hidden on the canvas.
    EXPECT_TRUE(arrow->isVisible());
    // A transparent shot leaves the page's background out.
    const QImage clear = Worker->CreateScreenShotByScale(1.0, nullptr, true, true, false, false, false, false);
    // The point lies well away from the arrow, which covers 0 to 120 both ways, so only the
    // background could have painted it.
    EXPECT_EQ(qAlpha(clear.pixel(700, 500)), 0);
}

} // namespace
