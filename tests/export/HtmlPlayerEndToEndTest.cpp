// A phone project exported with the real player template (dat/Html.zip) and
// opened in headless chromium by player/test/exported.test.cjs: what the
// browser shows against what the program paints (a page of one colour, a page
// under a picture), links with their transitions, show and hide, a stacked
// panel's switch; the whole project and a selection of its pages.

#include "ExportTestSupport.h"
#include "PlayerBrowserTest.h"
#include "TestSupport.h"

#include <export/html/UExportHtml.h>
#include <export/snapshots/UZorvCache.h>
#include <export/snapshots/UZorvPageworkerExportBitmapUtil.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <kinds/UZorvComStackPanel.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <ostream>

namespace {

QString ReadData(const QString &AName)
{
    QFile f(QStringLiteral(ZV_TEST_DATA_DIR "/html/phone/") + AName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class HtmlPlayerEndToEnd : public ProjectManagerFixture
{
protected:
    void SetUp() override
    {
        SetUpManager(nullptr);
        PM->SetDisplayFactory(&Selecting);
        // The run time's command players, as the program registers them at start.
        RegisterInteractiveCmdParsers();
        ASSERT_TRUE(Dir.isValid());
        TZorvProjectParams params;
        params.ZorvPlatform = MtMobile;
        params.FDefaultPageSize = QSize(200, 300);
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, params));
        Doc = PM->Document();
        Doc->ProjectParam().Title = QStringLiteral("Phone");
        A = dynamic_cast<TZorvPage *>(Doc->MainModule()->NodeItems().value(0));
        ASSERT_NE(A, nullptr);
        B = Doc->AddPage(Doc->MainModule(), QStringLiteral("b"));
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(800, 600);
        Worker->SetDocument(Doc);
        // Page b's background picture: four colours and a diagonal, so a shift or a scale shows.
        QImage bg(100, 150, QImage::Format_ARGB32);
        for (int y = 0; y < bg.height(); ++y)
            for (int x = 0; x < bg.width(); ++x)
                bg.setPixel(x, y, x == y ? 0xFF000000 : (x < 50 ? (y < 75 ? 0xFFE05050 : 0xFF50A050) : (y < 75 ? 0xFF5050E0 : 0xFFE0C040)));
        Background = Dir.filePath(QStringLiteral("background.png"));
        ASSERT_TRUE(bg.save(Background, "PNG"));
    }
    void TearDown() override
    {
        Cache.reset();
        Worker.reset();
        ProjectManagerFixture::TearDown();
    }

    /** The page's controls from the hand-made file, "@B@" standing for page b's ID. */
    void Fill(TZorvPage *APage, const QString &AFile, quint32 AColor)
    {
        APage->PageDocument()->SetPageSize(QSize(200, 300));
        APage->PageDocument()->SetBackgroundColor(AColor);
        pugi::xml_node controls = APage->PageDocument()->ControlsData();
        XmlClearNode(controls);
        const QString xml =
            ReadData(AFile).replace(QStringLiteral("@B@"), B->ID()).replace(QStringLiteral("@BG@"), Background);
        ASSERT_FALSE(xml.isEmpty()) << AFile.toStdString();
        pagexml::AppendControls(controls, xml);
    }

    /** The program's whole-page picture, as the image export paints it. */
    void WritePicture(TZorvPage *APage, const QString &APath)
    {
        ASSERT_TRUE(Worker->LoadPage(APage, false, false));
        TExportOptions o;
        o.Scale = 1;
        o.SetIsTransparentBackground(false);
        o.IsIncludeBorderLine = false;
        const QImage img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, o);
        ASSERT_EQ(img.size(), QSize(200, 300));
        ASSERT_TRUE(img.save(APath, "PNG"));
    }

    /** Fills both pages, gives the stacked panel a second panel and saves; the panels in order. */
    QStringList MakeProject()
    {
        // a in a colour of its own, b under a picture that covers it.
        Fill(A, QStringLiteral("a.xml"), 0xFF99CCEE);
        Fill(B, QStringLiteral("b.xml"), 0xFFE0F0FF);
        if (!Worker->LoadPage(A, false, false))
            return {};
        // The stacked panel gets a second panel; a page opens on its last one.
        auto *stack = qobject_cast<TZorvStackPanel *>(Worker->RootGroup()->GetComByID(QStringLiteral("STACK"), true));
        if (!stack)
            return {};
        while (stack->ItemCount() < 2)
            stack->AppendItem();
        QStringList panels;
        for (TZorvComponent *p : stack->GetPanelItems())
            panels << p->ID();
        Worker->SavePageComsData(true);
        PM->SaveProjectToFile(Dir.filePath(QStringLiteral("Phone.zv")), sstNormal);
        return panels;
    }

    /** Exports into AFolder with the real template; the package folder, empty on failure. */
    QString Export(const QString &AFolder, bool ASelected)
    {
        TZorvExportHtmlResource resource;
        const QString templ = QStringLiteral(ZV_BINARY_DIR "/app/dat/Html.zip");
        EXPECT_TRUE(QFileInfo::exists(templ)) << "build zv_html_player first";
        resource.SetTemplatePath(templ);
        if (!Cache)
            Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
        TExportHtmlParams params;
        params.HtmlOptions.TargetFloder = Dir.filePath(AFolder);
        params.HtmlOptions.IsCompressZip = false;
        params.HtmlOptions.IsOnlyExportSelected = ASelected;
        params.PageWorker = Worker.get();
        params.Cache = Cache.get();
        params.PictureScale = 1;
        TExportHtmlResult result;
        try {
            resource.Resource().ExportSource(PM.get(), params, result);
        } catch (...) {
            ADD_FAILURE() << "the export failed";
            return QString();
        }
        EXPECT_EQ(result.SkippedCommands, QStringList());
        const QString package = QDir(params.HtmlOptions.TargetFloder).filePath(QStringLiteral("Phone"));
        return QFileInfo::exists(package + QStringLiteral("/index.html")) ? package : QString();
    }

    /** Runs player/test/exported.test.cjs on the package; its output when it failed. */
    void Play(const QString &APackage, const QString &AWhole, const QStringList &APages, const QStringList &APanels)
    {
        ASSERT_NO_FATAL_FAILURE(zvtest::RunPlayerBrowserTest(
            QStringLiteral("exported.test.cjs"), {{QStringLiteral("ZV_HTML_EXPORTED"), APackage},
                                                   {QStringLiteral("ZV_HTML_WHOLE"), AWhole},
                                                   {QStringLiteral("ZV_HTML_PAGES"), APages.join(QLatin1Char(','))},
                                                   {QStringLiteral("ZV_HTML_PANELS"), APanels.join(QLatin1Char(','))}}));
    }

    TSelectingDisplays Selecting;
    QTemporaryDir Dir;
    QString Background;
    TZorvDocument *Doc = nullptr;
    TZorvPage *A = nullptr, *B = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvCacheManager> Cache;
};

} // namespace

TEST_F(HtmlPlayerEndToEnd, TheExportedPhoneProjectPlaysInChromiumAsInThePreview)
{
    const QStringList panels = MakeProject();
    ASSERT_EQ(panels.size(), 2);
    const QString whole = Dir.filePath(QStringLiteral("whole"));
    ASSERT_TRUE(QDir().mkpath(whole));
    WritePicture(A, whole + QLatin1Char('/') + A->ID() + QStringLiteral(".png"));
    WritePicture(B, whole + QLatin1Char('/') + B->ID() + QStringLiteral(".png"));
    ASSERT_TRUE(Worker->LoadPage(A, false, false));
    const QString package = Export(QStringLiteral("out"), false);
    ASSERT_FALSE(package.isEmpty());
    Play(package, whole, {A->ID(), B->ID()}, panels);
}

TEST_F(HtmlPlayerEndToEnd, ThePackageOfTheSelectedPagesHoldsTheirPicturesAndPlays)
{
    // A third page stays out of the selection.
    Doc->AddPage(Doc->MainModule(), QStringLiteral("c"));
    const QStringList panels = MakeProject();
    ASSERT_EQ(panels.size(), 2);
    Selecting.Selection = {A, B};
    const QString package = Export(QStringLiteral("selected"), true);
    ASSERT_FALSE(package.isEmpty());
    // The copies carry IDs of their own: a's is the first page of the package's tree.
    QStringList copies;
    for (const QString &name : QDir(package + QStringLiteral("/app/ZBX")).entryList({QStringLiteral("*.xml")}, QDir::Files))
        copies << QFileInfo(name).completeBaseName();
    ASSERT_EQ(copies.size(), 2);
    QFile start(package + QStringLiteral("/render/start.js"));
    ASSERT_TRUE(start.open(QIODevice::ReadOnly));
    // Its first line names the page; the page's description follows.
    const QByteArray startText = start.readLine();
    const QString copyOfA = copies.at(startText.contains(copies.at(0).toUtf8()) ? 0 : 1);
    const QString copyOfB = copies.at(copyOfA == copies.at(0) ? 1 : 0);
    ASSERT_TRUE(startText.contains(copyOfA.toUtf8()));
    for (const QString &id : copies) {
        EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/render/") + id + QStringLiteral(".json"))) << id.toStdString();
        EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/render/") + id + QStringLiteral(".png"))) << id.toStdString();
    }
    // The program's pictures of a and b, named as the copies.
    const QString whole = Dir.filePath(QStringLiteral("whole-selected"));
    ASSERT_TRUE(QDir().mkpath(whole));
    WritePicture(A, whole + QLatin1Char('/') + copyOfA + QStringLiteral(".png"));
    WritePicture(B, whole + QLatin1Char('/') + copyOfB + QStringLiteral(".png"));
    Play(package, whole, {copyOfA, copyOfB}, panels);
}

namespace {

/** One page per project of a platform, exported as the dialog's defaults say (pictures at scale 2,
 *  the frame the dialog names for the platform) and shown in chromium beside the program's preview
 *  picture of it. */
struct TLookCase
{
    const char *Name;
    TZorvPlatform Platform;
    QSize PageSize;
    TZorvScreenOrientation Orientation = MoPortrait;
    const char *Shell = "";
    TShellOS ShellOS = SoIOS;
};

/** Names the case in test listings (the default prints its bytes, a pointer among them). */
void PrintTo(const TLookCase &ACase, std::ostream *AOut) { *AOut << ACase.Name; }

class HtmlFrameLooks : public ProjectManagerFixture, public ::testing::WithParamInterface<TLookCase>
{
protected:
    void SetUp() override
    {
        SetUpManager(nullptr);
        PM->SetDisplayFactory(&Selecting);
        RegisterInteractiveCmdParsers();
        ASSERT_TRUE(Dir.isValid());
    }
    void TearDown() override
    {
        Cache.reset();
        PageShell.reset();
        Worker.reset();
        ProjectManagerFixture::TearDown();
    }

    /** A saved one-page project: a picture of four colours and a diagonal over the whole page
     *  (a shift or a scale shows), a link (an entry of its own) and a plain shape. */
    TZorvPage *MakeProject(const TLookCase &ACase)
    {
        TZorvProjectParams params;
        params.ZorvPlatform = ACase.Platform;
        params.FDefaultPageSize = ACase.PageSize;
        params.ScreenOrientation = ACase.Orientation;
        if (!PM->CreateNew(&Parent, &MasterParent, params))
            return nullptr;
        TZorvDocument *doc = PM->Document();
        doc->ProjectParam().Title = QString::fromLatin1(ACase.Name);
        auto *page = dynamic_cast<TZorvPage *>(doc->MainModule()->NodeItems().value(0));
        if (!page)
            return nullptr;
        const QSize size = ACase.PageSize;
        QImage bg(size / 2, QImage::Format_ARGB32);
        for (int y = 0; y < bg.height(); ++y)
            for (int x = 0; x < bg.width(); ++x)
                bg.setPixel(x, y, x == y ? 0xFF000000
                                         : (x < bg.width() / 2 ? (y < bg.height() / 2 ? 0xFFE05050 : 0xFF50A050)
                                                               : (y < bg.height() / 2 ? 0xFF5050E0 : 0xFFE0C040)));
        const QString picture = Dir.filePath(QStringLiteral("%1-background.png").arg(QLatin1String(ACase.Name)));
        if (!bg.save(picture, "PNG"))
            return nullptr;
        page->PageDocument()->SetPageSize(size);
        page->PageDocument()->SetBackgroundColor(0xFFE0F0FF);
        pugi::xml_node controls = page->PageDocument()->ControlsData();
        XmlClearNode(controls);
        const QString xml =
            QStringLiteral(R"(<control controlID="BG" controlTypeID="Image" zOrder="0" x="0" y="0" w="%1" h="%2">)"
                           R"(<controlProperties><basic borderVisible="False" isAutoSize="False" status="MsEnabled" )"
                           R"(opacity="1" isCommentCom="False" canMove="True" alias="" rotation="0"/><URL>%3</URL>)"
                           R"(</controlProperties></control>)")
                .arg(size.width())
                .arg(size.height())
                .arg(picture) +
            QStringLiteral(
                R"(<control controlID="GO" controlTypeID="Shape" zOrder="1" x="20" y="30" w="120" h="40"><controlProperties>)"
                R"(<basic color="4280311872" borderVisible="False" borderColor="4281545523" isAutoSize="False" )"
                R"(status="MsEnabled" opacity="1" isCommentCom="False" canMove="True" alias="" rotation="0"/>)"
                R"(<shapeBorderType>SbRectangle</shapeBorderType><links eventType="AtClick" animate="AmNone" )"
                R"(animateAutoDelay="0" animateDuration="300"><link targetPageID="command:back" linkType="ltPageLink" )"
                R"x(isApplyIncludePage="False" title="Back"><area shape="0" alt="" ID="{L1}" coords="(0,0,120,40)"/>)x"
                R"(</link></links></controlProperties></control>)") +
            exporttest::Shape(QStringLiteral("BOX"), 2, size.width() - 90, size.height() - 70, 60, 50, 0xFF804020);
        pagexml::AppendControls(controls, xml);
        Worker = std::make_unique<TZorvPageWorker>(doc->ProjectParam().Params);
        Worker->resize(1200, 900);
        Worker->SetDocument(doc);
        PageShell = std::make_unique<TZorvPageShell>(Worker.get());
        if (!Worker->LoadPage(page, false, false))
            return nullptr;
        PM->SaveProjectToFile(Dir.filePath(QString::fromLatin1(ACase.Name) + QStringLiteral(".zv")), sstNormal);
        return page;
    }

    /** What the program's preview shows of the open page at AScale, on the player's white: a phone's
     *  or tablet's page in its device frame, a desktop page in its window. */
    bool WritePreviewPicture(const QString &APath, double AScale, TShellOS AShellOS)
    {
        Worker->SetIsPreview(true);
        TExportOptions o;
        o.Scale = AScale;
        o.SetIsTransparentBackground(false);
        o.IsIncludeBorderLine = false;
        o.IsIncludeDeviceShell = true;
        o.ShellOS = AShellOS;
        o.ShellDrawMode = SmNormal;
        const QImage shot = TExportBitmapUtil::SnapBitmapWithImg(*Worker, o);
        Worker->SetIsPreview(false);
        if (shot.isNull())
            return false;
        QImage onWhite(shot.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter(&onWhite).drawImage(0, 0, shot);
        return onWhite.save(APath, "PNG");
    }

    TSelectingDisplays Selecting;
    QTemporaryDir Dir;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvPageShell> PageShell;
    std::unique_ptr<TZorvCacheManager> Cache;
};

} // namespace

TEST_P(HtmlFrameLooks, TheExportedFrameAndPageShowInChromiumAsThePreviewDrawsThem)
{
    const TLookCase &c = GetParam();
    ASSERT_NE(MakeProject(c), nullptr);
    const QString picture = Dir.filePath(QString::fromLatin1(c.Name) + QStringLiteral("-program.png"));
    ASSERT_TRUE(WritePreviewPicture(picture, 2, c.ShellOS));

    TZorvExportHtmlResource resource;
    const QString templ = QStringLiteral(ZV_BINARY_DIR "/app/dat/Html.zip");
    ASSERT_TRUE(QFileInfo::exists(templ)) << "build zv_html_player first";
    resource.SetTemplatePath(templ);
    Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
    TExportHtmlParams params;
    params.HtmlOptions.TargetFloder = Dir.filePath(QStringLiteral("out"));
    params.HtmlOptions.IsCompressZip = false;
    // The frame the export dialog names; the pictures keep their default scale.
    params.HtmlOptions.RunCfg.ShellOS = QString::fromLatin1(c.Shell);
    params.PageWorker = Worker.get();
    params.Cache = Cache.get();
    TExportHtmlResult result;
    ASSERT_NO_THROW(resource.Resource().ExportSource(PM.get(), params, result));
    const QString package = QDir(params.HtmlOptions.TargetFloder).filePath(QString::fromLatin1(c.Name));
    ASSERT_TRUE(QFileInfo::exists(package + QStringLiteral("/index.html")));
    // Phones and tablets are shown in the device's frame; a desktop page brings its own window, and
    // the player, which asks for the shell whenever the settings name one, learns there is none.
    EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/render/shell.js")));
    EXPECT_EQ(QFileInfo::exists(package + QStringLiteral("/render/shell.json")), c.Platform != MtDesktop);

    const QJsonObject look{{QStringLiteral("name"), QString::fromLatin1(c.Name)},
                           {QStringLiteral("dir"), package},
                           {QStringLiteral("picture"), picture},
                           {QStringLiteral("scale"), params.PictureScale}};
    zvtest::RunPlayerBrowserTest(
        QStringLiteral("frames.test.cjs"),
        {{QStringLiteral("ZV_HTML_LOOKS"), QString::fromUtf8(QJsonDocument(QJsonArray{look}).toJson(QJsonDocument::Compact))}});
}

INSTANTIATE_TEST_SUITE_P(Platforms, HtmlFrameLooks,
                         ::testing::Values(TLookCase{"Phone", MtMobile, QSize(360, 640), MoPortrait, "iPhone"},
                                           TLookCase{"PhoneLandscape", MtMobile, QSize(640, 360), MoLandscape,
                                                     "Android", SoAndroid},
                                           TLookCase{"Tablet", MtPad, QSize(768, 1024), MoPortrait, "iPad"},
                                           TLookCase{"TabletLandscape", MtPad, QSize(1280, 800), MoLandscape,
                                                     "Tablet", SoAndroid},
                                           TLookCase{"Desktop", MtDesktop, QSize(1024, 640), MoPortrait, "desktop"}),
                         [](const ::testing::TestParamInfo<TLookCase> &AInfo) {
                             return std::string(AInfo.param.Name);
                         });
