// The "My libraries" panel on an account store of the test: drawers, grid, pointer,
// keys, in-place rename, menus and search, driven with input events.

#include "../assets/UserLibTestSupport.h"

#include "ScopedLanguage.h"
#include "UserLibTestWidgets.h"
#include "ZvLocalService.h"

#include <panels/FrameUserLibs.h>

#include <controls/UEntryLimits.h>
#include <controls/VaskControls.h>
#include <controls/VaskDrawers.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSearchEdit.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace userlibtest;

namespace {

/** What the panel raised through the manager's events. */
struct TRaised
{
    // A null entry is meaningful: a press beside the components adds one to StartDrag, and a
    // release too far from the press adds one to EndDrag. The tests therefore check both the size
    // and the content.
    QList<TZorvUserLibComAsset *> StartDrag, EndDrag, DbClick, Search;
    QList<TZorvUserLibAsset *> ImportImages;
};

// Each test gets its own account, folder and manager. The manager's events are recorded in Raised,
// and the panel is built only by ShowPanel(), so a test can prepare libraries and options
// beforehand.
class UserLibPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TAppOption *o = GetAppOption();
        FOldIndex = o->UserLibOpenedIndex;
        FOldGuid = o->UserLibAddComLibGuid;
        // The panel opens the drawer at the stored index. Zero makes the first drawer open in
        // every test that does not set another value, whatever an earlier test left behind.
        o->UserLibOpenedIndex = 0;
        ASSERT_TRUE(Manager.Load(Account.CurrentUser().Email));
        FOldWidgets = SetUserLibWidgets(&Widgets);
        TZorvUserLibEvent *e = Manager.Event();
        // The handlers capture the fixture and write to Raised. They belong to Manager, a member
        // of the same fixture, so they do not outlive what they write to.
        e->OnComStartDragEvent = [this](QObject *, TZorvUserLibComAsset *c) { Raised.StartDrag << c; };
        e->OnComEndDragEvent = [this](QObject *, TZorvUserLibComAsset *c) { Raised.EndDrag << c; };
        e->OnComDbClickEvent = [this](TZorvUserLibComAsset *c) { Raised.DbClick << c; };
        e->OnComSearchEvent = [this](TZorvUserLibComAsset *c) { Raised.Search << c; };
        e->OnImportImageToLibEvent = [this](TZorvUserLibAsset *l) { Raised.ImportImages << l; };
    }
    void TearDown() override
    {
        // The host is deleted first, so that the panel goes while the manager and the widgets it
        // was built with still exist.
        Host.reset();
        SetUserLibWidgets(FOldWidgets);
        // The dialog hook is static and may hold a lambda that refers to a finished test's local
        // variables. An empty function removes it.
        TFrame_UserLibs::SetLibInfoDialog({});
        TAppOption *o = GetAppOption();
        o->UserLibOpenedIndex = FOldIndex;
        o->UserLibAddComLibGuid = FOldGuid;
    }

    TZorvUserLibGroup *Group() const { return Manager.UserLibGroup(); }

    /** A library with components named as given (the last added shows first). */
    TZorvUserLibAsset *MakeLib(const QString &AName, const QStringList &AComs = {})
    {
        TZorvUserLibAsset *lib = Group()->CreateLib(AName, QString());
        EXPECT_NE(lib, nullptr);
        // Components are added in the given order and the newest comes first, so {"a", "b"} shows
        // as b, a.
        for (const QString &c : AComs)
            EXPECT_NE(lib->AddCom({c, Sheet(), Thumb()}), nullptr);
        return lib;
    }

    /** The panel in a host of that size, built as the manager builds it. */
    TFrame_UserLibs *ShowPanel(QSize ASize = QSize(260, 600))
    {
        // Assigning a new host deletes the previous one together with its panel, so panel pointers
        // from an earlier call are no longer valid.
        Host = std::make_unique<QWidget>();
        Host->resize(ASize);
        Manager.CreateUserLibPanel(Host.get());
        Host->show();
        // The posted layout and show events have to run before a test reads geometry or sends
        // input.
        QCoreApplication::processEvents();
        return Panel();
    }
    // Looked up on each call instead of stored, so the result is null when there is no host.
    TFrame_UserLibs *Panel() const { return Host ? Host->findChild<TFrame_UserLibs *>() : nullptr; }

    /** Resizes the host so that the scroll box is @p AWidth wide. */
    void SetScrollBoxWidth(int AWidth)
    {
        QScrollArea *box = Panel()->ScrollBox();
        // The box grows one for one with the host. If the host is 260 wide and the box 250, asking
        // for 360 gives 260 + 360 - 250 = 370. The assertion below confirms that the layout
        // followed.
        Host->resize(Host->width() + AWidth - box->width(), Host->height());
        QCoreApplication::processEvents();
        ASSERT_EQ(box->width(), AWidth);
    }

    /** A left click on the title of the drawer at @p AIndex, 40 in and 10 down. */
    static void ClickTitle(TFrame_UserLibs *APanel, int AIndex)
    {
        // Titles are painted by the strip and are not widgets, so the click goes to the strip at a
        // point inside the title. A title is 25 high, so 10 down is well within it.
        QTest::mouseClick(APanel->Drawers(), Qt::LeftButton, {}, APanel->Drawers()->TitleRect(AIndex).topLeft() + QPoint(40, 10));
    }
    // The point is in viewport coordinates, so the events that use it must be sent to the list's
    // viewport and not to the list.
    static QPoint Centre(TVaskListBox *AList, int ARow) { return AList->visualItemRect(AList->item(ARow)).center(); }
    static QStringList Shown(TVaskListBox *AList)
    {
        QStringList out;
        // A null list, as there is with no drawer open, gives an empty result. The cast relies on
        // the panel filling its lists with TItemRender items only.
        for (int i = 0; AList && i < AList->count(); ++i)
            out << static_cast<TItemRender *>(AList->item(i))->Name();
        return out;
    }

    TScopedAccount Account{QStringLiteral("panel@example.test")};
    QTemporaryDir Root;
    // Root must be declared before Manager, which takes its path here, and Widgets after it, since
    // it takes Manager's address. Host comes last and so would be destroyed first.
    TZorvUserLibManager Manager{Root.path()};
    TTestLibWidgets Widgets{&Manager};
    TRaised Raised;
    std::unique_ptr<QWidget> Host;

private:
    int FOldIndex = 0;
    QString FOldGuid;
    IUserLibWidgets *FOldWidgets = nullptr;
};

} // namespace

TEST_F(UserLibPanelTest, ShowsOneDrawerPerShownLibraryAndTheStoredOneOpen)
{
    MakeLib(QStringLiteral("Forms"), {QStringLiteral("Field"), QStringLiteral("Button")});
    MakeLib(QStringLiteral("Cards"), {QStringLiteral("Card")});
    TZorvUserLibAsset *hidden = MakeLib(QStringLiteral("Old"));
    // The hidden library stays in the group, so three libraries must give two drawers.
    Group()->ShowLib(hidden->Info().ID, false);
    TFrame_UserLibs *panel = ShowPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Manager.Display(), panel);
    EXPECT_EQ(panel->Lab_LibsTitle->text(), MessageTable[msgUserLibMyLibs]);
    EXPECT_TRUE(panel->Btn_Manager->isVisible());
    EXPECT_TRUE(panel->Btn_Sync->isVisible()); // the sync of every library
    EXPECT_TRUE(panel->MenuItem_Download->isVisible());
    ASSERT_EQ(panel->Drawers()->Count(), 2);
    // Cards was made after Forms and still comes first, so drawer order is not creation order.
    EXPECT_EQ(panel->Drawers()->TitleText(0), QStringLiteral("Cards"));
    EXPECT_EQ(panel->Drawers()->TitleText(1), QStringLiteral("Forms"));
    EXPECT_EQ(panel->Drawers()->TitleRect(0).height(), 25);
    EXPECT_EQ(panel->Drawers()->OpenItemIndex(), 0);
    EXPECT_EQ(Shown(panel->CurrentListBox()), QStringList{QStringLiteral("Card")});
    EXPECT_EQ(panel->CurrentListBox()->property("TagString").toString(), QStringLiteral("AutoDrag"));

    // A click on a title opens that drawer, newest component first, and remembers it.
    ClickTitle(panel, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->Drawers()->OpenItemIndex(), 1);
    EXPECT_EQ(GetAppOption()->UserLibOpenedIndex, 1);
    // Opening a drawer stores two things: its index, and the ID of its library as the target for
    // added components. The list of shown libraries has the same order as the drawers, which is
    // why index 1 finds the right one.
    EXPECT_EQ(GetAppOption()->UserLibAddComLibGuid, Group()->ShowUserLibList().at(1)->Info().ID);
    EXPECT_EQ(Shown(panel->CurrentListBox()), (QStringList{QStringLiteral("Button"), QStringLiteral("Field")}));
    QImage shot = Host->grab().toImage();
    // Kept to look at only when asked for (runs by hand).
    if (const QString dir = qEnvironmentVariable("ZV_SHOT_DIR"); !dir.isEmpty())
        shot.save(QDir(dir).filePath(QStringLiteral("userlib_panel.png")));
    EXPECT_FALSE(shot.isNull());
}

TEST_F(UserLibPanelTest, TheGridHasAColumnPer120PixelsOfTheScrollBoxAndOneMore)
{
    MakeLib(QStringLiteral("Grid"), {"a", "b", "c", "d", "e", "f", "g"});
    TFrame_UserLibs *panel = ShowPanel();
    struct TCase
    {
        int Width;
        int Columns;
    };
    // The column count is width / 120 in whole numbers, plus one: 360 gives 3 + 1 = 4, 359 gives 2
    // + 1 = 3, 240 gives 3 and 239 gives 2. The widths lie on both sides of each step.
    for (const TCase &c : {TCase{360, 4}, TCase{359, 3}, TCase{240, 3}, TCase{239, 2}}) {
        SetScrollBoxWidth(c.Width);
        // The list is fetched again on each pass, so no pointer is kept across a resize.
        TVaskListBox *list = panel->CurrentListBox();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->property("Columns").toInt(), c.Columns) << c.Width;
        // The first row holds exactly that many cells; seven components take ceil(7 / n) rows.
        const int top = list->visualItemRect(list->item(0)).top();
        int inRow = 0;
        // Items in the first row share the top edge of item 0, so counting equal tops measures the
        // real layout and not just the property.
        for (int i = 0; i < list->count(); ++i)
            inRow += list->visualItemRect(list->item(i)).top() == top ? 1 : 0;
        EXPECT_EQ(inRow, c.Columns) << c.Width;
        // Adding n - 1 before dividing rounds up. Seven components in 4 columns take 10 / 4 = 2
        // rows or 200 pixels, in 3 columns 3 rows or 300, and in 2 columns 4 rows or 400.
        EXPECT_EQ(panel->ContentHeight(), (7 + c.Columns - 1) / c.Columns * 100) << c.Width;
    }
}

TEST_F(UserLibPanelTest, AnOpenEmptyDrawerTakesTwentyPixelsAndALowScrollBoxScrolls)
{
    MakeLib(QStringLiteral("A"));
    MakeLib(QStringLiteral("B"), {"x", "y", "z", "w"});
    TFrame_UserLibs *panel = ShowPanel(QSize(260, 150));
    // At 240 wide the grid has 240 / 120 + 1 = 3 columns, which the row count further down depends
    // on.
    SetScrollBoxWidth(240);
    ASSERT_EQ(panel->Drawers()->OpenItemIndex(), 0);
    EXPECT_EQ(panel->ContentHeight(), 20);
    const int box = panel->ScrollBox()->viewport()->height();
    // The empty drawer and two titles need 20 + 50 = 70 pixels. The box must be higher than that,
    // or the next check would not show that the strip stretches to fill it.
    ASSERT_GT(box, 20 + 2 * 25);
    EXPECT_EQ(panel->Drawers()->height(), box); // room enough: the accordion fills the box

    // Four components in three columns: two rows, more than the box holds.
    ClickTitle(panel, 1);
    QCoreApplication::processEvents();
    // Four components in three columns give (4 + 2) / 3 = 2 rows of 100 pixels.
    EXPECT_EQ(panel->ContentHeight(), 200);
    // The strip now follows its content: 200 for the rows, 50 for two titles and 10 extra, 260 in
    // all. The list itself takes the rows and the same 10 extra pixels.
    EXPECT_EQ(panel->Drawers()->height(), 200 + 2 * 25 + 10);
    EXPECT_EQ(panel->CurrentListBox()->height(), 200 + 10);

    // Closing it leaves the titles only.
    ClickTitle(panel, 1);
    QCoreApplication::processEvents();
    // An index of -1 stands for no open drawer, both in the strip and in the stored option, so the
    // closed state is remembered too.
    EXPECT_EQ(panel->Drawers()->OpenItemIndex(), -1);
    EXPECT_EQ(panel->CurrentListBox(), nullptr);
    EXPECT_EQ(panel->ContentHeight(), 0);
    EXPECT_EQ(GetAppOption()->UserLibOpenedIndex, -1);
}

TEST_F(UserLibPanelTest, TitlesAreDrawnAndHitWhereTheDrawersLie)
{
    MakeLib(QStringLiteral("A"), {"a"});
    MakeLib(QStringLiteral("B"), {"b"});
    MakeLib(QStringLiteral("C"), {"c"});
    TFrame_UserLibs *panel = ShowPanel();
    TZorvDrawerStrip *strip = panel->Drawers();
    ASSERT_EQ(strip->OpenItemIndex(), 0);
    // Up to the open drawer from the top, the later ones against the foot, the grid between.
    EXPECT_EQ(strip->TitleRect(0), QRect(0, 0, strip->width(), 25));
    // In a strip 500 high, the titles after the open drawer would start at 450 and 475. The grid
    // would start at 25 and be 500 - 75 = 425 high, ending exactly where the second title begins.
    EXPECT_EQ(strip->TitleRect(1), QRect(0, strip->height() - 50, strip->width(), 25));
    EXPECT_EQ(strip->TitleRect(2), QRect(0, strip->height() - 25, strip->width(), 25));
    EXPECT_EQ(panel->CurrentListBox()->geometry(), QRect(0, 25, strip->width(), strip->height() - 75));
    const QImage shot = strip->grab().toImage();
    for (int i = 0; i < 3; ++i) {
        const QRect r = strip->TitleRect(i);
        // The column 100 pixels in lies to the right of these one-letter names, so the samples
        // show the line along the top edge and the plain fill, not text.
        EXPECT_EQ(QColor(shot.pixel(r.left() + 100, r.top())).name(), QStringLiteral("#b9b9b9")) << i;
        EXPECT_EQ(QColor(shot.pixel(r.left() + 100, r.center().y())).name(), QStringLiteral("#fafafa")) << i;
        bool inked = false; // the arrow and the name are drawn dark on the panel's colour
        for (int x = 8; x < 40 && !inked; ++x)
            inked = qGray(shot.pixel(x, r.center().y())) < 100;
        EXPECT_TRUE(inked) << i;
    }

    // The cases run on one strip and each starts from what the last one left: drawer 2 opens, the
    // split click leaves it open, a second click closes it, and then drawer 1 opens from the
    // stacked state. Their order cannot be changed.
    struct TCase
    {
        int Press;
        int Release;
        int Opened;
    };
    // The foot title opens; pressing on one title and letting go on another opens nothing;
    // the open title closes its drawer, and with none open the titles stack from the top.
    for (const TCase &c : {TCase{2, 2, 2}, TCase{0, 1, 2}, TCase{2, 2, -1}, TCase{1, 1, 1}}) {
        // Titles move when a drawer opens or closes, so their rectangles are read anew for each
        // case, both before the press.
        const QPoint press = strip->TitleRect(c.Press).center();
        const QPoint release = strip->TitleRect(c.Release).center();
        QTest::mousePress(strip, Qt::LeftButton, {}, press);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, release);
        QCoreApplication::processEvents();
        EXPECT_EQ(strip->OpenItemIndex(), c.Opened) << c.Press << "," << c.Release;
        EXPECT_EQ(GetAppOption()->UserLibOpenedIndex, c.Opened) << c.Press << "," << c.Release;
        if (c.Opened < 0) {
            // With no drawer open, the titles stack at 0, 25 and 50.
            EXPECT_EQ(strip->TitleRect(2), QRect(0, 50, strip->width(), 25));
            EXPECT_EQ(panel->CurrentListBox(), nullptr);
        } else {
            // Each library holds one component named with its own letter in lower case, so the
            // shown name proves that the right library's grid is open.
            EXPECT_EQ(Shown(panel->CurrentListBox()), QStringList{Group()->ShowUserLibList().at(c.Opened)->Info().Name.toLower()});
        }
    }
    // A click on the open grid is the grid's, not a title's.
    QTest::mouseClick(panel->CurrentListBox()->viewport(), Qt::LeftButton, {}, QPoint(200, 5));
    // The last case left drawer 1 open, and a click inside its grid must not change that.
    EXPECT_EQ(strip->OpenItemIndex(), 1);

    // The library menu opens from any title, where it was asked for; elsewhere it does not.
    const QPoint onTitle = strip->TitleRect(0).center();
    // The event carries the point twice: in the strip's coordinates, to find the title, and in
    // screen coordinates, where the menu is expected to appear.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onTitle, strip->mapToGlobal(onTitle));
    QApplication::sendEvent(strip, &menu);
    EXPECT_TRUE(panel->Pop_UserLib->isVisible());
    EXPECT_EQ(panel->Pop_UserLib->pos(), strip->mapToGlobal(onTitle));
    // Closed here so that the visibility check at the end can only reflect the second event.
    panel->Pop_UserLib->close();
    // Five pixels under the open title lies in the grid's area, though the event is sent to the
    // strip itself. The assertion makes sure that the point does not reach the next title.
    const QPoint below(10, strip->TitleRect(1).bottom() + 5);
    ASSERT_LT(below.y(), strip->TitleRect(2).top());
    QContextMenuEvent none(QContextMenuEvent::Mouse, below, strip->mapToGlobal(below));
    QApplication::sendEvent(strip, &none);
    EXPECT_FALSE(panel->Pop_UserLib->isVisible());
}

TEST_F(UserLibPanelTest, AGuidOpensItsDrawerAndAStoredIndexPastTheDrawersOpensNone)
{
    MakeLib(QStringLiteral("A"), {"a"});
    MakeLib(QStringLiteral("B"), {"b"});
    TZorvUserLibAsset *c = MakeLib(QStringLiteral("C"), {"c1", "c2"});
    TFrame_UserLibs *panel = ShowPanel();
    // The ID decides which drawer opens, even though the stored index still says 0, and the stored
    // index then follows.
    panel->BuildLibrary(true, c->Info().ID);
    EXPECT_EQ(panel->Drawers()->OpenItemIndex(), 2);
    EXPECT_EQ(GetAppOption()->UserLibOpenedIndex, 2);
    EXPECT_EQ(Shown(panel->CurrentListBox()), (QStringList{"c2", "c1"}));
    // Without a refresh too.
    panel->BuildLibrary(false, Group()->ShowUserLibList().at(1)->Info().ID);
    EXPECT_EQ(panel->Drawers()->OpenItemIndex(), 1);
    EXPECT_EQ(GetAppOption()->UserLibOpenedIndex, 1);

    // Three drawers make 0 to 2 valid. The cases take the first index past the end, one far past
    // it, an unknown ID that does not rescue a bad index, and the stored closed state. None may
    // fall back to some other drawer.
    struct TCase
    {
        int Stored;
        QString Guid;
    };
    for (const TCase &k : {TCase{3, QString()}, TCase{7, QString()}, TCase{7, QStringLiteral("no-such-library")},
                           TCase{-1, QString()}}) {
        // Set again for each case, because building the panel can itself change the stored index.
        GetAppOption()->UserLibOpenedIndex = k.Stored;
        panel->BuildLibrary(true, k.Guid);
        EXPECT_EQ(panel->Drawers()->OpenItemIndex(), -1) << k.Stored;
        EXPECT_EQ(panel->CurrentListBox(), nullptr) << k.Stored;
        EXPECT_EQ(panel->Drawers()->Count(), 3);
    }
}

TEST_F(UserLibPanelTest, AReleaseWithinFourPixelsOfThePressPassesTheComponent)
{
    TZorvUserLibAsset *lib = MakeLib(QStringLiteral("Lib"), {"one"});
    TFrame_UserLibs *panel = ShowPanel();
    TVaskListBox *list = panel->CurrentListBox();
    ASSERT_NE(list, nullptr);
    // An empty starter keeps the press and release from turning into a drag.
    list->DragStarter = [](QListWidgetItem *, const QImage &, QPoint) {};
    TZorvUserLibComAsset *com = lib->AssetList().first();
    const QPoint p = Centre(list, 0);
    struct TCase
    {
        QPoint Move;
        bool Passed;
    };
    // The limit applies to each axis separately. (4, 4) still passes although its straight
    // distance is about 5.7, while (5, 0) and (0, -5) fail by a single pixel.
    for (const TCase &c : {TCase{{0, 0}, true}, TCase{{4, 4}, true}, TCase{{-4, 3}, true}, TCase{{5, 0}, false},
                           TCase{{0, -5}, false}}) {
        // Cleared for each case, since the lists are compared as a whole.
        Raised = {};
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, p + c.Move);
        ASSERT_EQ(Raised.StartDrag, QList<TZorvUserLibComAsset *>{com});
        ASSERT_EQ(Raised.EndDrag.size(), 1);
        // The end event is raised in both cases. A release too far away passes null instead of the
        // component.
        EXPECT_EQ(Raised.EndDrag.first(), c.Passed ? com : nullptr) << c.Move.x() << "," << c.Move.y();
    }
    // A press beside the components starts with none; a double click raises the component.
    Raised = {};
    // Three pixels from the right edge of the viewport is beside the component, so the press
    // starts with null.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() - 3, 5));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() - 3, 5));
    EXPECT_EQ(Raised.StartDrag, QList<TZorvUserLibComAsset *>{nullptr});
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(Raised.DbClick, QList<TZorvUserLibComAsset *>{com});
}

TEST_F(UserLibPanelTest, FTwoWithTwoSelectedDoesNothingAndDeleteRemovesBoth)
{
    TZorvUserLibAsset *lib = MakeLib(QStringLiteral("Lib"), {"a", "b", "c"});
    TFrame_UserLibs *panel = ShowPanel();
    TVaskListBox *list = panel->CurrentListBox();
    ASSERT_EQ(Shown(list), (QStringList{"c", "b", "a"}));
    list->DragStarter = [](QListWidgetItem *, const QImage &, QPoint) {};
    // The file names are taken now, because the assets are gone once Delete has run.
    const QString cFile = lib->AssetList().at(0)->GetFileName();
    const QString bFile = lib->AssetList().at(1)->GetFileName();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Centre(list, 0));
    // Control adds the second row to the selection; a plain click would replace the first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(list, 1));
    ASSERT_EQ(list->selectedItems().size(), 2);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    QCoreApplication::processEvents();
    // Renaming needs exactly one selected component, so F2 must not open an edit box here.
    EXPECT_EQ(panel->RenameEdit(), nullptr);
    EXPECT_EQ(lib->AssetList().size(), 3);

    QTest::keyClick(list, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(Names(lib->AssetList()), QStringList{"a"});
    EXPECT_EQ(Shown(panel->CurrentListBox()), QStringList{"a"});
    EXPECT_FALSE(QFileInfo::exists(cFile));
    EXPECT_FALSE(QFileInfo::exists(bFile));

    // One selected: Delete takes it without asking.
    list = panel->CurrentListBox();
    // The list was fetched again above and is used from here on, because the deletion may have
    // replaced the earlier one.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Centre(list, 0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(lib->AssetList().isEmpty());
    EXPECT_EQ(panel->CurrentListBox()->count(), 0);
}

TEST_F(UserLibPanelTest, AnotherAccountsLibraryTakesNoKeysAndItsMenuIsDisabled)
{
    TZorvUserLibAsset *lib = MakeLib(QStringLiteral("Shared"), {"a"});
    // Ownership is read from the library's e-mail, so a foreign address makes it another
    // account's. It is set before the panel is built.
    lib->Info().OwnerEmail = QStringLiteral("someone@else.test");
    TFrame_UserLibs *panel = ShowPanel();
    TVaskListBox *list = panel->CurrentListBox();
    list->DragStarter = [](QListWidgetItem *, const QImage &, QPoint) {};
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Centre(list, 0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_F2);
    QCoreApplication::processEvents();
    EXPECT_EQ(lib->AssetList().size(), 1);
    EXPECT_EQ(panel->RenameEdit(), nullptr);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, Centre(list, 0), list->viewport()->mapToGlobal(Centre(list, 0)));
    QApplication::sendEvent(list->viewport(), &menu);
    // The menu still opens on a foreign library. What protects its content is that the entries
    // which would change it are disabled.
    EXPECT_TRUE(panel->Pop_MyLib->isVisible());
    EXPECT_FALSE(panel->MenuItem_Rename->isEnabled());
    EXPECT_FALSE(panel->MenuItem_Delete->isEnabled());
    EXPECT_FALSE(panel->MenuItem_ImportPictures->isEnabled());
    panel->Pop_MyLib->close();
}

// A component name longer than the rename box's limit (an older library's) is
// shown whole and left whole by a rename that changes nothing; typing stops at
// the limit and says so, and Return takes what the box holds.
TEST_F(UserLibPanelTest, ALongNameIsNeverCutAndTypingPastTheLimitIsSaid)
{
    // The expected note is compared as text, so the language must be loaded and fixed for this
    // test.
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    // Eighty characters against a limit of 50. The two halves use different letters, so a cut at
    // either end would show.
    const QString longName = QString(40, QLatin1Char('L')) + QString(40, QLatin1Char('N'));
    TZorvUserLibAsset *lib = MakeLib(QStringLiteral("Lib"), {"Box"});
    // The name is written straight into the asset and so bypasses the limit of the edit box, as a
    // name from an older library would.
    lib->AssetList().first()->Info().Name = longName;
    TFrame_UserLibs *panel = ShowPanel();
    TVaskListBox *list = panel->CurrentListBox();
    list->DragStarter = [](QListWidgetItem *, const QImage &, QPoint) {};
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Centre(list, 0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    QLineEdit *edit = panel->RenameEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), longName);
    QTest::keyClick(edit, Qt::Key_Return);
    // The rename does not run inside the key press but from a timer after it. Letting the due
    // timers pass first gives the unchanged name below its meaning.
    ASSERT_TRUE(zvtest::PassTimersDueWithin(40)); // a rename would have run
    EXPECT_EQ(lib->AssetList().first()->Info().Name, longName);

    QTest::keyClick(list, Qt::Key_F2);
    edit = panel->RenameEdit();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    // Of the 55 typed characters the last five are refused, and what was typed before them stays.
    QTest::keyClicks(edit, QString(55, QLatin1Char('n')));
    EXPECT_EQ(edit->text(), QString(50, QLatin1Char('n')));
    ASSERT_NE(TFieldNote::Current(), nullptr);
    EXPECT_EQ(TFieldNote::Current()->Text(), FormatMsg(msgTextEntryTooLong, {50}));
    QTest::keyClick(edit, Qt::Key_Return);
    // The rename runs once the box has finished its own key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lib->AssetList().first()->Info().Name != longName; }, 10000));
    EXPECT_EQ(lib->AssetList().first()->Info().Name, QString(50, QLatin1Char('n')));
    // The note is reached through a static accessor and not through the panel, so it is hidden
    // here to keep it out of the next test.
    TFieldNote::Hide();
}

TEST_F(UserLibPanelTest, RenamingInPlaceGivesANewIdAndTheSameNameChangesNothing)
{
    TZorvUserLibAsset *lib = MakeLib(QStringLiteral("Lib"), {"Box"});
    TFrame_UserLibs *panel = ShowPanel();
    TVaskListBox *list = panel->CurrentListBox();
    list->DragStarter = [](QListWidgetItem *, const QImage &, QPoint) {};
    const QString oldID = lib->AssetList().first()->Info().ID;
    // The raw bytes of the index are kept, so the test can show that an unchanged name does not
    // alter the stored file at all.
    const QByteArray index = ReadAll(lib->GetIndexPath());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Centre(list, 0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    QLineEdit *edit = panel->RenameEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("Box"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Box"));
    EXPECT_EQ(TextLengthLimit(edit), 50);
    // The count of builds tells a rename that ran from one that was skipped; it is compared again
    // after the real rename.
    const int builds = panel->BuildCount();
    // The whole name is selected when the box opens, so typing replaces it. The blanks around "
    // Box " are trimmed, which leaves the old name and nothing to do.
    QTest::keyClicks(edit, QStringLiteral(" Box "));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(zvtest::PassTimersDueWithin(40)); // a rename would have run
    EXPECT_EQ(panel->RenameEdit(), nullptr);
    EXPECT_EQ(panel->BuildCount(), builds);
    EXPECT_EQ(lib->AssetList().first()->Info().ID, oldID);
    EXPECT_EQ(ReadAll(lib->GetIndexPath()), index);

    // Escape keeps the name; a new name through the component menu renames it.
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_NE(panel->RenameEdit(), nullptr);
    QTest::keyClicks(panel->RenameEdit(), QStringLiteral("Gone"));
    QTest::keyClick(panel->RenameEdit(), Qt::Key_Escape);
    // Escape must not leave a rename waiting either, so the due timers are allowed to run before
    // the name is checked.
    ASSERT_TRUE(zvtest::PassTimersDueWithin(40)); // a rename would have run
    EXPECT_EQ(lib->AssetList().first()->Info().Name, QStringLiteral("Box"));

    QContextMenuEvent menu(QContextMenuEvent::Mouse, Centre(list, 0), list->viewport()->mapToGlobal(Centre(list, 0)));
    QApplication::sendEvent(list->viewport(), &menu);
    ASSERT_TRUE(panel->Pop_MyLib->isVisible());
    EXPECT_TRUE(panel->MenuItem_Rename->isEnabled());
    panel->Pop_MyLib->close();
    // The action is triggered directly once the menu is closed. The right click kept the
    // selection, so it still applies to Box.
    panel->MenuItem_Rename->trigger();
    ASSERT_NE(panel->RenameEdit(), nullptr);
    QTest::keyClicks(panel->RenameEdit(), QStringLiteral("  Panel  "));
    QTest::keyClick(panel->RenameEdit(), Qt::Key_Enter);
    // The rename runs once the box has finished its own key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->BuildCount() > builds; }, 10000));
    ASSERT_EQ(lib->AssetList().size(), 1);
    EXPECT_EQ(lib->AssetList().first()->Info().Name, QStringLiteral("Panel"));
    // A rename gives the component a new ID in place of the old one, so an ID kept from before no
    // longer finds it.
    EXPECT_NE(lib->AssetList().first()->Info().ID, oldID);
    EXPECT_EQ(Shown(panel->CurrentListBox()), QStringList{"Panel"});
}

TEST_F(UserLibPanelTest, RenamingADeeplyNestedComponentWritesNoMoreThanItTookIn)
{
    // A download or an import may bring a component nested thousands deep. Written back with
    // one more blank per level, its file and the library's index cost the square of the depth:
    // a rename of one 10,000 deep took half a minute and most of a gigabyte.
    TZorvUserLibAsset *lib = MakeLib(QStringLiteral("Lib"), {"Box"});
    // Each level takes 7 bytes, so the nest is 56,000 bytes. Indenting every opening and closing
    // tag by its depth would add 8000 * 7999 blanks, about 64 million, far beyond the slack
    // allowed below.
    const int depth = 8000;
    const QByteArray nest = QByteArray("<g>").repeated(depth) + QByteArray("</g>").repeated(depth);
    const QByteArray deep = "<ComponentLib><control type=\"Rect\" caption=\"Box\"/>" + nest + "</ComponentLib>";
    WriteAll(lib->AssetList().first()->GetFileName(), deep);
    QByteArray index = ReadAll(lib->GetIndexPath());
    // Inserted before the last closing tag, so the nest lies inside the library's element and the
    // index stays well formed.
    index.insert(index.lastIndexOf("</lib>"), nest);
    WriteAll(lib->GetIndexPath(), index);

    TFrame_UserLibs *panel = ShowPanel();
    TVaskListBox *list = panel->CurrentListBox();
    list->DragStarter = [](QListWidgetItem *, const QImage &, QPoint) {};
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Centre(list, 0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_NE(panel->RenameEdit(), nullptr);
    QTest::keyClicks(panel->RenameEdit(), QStringLiteral("Deep"));
    QTest::keyClick(panel->RenameEdit(), Qt::Key_Return);
    // The list must hold one entry before first() is called. The minute is only an upper limit;
    // the wait ends as soon as the name appears.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lib->AssetList().size() == 1 && lib->AssetList().first()->Info().Name == QStringLiteral("Deep"); },
        60000));
    EXPECT_EQ(Shown(panel->CurrentListBox()), QStringList{"Deep"});
    const QByteArray file = ReadAll(lib->AssetList().first()->GetFileName());
    // The 1024 bytes leave room for the new name and ID, but not for blanks that grow with the
    // depth.
    EXPECT_LT(file.size(), deep.size() + 1024);
    EXPECT_TRUE(file.contains("caption=\"Deep\""));
    EXPECT_LT(ReadAll(lib->GetIndexPath()).size(), index.size() + 1024);
}

TEST_F(UserLibPanelTest, TheComponentMenuFollowsTheSelection)
{
    MakeLib(QStringLiteral("Lib"), {"a", "b"});
    TFrame_UserLibs *panel = ShowPanel();
    TVaskListBox *list = panel->CurrentListBox();
    list->DragStarter = [](QListWidgetItem *, const QImage &, QPoint) {};
    struct TCase
    {
        QList<int> Rows;
        bool Rename, Delete;
    };
    // Rename needs exactly one selected component, Delete at least one. Importing pictures depends
    // on the library alone, so it stays enabled in every case.
    for (const TCase &c : {TCase{{}, false, false}, TCase{{0}, true, true}, TCase{{0, 1}, false, true}}) {
        // Cleared so that rows selected for the previous case do not count in this one.
        list->clearSelection();
        for (int r : c.Rows)
            list->item(r)->setSelected(true);
        // A right click on a selected item keeps the selection; beside the items it clears it.
        const QPoint at = c.Rows.isEmpty() ? QPoint(list->viewport()->width() - 3, 5) : Centre(list, c.Rows.first());
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menu);
        ASSERT_TRUE(panel->Pop_MyLib->isVisible());
        EXPECT_EQ(panel->MenuItem_Rename->isEnabled(), c.Rename) << c.Rows.size();
        EXPECT_EQ(panel->MenuItem_Delete->isEnabled(), c.Delete) << c.Rows.size();
        EXPECT_TRUE(panel->MenuItem_ImportPictures->isEnabled());
        panel->Pop_MyLib->close();
    }
    // The import is raised through the manager's event with the library of the open drawer; the
    // panel itself only asks for it.
    panel->MenuItem_ImportPictures->trigger();
    EXPECT_EQ(Raised.ImportImages, QList<TZorvUserLibAsset *>{Group()->ShowUserLibList().first()});
}

TEST_F(UserLibPanelTest, TheLibraryMenuCreatesEditsAndHidesLibraries)
{
    MakeLib(QStringLiteral("Base"), {"a"});
    TFrame_UserLibs *panel = ShowPanel();
    QList<TZorvUserLibAsset *> asked;
    // This stands in for the dialog. A null AEdit means a new library is being made, otherwise it
    // is the one being edited. Only the edit supplies a picture, and returning true accepts the
    // answer.
    TFrame_UserLibs::SetLibInfoDialog([&](QWidget *, TZorvUserLibAsset *AEdit, TUserLibInfoAnswer &AAnswer) {
        asked << AEdit;
        AAnswer.Name = AEdit ? QStringLiteral("Renamed") : QStringLiteral("Icons & more");
        AAnswer.Description = QStringLiteral("d");
        if (AEdit) {
            AAnswer.ThumbChanged = true;
            AAnswer.Thumb = QImage(20, 20, QImage::Format_ARGB32);
            AAnswer.Thumb.fill(Qt::blue);
        }
        return true;
    });
    QTest::mouseClick(panel->Btn_Menu, Qt::LeftButton);
    // The menu is not necessarily up when the click returns, so the test waits for it before
    // reading its entries.
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->Pop_UserLib->isVisible(); }, 10000));
    EXPECT_TRUE(panel->MenuItem_Create->isEnabled());
    EXPECT_TRUE(panel->MenuItem_Edit->isEnabled());
    EXPECT_TRUE(panel->MenuItem_DisplayLib->isChecked());
    // The entry is clicked at its place in the menu, so the whole path of the pointer is covered.
    // The later entries are triggered directly.
    QTest::mouseClick(panel->Pop_UserLib, Qt::LeftButton, {},
                      panel->Pop_UserLib->actionGeometry(panel->MenuItem_Create).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(asked, QList<TZorvUserLibAsset *>{nullptr});
    ASSERT_EQ(panel->Drawers()->Count(), 2);
    TZorvUserLibAsset *made = Group()->ShowUserLibList().at(1);
    EXPECT_EQ(made->Info().Name, QStringLiteral("Icons & more"));
    EXPECT_EQ(panel->Drawers()->OpenItemIndex(), 1); // the new library opens
    EXPECT_EQ(panel->CurrentListBox()->count(), 0);

    // Edit the open one: the name, the flag and the picture reach the store.
    panel->MenuItem_Edit->trigger();
    // Checked before asked.at(1) is read. The dialog must have been given the library that was
    // just created, which is the open one.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(1), made);
    EXPECT_EQ(made->Info().Name, QStringLiteral("Renamed"));
    EXPECT_TRUE(made->Info().IsThumbMotified);
    // The picture is 20 by 20, so (5, 5) lies inside it, and it is read back from disk, not from
    // memory.
    EXPECT_EQ(QImage(made->ThumbFile()).pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(panel->Drawers()->TitleText(1), QStringLiteral("Renamed"));

    // Hide it: its drawer goes, the store keeps it hidden.
    panel->MenuItem_DisplayLib->trigger();
    EXPECT_EQ(panel->Drawers()->Count(), 1);
    // Hiding changes only the show state. The library can still be found in the group and shown
    // again later.
    EXPECT_FALSE(Group()->GetLibShowState(made->Info().ID));
    EXPECT_NE(Group()->FindLib(made->Info().ID), nullptr);
}

TEST_F(UserLibPanelTest, ALibraryMenuWithoutStoreRefusesToCreate)
{
    MakeLib(QStringLiteral("Base"));
    TFrame_UserLibs *panel = ShowPanel();
    int asked = 0;
    // The hook would accept at once if it were called, so a refusal can only come from the panel,
    // before it asks.
    TFrame_UserLibs::SetLibInfoDialog([&](QWidget *, TZorvUserLibAsset *, TUserLibInfoAnswer &) { return ++asked > 0; });
    // Removing the index file takes the store away from under a group that is already loaded.
    QFile::remove(Group()->GetIndexPath());
    panel->MenuItem_Create->trigger();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Group()->ShowUserLibList().size(), 1);
}

TEST_F(UserLibPanelTest, ASearchedComponentIsRaisedWhenPicked)
{
    MakeLib(QStringLiteral("One"), {QStringLiteral("Login form")});
    TZorvUserLibAsset *two = MakeLib(QStringLiteral("Two"), {QStringLiteral("Card"), QStringLiteral("Logout")});
    TFrame_UserLibs *panel = ShowPanel();
    // The adapter covers the components of both libraries, 1 + 2 = 3, so the valid positions are 0
    // to 2 and position 3 gives null.
    EXPECT_EQ(panel->SearchAdapter()->GetCount(), 3);
    EXPECT_EQ(panel->SearchAdapter()->GetItem(3), nullptr);
    TVaskSearchEdit *edit = panel->SearchEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    // Typed in lower case, it must still find "Logout". "Login form" shares only the first three
    // letters and must not match.
    QTest::keyClicks(edit, QStringLiteral("logout"));
    ASSERT_TRUE(QTest::qWaitFor([edit] { return !edit->SearchResults().isEmpty(); }, 10000));
    ASSERT_EQ(edit->SearchResults().size(), 1);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Logout was added last and so comes first in its library. Picking it raises the component
    // even though the other library's drawer is open.
    EXPECT_EQ(Raised.Search, QList<TZorvUserLibComAsset *>{two->AssetList().first()});
}

TEST_F(UserLibPanelTest, AnImportedArchiveOpensInItsDrawer)
{
    TZorvUserLibAsset *lib = MakeLib(QStringLiteral("Source"), {"a", "b"});
    const QString archive = Root.filePath(QStringLiteral("Shared.zvl"));
    ASSERT_TRUE(Group()->ExportLib(lib->Info().ID, archive));
    // This is the path that the test widgets give back when the panel asks for a library file.
    Widgets.LibraryFile = archive;
    TFrame_UserLibs *panel = ShowPanel();
    panel->MenuItem_Import->trigger();
    ASSERT_EQ(panel->Drawers()->Count(), 2);
    // The position depends on how the names sort, so it is looked up. The title comes from the
    // archive's file name, "Shared", and not from the exported library's name, "Source".
    const int open = panel->Drawers()->OpenItemIndex();
    ASSERT_GE(open, 0);
    EXPECT_EQ(panel->Drawers()->TitleText(open), QStringLiteral("Shared"));
    // Added within one second, the two keep the index's order.
    QStringList shown = Shown(panel->CurrentListBox());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"a", "b"}));
    // One message for the whole import, however many components the archive holds.
    EXPECT_EQ(Widgets.Toasts, QStringList{MessageTable[msgUserLibImportLibCompletedHint]});
}
