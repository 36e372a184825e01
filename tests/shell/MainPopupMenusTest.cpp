// The window's pop-up menus: the project tree's menu follows what the tree can
// do (everything off without a project), the component menu shows auto fill and
// the remark entry for one selected component only, and "paste" of the page
// menu lands where the menu was opened.
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include "../editor/PageXmlHelpers.h"
#include "ClipboardGuard.h"
#include "EnglishMessageTexts.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UGroupSelection.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/UZorvComTextArea.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UZorvTreeView.h>
#include <shell/UMainPopupMenus.h>

#include <QApplication>
#include <QFile>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QtTest/QTest>

namespace {

using zvtest::MainWindowFixture;

// The tests open a menu with RightClick at a point from ViewportPoint. They then either close it
// and trigger an action, or click through it with ClickMenuPath while it is still visible.
class MainPopupMenusTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The real component kinds have to be registered before a project is opened. Otherwise the
        // page's controls would not be made as their own classes, and the cast to TZorvTextArea
        // below relies on that.
        ZvRegisterKinds();
    }
    TFrm_Main &Open(const std::function<void(TZorvDocument *)> &AShape = {})
    {
        // The project has two pages, "Home" and "Second", in that order. AShape can add controls
        // before the window reads the file, and the pending events are handled before the window
        // is returned, so tests start from a settled state.
        const QString file = MakeProject(QStringLiteral("menus.zv"), {"Home", "Second"}, AShape);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
        return w;
    }
    /** A right click as the platform reports it: the context-menu event on the widget. */
    static void RightClick(QWidget *AWidget, QPoint APos)
    {
        // sendEvent delivers at once, so the event may live on the stack. The menus must open
        // without blocking: control comes back here while the menu is still visible, and the tests
        // examine it in that state.
        QContextMenuEvent e(QContextMenuEvent::Mouse, APos, AWidget->mapToGlobal(APos));
        QApplication::sendEvent(AWidget, &e);
        QCoreApplication::processEvents();
    }
    /** The viewport point of a point of the active group. */
    QPoint ViewportPoint(QPointF AGroupPoint) const
    {
        // The mapping starts from the active group, not the root. While a group is being edited,
        // the same call therefore takes coordinates inside that group.
        TZorvPageWorker *w = Window->PageWorker();
        return w->mapFromScene(w->ActiveGroup()->mapToScene(AGroupPoint));
    }
    TEnglishMessageTexts English;
    zvtest::TClipboardGuard Clipboard;
};

TEST_F(MainPopupMenusTest, TheTreeMenuFollowsTheTreeAndIsAllOffWithoutAProject)
{
    TFrm_Main &w = ShowWindow();
    TMainPopupMenus *menus = w.PopupMenus();
    ASSERT_TRUE(menus);
    // The update is called directly because there is no project yet whose tree row could be
    // clicked. It puts the entries into the state they would have on opening.
    menus->UpdateProjectMenu();
    int items = 0;
    for (QAction *a : menus->Pop_Projects->actions()) {
        if (a->isSeparator())
            continue;
        // Separators are left out of the count. The total is checked below, so an entry added to
        // or removed from this menu makes the test fail until the number is adapted.
        ++items;
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
    // The tree's commands and the project's cloud entries (publish, revision, help, upgrade to a
    // team project, export to a personal file, members).
    EXPECT_EQ(items, 30);
    // Without a team project the lock entries and their separator are hidden, which is more than
    // being switched off like the others.
    for (const char *name : {"Mu_ProjectLockPage", "Mu_ProjectUnLockPage", "Mu_ProjectUnLockAllPages", "Mu_Sp_LockPage"})
        EXPECT_FALSE(menus->ProjectItem(QString::fromLatin1(name))->isVisible()) << name;

    // With a project the right click on the tree opens it, and its entries run the tree's commands.
    w.OpenProjectFromFile(MakeProject(QStringLiteral("tree.zv"), {"Home", "Second"}), true);
    QCoreApplication::processEvents();
    auto *tree = w.ProjectTreeHost()->findChild<TZorvTreeView *>();
    ASSERT_TRUE(tree);
    // The page is looked up by its title and stays null when no page has it, which the assertion
    // catches before the row is asked for.
    TZorvPage *second = nullptr;
    for (TZorvPage *page : Doc()->GetAllPages())
        if (page->Title() == QStringLiteral("Second"))
            second = page;
    ASSERT_TRUE(second);
    const QRectF row = tree->ItemRect(second);
    // An empty rectangle would mean the page has no row to click, and the right click would then
    // land at a meaningless point.
    ASSERT_FALSE(row.isEmpty());
    RightClick(tree->viewport(), row.center().toPoint());
    ASSERT_TRUE(menus->Pop_Projects->isVisible());
    EXPECT_TRUE(menus->ProjectItem(QStringLiteral("Mu_ProjectNewPage"))->isEnabled());
    EXPECT_TRUE(menus->ProjectItem(QStringLiteral("Mu_ProjectRename"))->isEnabled());
    EXPECT_TRUE(menus->ProjectItem(QStringLiteral("Mu_ExportFragment"))->isEnabled());
    EXPECT_FALSE(menus->ProjectItem(QStringLiteral("Mu_ProjectPaste"))->isEnabled()); // nothing cut or copied
    EXPECT_FALSE(menus->ProjectItem(QStringLiteral("Mu_ProjectImportPicturePages"))->isVisible());
    EXPECT_FALSE(menus->ProjectItem(QStringLiteral("Mu_ProjectLockPage"))->isVisible());
    // The shortcut is part of the entry's text after a tab, which QMenu draws as a column of its
    // own. Taking section 1 at the tab, as the next check does, gives the shortcut alone.
    EXPECT_EQ(menus->ProjectItem(QStringLiteral("Mu_ProjectRename"))->text(), QStringLiteral("Rename\tF2"));
    EXPECT_EQ(menus->ProjectItem(QStringLiteral("Mu_ProjectPageBack"))->text().section(QLatin1Char('\t'), 1),
              QStringLiteral("Alt+Left"));
    menus->Pop_Projects->close();
    const int before = Doc()->GetAllPageCount();
    // The entry is triggered after the menu has closed, so its command must work from the tree's
    // current page and not from an open menu.
    menus->ProjectItem(QStringLiteral("Mu_InsertPage"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Doc()->GetAllPageCount(), before + 1);
}

TEST_F(MainPopupMenusTest, AutoFillAndRemarkShowForOneSelectedComponentOnly)
{
    using pagexml::Control;
    using pagexml::SizedControl;
    TFrm_Main &w = Open([](TZorvDocument *D) {
        pugi::xml_node controls = D->GetAllPages().at(0)->PageDocument()->ControlsData();
        // The text area covers x 100 to 300 and y 100 to 180, so a click at (150, 130) hits it.
        // The image starts at (400, 100), clear of it, and (600, 600) is used as a point on the
        // empty page.
        pagexml::AppendControls(controls, SizedControl("T", "TextArea", 0, 100, 100, 200, 80));
        pagexml::AppendControls(controls, Control("B", "Image", 1, 400, 100));
        D->GetAllPages().at(0)->SetIsModified(true);
    });
    TZorvPageWorker *pw = w.PageWorker();
    ASSERT_TRUE(pw);
    TZorvGroup *root = pw->RootGroup();
    TZorvComponent *text = root->GetComByID(QStringLiteral("T"), false);
    TZorvComponent *image = root->GetComByID(QStringLiteral("B"), false);
    ASSERT_TRUE(text && image);
    ASSERT_TRUE(dynamic_cast<TZorvTextArea *>(text));
    TMainPopupMenus *menus = w.PopupMenus();
    QAction *remark = w.Action(QStringLiteral("Act_Remark"));

    // A right click on the text area selects it and opens the component menu.
    root->SelNone(false);
    RightClick(pw->viewport(), ViewportPoint(QPointF(150, 130)));
    ASSERT_TRUE(menus->Pop_coms->isVisible());
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{text});
    EXPECT_TRUE(menus->Mu_AutoFill->isVisible());
    EXPECT_TRUE(menus->Mu_Sp_AddtoLib->isVisible());
    EXPECT_TRUE(remark->isVisible());
    // An entry whose text was never set would show as an empty row, so every action must either be
    // a separator or have a text.
    for (QAction *a : menus->Pop_coms->actions())
        EXPECT_TRUE(a->isSeparator() || !a->text().isEmpty()) << a->objectName().toStdString();
    menus->Pop_coms->close();
    // Its clear entry empties the text area's filled text.
    text->setProperty("MultilineText", QStringLiteral("Filled before"));
    // The entry is found by its object name inside the submenu and triggered with the menu already
    // closed. It acts on the text area because that is still the selected component.
    menus->Mu_AutoFill->menu()->findChild<QAction *>(QStringLiteral("Mu_AutoFIllClear"))->trigger();
    EXPECT_EQ(text->property("MultilineText").toString(), QString());

    // Two selected: neither shows, and the click keeps the selection.
    root->AddComToSelItems(image);
    root->SelCurrentItems();
    ASSERT_EQ(root->SelItems().size(), 2);
    // The click falls on the text area, which is already part of the selection. That is why both
    // components stay selected, where a click on an unselected one would select it alone.
    RightClick(pw->viewport(), ViewportPoint(QPointF(150, 130)));
    ASSERT_TRUE(menus->Pop_coms->isVisible());
    EXPECT_EQ(root->SelItems().size(), 2);
    EXPECT_FALSE(menus->Mu_AutoFill->isVisible());
    EXPECT_FALSE(menus->Mu_Sp_AddtoLib->isVisible());
    EXPECT_FALSE(remark->isVisible());
    menus->Pop_coms->close();

    // One image: the remark entry, but no auto fill.
    RightClick(pw->viewport(), ViewportPoint(QPointF(600, 600)));
    EXPECT_TRUE(menus->Pop_WorkPageContent->isVisible());
    menus->Pop_WorkPageContent->close();
    // The selection is cleared before the image is clicked. If both components were still
    // selected, the click would keep them both and the checks for one image would fail.
    root->SelNone(false);
    RightClick(pw->viewport(), ViewportPoint(QPointF(410, 110)));
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{image});
    EXPECT_FALSE(menus->Mu_AutoFill->isVisible());
    EXPECT_TRUE(remark->isVisible());
    menus->Pop_coms->close();
}

TEST_F(MainPopupMenusTest, EditTextShowsItsKeyAndSaveAsImageProposesTheComponentsName)
{
    using pagexml::Control;
    TFrm_Main &w = Open([](TZorvDocument *D) {
        pugi::xml_node controls = D->GetAllPages().at(0)->PageDocument()->ControlsData();
        pagexml::AppendControls(controls, Control("B", "Button", 0, 100, 100) + Control("C", "Button", 1, 400, 100));
        D->GetAllPages().at(0)->SetIsModified(true);
    });
    TZorvPageWorker *pw = w.PageWorker();
    ASSERT_TRUE(pw);
    TZorvGroup *root = pw->RootGroup();
    TZorvComponent *button = root->GetComByID(QStringLiteral("B"), false);
    TZorvComponent *other = root->GetComByID(QStringLiteral("C"), false);
    ASSERT_TRUE(button && other);
    // The colon is there on purpose: it may not stand in a Windows file name. "Sign: in" must lose
    // it and become "Sign in.png", with the space kept.
    button->setProperty("Caption", QStringLiteral("Sign: in"));
    TMainPopupMenus *menus = w.PopupMenus();
    root->SelNone(false);
    RightClick(pw->viewport(), ViewportPoint(QPointF(110, 110)));
    ASSERT_TRUE(menus->Pop_coms->isVisible());
    ASSERT_EQ(root->SelItems(), QList<TZorvComponent *>{button});
    // The canvas opens the text editor with Enter: the entry says so.
    QAction *edit = w.Action(QStringLiteral("Act_DisplayTextinputer"));
    // The part after the tab is the key and the part before it is the message text. They are
    // checked apart, so a wrong key and a wrong label give different failures.
    EXPECT_EQ(edit->text().section(QLatin1Char('\t'), 1), QStringLiteral("Enter"));
    EXPECT_EQ(edit->text().section(QLatin1Char('\t'), 0, 0), MessageTable[msgShortCutEditComText]);
    // Its name, kept to what a file name may hold, is the picture's proposed name (cancelled here).
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_coms, {"Act_SaveAsComsToImage"}));
    // The comparison with the whole list also shows that the dialog was asked only once. The next
    // save adds a second proposal to the same list, which is why it is read at index 1.
    EXPECT_EQ(Dialogs.PngProposals, QStringList{QStringLiteral("Sign in.png")});
    // Several components: the page's title.
    root->AddComToSelItems(other);
    root->SelCurrentItems();
    RightClick(pw->viewport(), ViewportPoint(QPointF(110, 110)));
    ASSERT_TRUE(menus->Pop_coms->isVisible());
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_coms, {"Act_SaveAsComsToImage"}));
    // value(1) gives an empty string when no second proposal was made, so a missing dialog shows
    // as a failed comparison and not as an index out of range.
    EXPECT_EQ(Dialogs.PngProposals.value(1), QStringLiteral("Home.png"));
}

// The original lies at (20, 30) and the menu opens at (300, 250). The two are far enough apart to
// tell a paste at the menu's point from a paste at or near the copied place.
TEST_F(MainPopupMenusTest, PasteOfThePageMenuLandsWhereTheMenuOpened)
{
    using pagexml::Control;
    TFrm_Main &w = Open([](TZorvDocument *D) {
        pugi::xml_node controls = D->GetAllPages().at(0)->PageDocument()->ControlsData();
        pagexml::AppendControls(controls, Control("A", "Image", 0, 20, 30));
        D->GetAllPages().at(0)->SetIsModified(true);
    });
    TZorvPageWorker *pw = w.PageWorker();
    TZorvGroup *root = pw->RootGroup();
    root->SelOneItem(root->GetComByID(QStringLiteral("A"), false));
    w.Action(QStringLiteral("Act_CopyCom"))->trigger();
    // The paste action is switched on only once the window has handled the clipboard's change, so
    // the events are processed before the menu is opened.
    QCoreApplication::processEvents();
    const int before = root->GetComCount();

    RightClick(pw->viewport(), ViewportPoint(QPointF(300, 250)));
    TMainPopupMenus *menus = w.PopupMenus();
    ASSERT_TRUE(menus->Pop_WorkPageContent->isVisible());
    for (QAction *a : menus->Pop_WorkPageContent->actions())
        EXPECT_TRUE(a->isSeparator() || !a->text().isEmpty()) << a->objectName().toStdString();
    QAction *paste = w.Action(QStringLiteral("Act_PasteComFromMousePoint"));
    ASSERT_TRUE(paste->isVisible());
    ASSERT_TRUE(paste->isEnabled());
    // The point is remembered in the active group's coordinates when the menu opens. It has to
    // outlive the menu, because the paste is triggered only after the menu has been closed.
    EXPECT_EQ(menus->MenuPointInActiveGroup(), QPointF(300, 250));
    menus->Pop_WorkPageContent->close();
    paste->trigger();
    ASSERT_EQ(root->GetComCount(), before + 1);
    EXPECT_EQ(root->Items().last()->pos(), QPointF(300, 250));
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{root->Items().last()});
}

TEST_F(MainPopupMenusTest, UnlockShowsOverALockedComponentAndUnlocksThatOne)
{
    using pagexml::Control;
    TFrm_Main &w = Open([](TZorvDocument *D) {
        pugi::xml_node controls = D->GetAllPages().at(0)->PageDocument()->ControlsData();
        pagexml::AppendControls(controls, Control("L", "Image", 0, 100, 100) + Control("F", "Image", 1, 400, 100));
        D->GetAllPages().at(0)->SetIsModified(true);
    });
    TZorvPageWorker *pw = w.PageWorker();
    TZorvGroup *root = pw->RootGroup();
    TZorvComponent *locked = root->GetComByID(QStringLiteral("L"), false);
    root->SelOneItem(locked);
    // LockComs works on the page's current selection, so the component is selected just before.
    // The selection is then cleared, so that the later unlock must find its target by the menu's
    // point.
    LockComs(*pw);
    ASSERT_TRUE(locked->Locked());
    root->SelNone(false);
    TMainPopupMenus *menus = w.PopupMenus();
    QAction *unlock = w.Action(QStringLiteral("Act_UnLockCom"));

    // Over the locked one: the page menu (a locked component takes no right click) with unlock.
    RightClick(pw->viewport(), ViewportPoint(QPointF(110, 110)));
    ASSERT_TRUE(menus->Pop_WorkPageContent->isVisible());
    // The menu remembers which locked component lay under the pointer when it opened. Each opening
    // sets this anew: the click on the empty page further down resets it to null.
    EXPECT_EQ(menus->LockComInCurrentPos(), locked);
    EXPECT_TRUE(unlock->isVisible());
    menus->Pop_WorkPageContent->close();
    // Over the empty page: no unlock.
    RightClick(pw->viewport(), ViewportPoint(QPointF(700, 500)));
    EXPECT_EQ(menus->LockComInCurrentPos(), nullptr);
    EXPECT_FALSE(unlock->isVisible());
    menus->Pop_WorkPageContent->close();

    // The click on the empty page has cleared the remembered component, so the menu is opened over
    // the locked one again. Unlock then runs after the menu has closed and still finds its target.
    RightClick(pw->viewport(), ViewportPoint(QPointF(110, 110)));
    menus->Pop_WorkPageContent->close();
    unlock->trigger();
    EXPECT_FALSE(locked->Locked());
    EXPECT_FALSE(root->GetComByID(QStringLiteral("F"), false)->Locked());
    // Unlocking is one undo step, so a single undo locks the component again.
    pw->UndoManager()->Undo();
    EXPECT_TRUE(locked->Locked());
}

TEST_F(MainPopupMenusTest, AFragmentImportedFromThePageMenuLandsAtTheMenusPoint)
{
    using pagexml::Control;
    TFrm_Main &w = Open([](TZorvDocument *D) {
        pugi::xml_node controls = D->GetAllPages().at(0)->PageDocument()->ControlsData();
        pagexml::AppendControls(controls, Control("A", "Image", 0, 20, 30));
        D->GetAllPages().at(0)->SetIsModified(true);
    });
    TZorvPageWorker *pw = w.PageWorker();
    TZorvGroup *root = pw->RootGroup();
    root->SelOneItem(root->GetComByID(QStringLiteral("A"), false));
    const QString file = Dir.filePath(QStringLiteral("one.cx"));
    // The answer for the save dialog must be queued before the export entry is clicked, because
    // the dialog is asked for while ClickMenuPath is still running.
    Dialogs.SaveAnswers << file;
    QCoreApplication::processEvents();
    // The component menu's export entry writes the selection.
    TMainPopupMenus *menus = w.PopupMenus();
    // The image starts at (20, 30), so the click at (25, 35) lies just inside it and opens the
    // component menu, not the page menu.
    RightClick(pw->viewport(), ViewportPoint(QPointF(25, 35)));
    ASSERT_TRUE(menus->Pop_coms->isVisible());
    ASSERT_TRUE(menus->Mu_AddToFragment1->isEnabled());
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_coms, {QStringLiteral("Mu_AddToFragment1")}));
    ASSERT_TRUE(QFile::exists(file));
    // The count is taken after the export, so the one component added below can come only from the
    // import.
    const int before = root->GetComCount();

    RightClick(pw->viewport(), ViewportPoint(QPointF(300, 250)));
    ASSERT_TRUE(menus->Pop_WorkPageContent->isVisible());
    Dialogs.OpenAnswers << file;
    // The entry runs as the menu closes, before the next turn of the event loop.
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_WorkPageContent, {QStringLiteral("Mu_AddFromFragment1")}));
    // No events are processed between the click and this check. The import must already have used
    // the menu's point, which is only certain while the command still counts as run from the menu.
    ASSERT_EQ(root->GetComCount(), before + 1);
    EXPECT_EQ(root->Items().last()->pos(), QPointF(300, 250));
    QCoreApplication::processEvents();
    // The mark that a command runs from the menu is dropped by the event loop, so it is read only
    // after the events were processed. Left set, it would make later commands use an old menu
    // point.
    EXPECT_FALSE(menus->IsRunningFromMenu());
}

TEST_F(MainPopupMenusTest, TheOrderAndImageSubmenusOfTheComponentMenuRunTheirCommands)
{
    using pagexml::SizedControl;
    // An image without a picture at the bottom, a button over it at the top.
    TFrm_Main &w = Open([](TZorvDocument *D) {
        pugi::xml_node controls = D->GetAllPages().at(0)->PageDocument()->ControlsData();
        pagexml::AppendControls(controls, SizedControl("A", "Image", 0, 20, 30, 100, 80)
                                              + SizedControl("B", "Button", 1, 300, 30, 80, 30));
        D->GetAllPages().at(0)->SetIsModified(true);
    });
    TZorvPageWorker *pw = w.PageWorker();
    TZorvGroup *root = pw->RootGroup();
    TZorvComponent *image = root->GetComByID(QStringLiteral("A"), false);
    TZorvComponent *button = root->GetComByID(QStringLiteral("B"), false);
    TMainPopupMenus *menus = w.PopupMenus();
    // The order numbers start at 0 for the bottom component. The image at 0 cannot sink further,
    // so the move-down action must be off while the button sits above it at 1.
    ASSERT_EQ(image->ZOrder(), 0);
    // Over the image: its fit submenu shows, off without a picture to fit to; it sinks no further.
    RightClick(pw->viewport(), ViewportPoint(QPointF(60, 70)));
    ASSERT_TRUE(menus->Pop_coms->isVisible());
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{image});
    EXPECT_TRUE(menus->Mu_Sp_ImageComFit->isVisible());
    EXPECT_FALSE(menus->Mu_Sp_ImageComFit->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("Act_MoveDownLayer"))->isEnabled());
    // One image: no group entry, nor its separator; set as master with its separator.
    auto entry = [menus](const char *AName) {
        for (QAction *a : menus->Pop_coms->actions())
            if (a->objectName() == QLatin1String(AName))
                return a;
        return static_cast<QAction *>(nullptr);
    };
    // These entries must exist before their visibility is read, since the lookup can return null.
    ASSERT_TRUE(entry("Mu_Sp_Group") && entry("MenuItem_Sp_Master") && entry("Act_UnMaster"));
    EXPECT_FALSE(entry("Mu_Sp_Group")->isVisible());
    EXPECT_FALSE(entry("Act_Group")->isVisible());
    EXPECT_TRUE(entry("MenuItem_Sp_Master")->isVisible());
    EXPECT_TRUE(entry("Act_Master")->isVisible());
    EXPECT_FALSE(entry("Act_UnMaster")->isVisible());
    for (QAction *a : menus->Pop_coms->actions())
        EXPECT_TRUE(a->isSeparator() || !a->text().isEmpty()) << a->objectName().toStdString();
    zvtest::SaveShot(menus->Pop_coms->grab(), QStringLiteral("component-menu-image.png"));
    // Up one step through the up submenu: over the button.
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_coms, {QStringLiteral("Mu_UpLayer"), QStringLiteral("Act_MoveUpLayer")}));
    EXPECT_FALSE(menus->Pop_coms->isVisible());
    // With two components, one step up swaps them: the image goes from 0 to 1 and the button from
    // 1 to 0. Both numbers are checked, so two components with the same order would be noticed.
    EXPECT_EQ(image->ZOrder(), 1);
    EXPECT_EQ(button->ZOrder(), 0);
    // The button: no fit submenu; to the front through the up submenu, then to the back.
    RightClick(pw->viewport(), ViewportPoint(QPointF(330, 40)));
    ASSERT_TRUE(menus->Pop_coms->isVisible());
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{button});
    EXPECT_FALSE(menus->Mu_Sp_ImageComFit->isVisible());
    // The button is at 0 after the swap, so bringing it to the front must change it to 1. Had it
    // still been on top, this check would prove nothing.
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_coms, {QStringLiteral("Mu_UpLayer"), QStringLiteral("Act_BringToFront")}));
    EXPECT_EQ(button->ZOrder(), 1);
    // Running an entry closes the menu, so it has to be opened again for the next command.
    RightClick(pw->viewport(), ViewportPoint(QPointF(330, 40)));
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_coms, {QStringLiteral("Mu_DownLayer"), QStringLiteral("Act_SendToBack")}));
    EXPECT_EQ(button->ZOrder(), 0);
    // Undo puts the order back step by step.
    pw->UndoManager()->Undo();
    // Only the last command is undone: sending to the back had moved the button from 1 to 0, and
    // one undo returns it to 1 without touching the earlier steps.
    EXPECT_EQ(button->ZOrder(), 1);
}

TEST_F(MainPopupMenusTest, ConvertingToAPopupPanelFromTheComponentMenuIsUndoneInOneStep)
{
    using pagexml::SizedControl;
    TFrm_Main &w = Open([](TZorvDocument *D) {
        pugi::xml_node controls = D->GetAllPages().at(0)->PageDocument()->ControlsData();
        pagexml::AppendControls(controls, SizedControl("B", "Button", 0, 300, 30, 80, 30));
        D->GetAllPages().at(0)->SetIsModified(true);
    });
    TZorvPageWorker *pw = w.PageWorker();
    TZorvGroup *root = pw->RootGroup();
    // The list is read anew on each call and holds only the components directly on the page. A
    // button moved into a panel therefore disappears from it.
    auto kinds = [root] {
        QStringList out;
        for (TZorvComponent *c : root->Items())
            out << c->TypeID();
        return out;
    };
    RightClick(pw->viewport(), ViewportPoint(QPointF(330, 40)));
    ASSERT_TRUE(w.PopupMenus()->Pop_coms->isVisible());
    ASSERT_TRUE(zvtest::ClickMenuPath(w.PopupMenus()->Pop_coms, {QStringLiteral("Act_TranstoPopupPanel")}));
    ASSERT_EQ(kinds(), QStringList{QStringLiteral("PopupPanel")}) << "the button went into a new panel";
    // One Ctrl+Z on the canvas: the button is back where it was and the panel gone.
    pw->setFocus();
    QTest::keyClick(pw, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("Button")});
    // The button is looked up again by its ID and no earlier pointer is used, since converting and
    // undoing may replace the component object.
    TZorvComponent *back = root->GetComByID(QStringLiteral("B"), false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pos(), QPointF(300, 30));
    // And one redo makes the panel again.
    QTest::keyClick(pw, Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("PopupPanel")});
}

// The page has a single button and a group holding two more, so the same entry can be tried at
// both levels. The children's positions count from the group's corner: C1 at (0, 0) lies at (400,
// 100) on the page.
TEST_F(MainPopupMenusTest, MasterIsOfferedForComponentsOfThePageItselfOnly)
{
    TFrm_Main &w = Open([](TZorvDocument *D) {
        pugi::xml_node controls = D->GetAllPages().at(0)->PageDocument()->ControlsData();
        pagexml::AppendControls(controls, pagexml::SizedControl("A", "Button", 0, 100, 100, 80, 30)
                                              + pagexml::SizedControl("G", "__group__", 0, 400, 100, 200, 100,
                                                                      pagexml::SizedControl("C1", "Button", 0, 0, 0, 80, 30)
                                                                          + pagexml::SizedControl("C2", "Button", 0, 100, 50, 80, 30)));
        D->GetAllPages().at(0)->SetIsModified(true);
    });
    TZorvPageWorker *pw = w.PageWorker();
    TMainPopupMenus *menus = w.PopupMenus();
    QAction *master = w.Action(QStringLiteral("Act_Master"));
    // The button covers x 100 to 180 and y 100 to 130, so this point hits it while the root is
    // still the active group.
    RightClick(pw->viewport(), ViewportPoint(QPointF(120, 110)));
    ASSERT_TRUE(menus->Pop_coms->isVisible());
    EXPECT_TRUE(master->isEnabled());
    menus->Pop_coms->close();
    // Inside an edited group the entry is off.
    auto *group = qobject_cast<TZorvGroup *>(pw->RootGroup()->GetComByID(QStringLiteral("G"), false));
    ASSERT_NE(group, nullptr);
    // Editing the group makes it the active one, and that changes what ViewportPoint means: (20,
    // 10) below is now inside the group, on C1, and equals (420, 110) on the page.
    pw->EditGroup(group, true);
    ASSERT_EQ(pw->ActiveGroup(), group);
    RightClick(pw->viewport(), ViewportPoint(QPointF(20, 10)));
    ASSERT_TRUE(menus->Pop_coms->isVisible());
    // The click must have selected one component inside the group. Without this check the master
    // entry could be off simply because nothing was selected.
    ASSERT_EQ(group->SelItems().size(), 1);
    EXPECT_FALSE(master->isEnabled());
    menus->Pop_coms->close();
}

TEST_F(MainPopupMenusTest, MoveToFollowsCutAndTheLockEntriesShowForATeamProjectOnly)
{
    TFrm_Main &w = Open();
    TMainPopupMenus *menus = w.PopupMenus();
    auto *tree = w.ProjectTreeHost()->findChild<TZorvTreeView *>();
    ASSERT_TRUE(tree);
    TZorvPage *second = Doc()->GetAllPages().at(1);
    // CanCut is expected for both Cut and Move to, because moving a page takes it away from its
    // place just as cutting does.
    struct Case { TZorvProjectType Type; bool CanCut; bool LockEntries; };
    // A team page this user has not locked may not be cut (nor moved).
    for (const Case c : {Case{ptTeamProject, false, true}, Case{ptPersonalProject, true, false}}) {
        // The type is set before the right click because the menu's entries are brought up to date
        // when it opens. The personal case runs last, so the global type ends as personal after
        // the loop.
        CurrentProjectType = c.Type;
        RightClick(tree->viewport(), tree->ItemRect(second).center().toPoint());
        ASSERT_TRUE(menus->Pop_Projects->isVisible()) << int(c.Type);
        // The project type is added to the failure message as a number, since both rounds run the
        // same checks and the line alone would not tell them apart.
        EXPECT_EQ(menus->ProjectItem(QStringLiteral("Mu_ProjectCut"))->isEnabled(), c.CanCut) << int(c.Type);
        EXPECT_EQ(menus->ProjectItem(QStringLiteral("Mu_ProjectMoveTo"))->isEnabled(), c.CanCut) << int(c.Type);
        for (const char *name : {"Mu_ProjectLockPage", "Mu_ProjectUnLockPage", "Mu_ProjectUnLockAllPages", "Mu_Sp_LockPage"})
            EXPECT_EQ(menus->ProjectItem(QString::fromLatin1(name))->isVisible(), c.LockEntries) << name;
        menus->Pop_Projects->close();
    }
}

} // namespace
