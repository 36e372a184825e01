// The image export dialog through its widgets: rows per platform, remembered
// values, scope and title, the folder chooser, OK and the setting it gives.

#include "ExportTestSupport.h"
#include "ScopedLanguage.h"
#include "ScriptedAlerts.h"
#include "TestSupport.h"

#include <export/pictures/FormExportSettingDlg.h>
#include <export/pictures/UExportImages.h>
#include <export/snapshots/UZorvCache.h>
#include <export/snapshots/UZorvCacheAdapter.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QFileInfo>

using exporttest::Shape;

namespace {

/** A project tree whose selection the test sets. */
class TSelectingDisplay : public TSimpleProjectDisplay
{
public:
    using TSimpleProjectDisplay::TSimpleProjectDisplay;
    // A test can change the selection while the dialog is open by writing Selected; the next call
    // then returns the new list.
    QList<TZorvAbstractNode *> GetSelectedPages() override { return Selected; }
    QList<TZorvAbstractNode *> Selected;
};

// Last shares ownership of the display just handed out, so a test works on the very object the
// project manager holds. It is null until the manager asks for a display, so it may be used after
// CreateNew and not before.
class TSelectingDisplays : public IProjectDisplayFactory
{
public:
    std::shared_ptr<IProjectDisplay> CreateProjectDisplay(QObject *AParent, TProjectManager *) override
    {
        Last = std::make_shared<TSelectingDisplay>(AParent);
        return Last;
    }
    std::shared_ptr<IMasterDisplay> CreateMasterDisplay(QObject *, TProjectManager *) override { return nullptr; }
    std::shared_ptr<TSelectingDisplay> Last;
};

class TScriptedFolders : public IExportFileDialogs
{
public:
    // The answer is whatever the test put in Answer, an empty string until then. The titles are
    // collected so that a test can check both the wording and how many times the chooser was
    // asked.
    QString ChooseFolder(QWidget *, const QString &ATitle, const QString &) override
    {
        Titles << ATitle;
        return Answer;
    }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString Answer;
    QStringList Titles;
};

class ExportDialog : public ProjectManagerFixture
{
protected:
    void SetUp() override
    {
        // The dialog remembers its choices in the options: they are put back afterwards.
        const QObject &h = *GetAppOption()->ExportData();
        // Starting at propertyOffset() leaves out the properties inherited from QObject and other
        // bases, so just those the options class itself declares are kept. This runs before a test
        // can change any of them.
        for (int i = h.metaObject()->propertyOffset(); i < h.metaObject()->propertyCount(); ++i)
            FKept << h.metaObject()->property(i).read(&h);
        SetUpManager(nullptr);
        // The factory has to be in place before Open creates a project, because Open goes on to
        // use Displays.Last.
        PM->SetDisplayFactory(&Displays);
    }
    void TearDown() override
    {
        // The dialog was given plain pointers to the worker and the manager, so it goes first,
        // then the worker, and the manager last.
        Dlg.reset();
        Worker.reset();
        ProjectManagerFixture::TearDown();
        QObject &h = *GetAppOption()->ExportData();
        // The values were appended in property order, so k counts from 0 while i counts from
        // propertyOffset(), and FKept[k] belongs to property i.
        for (int i = h.metaObject()->propertyOffset(), k = 0; i < h.metaObject()->propertyCount(); ++i, ++k)
            h.metaObject()->property(i).write(&h, FKept[k]);
    }

    // Makes a new project for the platform, puts one red shape on its first page, selects APages
    // pages and shows the dialog over them. The first page counts as one of them: with APages = 3
    // the selection is the first page, p1 and p2.
    void Open(TZorvPlatform APlatform, int APages = 1)
    {
        TZorvProjectParams params;
        params.ZorvPlatform = APlatform;
        params.FDefaultPageSize = QSize(200, 150);
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, params));
        TZorvDocument *doc = PM->Document();
        auto *home = dynamic_cast<TZorvPage *>(doc->MainModule()->NodeItems().value(0));
        home->PageDocument()->SetPageSize(QSize(200, 150));
        pagexml::AppendControls(home->PageDocument()->ControlsData(), Shape("S", 0, 20, 20, 60, 40, 0xFFFF0000));
        Displays.Last->Selected = {home};
        for (int i = 1; i < APages; ++i)
            Displays.Last->Selected << doc->AddPage(doc->MainModule(), QStringLiteral("p%1").arg(i));
        // The worker is built from the project's own parameters and has the first page loaded
        // before the dialog gets it, so the dialog has a page to preview from the start.
        Worker = std::make_unique<TZorvPageWorker>(doc->ProjectParam().Params);
        Worker->resize(600, 400);
        Worker->SetDocument(doc);
        ASSERT_TRUE(Worker->LoadPage(home, false, false));
        Dlg = std::make_unique<TExportSettingDlg>();
        Dlg->SetPageWorker(Worker.get());
        Dlg->SetProjectManager(PM.get());
        Dlg->show();
        // Events still waiting after show() are handled here, so that the tests meet a dialog that
        // has settled.
        QApplication::processEvents();
    }
    // isHidden() tells the widget's own state, whereas isVisible() is also false when a parent is
    // not shown. A row therefore counts as shown when nothing has hidden the row itself.
    static bool Shown(QWidget *AWidget) { return !AWidget->isHidden(); }
    /** A click on a check or radio button's box, where a user clicks it. */
    static void Click(QAbstractButton *AButton)
    {
        // QTest clicks the centre of a widget by default. In a wide button the centre can lie
        // beyond the text, where a click does not toggle it, so the click goes 8 pixels from the
        // left edge at half the height.
        QTest::mouseClick(AButton, Qt::LeftButton, {}, QPoint(8, AButton->height() / 2));
    }

    TSelectingDisplays Displays;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TExportSettingDlg> Dlg;
    QTemporaryDir Dir;

private:
    // Values alone, without names: they can be put back just by walking the same properties in the
    // same order.
    QVariantList FKept;
};

} // namespace

TEST_F(ExportDialog, TheRowsFollowThePlatform)
{
    // A custom page's picture is the page with its margins, so its effective-area box is not offered;
    // only a phone's or a tablet's shell comes in two kinds.
    struct Case
    {
        TZorvPlatform Platform;
        // The flags stand in the order of the checks below. MtWeb, for example, has Scale,
        // Effective and TopBottom set: it offers those three rows, and neither a shell, a border,
        // left and right margins nor the shell kinds.
        bool Shell, Border, Scale, Effective, TopBottom, LeftRight, ShellKinds;
    };
    for (const Case &c : {Case{MtMobile, true, true, true, false, false, false, true},
                          Case{MtPad, true, true, true, false, false, false, true},
                          Case{MtWeb, false, false, true, true, true, false, false},
                          Case{MtDesktop, true, false, true, false, false, false, false},
                          Case{MtBlank, false, false, false, true, true, true, false},
                          Case{MtCustom, false, false, false, false, true, true, false}}) {
        Open(c.Platform);
        EXPECT_EQ(Shown(Dlg->Row_Shell), c.Shell) << c.Platform;
        EXPECT_EQ(Shown(Dlg->Row_Border), c.Border) << c.Platform;
        EXPECT_EQ(Shown(Dlg->Row_Scale), c.Scale) << c.Platform;
        EXPECT_EQ(Shown(Dlg->Row_Effective), c.Effective) << c.Platform;
        EXPECT_EQ(Shown(Dlg->Row_MarginTopBottom), c.TopBottom) << c.Platform;
        EXPECT_EQ(Shown(Dlg->Row_MarginLeftRight), c.LeftRight) << c.Platform;
        // A true flag needs both buttons shown; a false one is met as soon as either is hidden.
        EXPECT_EQ(Shown(Dlg->Rb_IOS) && Shown(Dlg->Rb_Android), c.ShellKinds) << c.Platform;
        // The same check box carries two labels: the device frame for a phone or tablet, the form
        // border for the other four platforms.
        EXPECT_EQ(Dlg->Chk_ShowFrame->text(),
                  MessageTable[c.Platform == MtMobile || c.Platform == MtPad ? msgExportPictureDeviceFrame
                                                                             : msgExportPictureFormBorder]);
        // The next Open replaces Worker before it replaces Dlg. Without this reset the old dialog
        // would for a while point to a worker already destroyed.
        Dlg.reset();
        Worker.reset();
    }
}

TEST_F(ExportDialog, AWebExportAlwaysTakesComponentsOutsideThePage)
{
    // The box says so and cannot be unticked; the choice remembered for other projects stays.
    GetAppOption()->ExportData()->IsPicIncludeOutComs = false;
    // The remembered choice was set to false just before, so the tick can come from the platform
    // alone.
    Open(MtWeb);
    EXPECT_TRUE(Dlg->chk_IncludeOverComs->isChecked());
    EXPECT_FALSE(Dlg->chk_IncludeOverComs->isEnabled());
    Click(Dlg->chk_IncludeOverComs);
    EXPECT_TRUE(Dlg->chk_IncludeOverComs->isChecked());
    const TExportPictureSetting s = Dlg->GetSetting();
    EXPECT_TRUE(s.IncludOutComs);
    EXPECT_TRUE(s.IncludeOutCommentComs);
    EXPECT_FALSE(s.ShowFacade);
    // Saving must not write the forced tick over the remembered choice, which is why the option is
    // still false below.
    Dlg->SaveToHistory();
    EXPECT_FALSE(GetAppOption()->ExportData()->IsPicIncludeOutComs);
    Dlg.reset();
    Worker.reset();

    // Blank and custom pictures never take them: unticked, and off.
    for (TZorvPlatform p : {MtBlank, MtCustom}) {
        // Here the remembered choice is the opposite, true, so an unticked box cannot come from
        // it. It is set in each round, before the dialog reads it.
        GetAppOption()->ExportData()->IsPicIncludeOutComs = true;
        Open(p);
        EXPECT_FALSE(Dlg->chk_IncludeOverComs->isChecked()) << p;
        EXPECT_FALSE(Dlg->chk_IncludeOverComs->isEnabled()) << p;
        EXPECT_FALSE(Dlg->GetSetting().IncludOutComs) << p;
        Dlg.reset();
        Worker.reset();
    }
}

TEST_F(ExportDialog, TheTitleCountsThreeSelectedPages)
{
    Open(MtMobile, 3);
    EXPECT_EQ(Dlg->windowTitle(),
              MessageTable[msgExportPictureCaption] + " - " + FormatMsg(msgExportPageCount, {3}));
    EXPECT_EQ(Dlg->PageNumbers(), 3);
    // The whole project is given as a single node, the main module. The box for child pages is
    // hidden in this scope, yet the setting has them on.
    Click(Dlg->RadioButton_AllProject);
    EXPECT_EQ(Dlg->ExportScope(), esWhole);
    EXPECT_TRUE(Dlg->Chk_ContianChildPage->isHidden());
    EXPECT_EQ(Dlg->ExportNodes(), QList<TZorvAbstractNode *>{PM->Document()->MainModule()});
    EXPECT_TRUE(Dlg->GetSetting().IncludeChildPage);
}

TEST_F(ExportDialog, NothingSelectedKeepsTheScope)
{
    Open(MtMobile);
    // The dialog opened with one page selected and the list is emptied afterwards. The click that
    // switches the scope in the test above therefore has no effect here, which shows that the
    // selection is looked at again after opening.
    Displays.Last->Selected.clear();
    Click(Dlg->RadioButton_AllProject);
    EXPECT_EQ(Dlg->ExportScope(), esSelNodes);
}

TEST_F(ExportDialog, ARememberedScaleAboveThreeOpensAtThree)
{
    // Three is the largest scale expected here: a remembered 5 has to come out as 3 both in the
    // ticked button and in the setting.
    GetAppOption()->ExportData()->PicZoomScale = 5;
    Open(MtMobile);
    EXPECT_TRUE(Dlg->RadioBtn_ThreeScale->isChecked());
    EXPECT_EQ(Dlg->GetSetting().Scale, 3);
}

TEST_F(ExportDialog, TheFolderIsChosenOkGivesTheSettingAndTheChoicesAreRemembered)
{
    GetAppOption()->ExportData()->PicTargetDir = QString();
    GetAppOption()->ExportData()->PicZoomScale = 1;
    GetAppOption()->ExportData()->IsPicDisplayEquipment = false;
    TScriptedFolders folders;
    // The former chooser is kept and put back on the last line, because folders is a local object
    // and must not stay installed after the test.
    IExportFileDialogs *old = SetExportFileDialogs(&folders);
    Open(MtMobile);
    // Clearing the field by hand keeps the check independent of what the dialog fills in when no
    // folder is remembered.
    Dlg->edt_FilePath->clear();
    EXPECT_FALSE(Dlg->ButtonOK()->isEnabled());
    QTest::keyClick(Dlg->edt_FilePath, Qt::Key_Return);
    EXPECT_TRUE(Dlg->isVisible()); // Return does nothing while OK is disabled

    folders.Answer = Dir.path();
    QTest::mouseClick(Dlg->btn_OpenFile, Qt::LeftButton);
    EXPECT_EQ(folders.Titles, QStringList{MessageTable[msgSave]});
    EXPECT_EQ(Dlg->edt_FilePath->text(), Dir.path());
    EXPECT_TRUE(Dlg->ButtonOK()->isEnabled());

    // The preview count is taken before the click and just has to grow, so more than one redraw
    // for a single click is accepted.
    const int before = Dlg->PreviewCount();
    Click(Dlg->Chk_AddBorder); // the preview follows
    EXPECT_GT(Dlg->PreviewCount(), before);
    ASSERT_FALSE(Dlg->Img_Preview->pixmap().isNull());
    Click(Dlg->RadioBtn_TwoScale);
    // JPEG has no alpha channel, so transparency is switched off, and the quality row appears in
    // its place.
    Click(Dlg->Rb_JPG);
    EXPECT_TRUE(Shown(Dlg->Row_Quality));
    EXPECT_FALSE(Dlg->chk_Transparent->isEnabled());
    // A picture of the dialog in this state is left in the ZV_BINARY_DIR folder; no check rests on
    // it.
    Dlg->grab().save(QStringLiteral(ZV_BINARY_DIR "/export-dialog.png"));

    // The same key that did nothing above now accepts the dialog, since the folder is filled in
    // and OK is enabled.
    QTest::keyClick(Dlg->edt_FilePath, Qt::Key_Return);
    EXPECT_EQ(Dlg->result(), mrOk);
    const TExportPictureSetting s = Dlg->GetSetting();
    EXPECT_EQ(s.FilePath, Dir.path());
    EXPECT_EQ(s.Scale, 2);
    EXPECT_EQ(s.FileExtension, ".jpg");
    EXPECT_EQ(s.Quality, 80);
    // The click toggled a remembered value that this test does not set, so the setting is compared
    // with the box and not with a fixed value.
    EXPECT_EQ(s.AddBorder, Dlg->Chk_AddBorder->isChecked());
    Dlg->SaveToHistory();
    EXPECT_EQ(GetAppOption()->ExportData()->PicTargetDir, Dir.path());
    // The test began with a remembered scale of 1, so the 2 must come from this dialog.
    EXPECT_EQ(GetAppOption()->ExportData()->PicZoomScale, 2);
    EXPECT_EQ(GetAppOption()->ExportData()->PicPictureExtension, ".jpg");
    SetExportFileDialogs(old);
}

TEST_F(ExportDialog, TheTitleTellsHowManyPagesWillBeExportedNotThatTheyWere)
{
    Open(MtMobile, 3);
    const struct {
        const char *Language;
        const char *Title;
    } cases[] = {
        {"English", "Export to images - 3 pages to export"},
        {"Chinese", "导出为图片 - 将导出 3 个页面"},
        {"ChineseTraditional", "匯出為圖片 - 將匯出 3 個頁面"},
    };
    // The texts are typed out above instead of being read from MessageTable, so a changed wording
    // fails here. Each language gets a dialog of its own, created after the language is loaded;
    // the one from Open was built earlier and is not checked.
    for (const auto &c : cases) {
        TScopedLanguage language{QLatin1String(c.Language)};
        ASSERT_TRUE(language.Loaded) << c.Language;
        TExportSettingDlg dlg;
        dlg.SetPageWorker(Worker.get());
        dlg.SetProjectManager(PM.get());
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.Title)) << c.Language;
    }
}

TEST_F(ExportDialog, TheCommandExportsThroughTheDialogAndSaysWhenItIsDone)
{
    GetAppOption()->ExportData()->PicTargetDir = QString();
    GetAppOption()->ExportData()->IsPicAfterOpenFolder = false;
    GetAppOption()->ExportData()->IsPicAllProject = false;
    GetAppOption()->ExportData()->IsPicAddPageNumber = false;
    // The runtime options lie outside ExportData, so SetUp does not keep them; the test saves and
    // restores them itself.
    const QVariantMap runtime = TAppRuntimeOptions::Values();
    TScriptedFolders folders;
    folders.Answer = Dir.path();
    IExportFileDialogs *old = SetExportFileDialogs(&folders);
    zvtest::TScriptedAlerts alerts;
    Open(MtMobile, 2);
    // Open is used here for its project, worker and selection. Its dialog is removed so that the
    // one found below is the one the command opens.
    Dlg.reset();
    QWidget window;
    window.resize(800, 600);
    window.show();
    bool sawDialog = false;
    // The user chooses the folder and presses OK in the dialog the command opens.
    QTimer::singleShot(0, [&] {
        // ExportPictures does not return while its dialog is open, so the timer is started
        // beforehand and fires inside the dialog's own event loop. If another window or none is
        // active there, sawDialog stays false and the test fails.
        auto *dlg = qobject_cast<TExportSettingDlg *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        sawDialog = true;
        QTest::mouseClick(dlg->btn_OpenFile, Qt::LeftButton);
        QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
    });
    // The folder is declared before the cache, so it is destroyed after it and exists as long as
    // the cache does.
    QTemporaryDir cacheDir;
    TZorvCacheManager cache(cacheDir.path());
    cache.SetCacheAdapter(std::make_shared<TZorvCacheAdapter>(Worker.get(), PM.get()));
    ExportPictures(&window, Worker.get(), PM.get(), &cache);
    EXPECT_TRUE(sawDialog);
    // With page numbers turned off above, the picture of the second selected page is named after
    // the page alone.
    EXPECT_TRUE(QFileInfo::exists(QDir(Dir.path()).filePath("p1.png")));
    EXPECT_EQ(alerts.Texts, QStringList{MessageTable[msgExportPictureDone]});
    // The flag has to be off once the command has returned, before the kept values are put back.
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue("isFreezedWorker"));
    TAppRuntimeOptions::SetValues(runtime);
    SetExportFileDialogs(old);
}

TEST_F(ExportDialog, AFailureEndsItsSentenceOnceInEveryLanguage)
{
    GetAppOption()->ExportData()->PicTargetDir = QString();
    GetAppOption()->ExportData()->IsPicAfterOpenFolder = false;
    GetAppOption()->ExportData()->IsPicAllProject = false;
    GetAppOption()->ExportData()->IsPicAddPageNumber = false;
    const QVariantMap runtime = TAppRuntimeOptions::Values();
    TScriptedFolders folders;
    folders.Answer = Dir.path();
    IExportFileDialogs *old = SetExportFileDialogs(&folders);
    // A folder where the picture should go: it cannot be replaced.
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("p1.png")));
    Open(MtMobile, 2);
    Dlg.reset();
    QWidget window;
    window.resize(800, 600);
    window.show();
    QTemporaryDir cacheDir;
    TZorvCacheManager cache(cacheDir.path());
    cache.SetCacheAdapter(std::make_shared<TZorvCacheAdapter>(Worker.get(), PM.get()));
    // The message gives the full path of the picture that could not be written, not just its name.
    const QString file = QDir(Dir.path()).filePath(QStringLiteral("p1.png"));
    const struct {
        const char *Language;
        QString Text;
    } cases[] = {
        {"English", QStringLiteral("Sorry. Failed to export images, %1 file is being occupied by other programs.").arg(file)},
        {"Chinese", QStringLiteral("抱歉，导出图片失败，%1 文件正在被其他程序占用。").arg(file)},
        {"ChineseTraditional", QStringLiteral("抱歉，匯出圖片失敗，%1 檔案正在被其他程式佔用。").arg(file)},
    };
    for (const auto &c : cases) {
        TScopedLanguage language{QLatin1String(c.Language)};
        ASSERT_TRUE(language.Loaded) << c.Language;
        // A new recorder in each round starts with an empty list, so the comparison below sees the
        // alerts of one language.
        zvtest::TScriptedAlerts alerts;
        // A single-shot timer fires once, so each round needs its own to press OK in the dialog of
        // that round.
        QTimer::singleShot(0, [&] {
            if (auto *dlg = qobject_cast<TExportSettingDlg *>(QApplication::activeModalWidget())) {
                QTest::mouseClick(dlg->btn_OpenFile, Qt::LeftButton);
                QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
            }
        });
        ExportPictures(&window, Worker.get(), PM.get(), &cache);
        // The whole text is compared, and each expected sentence has one full stop at its end, so
        // a second one added on the way would fail. The list also demands that one alert is shown
        // and no more.
        EXPECT_EQ(alerts.Texts, QStringList{c.Text}) << c.Language;
    }
    // The flag must be off after failed exports as well as after a successful one.
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue("isFreezedWorker"));
    TAppRuntimeOptions::SetValues(runtime);
    SetExportFileDialogs(old);
}
