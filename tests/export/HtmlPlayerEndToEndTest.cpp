// A phone project exported with the real player template (dat/Html.zip) and
// opened in headless chromium by player/test/exported.test.cjs: what the
// browser shows against what the program paints, links with their
// transitions, show and hide, a stacked panel's switch.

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
        const QString xml = ReadData(AFile).replace(QStringLiteral("@B@"), B->ID());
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

    QTemporaryDir Dir;
    TZorvDocument *Doc = nullptr;
    TZorvPage *A = nullptr, *B = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvCacheManager> Cache;
};

} // namespace

TEST_F(HtmlPlayerEndToEnd, TheExportedPhoneProjectPlaysInChromiumAsInThePreview)
{
    Fill(A, QStringLiteral("a.xml"), 0xFFF8F8F0);
    Fill(B, QStringLiteral("b.xml"), 0xFFE0F0FF);
    ASSERT_TRUE(Worker->LoadPage(A, false, false));
    // The stacked panel gets a second panel; a page opens on its last one.
    auto *stack = qobject_cast<TZorvStackPanel *>(Worker->RootGroup()->GetComByID(QStringLiteral("STACK"), true));
    ASSERT_NE(stack, nullptr);
    while (stack->ItemCount() < 2)
        stack->AppendItem();
    QStringList panels;
    for (TZorvComponent *p : stack->GetPanelItems())
        panels << p->ID();
    Worker->SavePageComsData(true);
    PM->SaveProjectToFile(Dir.filePath(QStringLiteral("Phone.zv")), sstNormal);

    const QString whole = Dir.filePath(QStringLiteral("whole"));
    ASSERT_TRUE(QDir().mkpath(whole));
    WritePicture(A, whole + QLatin1Char('/') + A->ID() + QStringLiteral(".png"));
    WritePicture(B, whole + QLatin1Char('/') + B->ID() + QStringLiteral(".png"));
    ASSERT_TRUE(Worker->LoadPage(A, false, false));

    TZorvExportHtmlResource resource;
    const QString templ = QStringLiteral(ZV_BINARY_DIR "/app/dat/Html.zip");
    ASSERT_TRUE(QFileInfo::exists(templ)) << "build zv_html_player first";
    resource.SetTemplatePath(templ);
    Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
    TExportHtmlParams params;
    params.HtmlOptions.TargetFloder = Dir.filePath(QStringLiteral("out"));
    params.HtmlOptions.IsCompressZip = false;
    params.PageWorker = Worker.get();
    params.Cache = Cache.get();
    params.PictureScale = 1;
    TExportHtmlResult result;
    ASSERT_NO_THROW(resource.Resource().ExportSource(PM.get(), params, result));
    const QString package = QDir(params.HtmlOptions.TargetFloder).filePath(QStringLiteral("Phone"));
    ASSERT_TRUE(QFileInfo::exists(package + QStringLiteral("/index.html")));
    EXPECT_EQ(result.SkippedCommands, QStringList());

    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(ZV_PLAYER_NODE_PATH));
    env.insert(QStringLiteral("ZV_CHROMIUM"), QStringLiteral(ZV_CHROMIUM_EXE));
    env.insert(QStringLiteral("ZV_HTML_EXPORTED"), package);
    env.insert(QStringLiteral("ZV_HTML_WHOLE"), whole);
    env.insert(QStringLiteral("ZV_HTML_PAGES"), A->ID() + QLatin1Char(',') + B->ID());
    env.insert(QStringLiteral("ZV_HTML_PANELS"), panels.join(QLatin1Char(',')));
    node.setProcessEnvironment(env);
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral(ZV_NODE_EXE),
               {QStringLiteral("--test"), QStringLiteral(ZV_SOURCE_DIR "/player/test/exported.test.cjs")});
    ASSERT_TRUE(node.waitForStarted());
    ASSERT_TRUE(node.waitForFinished(180000));
    const QByteArray out = node.readAll();
    EXPECT_EQ(node.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(node.exitCode(), 0) << out.toStdString();
}
