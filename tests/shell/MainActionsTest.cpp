// The main window's commands: the action table against a fixture of its rows,
// and the commands that work on the page's selection.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"

#include <document/UZorvDocument.h>
#include <shell/UMainActionTable.h>

#include <components/UZorvGroup.h>
#include <controls/VaskAction.h>
#include <controls/ZvKeyCodes.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>

#include <QFile>
#include <QTest>
#include <QTextStream>

namespace {

using zvtest::MainWindowFixture;
using MainActionsTest = MainWindowFixture;

struct TFixtureRow
{
    QString Name, Category, Win, Mac, Kind;
};

QList<TFixtureRow> FixtureRows()
{
    QList<TFixtureRow> rows;
    QFile f(QStringLiteral(ZV_TEST_DATA_DIR "/main-actions.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList c = line.split(QLatin1Char('\t'));
        EXPECT_EQ(c.size(), 5) << line.toStdString();
        if (c.size() != 5)
            continue;
        auto none = [](const QString &s) { return s == QLatin1String("-") ? QString() : s; };
        rows.append({c[0], none(c[1]), none(c[2]), none(c[3]), c[4]});
    }
    return rows;
}

/** A shortcut of the fixture as a key sequence ("Cmd" is Qt's Meta; "Enter" is the
 *  main Enter key, Qt's Return). */
QKeySequence Keys(QString AText)
{
    AText.replace(QStringLiteral("Cmd"), QStringLiteral("Meta"));
    AText.replace(QStringLiteral("Enter"), QStringLiteral("Return"));
    return QKeySequence(AText, QKeySequence::PortableText);
}

TEST_F(MainActionsTest, TheActionsAreTheTableRowsWithTheirCategoriesAndShortcuts)
{
    TFrm_Main window;
    const QList<TFixtureRow> rows = FixtureRows();
    ASSERT_EQ(rows.size(), 127);
    QStringList made, expected;
    for (QAction *a : window.ActionList + window.ActionList_Enterprise)
        made << a->objectName();
    for (const TFixtureRow &r : rows)
        expected << r.Name;
    EXPECT_EQ(made, expected);
    int plain = 0;
    for (const TFixtureRow &r : rows) {
        QAction *a = window.Action(r.Name);
        ASSERT_NE(a, nullptr) << r.Name.toStdString();
        EXPECT_EQ(a->property("Category").toString(), r.Category) << r.Name.toStdString();
        EXPECT_EQ(window.ActionList_Enterprise.contains(a), r.Kind == QLatin1String("team")) << r.Name.toStdString();
        auto *across = qobject_cast<TAcrossAction *>(a);
        EXPECT_EQ(across == nullptr, r.Kind == QLatin1String("plain")) << r.Name.toStdString();
        plain += across ? 0 : 1;
        if (!across)
            continue;
        EXPECT_EQ(ShortCutToKeySequence(across->WinShortCut()), Keys(r.Win)) << r.Name.toStdString();
        EXPECT_EQ(ShortCutToKeySequence(across->MacShortCut()), Keys(r.Mac)) << r.Name.toStdString();
        // Every shortcut of the table is one Qt knows (none is lost on the way).
        EXPECT_EQ(across->WinShortCut() == 0, r.Win.isEmpty()) << r.Name.toStdString();
        EXPECT_EQ(across->MacShortCut() == 0, r.Mac.isEmpty()) << r.Name.toStdString();
        EXPECT_TRUE(across->IsUseShortCut());
        EXPECT_EQ(a->shortcut(), Keys(r.Win)) << r.Name.toStdString();
    }
    EXPECT_EQ(plain, 9);
    EXPECT_EQ(window.ActionList.size(), 117);
    EXPECT_EQ(window.ActionList_Enterprise.size(), 10);
    // The values the keys stand for, as the program's shortcut values.
    struct Case { const char *Name; quint16 Win; };
    for (const Case &c : {Case{"Act_DisplayGrid", quint16(scCtrl | 0xBC)}, Case{"Act_DeleteCom", 0x2E},
                          Case{"Act_ProjectNewPage", quint16(scCtrl | 0x0D)}, Case{"Act_SetComSizeLarge", quint16(scCtrl | 0xDD)},
                          Case{"Act_ZoomIn", quint16(scCtrl | 0xBB)}, Case{"Act_FullScreen", 0x7A},
                          Case{"Act_BringToFront", quint16(scCtrl | scShift | 0x26)}, Case{"Act_Run", 0}})
        EXPECT_EQ(qobject_cast<TAcrossAction *>(window.Action(QString::fromLatin1(c.Name)))->WinShortCut(), c.Win) << c.Name;
}

TEST_F(MainActionsTest, CloneCopiesSixPixelsOffAndCutWithNothingSelectedChangesNothing)
{
    using pagexml::Control;
    const QString file = MakeProject("commands.zv", {"C"}, [](TZorvDocument *D) {
        pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(),
                                Control("A", "Image", 0, 100, 50) + Control("B", "Image", 1, 300, 200));
        D->GetFirstPage()->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvRootGroup *root = w.PageWorker()->RootGroup();
    ASSERT_EQ(root->GetComCount(), 2);
    // Nothing selected: cut neither copies nor deletes.
    root->SelNone(false);
    // The commands' states follow the open page after one turn of the event loop.
    QCoreApplication::processEvents();
    const bool couldUndo = w.PageWorker()->UndoManager()->CanUndo();
    w.Action("Act_CutCom")->trigger();
    EXPECT_EQ(root->GetComCount(), 2);
    EXPECT_EQ(w.PageWorker()->UndoManager()->CanUndo(), couldUndo);
    // Select all, clone: two copies 6 pixels right and down, one step to undo.
    w.Action("Act_SelAllCom")->trigger();
    EXPECT_EQ(root->SelItems().size(), 2);
    w.Action("Act_CloneCom")->trigger();
    ASSERT_EQ(root->GetComCount(), 4);
    QList<QPointF> places;
    for (TZorvComponent *c : root->Items())
        places << c->pos();
    EXPECT_TRUE(places.contains(QPointF(106, 56)));
    EXPECT_TRUE(places.contains(QPointF(306, 206)));
    QCoreApplication::processEvents();
    w.Action("Act_Undo")->trigger();
    EXPECT_EQ(root->GetComCount(), 2);
    // Select all, delete: the page is empty; undo brings both back.
    w.Action("Act_SelAllCom")->trigger();
    w.Action("Act_DeleteCom")->trigger();
    EXPECT_EQ(root->GetComCount(), 0);
    QCoreApplication::processEvents();
    w.Action("Act_Undo")->trigger();
    EXPECT_EQ(root->GetComCount(), 2);
    w.CloseProject(false);
}

TEST_F(MainActionsTest, TheCommandsDoNothingWithoutAProject)
{
    TFrm_Main &w = ShowWindow();
    for (const char *name : {"Act_SelAllCom", "Act_UnSelAllCom", "Act_CloneCom", "Act_CopyCom", "Act_CutCom", "Act_DeleteCom",
                             "Act_Undo", "Act_Redo", "Act_BringToFront", "Act_SendToBack", "Act_MoveUpLayer",
                             "Act_MoveDownLayer", "Act_ComLeftAlign", "Act_ComSpaceVert", "Act_ProjectNewPage",
                             "Act_ProjectNewModule"})
        w.Action(QString::fromLatin1(name))->trigger();
    EXPECT_EQ(w.ProjectManager(), nullptr);
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

} // namespace

namespace {

TEST_F(MainActionsTest, AnArrowReachesTheCanvasOnceThroughTheWindowsKeyPath)
{
    using pagexml::Control;
    const QString file = MakeProject("keys.zv", {"K"}, [](TZorvDocument *D) {
        pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(), Control("A", "Image", 0, 100, 50));
        D->GetFirstPage()->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *a = worker->RootGroup()->GetComByID("A", false);
    worker->RootGroup()->SelOneItem(a);
    // The table's Right belongs to a component move too: the component moves once.
    QTest::keyClick(worker, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(a->pos(), QPointF(101, 50));
    // No command of the table is a shortcut of the window: its key path runs them.
    EXPECT_FALSE(w.actions().contains(w.Act_ProjectSave));
    EXPECT_FALSE(w.actions().contains(w.Action("Act_MoveComRight")));
    w.CloseProject(false);
}

} // namespace

#include <shell/UMainCommandServices.h>
#include <shell/UShellPreview.h>

namespace {

/** Records the commands the window hands to its neighbours. */
class TRecordingServices : public IMainCommandServices
{
public:
    bool TeamSync = false;
    QStringList Ran;
    bool IsTeamSyncRunning() const override { return TeamSync; }
    void Run(TFrm_Main &, const QString &AName) override { Ran << AName; }
};

TEST_F(MainActionsTest, CtrlF5ReachesTheSyncOfTheOpenProjectKindAndTheNeighboursRunTheCommands)
{
    using pagexml::Control;
    TRecordingServices services;
    IMainCommandServices *old = SetMainCommandServices(&services);
    const QString file = MakeProject("sync.zv", {"S"}, [](TZorvDocument *D) {
        pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(), Control("A", "Image", 0, 100, 50));
        D->GetFirstPage()->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    QCoreApplication::processEvents();
    TZorvPageWorker *worker = w.PageWorker();
    auto *cloud = qobject_cast<TAcrossAction *>(w.Action("Act_CloudProjectSync"));
    auto *team = qobject_cast<TAcrossAction *>(w.Action("Act_EnterpriseSync"));
    QTest::keyClick(worker, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(services.Ran, QStringList{"Act_CloudProjectSync"});
    // A team project: the key moves to the team sync.
    CurrentProjectType = ptTeamProject;
    w.BindSyncActions();
    // As after a team project opens: its commands are on (with no project or a personal one
    // the team sync is off).
    w.UpdateActionsNow();
    EXPECT_FALSE(cloud->IsUseShortCut());
    EXPECT_EQ(cloud->WinShortCut(), 0);
    EXPECT_TRUE(team->IsUseShortCut());
    EXPECT_EQ(team->ShortCut(), MainActionShortCut("Ctrl+F5"));
    QTest::keyClick(worker, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(services.Ran.last(), QStringLiteral("Act_EnterpriseSync"));
    // While the team sync runs there is no preview.
    services.TeamSync = true;
    w.ActionListUpdate();
    EXPECT_FALSE(w.Action("Act_Preview")->isEnabled());
    QTest::keyClick(worker, Qt::Key_F5);
    EXPECT_EQ(MainWindowPreview(w), nullptr);
    // Back to a personal project: Ctrl+F5 is the cloud sync's again.
    CurrentProjectType = ptPersonalProject;
    w.BindSyncActions();
    QTest::keyClick(worker, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(services.Ran.last(), QStringLiteral("Act_CloudProjectSync"));
    w.Action("Act_ExportHtml")->trigger();
    EXPECT_EQ(services.Ran.last(), QStringLiteral("Act_ExportHtml"));
    // Without a page the export does nothing; the team list's own commands still run.
    w.CloseProject(false);
    const int count = int(services.Ran.size());
    w.Action("Act_ExportHtml")->trigger();
    EXPECT_EQ(services.Ran.size(), count);
    w.Action("Act_EnterpriseHelp")->trigger();
    EXPECT_EQ(services.Ran.last(), QStringLiteral("Act_EnterpriseHelp"));
    SetMainCommandServices(old);
}

} // namespace
