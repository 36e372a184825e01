// Every choice of the new-project dialog, made in the dialog as a user makes it (each platform,
// each size it offers, both orientations where it asks): the editor draws a page of that size
// inside its frame in the page's colour and the zoom box says the zoom drawn; F5 shows the same
// page filling its shell; a save, a close and the open dialog bring it back drawn the same; and
// the HTML package shows frame and page at one scale in chromium, with nothing missing.
#include "MainWindowFixture.h"
#include "PlayerBrowserTest.h"
#include "ZvLocalService.h"

#include <controls/URootUI.h>
#include <controls/VaskControls.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvShellFrame.h>
#include <editor/UZorvWorkArea.h>
#include <export/UExportUtils.h>
#include <export/html/FormExportHtml.h>
#include <export/html/UExportHtml.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <export/snapshots/UZorvCache.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UZorvServices.h>
#include <foundation/UZorvaneOptions.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <interactions/UZorvInteractiveWorker.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>
#include <shell/FormNewProject2.h>
#include <shell/UMainEditorAnswers.h>
#include <shell/UProgramCommandServices.h>
#include <shell/UShellPreview.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <ostream>

namespace {

/** One way through the dialog: a platform tile, a place in its size list (-1: it has none),
 *  "Landscape" or not, and the page that should come of it. */
struct TChoice
{
    const char *Name;
    TZorvPlatform Platform;
    int Preset;
    bool Landscape;
    QSize Page;
};

void PrintTo(const TChoice &AChoice, std::ostream *AOut) { *AOut << AChoice.Name; }

std::vector<TChoice> Choices()
{
    static const char *const phones[] = {"Phone0", "Phone1", "Phone2", "Phone3", "PhoneCustom"};
    static const char *const pads[] = {"Tablet0", "Tablet1", "Tablet2", "TabletCustom"};
    static const char *const phonesTurned[] = {"Phone0Landscape", "Phone1Landscape", "Phone2Landscape",
                                               "Phone3Landscape", "PhoneCustomLandscape"};
    static const char *const padsTurned[] = {"Tablet0Landscape", "Tablet1Landscape", "Tablet2Landscape",
                                             "TabletCustomLandscape"};
    // A custom size starts at the platform's default: the fixture's options remember none.
    const QSize phoneSizes[] = {{375, 667}, {414, 736}, {320, 568}, {360, 640}, {360, 640}};
    const QSize padSizes[] = {{768, 1024}, {1024, 1366}, {800, 1280}, {768, 1024}};
    std::vector<TChoice> all;
    for (const bool turned : {false, true}) {
        for (int i = 0; i < 5; ++i)
            all.push_back({turned ? phonesTurned[i] : phones[i], MtMobile, i, turned,
                           turned ? phoneSizes[i].transposed() : phoneSizes[i]});
        for (int i = 0; i < 4; ++i)
            all.push_back({turned ? padsTurned[i] : pads[i], MtPad, i, turned,
                           turned ? padSizes[i].transposed() : padSizes[i]});
    }
    all.push_back({"Web", MtWeb, -1, false, {1100, 6000}});
    all.push_back({"Desktop", MtDesktop, -1, false, {800, 600}});
    all.push_back({"WhiteBoard", MtBlank, -1, false, {6000, 6000}});
    all.push_back({"Custom", MtCustom, -1, false, {640, 480}});
    return all;
}

bool WaitUntil(const std::function<bool()> &ADone)
{
    return zvtest::WaitFor(ADone);
}

class TScriptedFolder : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return Answer; }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString Answer;
};

class NewProjectChoicesTest : public zvtest::MainWindowFixture, public ::testing::WithParamInterface<TChoice>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FRunTimeOptions = TAppRuntimeOptions::Values();
        RegisterInteractiveCmdParsers();
        TZorvServices::RegisterService(&RunTime, 0);
        RegisterProgramCommands();
        FOldFolders = SetExportFileDialogs(&Folder);
        ASSERT_TRUE(CreateZorvCacheManager(Dir.filePath(QStringLiteral("cache"))));
        FOldTemplate = TZorvExportHtmlResource::SetDefaultTemplatePath(QStringLiteral(ZV_BINARY_DIR "/app/dat/Html.zip"));
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        TZorvExportHtmlResource::SetDefaultTemplatePath(FOldTemplate);
        ReleaseZorvCacheManager();
        SetExportFileDialogs(FOldFolders);
        UnregisterProgramCommands();
        MainWindowFixture::TearDown();
        TZorvServices::UnRegisterService(&RunTime);
        RootUI().Manager()->SetIsStopHook(false);
        TAppRuntimeOptions::SetValues(FRunTimeOptions);
    }

    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    TZorvShellFrame *Frame() const { return dynamic_cast<TZorvShellFrame *>(Worker()->ShellFrame()); }

    /** Zorvane ▸ New project by its keys, the dialog answered with the mouse and the keyboard. */
    void CreateThroughTheDialog(TFrm_Main &AWindow, const TChoice &AChoice)
    {
        zvtest::TModalAnswer<TFrm_NewProject2> answer([&](TFrm_NewProject2 &ADialog) {
            TPlatformItem *tile = ADialog.PlatformGroup().Item(int(AChoice.Platform));
            QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
            if (AChoice.Preset >= 0) {
                TVaskComboBox *list = ADialog.Cmb_MobilePageSize;
                EXPECT_TRUE(list->isVisible());
                list->setFocus();
                while (list->currentIndex() < AChoice.Preset)
                    QTest::keyClick(list, Qt::Key_Down);
                EXPECT_EQ(list->currentIndex(), AChoice.Preset);
            }
            if (AChoice.Landscape) {
                EXPECT_TRUE(ADialog.Chk_landscape->isVisible());
                QTest::mouseClick(ADialog.Chk_landscape, Qt::LeftButton, {}, QPoint(8, ADialog.Chk_landscape->height() / 2));
                EXPECT_TRUE(ADialog.Chk_landscape->isChecked());
            }
            QTest::mouseClick(ADialog.ButtonOK(), Qt::LeftButton);
        });
        AWindow.activateWindow();
        QTest::keyClick(&AWindow, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.Shown, 1);
    }

    /** The shown page is the chosen size, inside its frame at the frame's insets; what the view
     *  draws inside the page is the page's colour, and beside a framed page its frame. */
    void ExpectPageDrawn(const TChoice &AChoice, const char *AStage)
    {
        SCOPED_TRACE(AStage);
        QCoreApplication::processEvents();
        TZorvPageWorker *w = Worker();
        ASSERT_NE(w, nullptr);
        const QSizeF page(AChoice.Page);
        EXPECT_EQ(w->GetContentSize(), page);
        TZorvShellFrame *f = Frame();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ContentSize(), page);
        const TShellPadding pad = f->FramePadding();
        EXPECT_EQ(f->ShellSize(), page + QSizeF(pad.Right, pad.Bottom));
        EXPECT_EQ(f->Size(), f->ShellSize());
        const bool framed = IsShellDevicePlatform(AChoice.Platform) || AChoice.Platform == MtDesktop;
        EXPECT_EQ(pad.Right > 0 && pad.Bottom > 0, framed);
        const QRectF pageScene = w->Content()->mapRectToScene(QRectF(QPointF(), w->Content()->Size()));
        const QRectF frameScene = f->mapRectToScene(QRectF(QPointF(), f->Size()));
        EXPECT_EQ(pageScene.topLeft() - frameScene.topLeft(), QPointF(std::nearbyint(pad.Left), std::nearbyint(pad.Top)));
        EXPECT_TRUE(frameScene.contains(pageScene));

        const QImage shot = w->viewport()->grab().toImage();
        const QRectF onView = MapWorkRect(w, pageScene, TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport);
        const double zoom = w->transform().m11();
        EXPECT_NEAR(onView.width(), page.width() * zoom, 1);
        const QRect seen = onView.toAlignedRect().intersected(shot.rect()).adjusted(4, 4, -4, -4);
        ASSERT_FALSE(seen.isEmpty()) << "the page is out of sight";
        const QColor colour = QColor::fromRgba(w->Content()->BackgroundColor());
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                const QPoint at(seen.left() + seen.width() * i / 4, seen.top() + seen.height() * j / 4);
                ASSERT_EQ(shot.pixelColor(at).rgb(), colour.rgb()) << "at " << at.x() << ", " << at.y();
            }
        if (framed) {
            // Half way into the frame's left side, level with the middle of what shows of the page.
            const QPoint beside(int(onView.left() - pad.Left * zoom / 2), seen.center().y());
            if (shot.rect().contains(beside))
                EXPECT_NE(shot.pixelColor(beside).rgb(), colour.rgb()) << "no frame beside the page";
        }
        if (!w->GetIsPreview())
            EXPECT_EQ(Window->EditorAnswers()->PercentComboEdit->currentText(),
                      QStringLiteral("%1%").arg(qRound(zoom * 100)));
    }

    /** F5 through the window's keys: the page in its shell; the exit button ends the preview. */
    void ExpectPreviewDrawn(const TChoice &AChoice)
    {
        // A start within moments of the last preview's end is refused, as it is for a user.
        ASSERT_TRUE(WaitUntil([&] { return MainWindowCanStartPreview(*Window); }));
        Window->activateWindow();
        QCoreApplication::processEvents(); // the commands' enablement pass
        QTest::keyClick(Window.get(), Qt::Key_F5);
        TZorvPreviewSession *s = MainWindowPreview(*Window);
        ASSERT_NE(s, nullptr);
        TZorvPreviewController *c = s->Controller();
        ASSERT_TRUE(WaitUntil([&] { return c->IsStarted() && MainWindowPreviewOverlay(*Window) == nullptr; }));
        EXPECT_TRUE(Worker()->GetIsPreview());
        ExpectPageDrawn(AChoice, "F5");
        QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return MainWindowPreview(*Window) == nullptr; }));
        ExpectPageDrawn(AChoice, "after the preview");
    }

    /** Export ▸ HTML from the window's export menu into AFolder, its dialog answered. */
    void ExportHtml(const QString &AFolder)
    {
        TExportData &h = *GetAppOption()->ExportData();
        h.IsHtmlAfterOpenFolder = false;
        h.IsHtmlCompressZip = false;
        h.IsHtmlScopeAll = true;
        Folder.Answer = AFolder;
        auto *menu = Window->findChild<QMenu *>(QStringLiteral("Mu_Export"));
        ASSERT_NE(menu, nullptr);
        QAction *act = Window->Action(QStringLiteral("Act_ExportHtml"));
        zvtest::TModalAnswer<TFrm_ExportHtml> answer([](TFrm_ExportHtml &ADialog) {
            QTest::mouseClick(ADialog.Btn_OpenFloder, Qt::LeftButton);
            QTest::mouseClick(ADialog.ButtonOK(), Qt::LeftButton);
        });
        menu->popup(Window->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, zvtest::WaitCeilingMs));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.Shown, 1);
    }

    /** What the package should show: the page at its size, and the frame the preview shows it in. */
    QJsonObject Stage(const TChoice &AChoice, const QString &APackage) const
    {
        QJsonObject frame;
        const TZorvScreenOrientation turn = AChoice.Landscape ? MoLandscape : MoPortrait;
        auto sized = [&](const TShellLayout &ALayout) {
            // The picture is painted on whole page units.
            frame = QJsonObject{{QStringLiteral("w"), std::nearbyint(ALayout.ShellSize.width())},
                                {QStringLiteral("h"), std::nearbyint(ALayout.ShellSize.height())},
                                {QStringLiteral("x"), ALayout.ContentRect.x()},
                                {QStringLiteral("y"), ALayout.ContentRect.y()}};
        };
        if (IsShellDevicePlatform(AChoice.Platform)) {
            const TShellOS os = Doc()->PreviewParam().ShellOS();
            sized(CalcShellLayout(QSizeF(AChoice.Page), AChoice.Platform, SmNormal, turn,
                                  ShellMetrics(os, AChoice.Platform)));
        } else if (AChoice.Platform == MtDesktop) {
            sized(CalcShellLayout(QSizeF(AChoice.Page), MtDesktop, SmNormal, turn, TShellMetrics()));
        }
        return QJsonObject{{QStringLiteral("name"), QString::fromLatin1(AChoice.Name)},
                           {QStringLiteral("dir"), APackage},
                           {QStringLiteral("page"), QJsonObject{{QStringLiteral("w"), AChoice.Page.width()},
                                                                {QStringLiteral("h"), AChoice.Page.height()}}},
                           {QStringLiteral("frame"), frame.isEmpty() ? QJsonValue() : QJsonValue(frame)}};
    }

    /** player/test/stage.test.cjs on the package in headless chromium. */
    void Play(const QJsonObject &AStage)
    {
        ASSERT_NO_FATAL_FAILURE(zvtest::RunPlayerBrowserTest(
            QStringLiteral("stage.test.cjs"),
            {{QStringLiteral("ZV_HTML_STAGES"),
              QString::fromUtf8(QJsonDocument(QJsonArray{AStage}).toJson(QJsonDocument::Compact))}}));
    }

    TInteractiveManager RunTime;
    TScriptedFolder Folder;

private:
    QVariantMap FRunTimeOptions;
    IExportFileDialogs *FOldFolders = nullptr;
    QString FOldTemplate;
};

} // namespace

TEST_P(NewProjectChoicesTest, TheChosenPageIsDrawnInItsFrameEverywhere)
{
    const TChoice &c = GetParam();
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(ZV_BINARY_DIR "/app/dat/Html.zip"))) << "build zv_html_player first";
    TFrm_Main &w = ShowWindow();
    CreateThroughTheDialog(w, c);
    ASSERT_NE(Doc(), nullptr);
    const TZorvProjectParams &made = Doc()->ProjectParam().Params;
    EXPECT_EQ(made.ZorvPlatform, c.Platform);
    EXPECT_EQ(made.FDefaultPageSize, c.Page);
    ExpectPageDrawn(c, "new");
    ExpectPreviewDrawn(c);

    // Another zoom before the close: the reopened project's box must not keep it.
    Worker()->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(Worker(), Qt::Key_Minus, Qt::ControlModifier);
    ExpectPageDrawn(c, "zoomed out");
    EXPECT_LT(Worker()->ScaleValue(), 1.0);
    const QString file = Dir.filePath(QStringLiteral("%1.zv").arg(QLatin1String(c.Name)));
    Dialogs.SaveAnswers << file;
    QTest::keyClick(Worker(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo::exists(file));
    QTest::keyClick(Worker(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(Doc(), nullptr);
    Dialogs.OpenAnswers << file;
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    ASSERT_NE(Doc(), nullptr);
    ExpectPageDrawn(c, "reopened");
    // What the file holds of the page: its size, and the project's screen ratio (a phone's 16:9,
    // none for the other platforms) copied to the page.
    const TZorvProjectParams &read = Doc()->ProjectParam().Params;
    TZorvPageDocument *stored = Worker()->CurrentPage()->PageDocument();
    EXPECT_EQ(stored->PageSize(), c.Page);
    const float ratio = c.Platform == MtMobile ? 16.0f / 9.0f : 0.0f;
    EXPECT_FLOAT_EQ(read.PageRatio, ratio);
    EXPECT_FLOAT_EQ(stored->MobilePageRatio(), ratio);

    const QString out = Dir.filePath(QStringLiteral("html"));
    ASSERT_TRUE(QDir().mkpath(out));
    ExportHtml(out);
    const QString title = SafeExportFileTitle(Window->ProjectManager()->Name());
    const QString zip = QDir(out).filePath(title + QStringLiteral(".zip"));
    ASSERT_TRUE(QFileInfo::exists(zip)) << zip.toStdString();
    const QString package = QDir(out).filePath(title);
    TZipFileEx::ExtractZipFile(zip, package);
    ASSERT_TRUE(QFileInfo::exists(package + QStringLiteral("/index.html"))) << package.toStdString();
    // Whatever the settings name as the shell, the player finds its description.
    EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/render/shell.js")));
    Play(Stage(c, package));
}

INSTANTIATE_TEST_SUITE_P(Dialog, NewProjectChoicesTest, ::testing::ValuesIn(Choices()),
                         [](const ::testing::TestParamInfo<TChoice> &AInfo) { return std::string(AInfo.param.Name); });
