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
#include <foundation/UXmlNodeHelper.h>

#include <gtest/gtest.h>

#include <QScrollBar>

namespace {

class PageWorkerZoom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ZvRegisterComponents();
        CurrentProjectType = ptPersonalProject;
        Doc = std::make_unique<TZorvDocument>();
        Doc->ProjectParam().Params.ZorvPlatform = MtWeb;
        Doc->ProjectParam().Params.FDefaultPageSize = QSize(800, 600);
        Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
        Page->PageDocument()->SetPageSize(QSize(800, 600));
        Page->PageDocument()->SetFontSize(17);
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(400, 300);
        Worker->SetDocument(Doc.get());
    }
    void TearDown() override
    {
        Worker.reset();
        Doc.reset();
        ReleaseFactoryInstance();
    }
    void LoadWith(const QString &AControls)
    {
        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        XmlClearNode(controls);
        pugi::xml_document frag;
        const QByteArray b = AControls.toUtf8();
        frag.load_buffer(b.constData(), size_t(b.size()));
        for (pugi::xml_node c = frag.first_child(); c; c = c.next_sibling())
            controls.append_copy(c);
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    }

    std::unique_ptr<TZorvDocument> Doc;
    TZorvPage *Page = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
};

} // namespace

TEST_F(PageWorkerZoom, ScaleValueIsClampedAndReadAsPercent)
{
    QList<double> seen;
    Worker->OnZoomChange = [&](TZorvPageWorker *, double, double n) { seen << n; };
    Worker->SetScaleValue(10);
    EXPECT_DOUBLE_EQ(Worker->ScaleValue(), 4.0);
    EXPECT_EQ(Worker->PercentScaleStr(), QStringLiteral("400%"));
    EXPECT_DOUBLE_EQ(Worker->transform().m11(), 4.0);
    Worker->SetScaleList({QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("200%")});
    Worker->ZoomOut();
    EXPECT_DOUBLE_EQ(Worker->ScaleValue(), 2.0);
    Worker->ZoomNone();
    Worker->ZoomIn();
    EXPECT_DOUBLE_EQ(Worker->ScaleValue(), 2.0);
    EXPECT_EQ(seen, (QList<double>{4.0, 2.0, 1.0, 2.0}));
}

TEST_F(PageWorkerZoom, ZoomKeepsTheSelectionCentreOnScreen)
{
    LoadWith(QStringLiteral(R"(<control controlID="A" controlTypeID="Button" zOrder="0" x="500" y="400" w="40" h="30"/>)"));
    TZorvComponent *com = Worker->RootGroup()->Items().value(0);
    ASSERT_NE(com, nullptr);
    Worker->RootGroup()->SelOneItem(com);
    const QPointF centre = com->sceneBoundingRect().center();
    const QPoint before = Worker->mapFromScene(centre);
    Worker->SetScaleValue(1.5);
    const QPoint after = Worker->mapFromScene(centre);
    EXPECT_LE((after - before).manhattanLength(), 2);
}

TEST_F(PageWorkerZoom, ContentSizeWithOneZeroSideIsRefused)
{
    try {
        Worker->SetContentSize(QSizeF(0, 300), false);
        FAIL() << "no error";
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid page size."));
    }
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
    EXPECT_EQ(thumb.width(), 160); // a web page with children: their rectangle, fitted
}

TEST_F(PageWorkerZoom, TextComponentsTakeThePageFont)
{
    LoadWith(QString());
    EXPECT_EQ(Worker->PageFontSize(), 17);
}

TEST_F(PageWorkerZoom, TheSceneHasOneAfterPaintLayerAndOneDispatcher)
{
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
    QDir().mkpath(QStringLiteral(ZV_BINARY_DIR "/paint"));
    shot.save(QStringLiteral(ZV_BINARY_DIR "/paint/pageworker_zoom2.png"));
    // the frame's top edge at y = 20 page units, 2 pixels per unit on screen
    const QPoint onScreen = Worker->mapFromScene(com->mapToScene(QPointF(60, 0.5)));
    int frame = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        const QColor c = shot.pixelColor(onScreen.x(), onScreen.y() + dy);
        frame += (std::abs(c.red() - 0x41) < 20 && std::abs(c.green() - 0xC7) < 20 && std::abs(c.blue() - 0xD6) < 20) ? 1 : 0;
    }
    EXPECT_GT(frame, 0);
}

#include <QEventLoop>

TEST_F(PageWorkerZoom, VisibleContentRectFollowsTheZoom)
{
    LoadWith(QString());
    Worker->SetPosValue(QPointF(0, 0));
    const QRectF at1 = Worker->GetActualVisualWorkContentRect();
    Worker->SetScaleValue(2.0);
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
    QEventLoop loop;
    QTimer::singleShot(60, &loop, &QEventLoop::quit);
    loop.exec();
    Worker->StopAutoScroll();
    EXPECT_FALSE(Worker->IsAutoScrolling());
    EXPECT_GE(steps, 2);
    const int after = steps;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(steps, after);
}
