/*
 * Puts a page into its device frame and checks its position, the frame's size, the painted result
 * and who owns what. Make builds a one-page project and its worker; a test then creates a shell on
 * the worker and loads the page, which places the content inside the frame. The frame's picture is
 * finished in a later step, so tests that look at pixels call Settle first. A shell can be deleted
 * on its own, which frees the page from the frame, or it goes with its worker.
 */
#include <editor/UZorvPageShell.h>
#include <editor/UZorvPageWorker.h>

#include "PageXmlHelpers.h"
#include "ZvLocalService.h"

#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <kinds/ZvKindsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <foundation/UXmlNodeHelper.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

namespace {

/** A page worker on a one-page project of the given platform and size. */
class PageShellTest : public ::testing::Test
{
protected:
    // May be called again within a test, but the old worker must be reset first: Doc is replaced
    // before Worker, so a worker still alive would outlast its document.
    void Make(TZorvPlatform APlatform, QSize ASize, TZorvScreenOrientation AOrientation = MoPortrait)
    {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ZvRegisterComponents();
        ZvRegisterKinds();
        Doc = std::make_unique<TZorvDocument>();
        TZorvProjectParams &p = Doc->ProjectParam().Params;
        p.ZorvPlatform = APlatform;
        p.FDefaultPageSize = ASize;
        Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("Home"));
        TZorvPageDocument *c = Page->PageDocument();
        c->SetZorvPlatform(APlatform);
        c->SetDefaultPageSize(ASize);
        // The stored size is given already turned, while the default stays upright: 360 by 640 in
        // landscape is stored as 640 by 360.
        c->SetPageSize(AOrientation == MoLandscape ? ASize.transposed() : ASize);
        c->SetScreenOrientation(AOrientation);
        c->SetBackgroundColor(0xFFFFFFFF);
        // Written straight into the page's data, so it appears on the canvas only with the load.
        // It covers 20 to 120 across and 20 to 60 down, clear of the points sampled by the tests.
        pugi::xml_node b = c->ControlsData().append_child("control");
        XmlSetAttrStr(b, "controlID", QStringLiteral("B"));
        XmlSetAttrStr(b, "controlTypeID", QStringLiteral("Button"));
        XmlSetAttrStr(b, "zOrder", QStringLiteral("0"));
        XmlSetAttrStr(b, "x", QStringLiteral("20"));
        XmlSetAttrStr(b, "y", QStringLiteral("20"));
        XmlSetAttrStr(b, "w", QStringLiteral("100"));
        XmlSetAttrStr(b, "h", QStringLiteral("40"));
        Worker = std::make_unique<TZorvPageWorker>(p);
        Worker->resize(900, 900);
        Worker->SetDocument(Doc.get());
    }
    void TearDown() override
    {
        // The worker uses the document, so it goes first; the factory is released last.
        Worker.reset();
        Doc.reset();
        ReleaseFactoryInstance();
    }
    static void Settle(TZorvShellFrame *f)
    {
        // A failed assert here ends only this helper, not the test that called it.
        ASSERT_TRUE(zvtest::WaitFor([f] { return !f->IsChangePending(); })) << "the frame's picture step never ran";
    }
    QImage RenderScene() const
    {
        QGraphicsScene *s = Worker->Scene();
        QImage img(s->sceneRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so spots the scene does not paint need a known
        // grey.
        img.fill(qRgb(0xC4, 0xC4, 0xC4));
        QPainter p(&img);
        s->render(&p, QRectF(QPointF(), img.size()), s->sceneRect());
        return img;
    }

    std::unique_ptr<TZorvDocument> Doc;
    TZorvPage *Page = nullptr;
    // Declared after Doc, so that even plain member destruction would take the worker before its
    // document.
    std::unique_ptr<TZorvPageWorker> Worker;
};

} // namespace

TEST_F(PageShellTest, ThePageSitsInsideItsShellAfterALoad)
{
    Make(MtMobile, {360, 640});
    int earlier = 0;
    // Set before the shell is made, so the count shows that attaching a shell does not push out an
    // existing listener.
    Worker->OnAfterPageLoad = [&](TZorvPageWorker *, TZorvPage *) { ++earlier; };
    auto *shell = new TZorvPageShell(Worker.get());
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    EXPECT_EQ(earlier, 1); // the main window's listener still runs
    Worker->SetScaleValue(2);
    EXPECT_EQ(shell->Frame()->PageworkerScale(), 2); // outlines stay one screen pixel wide
    TZorvShellFrame *f = shell->Frame();
    EXPECT_EQ(Worker->ShellFrame(), f);
    EXPECT_EQ(f->CurrentPage(), Page);
    EXPECT_EQ(f->ShellDrawModel(), SmWireframe);
    EXPECT_EQ(f->ShellOS(), SoAndroid);
    // For a page of 360 by 640 the frame adds 37.31 to the width and 113.50 to the height.
    EXPECT_NEAR(f->Size().width(), 397.31, 0.01);
    EXPECT_NEAR(f->Size().height(), 753.50, 0.01);
    // The page at the insets, in whole pixels.
    EXPECT_EQ(Worker->Content()->scenePos(), QPointF(19, 61));
    EXPECT_EQ(Worker->ShellFramePadding().left(), 19);
    EXPECT_LT(f->zValue(), Worker->Content()->zValue());
    EXPECT_EQ(Worker->Content()->parentItem(), f);

    Settle(f);
    // Finishing the picture must not shift the page from where the load put it.
    EXPECT_EQ(Worker->Content()->scenePos(), QPointF(19, 61));
    const QImage img = RenderScene();
    img.save(QStringLiteral(ZV_BINARY_DIR "/shell-worker.png"));
    EXPECT_EQ(img.size(), QSize(397, 753));
    // Column 8 is left of the page's inset of 19, so it falls on the bezel. The next sample adds
    // the insets to page point 200, 300, which the button does not cover.
    EXPECT_EQ(img.pixel(8, 300), qRgb(0x66, 0x66, 0x66)); // the outline's fill
    EXPECT_EQ(img.pixel(19 + 200, 61 + 300), qRgb(255, 255, 255));     // the page

    // The content is a child item of the frame, and Qt deletes child items with their parent, so
    // it has to be detached before the frame goes.
    delete shell; // the page comes out of the frame
    EXPECT_EQ(Worker->ShellFrame(), nullptr);
    EXPECT_EQ(Worker->Content()->scenePos(), QPointF(0, 0));
    EXPECT_EQ(Worker->Content()->parentItem(), nullptr);
}

TEST_F(PageShellTest, LandscapeDesktopAndAWorkerThatGoesFirst)
{
    Make(MtMobile, {360, 640}, MoLandscape);
    auto *shell = new TZorvPageShell(Worker.get());
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    TZorvShellFrame *f = shell->Frame();
    EXPECT_EQ(f->ContentSize(), QSizeF(640, 360));
    // The insets turn with the device: the 61 above the upright page is now on its left.
    EXPECT_EQ(Worker->Content()->scenePos(), QPointF(61, 18));
    // The shell is a child of the worker: destroying the worker takes both.
    Worker.reset();

    Make(MtDesktop, {800, 600});
    auto *desk = new TZorvPageShell(Worker.get());
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    EXPECT_EQ(Worker->Content()->scenePos(), QPointF(8, 30));
    // With the page at 8, 30, the width is 8 + 800 + 8 and the height 30 + 600 + 8.
    EXPECT_EQ(desk->Frame()->Size(), QSizeF(816, 638));
}

// A component half beyond the page's left edge goes under the phone's bezel, as on a
// device, at every zoom; its part on the page stays, and a click on the bezel still finds
// the frame.
TEST_F(PageShellTest, TheBezelHidesWhatLiesBeyondThePage)
{
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        Make(MtMobile, {360, 640});
        // The component covers -40 to 60 across and 100 to 160 down, so 40 of its 100 units lie
        // off the page. Height 130 therefore crosses it, and height 400 meets only bezel or empty
        // page.
        pagexml::AppendControls(Page->PageDocument()->ControlsData(),
                                pagexml::SizedControl(QStringLiteral("Half"), QStringLiteral("Button"), 1, -40, 100,
                                                      100, 60));
        auto *shell = new TZorvPageShell(Worker.get());
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        Settle(shell->Frame());
        Worker->SetScaleValue(zoom);
        Worker->show();
        TZorvPageWorkerContent *content = Worker->Content();
        // Centres the page's left edge midway between the sampled heights 100 and 400. At zoom 2
        // they lie 300 pixels above and below the middle, which fits the 900 pixel high view.
        Worker->centerOn(content->mapToScene(QPointF(0, 250)));
        QCoreApplication::processEvents();
        const QImage img = Worker->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        img.save(QStringLiteral(ZV_BINARY_DIR "/shell-cover-%1.png").arg(int(zoom * 100)));
        // Takes page coordinates through the scene to a pixel of the view, so the same points
        // serve at both zooms.
        const auto at = [&](double x, double y) {
            const QPoint p = Worker->mapFromScene(content->mapToScene(QPointF(x, y)));
            return QColor(img.pixel(p)).name();
        };
        // The bezel beside the component is the bezel beside the empty page below it.
        for (const double x : {-15.0, -8.0, -3.0})
            EXPECT_EQ(at(x, 130), at(x, 400)) << x;
        // On the page the component is drawn: its top edge.
        EXPECT_NE(at(30, 100), at(30, 400));
        // The cover is never what a click finds.
        EXPECT_EQ(Worker->itemAt(Worker->mapFromScene(content->mapToScene(QPointF(-8, 300)))),
                  static_cast<QGraphicsItem *>(shell->Frame()));
        // Frees the worker before its document, as the next round's Make replaces both.
        Worker.reset();
        Doc.reset();
    }
}
