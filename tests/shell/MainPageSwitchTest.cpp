// Every way the window leaves the page it shows keeps what was done on it: the
// page on screen is written back into the project before another one is shown,
// whether the tree, the panel's buttons, the tree's menu or a key leaves it.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "ClipboardGuard.h"
#include "EnglishMessageTexts.h"
#include "WidgetEventWatch.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskControls.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/FormProjectPaste.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvTreeView.h>
#include <shell/FrameProjectPanel.h>
#include <shell/UMainEditorAnswers.h>
#include <shell/UMainPopupMenus.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class MainPageSwitchTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }

    /** "Home" with a button "B1", "Second", and the folder "Parts" holding "Third". */
    TFrm_Main &Open(const QString &AName)
    {
        const QString file = MakeProject(AName, {"Home", "Second"}, [this](TZorvDocument *D) {
            TZorvPage *home = D->GetAllPages().at(0);
            pagexml::AppendControls(home->PageDocument()->ControlsData(),
                                    pagexml::SizedControl(QStringLiteral("B1"), QStringLiteral("Button"), 0, 100,
                                                          100, 120, 30));
            FHome = home->ID();
            FSecond = D->GetAllPages().at(1)->ID();
            TZorvModule *parts = D->AddModule(D->GetMainModule(), QStringLiteral("Parts"));
            FThird = D->AddPage(parts, QStringLiteral("Third"))->ID();
        });
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
        return w;
    }
    TZorvTreeView *Tree() const { return Window->ProjectTreeHost()->findChild<TZorvTreeView *>(); }
    TZorvPage *Page(const QString &AID) const { return Doc()->FindPageByID(AID); }
    TZorvComponent *B1() const { return Window->PageWorker()->RootGroup()->GetComByID(QStringLiteral("B1"), false); }
    /** The x of "B1" as the project holds it (not as the canvas shows it). */
    int StoredX() const
    {
        return Page(FHome)->PageDocument()->ControlsData().find_child_by_attribute("control", "controlID", "B1")
            .attribute("x")
            .as_int(-1);
    }
    /** A plain click on the page's row in the tree. */
    void ClickRow(const QString &AID)
    {
        const QRectF row = Tree()->ItemRect(Doc()->FindNodeByID(AID));
        ASSERT_FALSE(row.isEmpty());
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, row.center().toPoint());
        QCoreApplication::processEvents();
    }
    /** The tree's menu opened on the page's row, and one of its entries clicked. */
    void TreeMenu(const QString &AID, const QString &AEntry)
    {
        const QRectF row = Tree()->ItemRect(Doc()->FindNodeByID(AID));
        ASSERT_FALSE(row.isEmpty());
        const QPoint at = row.center().toPoint();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, Tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(Tree()->viewport(), &e);
        QCoreApplication::processEvents();
        QMenu *menu = Window->PopupMenus()->Pop_Projects;
        ASSERT_TRUE(menu->isVisible());
        ASSERT_TRUE(zvtest::ClickMenuPath(menu, {AEntry})) << AEntry.toStdString();
        QCoreApplication::processEvents();
    }
    /** Moves B1 to the right by the arrow key, as the designer does; its new x. */
    double MoveB1()
    {
        TZorvPageWorker *worker = Window->PageWorker();
        const QPointF scene = B1()->mapToScene(B1()->boundingRect().center());
        QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, worker->mapFromScene(scene));
        QCoreApplication::processEvents();
        worker->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(Window.get(), Qt::Key_Right);
        QCoreApplication::processEvents();
        return B1()->X();
    }
    QString ShownID() const
    {
        TZorvPageWorker *w = Window->PageWorker();
        return w && w->CurrentPage() ? w->CurrentPage()->ID() : QString();
    }

    QString FHome, FSecond, FThird;
    TEnglishMessageTexts English;
    zvtest::TClipboardGuard Clipboard;
};

TEST_F(MainPageSwitchTest, EveryWayAwayFromThePageKeepsItsEdits)
{
    struct TWay
    {
        const char *Name;
        std::function<void()> Leave;
    };
    const TWay Ways[] = {
        {"a click on another page in the tree", [this] { ClickRow(FSecond); }},
        {"the panel's new-page button",
         [this] { QTest::mouseClick(Window->ProjectPanel()->Btn_NewPage, Qt::LeftButton); }},
        {"the tree menu's new page",
         [this] { TreeMenu(FHome, QStringLiteral("Mu_ProjectNewPage")); }},
        {"the tree menu's new child page",
         [this] { TreeMenu(FHome, QStringLiteral("Mu_ProjectNewChildPage")); }},
        {"Ctrl+Enter on the canvas",
         [this] {
             Window->PageWorker()->setFocus();
             QTest::keyClick(Window.get(), Qt::Key_Return, Qt::ControlModifier);
         }},
        {"the panel's new-folder button",
         [this] { QTest::mouseClick(Window->ProjectPanel()->BtnNewFolder, Qt::LeftButton); }},
        {"the tree menu's clone",
         [this] { TreeMenu(FHome, QStringLiteral("Mu_ProjectClone")); }},
        {"copy and paste of another page",
         [this] {
             TreeMenu(FSecond, QStringLiteral("Mu_ProjectCopy"));
             TreeMenu(FSecond, QStringLiteral("Mu_ProjectPaste"));
         }},
        {"delete of another page",
         [this] {
             Boxes.Fallback = arYes;
             TreeMenu(FSecond, QStringLiteral("Mu_ProjectDelete"));
         }},
        {"another page, then Alt+Left back",
         [this] {
             ClickRow(FSecond);
             QTest::keyClick(Tree(), Qt::Key_Left, Qt::AltModifier);
         }},
    };
    int n = 0;
    for (const TWay &way : Ways) {
        SCOPED_TRACE(way.Name);
        Window.reset();
        Boxes.Fallback.reset();
        TFrm_Main &w = Open(QStringLiteral("switch%1.zv").arg(++n));
        ASSERT_EQ(ShownID(), FHome);
        const int stored = StoredX();
        const double moved = MoveB1();
        ASSERT_GT(moved, stored) << "the keys moved the button";

        way.Leave();
        QCoreApplication::processEvents();
        // Whichever page is shown now, the project holds the edit.
        if (ShownID() != FHome)
            EXPECT_EQ(StoredX(), int(moved));
        EXPECT_TRUE(Doc()->IsModified());

        // Back on the page, the canvas shows it.
        if (ShownID() != FHome)
            ClickRow(FHome);
        ASSERT_EQ(ShownID(), FHome);
        ASSERT_NE(B1(), nullptr);
        EXPECT_EQ(B1()->X(), moved);
        // And a save writes it.
        w.ProjectManager()->Save();
        EXPECT_EQ(StoredX(), int(moved));
    }
}

// A page left with edits holds them; undone back to its last save after a visit, the
// page is unmarked, and whatever shows another page next must take the canvas back
// into it too, or the page keeps the undone edits unmarked and a save skips them.
TEST_F(MainPageSwitchTest, UndoAndRedoAfterAVisitElsewhereLeaveThePageAsTheCanvasShowsIt)
{
    TFrm_Main &w = Open(QStringLiteral("undo-after-visit.zv"));
    const int stored = StoredX();
    const double moved = MoveB1();
    ASSERT_GT(moved, stored);
    ClickRow(FSecond);
    ASSERT_EQ(StoredX(), int(moved));
    ClickRow(FHome);
    ASSERT_EQ(ShownID(), FHome);

    Window->PageWorker()->setFocus();
    while (Window->PageWorker()->UndoManager()->CanUndo())
        QTest::keyClick(Window->PageWorker(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(B1()->X(), stored);
    EXPECT_FALSE(Page(FHome)->IsModified()) << "back at the last save";

    ClickRow(FSecond);
    EXPECT_EQ(StoredX(), stored) << "the page holds what the canvas showed";
    EXPECT_FALSE(Page(FHome)->IsModified());
    ClickRow(FHome);
    ASSERT_NE(B1(), nullptr);
    EXPECT_EQ(B1()->X(), stored);

    // Redone, the edit is back, marked, and goes with the next switch and save.
    Window->PageWorker()->setFocus();
    while (Window->PageWorker()->UndoManager()->CanRedo())
        QTest::keyClick(Window->PageWorker(), Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(B1()->X(), moved);
    ClickRow(FSecond);
    EXPECT_TRUE(Page(FHome)->IsModified());
    EXPECT_EQ(StoredX(), int(moved));
    w.ProjectManager()->Save();
    EXPECT_FALSE(Page(FHome)->IsModified());

    // Undone past that save after another visit: unsaved again, and the file gets it.
    ClickRow(FHome);
    Window->PageWorker()->setFocus();
    QTest::keyClick(Window->PageWorker(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const double undone = B1()->X();
    ASSERT_LT(undone, moved);
    ClickRow(FSecond);
    EXPECT_TRUE(Page(FHome)->IsModified());
    EXPECT_EQ(StoredX(), int(undone));
    w.ProjectManager()->Save();
    const QString file = w.ProjectManager()->FileName();
    w.CloseProject(false);
    w.OpenProjectFromFile(file, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(StoredX(), int(undone));
}

} // namespace

namespace {

TEST_F(MainPageSwitchTest, AfterEachTreeCommandTheTreesCurrentRowIsThePageOnTheCanvas)
{
    Open(QStringLiteral("rows.zv"));
    // What the tree marks as current, selected and open, each as the page it stands for.
    auto rowsAgree = [this](const char *AWhat) {
        SCOPED_TRACE(AWhat);
        const QString shown = ShownID();
        ASSERT_FALSE(shown.isEmpty());
        auto *current = static_cast<TZorvTreeViewItem *>(Tree()->currentItem());
        ASSERT_TRUE(current && current->DataSource());
        EXPECT_EQ(current->DataSource()->Title(), Page(shown) ? Page(shown)->Title() : QString());
        ASSERT_TRUE(Tree()->Selected() && Tree()->Selected()->DataSource());
        EXPECT_EQ(Tree()->Selected()->DataSource()->ID(), shown);
        ASSERT_TRUE(Tree()->OpenItem() && Tree()->OpenItem()->DataSource());
        EXPECT_EQ(Tree()->OpenItem()->DataSource()->ID(), shown);
        const QList<QTreeWidgetItem *> selected = Tree()->selectedItems();
        EXPECT_EQ(selected.size(), 1);
        if (!selected.isEmpty())
            EXPECT_EQ(static_cast<TZorvTreeViewItem *>(selected.first())->DataSource()->ID(), shown);
    };
    struct TCase
    {
        const char *Entry;
        bool OnSecond; ///< the menu opened on "Second" (else on "Home", the open page)
        bool Confirm;  ///< a question answered yes
    };
    const TCase cases[] = {
        {"Mu_ProjectNewPage", true, false},      {"Mu_InsertPage", true, false},
        {"Mu_ProjectNewChildPage", true, false},
        {"Mu_ProjectClone", true, false},        {"Mu_ProjectClone", false, false},
        {"Mu_ProjectCloneSingle", true, false},  {"Mu_ProjectCopySingle", true, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Entry + std::string(c.OnSecond ? " on Second" : " on Home"));
        ClickRow(FHome);
        ASSERT_EQ(ShownID(), FHome);
        if (c.Confirm)
            Boxes.Answers << arYes;
        TreeMenu(c.OnSecond ? FSecond : FHome, QString::fromLatin1(c.Entry));
        QTest::keyClick(Tree(), Qt::Key_Return); // a new row's title editor, if any
        QCoreApplication::processEvents();
        rowsAgree("after the command");
    }
    // Copy and cut then paste.
    for (const char *what : {"Mu_ProjectCopy", "Mu_ProjectCut"}) {
        SCOPED_TRACE(what);
        ClickRow(FHome);
        TreeMenu(FSecond, QString::fromLatin1(what));
        rowsAgree("after marking the page");
        TreeMenu(Page(FThird)->ParentNode()->ID(), QStringLiteral("Mu_ProjectPaste"));
        rowsAgree("after the paste");
    }
    // Keys with the tree focused.
    ClickRow(FHome);
    for (auto key : {std::pair{Qt::Key_D, Qt::ControlModifier}, std::pair{Qt::Key_Down, Qt::ControlModifier},
                     std::pair{Qt::Key_Up, Qt::ControlModifier}}) {
        Tree()->setFocus();
        QTest::keyClick(Tree(), key.first, key.second);
        QCoreApplication::processEvents();
        rowsAgree(QKeySequence(key.first | key.second).toString().toLatin1().constData());
    }
    // Deleting another page, then the open one.
    for (const QString &id : {FSecond, FHome}) {
        ClickRow(FHome);
        Boxes.Fallback = arYes;
        TreeMenu(id, QStringLiteral("Mu_ProjectDelete"));
        rowsAgree(id == FHome ? "after deleting the open page" : "after deleting another page");
    }
}

TEST_F(MainPageSwitchTest, CopyToListsThePagesInTheTreesOrderAndMarksThePageOnTheCanvas)
{
    Open(QStringLiteral("copyto.zv"));
    ClickRow(FHome);
    // A clone's row goes right after its page, though the project adds it last.
    TreeMenu(FHome, QStringLiteral("Mu_ProjectClone"));
    QTest::keyClick(Tree(), Qt::Key_Return);
    QCoreApplication::processEvents();
    auto titles = [](QTreeWidgetItem *AParent) {
        QStringList list;
        for (int i = 0; i < AParent->childCount(); ++i)
            list << AParent->child(i)->text(0);
        return list;
    };
    QStringList treeRows;
    for (int i = 0; i < Tree()->TopItem(0)->childCount(); ++i)
        treeRows << static_cast<TZorvTreeViewItem *>(Tree()->TopItem(0)->child(i))->DataSource()->Title();
    ASSERT_EQ(treeRows.size(), 4);
    ASSERT_EQ(treeRows.at(0), QStringLiteral("Home"));
    ASSERT_EQ(treeRows.at(2), QStringLiteral("Second"));
    QStringList listed;
    QString marked;
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<TFrmProjectPaste *>(QApplication::activeModalWidget());
        if (!dlg || seen)
            return;
        seen = true;
        listed = titles(dlg->TreeView()->TopItem(0));
        if (TZorvTreeViewItem *sel = dlg->TreeView()->Selected(); sel && sel->DataSource())
            marked = sel->DataSource()->ID();
        QTest::mouseClick(dlg->ButtonCancel(), Qt::LeftButton);
    });
    poll.start();
    TreeMenu(FSecond, QStringLiteral("Mu_ProjectCopyTo"));
    poll.stop();
    ASSERT_TRUE(seen);
    EXPECT_EQ(listed, treeRows);
    EXPECT_EQ(marked, ShownID());
}

TEST_F(MainPageSwitchTest, ASelectionLeftBehindIsNotShownAndThePanelsFollowTheNextPage)
{
    TFrm_Main &w = Open(QStringLiteral("switch-selection.zv"));
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_TRUE(worker && B1());
    const QPoint at = worker->mapFromScene(B1()->mapToScene(B1()->LocalRect().center()));
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    ASSERT_EQ(worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>{B1()});
    ASSERT_FALSE(w.EditorAnswers()->Tx_SelComName->text().isEmpty());

    ClickRow(FSecond);
    QCoreApplication::processEvents();
    EXPECT_EQ(worker->CurrentPage(), Page(FSecond));
    EXPECT_TRUE(worker->ActiveGroup()->SelItems().isEmpty());
    EXPECT_TRUE(w.EditorAnswers()->Tx_SelComName->text().isEmpty());
    auto *box = w.findChild<TZorvPropPanelContainer *>();
    ASSERT_TRUE(box);
    // The page's own properties, not the button left on the other page.
    EXPECT_TRUE(box->PagePropertyPanel() && box->PagePropertyPanel()->isVisible());

    // Back on the first page nothing is selected: the selection went with the page.
    ClickRow(FHome);
    QCoreApplication::processEvents();
    ASSERT_EQ(worker->CurrentPage(), Page(FHome));
    ASSERT_TRUE(B1());
    EXPECT_TRUE(worker->ActiveGroup()->SelItems().isEmpty());
    EXPECT_FALSE(B1()->IsSelected());
    EXPECT_TRUE(w.EditorAnswers()->Tx_SelComName->text().isEmpty());
}

TEST_F(MainPageSwitchTest, FocusLeavingTheCanvasForAPanelAndComingBackRepaintsNoComponent)
{
    TFrm_Main &w = Open(QStringLiteral("switch-focus.zv"));
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_TRUE(worker);
    QApplication::setActiveWindow(&w);
    worker->setFocus();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(worker->hasFocus());
    zvtest::TWidgetEventWatch paints(worker->viewport());
    // A click below the tree's rows takes the focus and opens nothing.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, QPoint(10, Tree()->viewport()->height() - 5));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_FALSE(worker->hasFocus());
    ASSERT_EQ(worker->CurrentPage(), Page(FHome));
    worker->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(worker->hasFocus());
    EXPECT_EQ(paints.Paints, 0);
}

} // namespace
