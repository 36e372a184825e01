// The window's pop-up menus: the project tree's menu follows what the tree can
// do (everything off without a project), the component menu shows auto fill and
// the remark entry for one selected component only, and "paste" of the page
// menu lands where the menu was opened.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "ClipboardGuard.h"
#include "EnglishMessageTexts.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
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

namespace {

using zvtest::MainWindowFixture;

class MainPopupMenusTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }
    TFrm_Main &Open(const std::function<void(TZorvDocument *)> &AShape = {})
    {
        const QString file = MakeProject(QStringLiteral("menus.zv"), {"Home", "Second"}, AShape);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
        return w;
    }
    /** A right click as the platform reports it: the context-menu event on the widget. */
    static void RightClick(QWidget *AWidget, QPoint APos)
    {
        QContextMenuEvent e(QContextMenuEvent::Mouse, APos, AWidget->mapToGlobal(APos));
        QApplication::sendEvent(AWidget, &e);
        QCoreApplication::processEvents();
    }
    /** The viewport point of a point of the active group. */
    QPoint ViewportPoint(QPointF AGroupPoint) const
    {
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
    menus->UpdateProjectMenu();
    int items = 0;
    for (QAction *a : menus->Pop_Projects->actions()) {
        if (a->isSeparator())
            continue;
        ++items;
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
    EXPECT_EQ(items, 24);
    for (const char *name : {"Mu_ProjectLockPage", "Mu_ProjectUnLockPage", "Mu_ProjectUnLockAllPages", "Mu_Sp_LockPage"})
        EXPECT_FALSE(menus->ProjectItem(QString::fromLatin1(name))->isVisible()) << name;

    // With a project the right click on the tree opens it, and its entries run the tree's commands.
    w.OpenProjectFromFile(MakeProject(QStringLiteral("tree.zv"), {"Home", "Second"}), true);
    QCoreApplication::processEvents();
    auto *tree = w.ProjectTreeHost()->findChild<TZorvTreeView *>();
    ASSERT_TRUE(tree);
    TZorvPage *second = nullptr;
    for (TZorvPage *page : Doc()->GetAllPages())
        if (page->Title() == QStringLiteral("Second"))
            second = page;
    ASSERT_TRUE(second);
    const QRectF row = tree->ItemRect(second);
    ASSERT_FALSE(row.isEmpty());
    RightClick(tree->viewport(), row.center().toPoint());
    ASSERT_TRUE(menus->Pop_Projects->isVisible());
    EXPECT_TRUE(menus->ProjectItem(QStringLiteral("Mu_ProjectNewPage"))->isEnabled());
    EXPECT_TRUE(menus->ProjectItem(QStringLiteral("Mu_ProjectRename"))->isEnabled());
    EXPECT_TRUE(menus->ProjectItem(QStringLiteral("Mu_ExportFragment"))->isEnabled());
    EXPECT_FALSE(menus->ProjectItem(QStringLiteral("Mu_ProjectPaste"))->isEnabled()); // nothing cut or copied
    EXPECT_FALSE(menus->ProjectItem(QStringLiteral("Mu_ProjectImportPicturePages"))->isVisible());
    EXPECT_FALSE(menus->ProjectItem(QStringLiteral("Mu_ProjectLockPage"))->isVisible());
    EXPECT_EQ(menus->ProjectItem(QStringLiteral("Mu_ProjectRename"))->text(), QStringLiteral("Rename\tF2"));
    EXPECT_EQ(menus->ProjectItem(QStringLiteral("Mu_ProjectPageBack"))->text().section(QLatin1Char('\t'), 1),
              QStringLiteral("Alt+Left"));
    menus->Pop_Projects->close();
    const int before = Doc()->GetAllPageCount();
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
    for (QAction *a : menus->Pop_coms->actions())
        EXPECT_TRUE(a->isSeparator() || !a->text().isEmpty()) << a->objectName().toStdString();
    menus->Pop_coms->close();
    // Its clear entry empties the text area's filled text.
    text->setProperty("MultilineText", QStringLiteral("Filled before"));
    menus->Mu_AutoFill->menu()->findChild<QAction *>(QStringLiteral("Mu_AutoFIllClear"))->trigger();
    EXPECT_EQ(text->property("MultilineText").toString(), QString());

    // Two selected: neither shows, and the click keeps the selection.
    root->AddComToSelItems(image);
    root->SelCurrentItems();
    ASSERT_EQ(root->SelItems().size(), 2);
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
    root->SelNone(false);
    RightClick(pw->viewport(), ViewportPoint(QPointF(410, 110)));
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{image});
    EXPECT_FALSE(menus->Mu_AutoFill->isVisible());
    EXPECT_TRUE(remark->isVisible());
    menus->Pop_coms->close();
}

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
    LockComs(*pw);
    ASSERT_TRUE(locked->Locked());
    root->SelNone(false);
    TMainPopupMenus *menus = w.PopupMenus();
    QAction *unlock = w.Action(QStringLiteral("Act_UnLockCom"));

    // Over the locked one: the page menu (a locked component takes no right click) with unlock.
    RightClick(pw->viewport(), ViewportPoint(QPointF(110, 110)));
    ASSERT_TRUE(menus->Pop_WorkPageContent->isVisible());
    EXPECT_EQ(menus->LockComInCurrentPos(), locked);
    EXPECT_TRUE(unlock->isVisible());
    menus->Pop_WorkPageContent->close();
    // Over the empty page: no unlock.
    RightClick(pw->viewport(), ViewportPoint(QPointF(700, 500)));
    EXPECT_EQ(menus->LockComInCurrentPos(), nullptr);
    EXPECT_FALSE(unlock->isVisible());
    menus->Pop_WorkPageContent->close();

    RightClick(pw->viewport(), ViewportPoint(QPointF(110, 110)));
    menus->Pop_WorkPageContent->close();
    unlock->trigger();
    EXPECT_FALSE(locked->Locked());
    EXPECT_FALSE(root->GetComByID(QStringLiteral("F"), false)->Locked());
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
    Dialogs.SaveAnswers << file;
    QCoreApplication::processEvents();
    w.Action(QStringLiteral("Act_ExportControlFragment"))->trigger();
    ASSERT_TRUE(QFile::exists(file));
    const int before = root->GetComCount();

    RightClick(pw->viewport(), ViewportPoint(QPointF(300, 250)));
    TMainPopupMenus *menus = w.PopupMenus();
    ASSERT_TRUE(menus->Pop_WorkPageContent->isVisible());
    Dialogs.OpenAnswers << file;
    // The entry runs as the menu closes, before the next turn of the event loop.
    menus->Pop_WorkPageContent->close();
    w.Action(QStringLiteral("Act_ImportControlFragment"))->trigger();
    ASSERT_EQ(root->GetComCount(), before + 1);
    EXPECT_EQ(root->Items().last()->pos(), QPointF(300, 250));
    QCoreApplication::processEvents();
    EXPECT_FALSE(menus->IsRunningFromMenu());
}

} // namespace
