// A phone project exported with the real player template (dat/Html.zip) and
// opened in headless chromium by player/test/exported.test.cjs: what the
// browser shows against what the program paints (a page of one colour, a page
// under a picture), links with their transitions, show and hide, a stacked
// panel's switch; the whole project and a selection of its pages.

#include "ExportTestSupport.h"
#include "TestSupport.h"

#include <export/UExportHtml.h>
#include <export/UZorvCache.h>
#include <export/UZorvPageworkerExportBitmapUtil.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <kinds/UZorvComStackPanel.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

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
        QProcess node;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(ZV_PLAYER_NODE_PATH));
        env.insert(QStringLiteral("ZV_CHROMIUM"), QStringLiteral(ZV_CHROMIUM_EXE));
        env.insert(QStringLiteral("ZV_HTML_EXPORTED"), APackage);
        env.insert(QStringLiteral("ZV_HTML_WHOLE"), AWhole);
        env.insert(QStringLiteral("ZV_HTML_PAGES"), APages.join(QLatin1Char(',')));
        env.insert(QStringLiteral("ZV_HTML_PANELS"), APanels.join(QLatin1Char(',')));
        node.setProcessEnvironment(env);
        node.setProcessChannelMode(QProcess::MergedChannels);
        node.start(QStringLiteral(ZV_NODE_EXE),
                   {QStringLiteral("--test"), QStringLiteral(ZV_SOURCE_DIR "/player/test/exported.test.cjs")});
        ASSERT_TRUE(node.waitForStarted());
        ASSERT_TRUE(node.waitForFinished(180000));
        const QByteArray out = node.readAll();
        EXPECT_EQ(node.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(node.exitCode(), 0) << out.toStdString();
        EXPECT_FALSE(out.contains("# skipped 1")) << out.toStdString();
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
