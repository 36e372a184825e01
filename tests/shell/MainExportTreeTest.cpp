// Export ▸ Project tree on the real window: the dialog with the project's tree,
// the kind chosen in its list, the file asked for and written, a failure told.
#include "MainWindowFixture.h"
#include "ZvLocalService.h"

#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <export/pagetree/FormExportTree.h>
#include <export/UFunctionModules.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/UProgramCommandServices.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSet>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Stands in for the file dialogs that the export code asks through SetExportFileDialogs, so a test
// can answer the save prompt in code. Only the save prompt is scripted: ChooseFolder hands back an
// empty string.
class TScriptedSaveFile : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &AStart, const QString &) override
    {
        // The proposed path is noted before Raise runs, so it is kept even when the callback
        // throws.
        Start = AStart;
        // An unset callback has to be skipped, because calling an empty std::function throws
        // std::bad_function_call.
        if (Raise)
            Raise();
        return Answer;
    }
    QString Answer, Start;
    // Runs in the middle of the save prompt. Throwing from it makes an export fail at that point.
    std::function<void()> Raise;
};

// Export options, file dialogs and the report hook are shared by the whole process. The fixture
// saves all three before a test changes them and puts them back afterwards, so one test's settings
// don't reach the next.
class MainExportTreeTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        const QObject &h = *GetAppOption()->ExportData();
        // Starting at propertyOffset() leaves out the properties inherited from base classes. The
        // values are appended in index order, and TearDown relies on that order.
        for (int i = h.metaObject()->propertyOffset(); i < h.metaObject()->propertyCount(); ++i)
            FKept << h.metaObject()->property(i).read(&h);
        RegisterProgramCommands();
        // The setter returns the dialogs installed before, which TearDown needs for putting them
        // back.
        FOldDialogs = SetExportFileDialogs(&Files);
        FOldReport = FunctionModules().Report;
    }
    // The project is closed and the window destroyed while the scripted dialogs are still
    // installed. Only then are the shared hooks and options restored, with the base fixture last.
    void TearDown() override
    {
        // A test may end before it shows a window or opens a project, so both are checked.
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        SetExportFileDialogs(FOldDialogs);
        FunctionModules().Report = FOldReport;
        UnregisterProgramCommands();
        QObject &h = *GetAppOption()->ExportData();
        // FKept counts from zero while i starts at the offset, hence the second counter: the
        // property at propertyOffset() + 3 gets FKept[3].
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

// Drives the export as a user would: menu, dialog, kind, Export, Close. Then it compares the
// proposed path, the bytes of the written file and the last message box.
TEST_F(MainExportTreeTest, ProjectTreeExportsTheChosenKind)
{
    const QString file = MakeProject("tree.zv", {"Home", "Second"}, {}, MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    TExportData &h = *GetAppOption()->ExportData();
    // These options are set here so that the result doesn't depend on the values they held before.
    // TearDown restores them.
    h.IsTreeAfterOpenFile = false;
    h.IsTreeAfterOpenFolder = false;
    h.TreeExportScope = esWhole;
    // The answer carries no extension on purpose. The file is looked for below with ".md" added,
    // so the export itself has to append it.
    Files.Answer = Dir.filePath(QStringLiteral("tree listing"));

    auto *menu = w.findChild<QMenu *>(QStringLiteral("Mu_Export"));
    ASSERT_NE(menu, nullptr);
    QAction *act = w.Action(QStringLiteral("Act_ExportTree"));
    // The menu must be on screen before the click, since the click position is taken from the laid
    // out geometry of the action.
    menu->popup(w.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, zvtest::WaitCeilingMs));
    bool sawDialog = false;
    int kinds = 0, firstRow = -1;
    // Queued before the click, because the click doesn't return while the modal dialog is open.
    // The callback then runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFrm_ExportTree *>(QApplication::activeModalWidget());
        // Without the expected dialog nothing is clicked, and sawDialog stays false for the
        // assertion after the menu click.
        if (!dlg)
            return;
        sawDialog = true;
        kinds = dlg->Lst_Type->count();
        firstRow = dlg->Lst_Type->currentRow();
        QListWidget *l = dlg->Lst_Type;
        // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not
        // to the list. The kind's enum value serves as its row number.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(int(etMarkDown))).center());
        QTest::mouseClick(dlg->Btn_Export, Qt::LeftButton);
        // Closing ends the modal loop. Until then the menu click below can't return.
        QTest::mouseClick(dlg->Btn_Close, Qt::LeftButton);
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
    // Gives a timer that hasn't fired yet its turn while the locals it captures by reference still
    // exist.
    QApplication::processEvents();
    ASSERT_TRUE(sawDialog);
    EXPECT_EQ(kinds, 7);
    EXPECT_EQ(firstRow, 0);
    // Proposed beside the project, named after it.
    EXPECT_EQ(Files.Start, Dir.filePath(QStringLiteral("tree.md")));
    QFile out(Files.Answer + QStringLiteral(".md"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString title = w.ProjectManager()->Document()->MainModule()->Title();
    // The listing opens with a UTF-8 byte order mark, then the main module's title as "##
    // [title]", then one "- " line for each page, with CR LF line ends.
    EXPECT_EQ(out.readAll(), QByteArray("\xEF\xBB\xBF## [") + title.toUtf8() + "]\r\n- Home\r\n- Second\r\n");
    // value() gives an empty string for an index out of range, so a run without any message box
    // fails the comparison and doesn't index outside the list.
    EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), MessageTable[msgExportCompleted]);
}

// The scripted save prompt throws during the export. An EHalvikError shows its own text to the
// user, while another exception shows the general failure message and leaves its what() text to
// the report. In both cases the dialog must stay open.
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
    // Tag and message are joined by a colon, so the first case has to leave exactly
    // "ExportTree:the disk is full".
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
        // Both lists are compared as a whole below, so entries from the previous case would make
        // this one fail.
        Boxes.Texts.clear();
        reports.clear();
        auto *menu = w.findChild<QMenu *>(QStringLiteral("Mu_Export"));
        ASSERT_NE(menu, nullptr);
        QAction *act = w.Action(QStringLiteral("Act_ExportTree"));
        menu->popup(w.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, zvtest::WaitCeilingMs));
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
        // Comparing the whole list also proves that the failure was told once and not twice.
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, zvtest::WaitCeilingMs));
    bool sawDialog = false, listed = false, closedByTheList = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFrm_ExportTree *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        sawDialog = true;
        // Has to be read while the dialog is still open, since the list is expected to be empty
        // after it closes.
        listed = FunctionModules().ModalForms().contains(dlg);
        FunctionModules().CloseModalForms();
        closedByTheList = !dlg->isVisible();
        // If the list failed to close the dialog, this click ends the modal loop, so the test
        // reports a failure and doesn't hang.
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

// Exports again and again from one open dialog and compares the bytes. Each kind must differ from
// the other kinds, the selection from the whole project, and each look of a picture from the other
// looks of that kind.
TEST_F(MainExportTreeTest, EveryKindScopeThemeAndLookWritesSomethingElse)
{
    // The extra pages, one below the first page and one inside a folder, give the tree depth, so
    // there is more to the whole project than a flat list of pages.
    const QString file = MakeProject("sweep.zv", {"Home", "Second"}, [](TZorvDocument *D) {
        D->AddPage(D->GetFirstPage(), QStringLiteral("Below home"));
        D->AddPage(D->AddModule(D->GetMainModule(), QStringLiteral("Folder")), QStringLiteral("In folder"));
    }, MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    TExportData &h = *GetAppOption()->ExportData();
    h.IsTreeAfterOpenFile = false;
    h.IsTreeAfterOpenFolder = false;
    // The sweep counts on this start: the first export of a kind is taken as the whole project, in
    // the first theme, with no gradient and no background.
    h.TreeExportScope = esWhole;
    h.IsTreeShowBackgrondColor = false;
    h.TreeBackgroundTheme = 0;
    h.IsTreeGradient = false;

    auto *menu = w.findChild<QMenu *>(QStringLiteral("Mu_Export"));
    ASSERT_NE(menu, nullptr);
    QAction *act = w.Action(QStringLiteral("Act_ExportTree"));
    menu->popup(w.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, zvtest::WaitCeilingMs));
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFrm_ExportTree *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        sawDialog = true;
        int n = 0;
        // Export pressed as the user presses it: what the file holds.
        const auto written = [&]() -> QByteArray {
            // Each press writes to a new name, sweep1, sweep2 and so on, so a failed export can't
            // be mistaken for an earlier file.
            Files.Answer = Dir.filePath(QStringLiteral("sweep%1").arg(++n));
            QTest::mouseClick(dlg->Btn_Export, Qt::LeftButton);
            // The selected row is cast straight to TExportKind, so the list must keep the order of
            // the enum.
            QFile f(Files.Answer + QLatin1Char('.') + ExportKindExtension(TExportKind(dlg->Lst_Type->currentRow())));
            // A file that wasn't written reads as empty bytes, which the check on the whole export
            // catches.
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // Clicks six pixels from the left edge at mid height, on the box or circle itself, because
        // the widget may be wider than its text.
        const auto click = [](QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); };
        QSet<QByteArray> kinds;
        for (int row = 0; row < dlg->Lst_Type->count(); ++row) {
            QListWidget *l = dlg->Lst_Type;
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
            const QByteArray whole = written();
            ASSERT_FALSE(whole.isEmpty()) << row;
            EXPECT_FALSE(kinds.contains(whole)) << "kind " << row << " writes what another kind wrote";
            kinds << whole;
            click(dlg->Rad_Sel);
            EXPECT_NE(written(), whole) << "kind " << row << ": the selection writes the whole project";
            // Back to the whole project, so the looks and the next kind start from the same scope.
            click(dlg->Rad_Whole);
            // Kinds that don't show the picture options have no looks to compare.
            if (!dlg->Lay_Options_Diagram->isVisible())
                continue;
            // The picture's looks: every theme, with and without its gradient, with and without the background.
            QSet<QByteArray> looks;
            // Every theme is exported four times, so three themes would need twelve different
            // files.
            for (int theme = 0; theme < dlg->Cmb_Theme->count(); ++theme) {
                dlg->Cmb_Theme->setFocus();
                // Home selects the first theme and each Down moves one further, which keeps the
                // current index equal to the loop counter.
                QTest::keyClick(dlg->Cmb_Theme, theme == 0 ? Qt::Key_Home : Qt::Key_Down);
                ASSERT_EQ(dlg->Cmb_Theme->currentIndex(), theme);
                for (bool gradient : {false, true})
                    for (bool background : {false, true}) {
                        // A click toggles the box, so it is clicked only when its state differs
                        // from the wanted one.
                        if (dlg->Chk_Gradient->isChecked() != gradient)
                            click(dlg->Chk_Gradient);
                        if (dlg->Chk_ShowBackground->isChecked() != background)
                            click(dlg->Chk_ShowBackground);
                        const QByteArray look = written();
                        EXPECT_FALSE(looks.contains(look)) << "kind " << row << " theme " << theme << " gradient "
                                                           << gradient << " background " << background
                                                           << " writes what another look wrote";
                        looks << look;
                    }
            }
            dlg->Cmb_Theme->setFocus();
            QTest::keyClick(dlg->Cmb_Theme, Qt::Key_Home);
            // The last pass leaves both boxes ticked, so one click on each clears them for the
            // next kind.
            click(dlg->Chk_Gradient);
            click(dlg->Chk_ShowBackground);
        }
        QTest::mouseClick(dlg->Btn_Close, Qt::LeftButton);
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
    QApplication::processEvents();
    ASSERT_TRUE(sawDialog);
}
