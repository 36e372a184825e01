// The icons tab on the built icon libraries: grid columns, clicks and drags
// told apart by distance, the vector frame's lists filled once or again, Enter
// and search in both frames, the hover popup, and the manager's panel.
#include <assets/UIconManager.h>
#include <components/ULibItems.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSearchEdit.h>
#include <foundation/UZorvDataDirs.h>
#include <panels/FrameIconPanel.h>
#include <panels/UZorvIconTagPanel.h>

#include "ScopedLanguage.h"
#include "ZvLocalService.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// What the manager reports, in order of arrival. Searches holds icons to be placed, Starts those
// pressed, Ends those released; a null in Ends stands for a release too far from its press. The
// pointers belong to the manager's libraries and are valid as long as those are loaded.
struct TEventLog
{
    QList<TZorvBaseIconAsset *> Searches;
    QList<TZorvBaseIconAsset *> Starts;
    QList<TZorvBaseIconAsset *> Ends;
};

// Each test gets its own manager, window and panel. The manager's callbacks write into Log, and
// tests that click just to select a cell empty Log afterwards, so that the next check sees a
// single action.
class IconPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Manager = std::make_unique<TIconManager>();
        // The libraries are loaded before the panel is handed their pointers further down.
        Manager->LoadLibrary();
        Manager->Event().OnSearchEvent = [this](TZorvBaseIconAsset *A) { Log.Searches.append(A); };
        Manager->Event().OnStartDragEvent = [this](void *, TZorvBaseIconAsset *A) { Log.Starts.append(A); };
        Manager->Event().OnEndDragEvent = [this](void *, TZorvBaseIconAsset *A) { Log.Ends.append(A); };
        // Many tests count on this width: 300 / 80 is 3, and one more makes the four columns that
        // their index arithmetic uses.
        Window.resize(300, 700);
        auto *lay = new QVBoxLayout(&Window);
        // Without margins the panel is as wide as the window, so a window width can be used as a
        // grid width.
        lay->setContentsMargins(0, 0, 0, 0);
        Panel = new TFrame_IconPanel(&Window);
        lay->addWidget(Panel);
        // Order of the set-up: both libraries go in, then BuildInterface makes the controls, and
        // BuildLibrary fills them once the window is on screen. RemakePanel keeps to the same
        // order.
        Panel->SetIconLibrary(Manager->IconLibrary());
        Panel->SetSvgLibrary(Manager->SvgLibrary());
        Panel->BuildInterface();
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window, zvtest::WaitCeilingMs));
        Panel->BuildLibrary();
        // Lets pending layout and paint events run, so that cell rectangles are final before a
        // test asks for them.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The panel goes first because its grids refer to icons owned by the manager. Deleting it
        // also takes it out of the window's children, so the window does not delete it a second
        // time.
        delete Panel;
        Manager.reset();
        // The files are removed after the manager is gone, so whatever it may have saved in them
        // does not reach the next test.
        QFile::remove(GetConfigDir() + QStringLiteral("/png_icon.xml"));
        QFile::remove(GetConfigDir() + QStringLiteral("/svg_icon.xml"));
    }

    /** The panel made again in the window, as a skin switch or a language change makes it. */
    void RemakePanel()
    {
        // The manager, its libraries and Log stay as they are; just the panel is replaced.
        // Pointers to frames, grids or chips taken before this call are dangling afterwards and
        // must be fetched again.
        delete Panel;
        Panel = new TFrame_IconPanel(&Window);
        Window.layout()->addWidget(Panel);
        Panel->SetIconLibrary(Manager->IconLibrary());
        Panel->SetSvgLibrary(Manager->SvgLibrary());
        Panel->BuildInterface();
        // A child added to a window already on screen is not visible at once, so it is shown
        // before its library is built.
        Panel->show();
        Panel->BuildLibrary();
        QApplication::processEvents();
    }

    void ShowClassic()
    {
        // Triggering the menu action takes the path of a user's choice without opening the menu.
        // The classic frame is made at this point if it was not there yet.
        Panel->ClassicItem()->trigger();
        QApplication::processEvents();
    }

    static QPoint CenterOf(TVaskGridView *AList, int ARow)
    {
        // The point is in viewport coordinates, so mouse events using it must go to the viewport.
        // For a row scrolled out of view it lies outside the visible part.
        return AList->visualRect(AList->Row(ARow)).center();
    }

    // Finds a chip by the identity of its tag, not by its caption, so it works in any language.
    // The result is null if the frame has no chip for that tag.
    static TZorvIconTag *Chip(TIconFrameBase *AFrame, TIconTagSource *ATag)
    {
        for (TZorvIconTag *t : AFrame->TagPanel()->Tags())
            if (t->TagSource() == ATag)
                return t;
        return nullptr;
    }

    // Declared first and so destroyed last, when the window and the manager are already gone.
    TScopedLanguage Language;
    std::unique_ptr<TIconManager> Manager;
    QWidget Window;
    // Owned by the window as a Qt child, but TearDown and RemakePanel delete it by hand to control
    // when it goes.
    TFrame_IconPanel *Panel = nullptr;
    TEventLog Log;
};

TEST_F(IconPanel, ShowsTheVectorLibraryUnderItsTitleAndSwitchesToTheClassicOne)
{
    EXPECT_EQ(Panel->Title()->text(), QStringLiteral("Icons"));
    EXPECT_EQ(Panel->LibraryType(), iltVectorIcon);
    EXPECT_TRUE(Panel->VectorIcons()->isVisible());
    EXPECT_FALSE(Panel->ClassicIcons()->isVisible());
    // The icon on a menu item marks the current choice: it is set on the library being shown and
    // null on the other, as the checks after the switch confirm.
    EXPECT_FALSE(Panel->VectorItem()->icon().isNull());
    TVaskGridView *all = Panel->VectorIcons()->AllList();
    EXPECT_TRUE(all->isVisible());
    EXPECT_EQ(all->count(), Manager->SvgLibrary()->GetAllAssets().size());

    ShowClassic();
    EXPECT_EQ(Panel->LibraryType(), iltClassicIcon);
    EXPECT_TRUE(Panel->ClassicIcons()->isVisible());
    EXPECT_FALSE(Panel->VectorIcons()->isVisible());
    EXPECT_TRUE(Panel->VectorItem()->icon().isNull());
    EXPECT_FALSE(Panel->ClassicItem()->icon().isNull());
    EXPECT_EQ(Panel->ClassicIcons()->IconList()->count(), Manager->IconLibrary()->GetAllAssets().size());
}

TEST_F(IconPanel, OpensWithWhatItShowsAndMakesTheRestWhenFirstNeeded)
{
    // Opening the tab is what the user waits for: only the vector frame's all grid, its search box
    // without drop-down, and the chips are made.
    TFrame_VectorIcons *v = Panel->VectorIcons();
    // Searching the child objects shows what has really been made, without asking the panel for
    // the frame.
    EXPECT_TRUE(Panel->findChildren<TFrame_ClassicIcons *>().isEmpty());
    // Comparing whole lists also rules out a recent or tag grid made too early.
    EXPECT_EQ(v->findChildren<TVaskGridView *>(), QList<TVaskGridView *>{v->AllList()});
    EXPECT_FALSE(v->SearchEdit()->HasDropDown());

    v->SearchEdit()->setFocus();
    QTest::keyClicks(v->SearchEdit(), QStringLiteral("arrow"));
    // The drop-down does not open with the last key but some time later, so the test waits for it.
    ASSERT_TRUE(zvtest::WaitFor([&] { return v->SearchEdit()->IsDropDownOpen(); }));
    EXPECT_EQ(v->SearchEdit()->ListView()->ShowCount(), 10);
    QTest::keyClick(v->SearchEdit(), Qt::Key_Escape);

    TIconTags *tags = Manager->SvgLibrary()->GetIconTags();
    QTest::mouseClick(Chip(v, tags->GetRecent()), Qt::LeftButton);
    EXPECT_TRUE(v->RecentList()->isVisible());
    // The recent grid has now joined the all grid; the tag grid is still not made, since no group
    // was chosen.
    EXPECT_EQ(v->findChildren<TVaskGridView *>().size(), 2);

    ShowClassic();
    ASSERT_EQ(Panel->findChildren<TFrame_ClassicIcons *>().size(), 1);
    EXPECT_TRUE(Panel->ClassicIcons()->isVisible());
    EXPECT_EQ(Panel->ClassicIcons()->IconList()->count(), Manager->IconLibrary()->GetAllAssets().size());
}

struct ColumnCase
{
    int Width;
    int Columns;
};

// Taking both bases reuses the fixture's window and panel and adds the parameter, so each width
// gets a newly built panel.
class IconPanelColumns : public IconPanel, public ::testing::WithParamInterface<ColumnCase>
{
};

TEST_P(IconPanelColumns, TheGridTakesOneColumnPerEightyAndOneMore)
{
    // The expected counts follow from whole division: 250 / 80 and 300 / 80 both give 3, so four
    // columns; 400 / 80 gives 5, so six.
    EXPECT_EQ(TIconFrameBase::ColumnsFor(GetParam().Width), GetParam().Columns);
    Window.resize(GetParam().Width, 700);
    QApplication::processEvents();
    // The vector all grid, and the classic grid made at that width when first shown.
    auto check = [](TVaskGridView *AGrid) {
        // A failed ASSERT leaves just this lambda, so the classic grid is still checked when the
        // vector grid fails here.
        ASSERT_EQ(AGrid->width(), GetParam().Width);
        EXPECT_EQ(AGrid->Columns(), GetParam().Columns);
        // The first row holds that many icons, drawn inside the grid.
        const int firstRowY = AGrid->visualRect(AGrid->Row(0)).y();
        int inRow = 0;
        // Icons of one row share the same y, so counting stops at the first one lower down or at
        // the end of the list. This measures the layout as drawn instead of trusting Columns().
        for (int i = 0; i < AGrid->count() && AGrid->visualRect(AGrid->Row(i)).y() == firstRowY; ++i)
            ++inRow;
        EXPECT_EQ(inRow, GetParam().Columns) << AGrid->objectName().toStdString();
        EXPECT_LE(AGrid->visualRect(AGrid->Row(inRow - 1)).right(), AGrid->viewport()->width());
    };
    check(Panel->VectorIcons()->AllList());
    // The classic grid is first made after the resize, so it has to come out right without being
    // resized itself.
    ShowClassic();
    check(Panel->ClassicIcons()->IconList());
}

// 300 wide: the width at which the classic grid showed a column too few.
INSTANTIATE_TEST_SUITE_P(Widths, IconPanelColumns,
                         ::testing::Values(ColumnCase{250, 4}, ColumnCase{300, 4}, ColumnCase{400, 6}));

TEST_F(IconPanel, AShortGridWithoutAScrollBarTakesAsManyColumns)
{
    // The recent grid of a few icons shows no scroll bar: its rows still hold one icon per 80 and one more.
    TFrame_VectorIcons *v = Panel->VectorIcons();
    TIconTags *tags = Manager->SvgLibrary()->GetIconTags();
    // Six icons fill one row of four and start a second, enough to see where the row breaks and
    // too few to need scrolling. They are marked before the chip is clicked, because that click
    // fills the recent grid.
    for (int i = 5; i >= 0; --i)
        Manager->SvgLibrary()->GetAllAssets()[i]->AddRecent();
    QTest::mouseClick(Chip(v, tags->GetRecent()), Qt::LeftButton);
    QApplication::processEvents();
    TVaskGridView *recent = v->RecentList();
    ASSERT_EQ(recent->count(), 6);
    ASSERT_FALSE(recent->verticalScrollBar()->isVisible());
    // Rows are indexes of icons here: number 3 is the fourth icon and still level with the first,
    // number 4 begins the next line.
    EXPECT_EQ(recent->visualRect(recent->Row(3)).y(), recent->visualRect(recent->Row(0)).y());
    EXPECT_GT(recent->visualRect(recent->Row(4)).y(), recent->visualRect(recent->Row(0)).y());
}

struct ReleaseCase
{
    QPoint Offset;
    // True if the release still counts as a click, which ends with the icon; otherwise the end is
    // reported with null.
    bool Click;
};

class IconPanelRelease : public IconPanel, public ::testing::WithParamInterface<ReleaseCase>
{
};

TEST_P(IconPanelRelease, AReleaseNearThePressEndsWithTheIconAndFartherWithNone)
{
    TVaskGridView *all = Panel->VectorIcons()->AllList();
    // Ten pixels in from the cell's corner, so with the offsets used the release stays in the same
    // cell. A null end therefore comes from the distance and not from landing on another icon.
    const QPoint at = all->visualRect(all->Row(1)).topLeft() + QPoint(10, 10);
    QTest::mousePress(all->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(all->viewport(), Qt::LeftButton, {}, at + GetParam().Offset);
    TZorvBaseIconAsset *icon = TIconFrameBase::ItemAsset(all->Row(1));
    // The press alone reports a start, before it is known whether a click or a drag will follow.
    ASSERT_EQ(Log.Starts, QList<TZorvBaseIconAsset *>{icon});
    ASSERT_EQ(Log.Ends.size(), 1);
    EXPECT_EQ(Log.Ends[0], GetParam().Click ? icon : nullptr);
}

// The cases sit on the border, which is not symmetric: -4 on both axes is still a click, while +4
// on a single axis is not. Distance is judged per axis, so (3, 3) counts as near.
INSTANTIATE_TEST_SUITE_P(Offsets, IconPanelRelease,
                         ::testing::Values(ReleaseCase{QPoint(3, 3), true}, ReleaseCase{QPoint(-4, -4), true},
                                           ReleaseCase{QPoint(4, 0), false}, ReleaseCase{QPoint(0, 4), false}));

TEST_F(IconPanel, AnIconMovedFartherThanFourPixelsIsDraggedWithItsGlyph)
{
    TVaskGridView *all = Panel->VectorIcons()->AllList();
    QModelIndex dragged;
    QImage thumb;
    // The hook merely records the row and the picture it is handed, so the test goes straight on
    // after the move.
    all->DragStarter = [&](const QModelIndex &ARow, const QImage &AThumb, QPoint) {
        dragged = ARow;
        thumb = AThumb;
    };
    const QPoint at = CenterOf(all, 2);
    QTest::mousePress(all->viewport(), Qt::LeftButton, {}, at);
    // The event names no button as its cause but reports the left one as held, which is how Qt
    // describes a move with a button down. Ten pixels are well past the limit of four.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(10, 0)), all->viewport()->mapToGlobal(QPointF(at + QPoint(10, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(all->viewport(), &move);
    // The dragged icon is the one that was pressed.
    EXPECT_EQ(dragged, all->Row(2));
    EXPECT_FALSE(thumb.isNull());
    // Ends the press, so the grid is not left in the middle of one when the test is over.
    QTest::mouseRelease(all->viewport(), Qt::LeftButton, {}, at + QPoint(10, 0));
}

struct CellCase
{
    int Row; // of the grid, counted from the top of what is shown
    int Column;
    // Keep this a multiple of three, since a notch of the wheel moves three rows and the test
    // expects a whole row at the top.
    int ScrolledRows; // rows scrolled away by the wheel first
};

class IconPanelCells : public IconPanel, public ::testing::WithParamInterface<CellCase>
{
};

TEST_P(IconPanelCells, AClickInACellPicksTheIconOfThatPlace)
{
    // Places found by the grid's own arithmetic: 4 columns across the 300-wide panel, rows 46 high.
    TVaskGridView *all = Panel->VectorIcons()->AllList();
    const CellCase c = GetParam();
    if (c.ScrolledRows > 0) {
        // Each notch of the wheel scrolls three rows.
        const QPointF in(all->viewport()->rect().center());
        // Six rows give -120 * 6 / 3 = -240, which is two notches; a negative angle scrolls
        // towards the end of the list.
        QWheelEvent wheel(in, all->viewport()->mapToGlobal(in), QPoint(), QPoint(0, -120 * c.ScrolledRows / 3),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(all->viewport(), &wheel);
        QApplication::processEvents();
        // That row of cells now at the top.
        ASSERT_EQ(all->visualRect(all->Row(4 * c.ScrolledRows)).top(), 0);
    }
    const int cellWidth = all->CellSize().width();
    ASSERT_EQ(all->Columns(), 4);
    // The four cells must cover the viewport except for at most 20 pixels. Otherwise the places
    // worked out below would not match what the user sees as columns.
    ASSERT_GE(cellWidth * 4, all->viewport()->width() - 16 - 4);
    // The middle of the cell, worked out without visualRect so that drawing and hit testing are
    // checked against an independent value. Row 5, for example, gives y = 5 * 46 + 23 = 253.
    const QPoint at(c.Column * cellWidth + cellWidth / 2, c.Row * 46 + 23);
    QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, at);
    // Icons run row by row in library order. With six rows scrolled away, row 2 and column 2 give
    // (6 + 2) * 4 + 2 = 34.
    TZorvBaseIconAsset *expected = Manager->SvgLibrary()->GetAllAssets()[(c.ScrolledRows + c.Row) * 4 + c.Column];
    ASSERT_EQ(Log.Ends.size(), 1);
    EXPECT_EQ(Log.Ends[0], expected);
    // The click also makes that cell the current one, which is where the keyboard goes on from.
    EXPECT_EQ(TIconFrameBase::ItemAsset(all->currentIndex()), expected);
}

INSTANTIATE_TEST_SUITE_P(Places, IconPanelCells,
                         ::testing::Values(CellCase{0, 0, 0}, CellCase{0, 3, 0}, CellCase{5, 1, 0}, CellCase{2, 2, 6}));

TEST_F(IconPanel, ArrowKeysWalkTheGridAndEnterAppliesTheIconReached)
{
    TVaskGridView *all = Panel->VectorIcons()->AllList();
    // The click sets the starting cell for the keys. It reports events of its own, hence the
    // emptied log after it.
    QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, CenterOf(all, 0));
    Log = {};
    QTest::keyClick(all, Qt::Key_Right);
    // Down moves by a whole row of four, so the current index runs 0, 1, 5, 9.
    QTest::keyClick(all, Qt::Key_Down);
    QTest::keyClick(all, Qt::Key_Down);
    // One to the right, two rows of four down.
    const QList<TZorvSvgAsset *> &assets = Manager->SvgLibrary()->GetAllAssets();
    EXPECT_EQ(TIconFrameBase::ItemAsset(all->currentIndex()), assets[9]);
    QTest::keyClick(all, Qt::Key_Return);
    EXPECT_EQ(Log.Ends, QList<TZorvBaseIconAsset *>{assets[9]});
}

TEST_F(IconPanel, SearchResultsListEveryMatchingGlyphAndTheOneChosenIsShownInTheGrid)
{
    TVaskSearchEdit *edit = Panel->VectorIcons()->SearchEdit();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("Left"));
    // The search runs a little after the last key, so the results are waited for and not read at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->SearchResults().isEmpty(); }, 10000));
    QList<TZorvBaseIconAsset *> expected;
    // The expected set is found by plain comparison over the whole library, independent of the
    // search being tested. Keys are lowered first because the search ignores case.
    for (TZorvSvgAsset *a : Manager->SvgLibrary()->GetAllAssets())
        if (a->SearchKeys().toLower().contains(QStringLiteral("left")))
            expected << a;
    QList<TZorvBaseIconAsset *> listed;
    for (ISearchData *d : edit->SearchResults())
        listed << static_cast<TIconSearchData *>(d)->GetAsset();
    // Every match once (the best matches first: IconSearchRanking).
    EXPECT_EQ(listed.size(), expected.size());
    // Equal sizes and equal sets together rule out both missing icons and doubles; the sets alone
    // would hide a result listed twice.
    EXPECT_EQ(QSet<TZorvBaseIconAsset *>(listed.begin(), listed.end()),
              QSet<TZorvBaseIconAsset *>(expected.begin(), expected.end()));

    // A result on the drop-down's first page whose icon lies far below the grid's first
    // screen: chosen, the grid shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->IsDropDownOpen(); }, 10000));
    // The loop below reads the first ten results by index, as many as the drop-down shows at once.
    ASSERT_GE(edit->SearchResults().size(), 10);
    const QList<TZorvSvgAsset *> library = Manager->SvgLibrary()->GetAllAssets();
    // Among results 1 to 9, picks the one whose icon stands deepest in the library. Starting at 1
    // makes sure that at least one Down is pressed and the preselected first result is not the one
    // taken.
    int farthest = 1;
    for (int i = 1; i < 10; ++i)
        if (library.indexOf(static_cast<TZorvSvgAsset *>(listed[i])) >
            library.indexOf(static_cast<TZorvSvgAsset *>(listed[farthest])))
            farthest = i;
    // The drop-down starts on result 0, so this many presses of Down reach the result with that
    // index.
    for (int i = 0; i < farthest; ++i)
        QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(Log.Searches.size(), 1);
    TZorvBaseIconAsset *chosen = Log.Searches[0];
    ASSERT_EQ(chosen, listed[farthest]);
    // Sixteen rows of 46 pixels are 736 high, more than the 700 of the window. An icon past index
    // 64 cannot have been on the first screen, so the grid must have scrolled to it.
    ASSERT_GT(library.indexOf(static_cast<TZorvSvgAsset *>(chosen)), 4 * 16);
    TVaskGridView *all = Panel->VectorIcons()->AllList();
    EXPECT_EQ(TIconFrameBase::ItemAsset(all->currentIndex()), chosen);
    // The cell has to be visible as a whole, not just touched by the viewport's edge.
    EXPECT_TRUE(all->viewport()->rect().contains(all->visualRect(all->currentIndex())));
}

TEST_F(IconPanel, TheRecentListIsFilledAgainAndTheAllListOnce)
{
    TFrame_VectorIcons *v = Panel->VectorIcons();
    TIconTags *tags = Manager->SvgLibrary()->GetIconTags();
    ASSERT_GE(tags->GetTags().size(), 3);
    TIconTagSource *group = tags->GetTags()[2];
    // The one fill so far is from BuildLibrary in SetUp.
    ASSERT_EQ(v->FillCount(v->AllList()), 1);

    QTest::mouseClick(Chip(v, tags->GetRecent()), Qt::LeftButton);
    EXPECT_TRUE(v->RecentList()->isVisible());
    EXPECT_FALSE(v->AllList()->isVisible());
    // Leaving the recent list for a group makes the later click on the recent chip a real switch,
    // which is what fills that list again.
    QTest::mouseClick(Chip(v, group), Qt::LeftButton);
    EXPECT_TRUE(v->TagList()->isVisible());
    EXPECT_EQ(v->TagList()->count(), group->List.size());

    TZorvSvgAsset *used = Manager->SvgLibrary()->GetAllAssets()[5];
    used->AddRecent();
    QTest::mouseClick(Chip(v, tags->GetRecent()), Qt::LeftButton);
    // One fill for each visit: the first before the icon was used, the second after. Without the
    // second the newly used icon would be missing.
    EXPECT_EQ(v->FillCount(v->RecentList()), 2);
    ASSERT_GE(v->RecentList()->count(), 1);
    // The icon used last stands at the front.
    EXPECT_EQ(TIconFrameBase::ItemAsset(v->RecentList()->Row(0)), used);

    QTest::mouseClick(Chip(v, tags->GetAll()), Qt::LeftButton);
    QTest::mouseClick(Chip(v, group), Qt::LeftButton);
    QTest::mouseClick(Chip(v, tags->GetAll()), Qt::LeftButton);
    EXPECT_TRUE(v->AllList()->isVisible());
    // Going away and back twice has not filled the long list again; its content does not depend on
    // what was used.
    EXPECT_EQ(v->FillCount(v->AllList()), 1);
}

TEST_F(IconPanel, GridItemsTellTheDropWhichIconTheyAre)
{
    // Filled and refilled grids alike: the values a drop on the page reads come from the icon.
    TVaskGridView *all = Panel->VectorIcons()->AllList();
    ASSERT_GE(all->count(), 8);
    // The cast gives null for an icon that is not a vector one, so the check after it also proves
    // the type before the fields are read.
    const auto *glyph = dynamic_cast<TZorvSvgAsset *>(TIconFrameBase::ItemAsset(all->Row(7)));
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(LibItemKind(all->Row(7)), TLibItemKind::SvgIcon);
    const TLibIconAsset svg = LibIconOf(all->Row(7));
    EXPECT_EQ(svg.ID, glyph->ID());
    EXPECT_EQ(svg.FontName, glyph->GetLibName());
    EXPECT_EQ(svg.FontCode, glyph->Code());
    EXPECT_TRUE(svg.URL.isEmpty()); // written only when the icon is used

    ShowClassic();
    TVaskGridView *classic = Panel->ClassicIcons()->IconList();
    ASSERT_GE(classic->count(), 1);
    EXPECT_EQ(LibItemKind(classic->Row(0)), TLibItemKind::PngIcon);
    EXPECT_EQ(LibIconOf(classic->Row(0)).ID, TIconFrameBase::ItemAsset(classic->Row(0))->ID());
    // Asking about no item at all is allowed and gives None.
    EXPECT_EQ(LibItemKind(nullptr), TLibItemKind::None);
}

TEST_F(IconPanel, EnterPlacesFromTheClassicGridAndAppliesFromAVectorGrid)
{
    TVaskGridView *all = Panel->VectorIcons()->AllList();
    all->setFocus();
    QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, CenterOf(all, 2));
    // Clicking the cell already reported a start and an end, so the log is emptied to leave what
    // Enter does.
    Log = {};
    QTest::keyClick(all, Qt::Key_Return);
    EXPECT_TRUE(Log.Searches.isEmpty());
    // In a vector grid Enter reports an end with the icon, just as a click does, and nothing as a
    // search.
    EXPECT_EQ(Log.Ends, QList<TZorvBaseIconAsset *>{TIconFrameBase::ItemAsset(all->Row(2))});

    ShowClassic();
    TVaskGridView *classic = Panel->ClassicIcons()->IconList();
    classic->setFocus();
    QTest::mouseClick(classic->viewport(), Qt::LeftButton, {}, CenterOf(classic, 3));
    Log = {};
    QTest::keyClick(classic, Qt::Key_Return);
    EXPECT_TRUE(Log.Ends.isEmpty());
    // In the classic grid Enter takes the other path: the icon is reported like a chosen search
    // result, and no end is reported.
    EXPECT_EQ(Log.Searches, QList<TZorvBaseIconAsset *>{TIconFrameBase::ItemAsset(classic->Row(3))});
}

TEST_F(IconPanel, AChosenSearchResultIsPlacedAndSelectedInTheGrid)
{
    TVaskSearchEdit *edit = Panel->VectorIcons()->SearchEdit();
    edit->setFocus();
    // Typed in capitals, while the matched content is looked up in small letters: the case of the
    // input must not matter.
    QTest::keyClicks(edit, QStringLiteral("ARROW"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->SearchResults().isEmpty(); }, 10000));
    for (ISearchData *d : edit->SearchResults())
        ASSERT_TRUE(d->GetMatchContent().contains(QStringLiteral("arrow"))) << d->GetMatchContent().toStdString();
    auto *first = static_cast<TIconSearchData *>(edit->SearchResults().first());
    // Enter without an arrow key first takes the top result.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Log.Searches, QList<TZorvBaseIconAsset *>{first->GetAsset()});
    TVaskGridView *all = Panel->VectorIcons()->AllList();
    EXPECT_EQ(TIconFrameBase::ItemAsset(all->currentIndex()), first->GetAsset());
}

TEST_F(IconPanel, AChineseInterfaceSearchesPinyinAsWell)
{
    auto hits = [this](const QString &AText) {
        ShowClassic();
        TVaskSearchEdit *edit = Panel->ClassicIcons()->SearchEdit();
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, AText);
        // Waits for the search timer to stop and not for results, because an empty list is a
        // proper answer here: the English interface should not find this word. EXPECT is used
        // since ASSERT cannot stand in a lambda that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([edit] { return !edit->SearchTimer()->isActive(); }, 10000)) << "the search never ran";
        QStringList ids;
        // The keys are copied out as strings, because the box is cleared before the list is
        // returned.
        for (ISearchData *d : edit->SearchResults())
            ids << d->GetKey();
        edit->clear();
        edit->CloseDropDown();
        return ids;
    };
    // The same word is tried under English first, so the later hit can be put down to the
    // language.
    EXPECT_FALSE(hits(QStringLiteral("biaoqing")).contains(QStringLiteral("Emoticon.png")));

    // The language is switched before the panel is made again, so the new panel is built under
    // Chinese from the start.
    ASSERT_TRUE(Language.Switch(QStringLiteral("Chinese")));
    RemakePanel();
    EXPECT_TRUE(hits(QStringLiteral("BIAOQING")).contains(QStringLiteral("Emoticon.png")));
}

TEST_F(IconPanel, IconSearchRankingFindsTheInterfacesWordsAndSynonymsWholeNamesFirst)
{
    // What a search typed into the vector frame lists, as the English names of the icons.
    auto names = [this](const QString &AText) {
        TVaskSearchEdit *edit = Panel->VectorIcons()->SearchEdit();
        edit->clear();
        edit->setFocus();
        // Chinese words come as an input method commits them; keys type the rest.
        if (std::all_of(AText.begin(), AText.end(), [](QChar c) { return c.unicode() < 128; })) {
            QTest::keyClicks(edit, AText);
        } else {
            // Sending a committed string gives the edit the text in one piece, without the single
            // key presses that such characters do not have.
            QInputMethodEvent typed;
            typed.setCommitString(AText);
            QApplication::sendEvent(edit, &typed);
        }
        EXPECT_TRUE(zvtest::WaitFor([&] { return !edit->SearchResults().isEmpty(); }))
            << "no result for " << AText.toStdString();
        QStringList found;
        for (ISearchData *d : edit->SearchResults()) {
            // The English name is the first keyword with a Latin letter (Chinese words come first
            // under a Chinese interface).
            for (const QString &part : d->GetMatchContent().split(QLatin1Char(',')))
                if (part.contains(QRegularExpression(QStringLiteral("[a-z]")))) {
                    // Takes one name per result and stops, so the position in the list equals the
                    // rank of the icon.
                    found << part;
                    break;
                }
        }
        // The lambda is called several times on one panel; clearing the box keeps old results from
        // satisfying the next wait.
        edit->clear();
        edit->CloseDropDown();
        return found;
    };
    struct Case {
        const char *Language;
        const char *Typed;
        const char *FirstName; // the icon named so comes first
    };
    const Case cases[] = {
        {"English", "profile", "user"},
        {"English", "magnifier", "search"},
        {"English", "gear", "gear"},
        {"English", "首页", "home"},
        {"Chinese", "首页", "home"},
        {"Chinese", "放大镜", "search"},
        {"ChineseTraditional", "首頁", "home"},
    };
    // Tracks the language in force. The cases are grouped by language, so the costly switch and
    // reload happen twice in the whole run.
    QString language = QStringLiteral("English");
    for (const Case &c : cases) {
        // Names the case in every failure message below, including those raised inside the lambda.
        SCOPED_TRACE(std::string(c.Language) + " " + c.Typed);
        if (language != QLatin1String(c.Language)) {
            language = QString::fromLatin1(c.Language);
            ASSERT_TRUE(Language.Switch(language));
            // The icons are loaded again under the new language, and then the panel is remade,
            // since its grids were filled from the earlier load.
            Manager->LoadLibrary();
            RemakePanel();
        }
        const QStringList found = names(QString::fromUtf8(c.Typed));
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(found[0], QString::fromLatin1(c.FirstName)) << found.mid(0, 5).join(QStringLiteral(" | ")).toStdString();
        // A whole name comes before every name that only holds the word.
        const qsizetype lastWhole = found.lastIndexOf(QString::fromLatin1(c.FirstName));
        // Several icons may share the exact name. Everything before the last of them must have
        // that name too: with home, home, home-alt the last whole name is at 1 and position 0 is
        // checked, whereas home, home-alt, home would fail at 1.
        for (qsizetype i = 0; i < lastWhole; ++i)
            EXPECT_EQ(found[i], QString::fromLatin1(c.FirstName)) << i << " " << found[i].toStdString();
    }
}

TEST_F(IconPanel, TheZoomerShowsTheHoveredIconAndTenOfItsKeywords)
{
    // Two keywords more than the popup holds; the last two must be dropped.
    const QString twelve = QStringLiteral("a1,b2,c3,d4,e5,f6,g7,h8,i9,j10,k11,l12");
    const auto cells = TIconZoomerText::Cells(twelve);
    ASSERT_EQ(cells.size(), 10);
    EXPECT_EQ(cells[0].first, QStringLiteral("a1"));
    EXPECT_EQ(cells[0].second, QRect(0, 0, 68, 14));
    // Two cells stand side by side: 68 wide with a gap of 4, so the second starts at 72.
    EXPECT_EQ(cells[1].second, QRect(72, 0, 68, 14));
    EXPECT_EQ(cells[9].first, QStringLiteral("j10"));
    // The tenth cell is in the right column of the fifth line: x = 72 and y = 4 * 14 = 56.
    EXPECT_EQ(cells[9].second, QRect(72, 56, 68, 14));

    ShowClassic();
    TVaskGridView *classic = Panel->ClassicIcons()->IconList();
    QTest::mouseMove(classic->viewport(), CenterOf(classic, 0));
    // Moving from one cell to another checks that the popup follows the mouse and does not keep
    // the first icon.
    QTest::mouseMove(classic->viewport(), CenterOf(classic, 4));
    auto *zoomer = static_cast<TIconZoomer *>(Panel->ClassicIcons()->Zoomer());
    // The popup belongs to the top window and not to the panel, so the panel's edges do not clip
    // it.
    EXPECT_EQ(zoomer->parentWidget(), &Window);
    EXPECT_EQ(zoomer->SourceName(), TIconFrameBase::ItemAsset(classic->Row(4))->DisplaySearchKey());
    EXPECT_EQ(zoomer->size(), QSize(164, 164));
}

namespace {
/** How many pixels of a picture are darker than mid-grey: a drawn glyph, not a background. */
int DarkPixels(const QImage &AImage)
{
    // One known pixel format makes the reading the same for any picture passed in. The grey value
    // ignores transparency, so a fully transparent black pixel counts as dark too.
    const QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}
} // namespace

TEST_F(IconPanel, TheVectorZoomerShowsTheHoveredGlyphLarge)
{
    TVaskGridView *all = Panel->VectorIcons()->AllList();
    QTest::mouseMove(all->viewport(), CenterOf(all, 0));
    QTest::mouseMove(all->viewport(), CenterOf(all, 5));
    auto *zoomer = static_cast<TIconFontZoomer *>(Panel->VectorIcons()->Zoomer());
    EXPECT_TRUE(zoomer->isVisible());
    // The popup holds the very icon of the cell under the mouse, not a copy with the same name.
    EXPECT_EQ(zoomer->Asset(), TIconFrameBase::ItemAsset(all->Row(5)));
    EXPECT_EQ(zoomer->SourceName(), zoomer->Asset()->DisplaySearchKey());
    // The glyph 60 high in the popup's top part, drawn from its library's picture of it.
    EXPECT_GT(DarkPixels(zoomer->grab(QRect(0, 0, 164, 76)).toImage()), 60);
    QTest::mouseMove(Panel->Title(), QPoint(2, 2));
    // The leave event is sent by hand, so the grid gets it whether or not the platform makes one
    // for a simulated mouse.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(all->viewport(), &leave);
    EXPECT_FALSE(zoomer->isVisible());
}

// The glyphs' pictures outlive the panel in their library: a panel made again (a skin switch)
// shows the very same first screen, and its cells still answer clicks with their icon.
TEST_F(IconPanel, APanelMadeAgainShowsTheSameFirstScreenFromTheKeptGlyphs)
{
    // The grid and the chips: the search box shows whether the window gave it the focus.
    TVaskGridView *all = Panel->VectorIcons()->AllList();
    const QImage first = all->grab().toImage();
    const QImage chips = Panel->VectorIcons()->TagPanel()->grab().toImage();
    // Makes sure a glyph is really drawn in the first cell; otherwise two empty pictures would
    // compare as equal below.
    ASSERT_GT(DarkPixels(all->viewport()->grab(all->visualRect(all->Row(0))).toImage()), 10);

    RemakePanel();
    // Compared pixel by pixel with the picture taken before, so a glyph that is missing or drawn
    // differently shows up.
    EXPECT_EQ(Panel->VectorIcons()->AllList()->grab().toImage(), first);
    EXPECT_EQ(Panel->VectorIcons()->TagPanel()->grab().toImage(), chips);

    // The old grid was deleted with the old panel, so the pointer is fetched anew before it is
    // used.
    all = Panel->VectorIcons()->AllList();
    QTest::mousePress(all->viewport(), Qt::LeftButton, {}, CenterOf(all, 3));
    // Two pixels from the press is within the click distance, so the end comes with the icon.
    QTest::mouseRelease(all->viewport(), Qt::LeftButton, {}, CenterOf(all, 3) + QPoint(2, 2));
    ASSERT_EQ(Log.Ends.size(), 1);
    EXPECT_EQ(Log.Ends[0], TIconFrameBase::ItemAsset(all->Row(3)));
}

TEST_F(IconPanel, TheManagerMakesThePanelInItsHostAndReplacesIt)
{
    // The factory is shared by all managers, so the one in force is kept and put back at the end
    // of the test.
    const TIconManager::TLibPanelFactory saved = TIconManager::SetLibPanelFactory({});
    ZvRegisterIconPanel();
    QWidget host;
    Manager->CreateLibPanel(&host);
    // A QPointer becomes null when its object is deleted, which is how the test later sees that
    // the first panel is really gone and not just hidden.
    QPointer<QObject> first = Manager->LibPanel();
    ASSERT_TRUE(qobject_cast<TFrame_IconPanel *>(first));
    EXPECT_EQ(first->parent(), &host);
    // Creating again in the same host replaces the panel, so the host does not collect old ones.
    Manager->CreateLibPanel(&host);
    EXPECT_TRUE(first.isNull());
    auto *second = qobject_cast<TFrame_IconPanel *>(Manager->LibPanel());
    ASSERT_NE(second, nullptr);
    Manager->BuildLibrary();
    EXPECT_EQ(second->VectorIcons()->AllList()->count(), Manager->SvgLibrary()->GetAllAssets().size());

    // A language change makes it anew in the same host.
    ASSERT_TRUE(Language.Switch(QStringLiteral("Chinese")));
    // Nothing but the language was switched here: the manager itself made the new panel, so the
    // pointer is asked for again.
    auto *third = qobject_cast<TFrame_IconPanel *>(Manager->LibPanel());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->parent(), &host);
    EXPECT_EQ(third->Title()->text(), QString::fromUtf8("图标"));
    TIconManager::SetLibPanelFactory(saved);
}

} // namespace
