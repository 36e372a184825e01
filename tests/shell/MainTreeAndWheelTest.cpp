// The project tree, the canvas's wheel and the catalogue as a designer uses them in the
// real window: every way of making a page or folder opens the rename box on the new row
// alone; a click on a row after Ctrl+A selects that row and shows its page; Ctrl and the
// wheel keep the page point under the pointer; components placed by double click step
// on from what the page holds, also after the page was left and opened again.
#include "MainWindowFixture.h"
#include "ManualUiClock.h"
#include "ScopedLanguage.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/ULibItems.h>
#include <controls/VaskControls.h>
#include <controls/VaskListBox.h>
#include <document/UZorvComModels.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPageZoomer.h>
#include <panels/UZorvProjectTree.h>
#include <shell/FrameProjectPanel.h>
#include <shell/UMainPopupMenus.h>

#include "../editor/PageXmlHelpers.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

namespace {

using zvtest::MainWindowFixture;

/** A double click as the system delivers it: press, release, press, double click, release. */
void DoubleClick(QWidget *AWidget, QPoint APoint)
{
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                           QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = t != QEvent::MouseButtonRelease;
        QMouseEvent e(t, QPointF(APoint), AWidget->mapToGlobal(QPointF(APoint)), Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &e);
    }
    QApplication::processEvents();
}

class MainTreeAndWheelTest : public MainWindowFixture
{
protected:
    /** Home, About, Contact and a folder holding Inner and Inner 2; AShape may add more. */
    void Open(const std::function<void(TZorvDocument *)> &AShape = {})
    {
        const QString file = MakeProject(QStringLiteral("tree.zv"), {"Home", "About", "Contact"}, [&](TZorvDocument *D) {
            TZorvModule *folder = D->AddModule(D->GetMainModule(), QStringLiteral("Folder"));
            D->AddPage(folder, QStringLiteral("Inner"));
            D->AddPage(folder, QStringLiteral("Inner 2"));
            if (AShape)
                AShape(D);
        });
        ShowWindow();
        QApplication::setActiveWindow(Window.get());
        Window->OpenProjectFromFile(file, true);
        ASSERT_NE(Window->PageWorker(), nullptr);
        QApplication::processEvents();
    }
    TZorvProjectTree *Tree() const
    {
        return Window->ProjectManager() ? dynamic_cast<TZorvProjectTree *>(Window->ProjectManager()->Display()) : nullptr;
    }
    TZorvAbstractNode *Node(const QString &ATitle) const
    {
        for (TZorvAbstractNode *n : Doc()->MainModule()->GetAllVisibleNodes(false))
            if (n->Title() == ATitle)
                return n;
        return nullptr;
    }
    QSet<QString> NodeIDs() const
    {
        QSet<QString> ids;
        for (TZorvAbstractNode *n : Doc()->MainModule()->GetAllVisibleNodes(false))
            ids << n->ID();
        return ids;
    }
    /** A click on the row's title, as a user makes it. */
    void ClickRow(const QString &ATitle, Qt::KeyboardModifiers AMods = {})
    {
        TZorvTreeViewItem *item = Tree()->FindTreeViewItem(Node(ATitle));
        ASSERT_NE(item, nullptr) << ATitle.toStdString();
        Tree()->scrollToItem(item);
        const QRect r = Tree()->visualItemRect(item);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, AMods, QPoint(r.left() + 30, r.center().y()));
        QApplication::processEvents();
    }
    /** The tree's menu on the row, and the entry clicked. */
    void TreeMenu(const QString &ATitle, const char *AEntry)
    {
        ClickRow(ATitle);
        TZorvTreeViewItem *item = Tree()->FindTreeViewItem(Node(ATitle));
        const QPoint at(Tree()->visualItemRect(item).left() + 30, Tree()->visualItemRect(item).center().y());
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, Tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(Tree()->viewport(), &e);
        QMenu *menu = Window->PopupMenus()->Pop_Projects;
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000));
        ASSERT_TRUE(zvtest::ClickMenuPath(menu, {QString::fromLatin1(AEntry)})) << AEntry;
        menu->close();
        QApplication::processEvents();
        // The window manager gives the window back its activation when the menu goes (the
        // offscreen platform leaves no window active).
        QApplication::setActiveWindow(Window.get());
        QApplication::processEvents();
    }
    /** A key as the focused control gets it. */
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AMods = {})
    {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : Window.get();
        QTest::keyClick(to, AKey, AMods);
        QApplication::processEvents();
    }
    /** Text typed as the system delivers it: a capital comes with its Shift pressed first (a
     *  modifier's own press is made with the keys held before it, its release with them held),
     *  and a key the focused box leaves unused goes on to the box's parents. */
    void TypeAsTheSystemDoes(const QString &AText)
    {
        for (const QChar c : AText) {
            QWidget *to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            const Qt::KeyboardModifiers shift = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
            auto send = [to](QEvent::Type AType, int AKey, Qt::KeyboardModifiers AMods, const QString &AText) {
                QKeyEvent e(AType, AKey, AMods, AText);
                QApplication::sendEvent(to, &e);
            };
            if (c.isUpper())
                send(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, QString());
            send(QEvent::KeyPress, c.toUpper().unicode(), shift, QString(c));
            send(QEvent::KeyRelease, c.toUpper().unicode(), shift, QString(c));
            if (c.isUpper())
                send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, QString());
        }
        QApplication::processEvents();
    }
    /** A right click on the row as the system delivers it; the tree's menu is left open. */
    QMenu *RightClickRow(const QString &ATitle)
    {
        TZorvTreeViewItem *item = Tree()->FindTreeViewItem(Node(ATitle));
        if (!item)
            return nullptr;
        Tree()->scrollToItem(item);
        const QRect r = Tree()->visualItemRect(item);
        const QPoint at(r.left() + 30, r.center().y());
        QTest::mousePress(Tree()->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, Tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(Tree()->viewport(), &e);
        QTest::mouseRelease(Tree()->viewport(), Qt::RightButton, {}, at);
        QMenu *menu = Window->PopupMenus()->Pop_Projects;
        return QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000) ? menu : nullptr;
    }
    QStringList SelectedRows() const
    {
        QStringList rows;
        for (TZorvTreeViewItem *i : Tree()->MultiSelected())
            rows << i->DataSource()->Title();
        for (QTreeWidgetItem *q : Tree()->selectedItems())
            if (!Tree()->MultiSelected().contains(static_cast<TZorvTreeViewItem *>(q)))
                rows << QStringLiteral("(drawn selected) ") + q->text(0);
        return rows;
    }
    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
};

struct TMakeWay
{
    const char *Name;
    std::function<void()> Do;
};

TEST_F(MainTreeAndWheelTest, EveryWayOfMakingAPageOrFolderOpensTheRenameBoxOnTheNewRowAlone)
{
    // Each way starts from About clicked in the tree (the tree has the focus then).
    const TMakeWay ways[] = {
        {"Ctrl+Enter in the tree", [this] { Key(Qt::Key_Return, Qt::ControlModifier); }},
        {"Ctrl+Shift+Enter in the tree",
         [this] { Key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"the menu's new page", [this] { TreeMenu(QStringLiteral("About"), "Mu_ProjectNewPage"); }},
        {"the menu's insert page", [this] { TreeMenu(QStringLiteral("About"), "Mu_InsertPage"); }},
        {"the menu's new sub-page",
         [this] { TreeMenu(QStringLiteral("About"), "Mu_ProjectNewChildPage"); }},
        {"the menu's new folder", [this] { TreeMenu(QStringLiteral("About"), "Mu_ProjectNewModule"); }},
        {"the menu's new sub-folder",
         [this] { TreeMenu(QStringLiteral("About"), "Mu_ProjectNewChildModule"); }},
        {"the panel's new page button",
         [this] { QTest::mouseClick(Window->ProjectPanel()->Btn_NewPage, Qt::LeftButton); }},
        {"the panel's new folder button",
         [this] { QTest::mouseClick(Window->ProjectPanel()->BtnNewFolder, Qt::LeftButton); }},
        {"Ctrl+Enter on the canvas",
         [this] {
             Worker()->setFocus();
             QApplication::processEvents();
             Key(Qt::Key_Return, Qt::ControlModifier);
         }},
    };
    Open();
    int n = 0;
    for (const TMakeWay &way : ways) {
        SCOPED_TRACE(way.Name);
        ClickRow(QStringLiteral("About"));
        ASSERT_EQ(SelectedRows(), QStringList{QStringLiteral("About")});
        const QSet<QString> before = NodeIDs();
        way.Do();
        QSet<QString> made = NodeIDs() - before;
        ASSERT_EQ(made.size(), 1);
        TZorvAbstractNode *node = Doc()->MainModule()->FindNodeByID(*made.begin());
        ASSERT_NE(node, nullptr);
        TZorvTreeViewItem *row = Tree()->FindTreeViewItem(node);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(SelectedRows(), QStringList{node->Title()});
        QLineEdit *box = Tree()->RenameEditor();
        ASSERT_TRUE(box->isVisible()) << "no rename box";
        EXPECT_EQ(Tree()->EditItem(), row);
        EXPECT_EQ(QApplication::focusWidget(), box);
        // What the user types names the new row.
        const QString title = QStringLiteral("Made %1").arg(++n);
        QTest::keyClicks(QApplication::focusWidget(), title);
        Key(Qt::Key_Return);
        EXPECT_EQ(node->Title(), title);
        EXPECT_FALSE(box->isVisible());
        // F2 right after renames the same row again.
        Key(Qt::Key_F2);
        EXPECT_TRUE(box->isVisible()) << "F2 opened no rename box";
        EXPECT_EQ(Tree()->EditItem(), row);
        Key(Qt::Key_Escape);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(node->Title(), title);
    }
}

TEST_F(MainTreeAndWheelTest, AClickOnARowAfterCtrlASelectsThatRowAndShowsItsPage)
{
    Open();
    ClickRow(QStringLiteral("Home"));
    ClickRow(QStringLiteral("Inner"));
    ASSERT_EQ(ShownPage(), QStringLiteral("Inner"));
    // Ctrl+A keeps the rule of a selection made by clicks: the rows beside Inner.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QStringList{QStringLiteral("Inner"), QStringLiteral("Inner 2")}));

    // A click on a selected row selects it alone and shows it.
    ClickRow(QStringLiteral("Inner 2"));
    EXPECT_EQ(SelectedRows(), QStringList{QStringLiteral("Inner 2")});
    EXPECT_EQ(ShownPage(), QStringLiteral("Inner 2"));

    // The same after Ctrl+A on the top rows, and the new page goes beside the row clicked.
    ClickRow(QStringLiteral("About"));
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QStringList{QStringLiteral("About"), QStringLiteral("Home"), QStringLiteral("Contact"),
                                           QStringLiteral("Folder")}));
    ClickRow(QStringLiteral("Contact"));
    EXPECT_EQ(SelectedRows(), QStringList{QStringLiteral("Contact")});
    EXPECT_EQ(ShownPage(), QStringLiteral("Contact"));
    ClickRow(QStringLiteral("Inner 2"));
    Key(Qt::Key_A, Qt::ControlModifier);
    ClickRow(QStringLiteral("Inner"));
    ASSERT_EQ(SelectedRows(), QStringList{QStringLiteral("Inner")});
    const QSet<QString> before = NodeIDs();
    Key(Qt::Key_Return, Qt::ControlModifier);
    const QSet<QString> made = NodeIDs() - before;
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(Doc()->MainModule()->FindNodeByID(*made.begin())->ParentNode(), Node(QStringLiteral("Folder")));

    // A press on the selection followed by a drag still drags them all: Ctrl+click builds
    // the selection, and a press alone keeps it.
    Key(Qt::Key_Escape);
    ClickRow(QStringLiteral("Home"));
    ClickRow(QStringLiteral("About"), Qt::ControlModifier);
    ASSERT_EQ(SelectedRows().size(), 2);
    TZorvTreeViewItem *about = Tree()->FindTreeViewItem(Node(QStringLiteral("About")));
    const QRect r = Tree()->visualItemRect(about);
    QTest::mousePress(Tree()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    EXPECT_EQ(SelectedRows().size(), 2) << "a press on the selection keeps it for a drag";
    QTest::mouseRelease(Tree()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    EXPECT_EQ(SelectedRows(), QStringList{QStringLiteral("About")});
}

TEST_F(MainTreeAndWheelTest, ASlowSecondClickRenamesItsRowAloneAndOnlyIfNothingCameBetween)
{
    Open();
    zvtest::TManualUiClock clock; // click times, for the tree's slow second click
    QLineEdit *box = Tree()->RenameEditor();
    // The wait's end comes when it comes: a slow machine delivers it after what followed.
    const auto waitEnds = [&] {
        if (Tree()->SlowDoubleClickTimer().IsActive())
            Tree()->SlowDoubleClickTimer().Fire();
        QApplication::processEvents();
    };
    ClickRow(QStringLiteral("About"));
    clock.Now += 1000;
    ClickRow(QStringLiteral("About"));
    waitEnds();
    ASSERT_TRUE(box->isVisible()) << "a slow second click renames its row";
    EXPECT_EQ(Tree()->EditItem(), Tree()->FindTreeViewItem(Node(QStringLiteral("About"))));
    EXPECT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Escape);

    struct TCase
    {
        const char *Name;
        std::function<void()> Meanwhile;
    };
    const TCase cases[] = {
        {"a click on another row", [&] { ClickRow(QStringLiteral("Contact")); }},
        {"F2 on the row and its title given", [&] {
             QTest::keyClick(Tree(), Qt::Key_F2);
             QTest::keyClicks(box, QStringLiteral("Team"));
             QTest::keyClick(box, Qt::Key_Return);
         }},
    };
    for (const TCase &c : cases) {
        ClickRow(QStringLiteral("Home"));
        clock.Now += 10000;
        ClickRow(QStringLiteral("About"));
        clock.Now += 1000;
        ClickRow(QStringLiteral("About"));
        c.Meanwhile();
        waitEnds();
        EXPECT_FALSE(box->isVisible()) << c.Name << ": a rename box opened";
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(Tree())) << c.Name;
        if (box->isVisible())
            QTest::keyClick(box, Qt::Key_Escape);
    }
    EXPECT_NE(Node(QStringLiteral("Team")), nullptr);
}

TEST_F(MainTreeAndWheelTest, ARightClickOnARowSelectsItAloneWhateverCameBefore)
{
    // Each way ends with About's row made, renamed or selected; the right click then goes to
    // Home, which is not selected.
    auto renameTo = [this](const QString &ATitle) {
        ASSERT_TRUE(Tree()->RenameEditor()->isVisible());
        Tree()->RenameEditor()->selectAll();
        TypeAsTheSystemDoes(ATitle);
        Key(Qt::Key_Return);
    };
    int n = 0;
    const TMakeWay ways[] = {
        {"Ctrl+Enter in the tree and a title typed",
         [&] {
             ClickRow(QStringLiteral("About"));
             Key(Qt::Key_Return, Qt::ControlModifier);
             renameTo(QStringLiteral("Made By Keys %1").arg(++n));
         }},
        {"F2 and a title typed",
         [&] {
             ClickRow(QStringLiteral("Contact"));
             Key(Qt::Key_F2);
             renameTo(QStringLiteral("Contact Us"));
             Key(Qt::Key_F2);
             renameTo(QStringLiteral("Contact"));
         }},
        {"the menu's new page and a title typed",
         [&] {
             TreeMenu(QStringLiteral("About"), "Mu_ProjectNewPage");
             renameTo(QStringLiteral("Made By Menu %1").arg(++n));
         }},
        {"the panel's new folder button and a title typed",
         [&] {
             ClickRow(QStringLiteral("About"));
             QTest::mouseClick(Window->ProjectPanel()->BtnNewFolder, Qt::LeftButton);
             renameTo(QStringLiteral("Folder By Button %1").arg(++n));
         }},
        {"two rows Ctrl+clicked, then one clicked",
         [&] {
             ClickRow(QStringLiteral("About"));
             ClickRow(QStringLiteral("Contact"), Qt::ControlModifier);
             ClickRow(QStringLiteral("About"));
         }},
        {"Shift+Down from a row",
         [&] {
             ClickRow(QStringLiteral("About"));
             Key(Qt::Key_Down, Qt::ShiftModifier);
         }},
    };
    Open();
    for (const TMakeWay &way : ways) {
        SCOPED_TRACE(way.Name);
        way.Do();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(Tree()->RenameEditor()->isVisible());
        QMenu *menu = RightClickRow(QStringLiteral("Home"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(SelectedRows(), QStringList{QStringLiteral("Home")});
        // The menu offers what a plain click on Home would.
        for (const char *entry : {"Mu_ProjectNewChildPage", "Mu_ProjectNewChildModule", "Mu_ProjectRename",
                                  "Mu_ProjectNewPage", "Mu_ProjectClone", "Mu_ProjectDelete"})
            EXPECT_TRUE(Window->PopupMenus()->ProjectItem(QString::fromLatin1(entry))->isEnabled()) << entry;
        // Escape closes the menu and leaves Home alone selected.
        QTest::keyClick(menu, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(SelectedRows(), QStringList{QStringLiteral("Home")});
        // The menu's new sub-page goes under Home.
        menu = RightClickRow(QStringLiteral("Home"));
        ASSERT_NE(menu, nullptr);
        const QSet<QString> before = NodeIDs();
        ASSERT_TRUE(zvtest::ClickMenuPath(menu, {QStringLiteral("Mu_ProjectNewChildPage")}));
        menu->close();
        QApplication::processEvents();
        const QSet<QString> made = NodeIDs() - before;
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(Doc()->MainModule()->FindNodeByID(*made.begin())->ParentNode(), Node(QStringLiteral("Home")));
        Key(Qt::Key_Escape);
        QApplication::setActiveWindow(Window.get());
    }
}

TEST_F(MainTreeAndWheelTest, KeysTypedIntoTheRenameBoxStayThere)
{
    Open();
    ClickRow(QStringLiteral("About"));
    TZorvTreeViewItem *about = Tree()->FindTreeViewItem(Node(QStringLiteral("About")));
    const QSet<QString> nodes = NodeIDs();
    // Keys a text box leaves unused go up to the tree as the system delivers them: none of
    // them moves the selection, opens another box, deletes a page or starts a multi-selection.
    for (const Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_F2,
                              Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home,
                              Qt::Key_End}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        Key(Qt::Key_F2);
        QLineEdit *box = Tree()->RenameEditor();
        ASSERT_TRUE(box->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), box);
        Boxes.Texts.clear();
        // Alone, then with Shift held (a modifier's own press is made without it).
        for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            QKeyEvent press(QEvent::KeyPress, key, mods);
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, key, mods);
            QApplication::sendEvent(box, &release);
            QApplication::processEvents();
        }
        EXPECT_TRUE(box->isVisible()) << "the box closed";
        EXPECT_EQ(Tree()->EditItem(), about);
        EXPECT_EQ(SelectedRows(), QStringList{QStringLiteral("About")});
        EXPECT_FALSE(Tree()->IsMultiSelectMode());
        EXPECT_EQ(NodeIDs(), nodes);
        EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
        Key(Qt::Key_Escape);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(Node(QStringLiteral("About"))->Title(), QStringLiteral("About"));
    }
}

// A title longer than the rename box takes comes only from a file (one written before the
// limit, or by another program). The box opens on it whole; a rename that leaves it too long
// is refused at the row with the limit, and the title stays; the box closed on the title as
// it was renames nothing and says nothing.
TEST_F(MainTreeAndWheelTest, ARenameThatLeavesATitleTooLongIsRefusedAtTheRowWithTheLimit)
{
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    const int limit = TZorvProjectTree::MaxTitleLength;
    const QString page(limit + 40, QLatin1Char('p')), folder(limit + 20, QLatin1Char('f'));
    Open([&](TZorvDocument *D) {
        D->AddPage(D->GetMainModule(), page);
        D->AddModule(D->GetMainModule(), folder);
    });
    const QString refused = FormatMsg(msgPageTitleTooLong, {limit});
    // The callouts on the window now; the text of those that came besides AOld.
    const auto callouts = [this] {
        QList<QPointer<TPageRenameAlert>> now;
        for (TPageRenameAlert *a : Window->findChildren<TPageRenameAlert *>(Qt::FindDirectChildrenOnly))
            now << a;
        return now;
    };
    const auto newCallout = [&](const QList<QPointer<TPageRenameAlert>> &AOld) {
        QStringList shown;
        for (const QPointer<TPageRenameAlert> &a : callouts())
            if (!AOld.contains(a) && a->isVisible())
                shown << a->TextControl()->text();
        return shown.join(QLatin1Char('|'));
    };
    struct TCase
    {
        const char *Name;
        QString Title;
        bool Shortened; // one character taken off its end; else the box is left as it opened
    };
    const TCase cases[] = {
        {"a page's title shortened but still too long", page, true},
        {"a folder's title shortened but still too long", folder, true},
        {"a page's title left as it was", page, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ClickRow(c.Title);
        Tree()->ClearRenameAlert();
        const QList<QPointer<TPageRenameAlert>> before = callouts();
        Key(Qt::Key_F2);
        QLineEdit *box = Tree()->RenameEditor();
        ASSERT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), c.Title) << "the box shows the title whole";
        if (c.Shortened) {
            Key(Qt::Key_End);
            Key(Qt::Key_Backspace);
            EXPECT_EQ(box->text().size(), c.Title.size() - 1);
        }
        Key(Qt::Key_Return);
        EXPECT_FALSE(box->isVisible());
        ASSERT_NE(Node(c.Title), nullptr) << "the title stays";
        EXPECT_EQ(Tree()->RenameAlertText(), c.Shortened ? refused : QString()) << Tree()->RenameAlertText().toStdString();
        EXPECT_EQ(newCallout(before), c.Shortened ? refused : QString());
        EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    }
}

/** Buttons of 100 x 40 in a grid over the first page, which gets that size. */
std::function<void(TZorvDocument *)> ButtonGrid(QSize ASize)
{
    return [ASize](TZorvDocument *D) {
        TZorvPageDocument *page = D->GetFirstPage()->PageDocument();
        page->SetPageSize(ASize);
        QString controls;
        int z = 0;
        for (int y = 20; y + 40 < ASize.height(); y += 70)
            for (int x = 20; x + 100 < ASize.width(); x += 130) {
                controls += pagexml::SizedControl(QStringLiteral("B%1").arg(z), QStringLiteral("Button"), z, x, y, 100, 40);
                ++z;
            }
        pagexml::AppendControls(page->ControlsData(), controls);
        D->GetFirstPage()->SetIsModified(true);
    };
}

struct TWheelPage
{
    const char *Name;
    TZorvPlatform Platform;
    QSize Size;
    QSize Window;
};

TEST_F(MainTreeAndWheelTest, CtrlAndTheWheelKeepThePagePointUnderThePointer)
{
    ZvRegisterKinds();
    const TWheelPage pages[] = {
        {"a long web page", MtWeb, QSize(1200, 2400), QSize(1200, 800)},
        {"a web page in a large window", MtWeb, QSize(1200, 800), QSize(1600, 1000)},
        {"a phone page in its frame", MtMobile, QSize(375, 667), QSize(1200, 800)},
        {"a phone page in a large window", MtMobile, QSize(375, 667), QSize(1600, 1000)},
    };
    ShowWindow();
    int n = 0;
    for (const TWheelPage &p : pages) {
    SCOPED_TRACE(p.Name);
    const QString file =
        MakeProject(QStringLiteral("wheel-%1.zv").arg(++n), {"Home", "About"}, ButtonGrid(p.Size), p.Platform);
    Window->resize(p.Window);
    QApplication::setActiveWindow(Window.get());
    Window->OpenProjectFromFile(file, true);
    ASSERT_NE(Worker(), nullptr);
    QApplication::processEvents();
    TZorvPageWorker *w = Worker();
    QWidget *vp = w->viewport();
    // Where the pointer rests, as parts of the view's width and height.
    const QPointF spots[] = {{0.5, 0.5}, {0.2, 0.25}, {0.8, 0.75}, {0.1, 0.9}, {0.9, 0.1}, {0.35, 0.6}};
    for (const QPointF spot : spots) {
        SCOPED_TRACE(QStringLiteral("at %1,%2 of the view").arg(spot.x()).arg(spot.y()).toStdString());
        w->SetScaleValue(0.75);
        w->SetPosValue(QPointF(100, 200));
        QApplication::processEvents();
        const QPoint at(int(vp->width() * spot.x()), int(vp->height() * spot.y()));
        const auto pagePoint = [&] { return w->RootGroup()->mapFromScene(w->mapToScene(at)); };
        const QPointF under = pagePoint();
        const auto buttonAt = [&](QPointF APoint) {
            for (TZorvComponent *c : w->RootGroup()->Items())
                if (QRectF(c->pos(), QSizeF(c->Width(), c->Height())).contains(APoint))
                    return c->ID();
            return QString();
        };
        const QString button = buttonAt(under);
        double scale = w->ScaleValue();
        for (int notch : {120, 120, -120, -120, -120}) {
            QWheelEvent wheel(QPointF(at), QPointF(vp->mapToGlobal(at)), QPoint(), QPoint(0, notch), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(vp, &wheel);
            QApplication::processEvents();
            ASSERT_NE(w->ScaleValue(), scale) << "the wheel did not zoom";
            scale = w->ScaleValue();
            // Within a pixel on the screen.
            EXPECT_NEAR(pagePoint().x(), under.x(), 1.0 / scale + 0.01) << "zoom " << scale;
            EXPECT_NEAR(pagePoint().y(), under.y(), 1.0 / scale + 0.01) << "zoom " << scale;
            EXPECT_EQ(buttonAt(pagePoint()), button) << "zoom " << scale;
        }
    }
    Window->CloseProject(false);
    }
}

TEST_F(MainTreeAndWheelTest, DoubleClickedComponentsStepOnFromWhatThePageHoldsAlsoAfterAPageSwitch)
{
    ZvRegisterKinds();
    Open();
    ClickRow(QStringLiteral("Home"));
    TVaskListBox *basic = Window->CatalogueLists().first();
    QListWidgetItem *button = nullptr;
    for (int i = 0; i < basic->count() && !button; ++i)
        if (basic->item(i)->data(LibItemValueRole).toString() == QLatin1String("Button"))
            button = basic->item(i);
    ASSERT_NE(button, nullptr);
    const auto place = [&] {
        DoubleClick(basic->viewport(), basic->visualItemRect(button).center());
        const QList<TZorvComponent *> &items = Worker()->RootGroup()->Items();
        return items.isEmpty() ? QPointF(-1, -1) : items.last()->pos();
    };
    EXPECT_EQ(place(), QPointF(24, 24));
    EXPECT_EQ(place(), QPointF(48, 48));
    ClickRow(QStringLiteral("About"));
    ClickRow(QStringLiteral("Home"));
    ASSERT_EQ(ShownPage(), QStringLiteral("Home"));
    ASSERT_EQ(Worker()->RootGroup()->GetComCount(), 2);
    EXPECT_EQ(place(), QPointF(72, 72)) << "placed over one already on the page";
    // What the page holds decides: the one at the corner moved away frees the corner.
    TZorvComponent *first = Worker()->RootGroup()->Items().first();
    first->SetPoisition(400, 300);
    EXPECT_EQ(place(), QPointF(24, 24));
    EXPECT_EQ(place(), QPointF(96, 96));
    // Another page starts at its own corner.
    ClickRow(QStringLiteral("About"));
    EXPECT_EQ(place(), QPointF(24, 24));
}

} // namespace
