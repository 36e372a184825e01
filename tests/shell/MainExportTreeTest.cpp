// Export ▸ Project tree on the real window: the dialog with the project's tree,
// the kind chosen in its list, the file asked for and written, a failure told.
#include "MainWindowFixture.h"

#include <document/UZorvProjectManager.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <export/pagetree/FormExportTree.h>
#include <export/UFunctionModules.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/UProgramCommandServices.h>

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class TScriptedSaveFile : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &AStart, const QString &) override
    {
        Start = AStart;
        if (Raise)
            Raise();
        return Answer;
    }
    QString Answer, Start;
    std::function<void()> Raise;
};

class MainExportTreeTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        const QObject &h = *GetAppOption()->ExportData();
        for (int i = h.metaObject()->propertyOffset(); i < h.metaObject()->propertyCount(); ++i)
            FKept << h.metaObject()->property(i).read(&h);
        RegisterProgramCommands();
        FOldDialogs = SetExportFileDialogs(&Files);
        FOldReport = FunctionModules().Report;
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        SetExportFileDialogs(FOldDialogs);
        FunctionModules().Report = FOldReport;
        UnregisterProgramCommands();
        QObject &h = *GetAppOption()->ExportData();
        for (int i = h.metaObject()->propertyOffset(), k = 0; i < h.metaObject()->propertyCount(); ++i, ++k)
            h.metaObject()->property(i).write(&h, FKept[k]);
        MainWindowFixture::TearDown();
    }

    TScriptedSaveFile Files;

private:
    IExportFileDialogs *FOldDialogs = nullptr;
    std::function<void(const QString &, const QString &)> FOldReport;
    QVariantList FKept;
};

} // namespace

TEST_F(MainExportTreeTest, ProjectTreeExportsTheChosenKind)
{
    const QString file = MakeProject("tree.zv", {"Home", "Second"}, {}, MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    TExportData &h = *GetAppOption()->ExportData();
    h.IsTreeAfterOpenFile = false;
    h.IsTreeAfterOpenFolder = false;
    h.TreeExportScope = esWhole;
    Files.Answer = Dir.filePath(QStringLiteral("tree listing"));

    auto *menu = w.findChild<QMenu *>(QStringLiteral("Mu_Export"));
    ASSERT_NE(menu, nullptr);
    QAction *act = w.Action(QStringLiteral("Act_ExportTree"));
    menu->popup(w.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    bool sawDialog = false;
    int kinds = 0, firstRow = -1;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFrm_ExportTree *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        sawDialog = true;
        kinds = dlg->Lst_Type->count();
        firstRow = dlg->Lst_Type->currentRow();
        QListWidget *l = dlg->Lst_Type;
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(int(etMarkDown))).center());
        QTest::mouseClick(dlg->Btn_Export, Qt::LeftButton);
        QTest::mouseClick(dlg->Btn_Close, Qt::LeftButton);
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
    QApplication::processEvents();
    ASSERT_TRUE(sawDialog);
    EXPECT_EQ(kinds, 7);
    EXPECT_EQ(firstRow, 0);
    // Proposed beside the project, named after it.
    EXPECT_EQ(Files.Start, Dir.filePath(QStringLiteral("tree.md")));
    QFile out(Files.Answer + QStringLiteral(".md"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString title = w.ProjectManager()->Document()->MainModule()->Title();
    EXPECT_EQ(out.readAll(), QByteArray("\xEF\xBB\xBF## [") + title.toUtf8() + "]\r\n- Home\r\n- Second\r\n");
    EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), MessageTable[msgExportCompleted]);
}

TEST_F(MainExportTreeTest, AFailedExportIsToldByTheDialogAndReported)
{
    const QString file = MakeProject("tree.zv", {"Home"}, {}, MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    TExportData &h = *GetAppOption()->ExportData();
    h.IsTreeAfterOpenFile = false;
    h.IsTreeAfterOpenFolder = false;
    QStringList reports;
    FunctionModules().Report = [&](const QString &ATag, const QString &AMessage) { reports << ATag + ":" + AMessage; };
    struct Case
    {
        const char *Name;
        std::function<void()> Raise;
        QString Alert, Report;
    };
    for (const Case &c : {Case{"worded", [] { throw EHalvikError(QStringLiteral("the disk is full")); },
                               QStringLiteral("the disk is full"), QStringLiteral("ExportTree:the disk is full")},
                          Case{"other", [] { throw std::runtime_error("bad_alloc"); }, MessageTable[msgExportFail],
                               QStringLiteral("ExportTree:bad_alloc")}}) {
        Files.Raise = c.Raise;
        Boxes.Texts.clear();
        reports.clear();
        auto *menu = w.findChild<QMenu *>(QStringLiteral("Mu_Export"));
        ASSERT_NE(menu, nullptr);
        QAction *act = w.Action(QStringLiteral("Act_ExportTree"));
        menu->popup(w.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        bool sawDialog = false, stayedOpen = false;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TFrm_ExportTree *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            sawDialog = true;
            QTest::mouseClick(dlg->Btn_Export, Qt::LeftButton);
            // The user may choose another kind or target and try again.
            stayedOpen = dlg->isVisible() && QApplication::activeModalWidget() == dlg;
            QTest::mouseClick(dlg->Btn_Close, Qt::LeftButton);
        });
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
        QApplication::processEvents();
        ASSERT_TRUE(sawDialog) << c.Name;
        EXPECT_TRUE(stayedOpen) << c.Name;
        EXPECT_EQ(Boxes.Texts, QStringList{c.Alert}) << c.Name;
        EXPECT_EQ(reports, QStringList{c.Report}) << c.Name;
    }
}

// The open dialog is one of the export forms a project switch closes first (the demo opened
// from the start page, a project handed over by another instance).
TEST_F(MainExportTreeTest, TheOpenDialogIsListedWithTheExportFormsAndClosedWithThem)
{
    const QString file = MakeProject("listed.zv", {"Home"}, {}, MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    auto *menu = w.findChild<QMenu *>(QStringLiteral("Mu_Export"));
    ASSERT_NE(menu, nullptr);
    QAction *act = w.Action(QStringLiteral("Act_ExportTree"));
    menu->popup(w.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    bool sawDialog = false, listed = false, closedByTheList = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFrm_ExportTree *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        sawDialog = true;
        listed = FunctionModules().ModalForms().contains(dlg);
        FunctionModules().CloseModalForms();
        closedByTheList = !dlg->isVisible();
        if (!closedByTheList)
            QTest::mouseClick(dlg->Btn_Close, Qt::LeftButton);
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
    QApplication::processEvents();
    ASSERT_TRUE(sawDialog);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(closedByTheList);
    EXPECT_TRUE(FunctionModules().ModalForms().isEmpty());
}
