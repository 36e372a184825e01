// Ctrl+E on the real window: the image export dialog, OK, the files and the
// closing message; the snapshot cache follows the open project.
#include "MainWindowFixture.h"

#include <document/UZorvProjectManager.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <export/snapshots/UZorvCache.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <editor/UZorvPageWorker.h>
#include <shell/UProgramCommandServices.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class TScriptedFolder : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return Answer; }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString Answer;
};

class MainExportImagesTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterProgramCommands();
        FOldDialogs = SetExportFileDialogs(&Folder);
        FRuntime = TAppRuntimeOptions::Values();
        ASSERT_TRUE(CreateZorvCacheManager(Dir.filePath(QStringLiteral("cache"))));
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        ReleaseZorvCacheManager();
        TAppRuntimeOptions::SetValues(FRuntime);
        SetExportFileDialogs(FOldDialogs);
        UnregisterProgramCommands();
        MainWindowFixture::TearDown();
    }

    TScriptedFolder Folder;

private:
    IExportFileDialogs *FOldDialogs = nullptr;
    QVariantMap FRuntime;
};

} // namespace

TEST_F(MainExportImagesTest, CtrlEExportsThePagesChosenInTheDialog)
{
    const QString file = MakeProject("export.zv", {"Home", "Second"}, {}, MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    EXPECT_NE(ZorvCacheManager().CacheAdapter(), nullptr); // the cache renders this project's pages
    TExportData &h = *GetAppOption()->ExportData();
    h.IsPicAllProject = true;
    h.IsPicAfterOpenFolder = false;
    h.IsPicAddPageNumber = false;
    h.PicTargetDir.clear();
    const QString out = Dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    Folder.Answer = out;

    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TExportSettingDlg *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        sawDialog = true;
        QTest::mouseClick(dlg->btn_OpenFile, Qt::LeftButton);
        QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
    });
    QTest::keyClick(static_cast<QWidget *>(w.PageWorker()), Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(sawDialog);
    const QString folder = QDir(out).filePath(w.ProjectManager()->Document()->MainModule()->Title());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("Home.png"))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("Second.png")));
    EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), MessageTable[msgExportPictureDone]);
    EXPECT_EQ(w.PageWorker()->CurrentPage()->Title(), "Home");
    EXPECT_GE(ZorvCacheManager().Count(), 2);

    w.CloseProject(false);
    EXPECT_EQ(ZorvCacheManager().CacheAdapter(), nullptr);
}
