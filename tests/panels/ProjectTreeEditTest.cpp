/*
 * Exercises the editing side of the project tree: which actions are available, deleting, renaming,
 * creating, cloning, moving, grouping, page history and the save hooks. Tests open a small
 * project, select rows by clicking, then send a key or call an action and compare rows with
 * document nodes. Row order and node order are separate: after a move, creation or grouping the
 * document takes over the new order when UpdatePageItemIndex runs. Team projects add locks and
 * hidden rows, so those tests register an account and set the locks before the tree is loaded
 * again.
 */
#include "TreeFixture.h"

#include "ScopedLanguage.h"
#include "ScopedMessageTexts.h"

#include <controls/UEntryLimits.h>
#include <panels/UZorvProjectTree.h>

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

namespace {

using zvtest::TreeFixture;

// A short name for the builder passed to Open. The tests rely on its layout: the main module holds
// P1 and P2 among others, and A holds a1, a2 and the module B with b1.
const auto Standard = zvtest::StandardProject;

/** A module M with pages m1 .. m5, expanded. */
void FivePages(TZorvDocument *D)
{
    TZorvModule *m = D->AddModule(D->GetMainModule(), QStringLiteral("M"));
    for (int i = 1; i <= 5; ++i)
        D->AddPage(m, QStringLiteral("m%1").arg(i));
    // The rows have to be unfolded before a test can click them.
    m->SetIsExpanded(true);
}

class ProjectTreeEditTest : public TreeFixture
{
protected:
    void TearDown() override
    {
        // The project type is a global that several tests switch to team; without the reset a
        // later test would open its project under team rules.
        CurrentProjectType = ptPersonalProject;
        TreeFixture::TearDown();
    }
    TZorvProjectTree *Edit() const { return dynamic_cast<TZorvProjectTree *>(PM->Display()); }
    /** Titles of the rows under an item, hidden rows in brackets. */
    static QStringList Rows(TZorvTreeViewItem *AItem)
    {
        QStringList r;
        for (int i = 0; i < AItem->childCount(); ++i) {
            const QString t = AItem->ChildItem(i)->DataSource()->Title();
            r << (AItem->ChildItem(i)->isHidden() ? QLatin1Char('[') + t + QLatin1Char(']') : t);
        }
        return r;
    }
    /** A team project (already synchronised: no lock is stamped) whose locks are set by title. */
    void TeamWithLocks(const QList<QPair<QString, int>> &ALocks)
    {
        // Type, sync ID and locks are all set on the document first and the tree is loaded last,
        // so the rows are built from the finished state. A node marked as deleted beforehand gets
        // its hidden row here too.
        CurrentProjectType = ptTeamProject;
        Doc()->EnterpriseParams().SyncID = QStringLiteral("S1");
        for (const auto &l : ALocks) {
            TEnterprisePageLockInfo info;
            info.UserID = l.second;
            Node(l.first)->SetLockEidtorInfo(info);
        }
        Tree()->LoadProject();
    }
    // The lock tables below use 7 as this account's user number and 9 for somebody else. It counts
    // as signed in only once a test registers it.
    zvtest::TTestAccount Me;
    TScopedMessageTexts Texts{{msgProjectRenamePageErrorByFormat, QStringLiteral("Page title can't contain signs")},
                              {msgSureWantToDeleteSingle, QStringLiteral("Sure to delete?")},
                              {msgProjectTreeDeleteConfirmInput, QStringLiteral("Type 'delete' to confirm: ")},
                              {msgProjectClassifyNewModuleError, QStringLiteral("Classification failed.")}};
};

TEST_F(ProjectTreeEditTest, TheProgramsTreeIsTheEditingTree)
{
    Open(Standard);
    ASSERT_NE(Edit(), nullptr);
    EXPECT_TRUE(Edit()->IsFunctionEnabled());
    EXPECT_TRUE(Edit()->CanExecuteAction(paCreateSpecialPage));
    // No action has the number 27. Asking whether it is available throws, while executing it
    // quietly returns null, so the two calls treat an unknown action differently.
    EXPECT_THROW(Edit()->CanExecuteAction(TProjectAction(27)), EZvException);
    EXPECT_EQ(Edit()->ExecuteAction(TProjectAction(27), nullptr), nullptr);
}

TEST_F(ProjectTreeEditTest, AvailabilityFollowsSelectionStatusAndLocks)
{
    // The position in this list is the position of the digit in Expected; an action added in the
    // middle shifts the digits in all the cases.
    const QList<TProjectAction> actions{paNewPage,   paNewChildPage,      paNewModule,   paClone,
                                        paDelete,    paRename,            paNewClassfiyModule,
                                        paMovePrivious, paMoveNext,       paChangePageStatus,
                                        paImportFragment, paCreateSpecialPage};
    struct TCase
    {
        const char *Name;
        bool Team;
        QStringList Select;
        bool Busy;
        const char *Expected; // one digit per action above
    };
    // Reading one row: "111000000011" for the main module allows new page, child page and module,
    // then import and special page. With a1 selected, the eighth digit is 0 because a1 is first in
    // A and has nowhere to move up. Two selected pages lose child page, rename and import but gain
    // grouping, the seventh digit.
    const QList<TCase> cases{
        {"personal a1", false, {"a1"}, false, "111111001111"},
        {"personal a1+a2", false, {"a1", "a2"}, false, "101110101101"},
        {"personal main", false, {"*"}, false, "111000000011"},
        {"personal busy", false, {"a1"}, true, "000000000001"},
        {"team a1 (mine)", true, {"a1"}, false, "111111001111"},
        {"team a2 (another's)", true, {"a2"}, false, "101000000001"},
        {"team main", true, {"*"}, false, "111001000011"},
        {"team P1 (unlocked, in main)", true, {"P1"}, false, "101100000001"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(Standard);
        RegisterAccountAccess(&Me);
        // P1 is left out on purpose: it stands for a page nobody has locked, which may be cloned
        // but not renamed or deleted.
        if (c.Team)
            TeamWithLocks({{"A", 7}, {"a1", 7}, {"a2", 9}});
        Tree()->SetMultiSelect(true);
        Tree()->ClearSelection();
        // "*" stands for the main module's row, which is the tree's top item and is not looked up
        // by title.
        for (int k = 0; k < c.Select.size(); ++k) {
            TZorvTreeViewItem *i = c.Select[k] == "*" ? Tree()->TopItem(0) : Item(c.Select[k]);
            Click(i, k == 0 ? Qt::NoModifier : Qt::ControlModifier);
        }
        // Set after the clicks, so the selection is made in the normal state and only the
        // availability is asked while saving.
        if (c.Busy)
            Edit()->SetProjectStatus(TProjectStatus::psSaving);
        QString got;
        for (TProjectAction a : actions)
            got += Edit()->CanExecuteAction(a) ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(got, QString::fromLatin1(c.Expected));
        // Status and project type are put back before the project closes, as the next round may be
        // a personal project in the normal state.
        Edit()->SetProjectStatus(TProjectStatus::psNormal);
        CurrentProjectType = ptPersonalProject;
        PM->CloseProject();
    }
}

TEST_F(ProjectTreeEditTest, ASignedInUserWithLeadingZerosHoldsTheLockOfThatNumber)
{
    // The signed-in ID is text and the lock holds a number, so the two have to be compared by
    // value: "007" matches 7, though the strings "007" and "7" differ.
    class TZeroAccount : public IZorvAccountAccess
    {
    public:
        TZorvAccountUser CurrentUser() const override { return {QStringLiteral("007"), QStringLiteral("Me"), QString()}; }
    } zero;
    RegisterAccountAccess(&zero);
    Open(Standard);
    TEnterprisePageLockInfo lock;
    lock.UserID = 7;
    Node("a1")->SetLockEidtorInfo(lock);
    EXPECT_TRUE(Node("a1")->IsLockedEditor());
    // The counter-check: 70 is another number and must not pass as the same user.
    lock.UserID = 70;
    Node("a1")->SetLockEidtorInfo(lock);
    EXPECT_FALSE(Node("a1")->IsLockedEditor());
    // Nobody signed in holds no lock, not even an empty one.
    RegisterAccountAccess(nullptr);
    EXPECT_FALSE(Node("P2")->IsLockedEditor());
}

TEST_F(ProjectTreeEditTest, DeletingAsksToTypeDeleteForMoreThanTwoPages)
{
    struct TCase
    {
        const char *Name;
        QStringList Select;
        QList<TAlertResult> Answers;
        QStringList Inputs;
        bool Typed;   // the typing box, not yes or no
        bool Deleted;
    };
    // The number of pages decides the box, not the number of selected rows. Module A is one row
    // but holds a1, a2 and b1, three pages, and asks for the word; a1 and a2 together are two
    // pages and get a yes or no question. The word counts in capitals too, and cancelling wins
    // even when the right word was typed.
    const QList<TCase> cases{
        {"module of 3 pages, DELETE", {"A"}, {arOk}, {"DELETE"}, true, true},
        {"module of 3 pages, other word", {"A"}, {arOk}, {"remove"}, true, false},
        {"module of 3 pages, cancelled", {"A"}, {arCancel}, {"delete"}, true, false},
        {"two pages, yes", {"a1", "a2"}, {arYes}, {}, false, true},
        {"two pages, no", {"a1", "a2"}, {arNo}, {}, false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(Standard);
        Tree()->ClearSelection();
        for (int k = 0; k < c.Select.size(); ++k)
            Click(Item(c.Select[k]), k == 0 ? Qt::NoModifier : Qt::ControlModifier);
        const QString first = c.Select.first();
        // Emptied so that the count below covers this round's question alone.
        Boxes.Texts.clear();
        Boxes.Answers = c.Answers;
        Boxes.Inputs = c.Inputs;
        QTest::keyClick(Tree(), Qt::Key_Delete);
        ASSERT_EQ(Boxes.Texts.size(), 1);
        EXPECT_EQ(Boxes.Texts.first(), c.Typed ? QStringLiteral("Type 'delete' to confirm: ")
                                               : QStringLiteral("Sure to delete?"));
        // Node gives null for a title that is no longer in the document, which serves as the test
        // for deletion. For several rows the first one stands for all.
        EXPECT_EQ(Node(first) == nullptr, c.Deleted);
        PM->CloseProject();
    }
}

TEST_F(ProjectTreeEditTest, DeletingTheLastPageLeavesANewOpenPage)
{
    // Without a builder the project holds just the one page P1, the state in which deleting has to
    // supply a replacement.
    Open(nullptr);
    ASSERT_EQ(Doc()->GetAllPageCount(), 1);
    Click(Item("P1"));
    Boxes.Answers = {arYes};
    // Opening the project and clicking P1 may have recorded events; after clearing, the list can
    // hold only what the deletion opens.
    Events.Opened.clear();
    QTest::keyClick(Tree(), Qt::Key_Delete);
    EXPECT_EQ(Node("P1"), nullptr);
    ASSERT_EQ(Doc()->GetAllPageCount(), 1);
    TZorvPage *fresh = Doc()->GetFirstPage();
    EXPECT_EQ(fresh->ParentNode(), Doc()->GetMainModule());
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), fresh);
    EXPECT_EQ(Events.Opened, QStringList{fresh->Title()});
    EXPECT_EQ(Tree()->GetProjectStatus(), TProjectStatus::psNormal);
}

TEST_F(ProjectTreeEditTest, DeletingAPageOpensItsNeighbour)
{
    Open(Standard);
    // The page is opened and not clicked: opening also makes it the selected row, which is the one
    // the Delete key acts on.
    Tree()->OpenPage(Page("a1"));
    Boxes.Answers = {arYes};
    QTest::keyClick(Tree(), Qt::Key_Delete);
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), Page("a2"));
    EXPECT_EQ(Rows(Item("A")), (QStringList{"a2", "B"}));
    // The deleted page is gone from the history as well.
    EXPECT_FALSE(Tree()->PageNavigation().PreviousPages().contains(QStringLiteral("a1")));
}

TEST_F(ProjectTreeEditTest, ATeamProjectHidesSynchronisedPagesAndRemovesNewOnes)
{
    Open(Standard);
    RegisterAccountAccess(&Me);
    // The sync version is what separates the two pages. a1 has one and is kept as a deleted node
    // with a hidden row; a2 has none and is removed from the document altogether.
    Node("a1")->SetSyncVersion(3);
    TeamWithLocks({{"A", 7}, {"a1", 7}, {"a2", 7}});
    // a1 goes first, so when a2 is deleted its only page neighbour in A is already hidden.
    for (const char *title : {"a1", "a2"}) {
        Click(Item(title));
        Boxes.Answers = {arYes};
        QTest::keyClick(Tree(), Qt::Key_Delete);
    }
    EXPECT_EQ(Rows(Item("A")), (QStringList{"[a1]", "B"}));
    EXPECT_TRUE(Node("a1")->IsDeleted());
    EXPECT_EQ(Node("a2"), nullptr);
    // The first visible page under the module opens.
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), Page("P1"));
}

TEST_F(ProjectTreeEditTest, TitlesAreCheckedWhenTheEditorCloses)
{
    Open(Standard);
    Click(Item("a1"));
    const QString sixty(60, QLatin1Char('x'));
    struct TCase
    {
        QString Typed;
        QString Title; // what the page is called afterwards
        bool Callout;
    };
    // The cases build on each other. The comma case expects the sixty x's because the refused text
    // leaves the title of the round before it, so moving a case changes what the next one must
    // expect.
    const QList<TCase> cases{
        {sixty, sixty, false},
        {sixty + QLatin1Char('y'), sixty, false},       // the box stops at 60 characters
        {QStringLiteral("a,b"), sixty, true},           // a comma: the callout
        {QStringLiteral("  Spaced  "), QStringLiteral("Spaced"), false},
        {QStringLiteral("v1.2"), QStringLiteral("v1.2"), false}, // a full stop is fine in a page title
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        // Clears the callout text of the previous round; without this the case after the comma
        // would still read the old message.
        Edit()->ClearRenameAlert();
        TypeTitle(c.Typed);
        EXPECT_EQ(Tree()->Selected()->DataSource()->Title(), c.Title);
        EXPECT_EQ(Tree()->Selected()->text(0), c.Title);
        EXPECT_EQ(Edit()->RenameAlertText(), c.Callout ? QStringLiteral("Page title can't contain signs") : QString());
    }
    // The project's root has no title from the tree in a personal project.
    Click(Tree()->TopItem(0));
    // The key is pressed as well as the availability asked, since F2 must respect the same rule
    // and not open the editor.
    EXPECT_FALSE(Edit()->CanRename());
    QTest::keyClick(Tree(), Qt::Key_F2);
    EXPECT_FALSE(Tree()->RenameEditor()->isVisible());
}

TEST_F(ProjectTreeEditTest, ARenameBoxClosedOnTheTitleThePageHasChangesNothing)
{
    Open(Standard);
    Click(Item("a1"));
    ASSERT_FALSE(PM->CanSave());
    int renames = 0;
    // Adds one for each rename event and nothing for other page events, so the count stays at 0 as
    // long as no rename is announced.
    Events.OnEvent = [&](TZorvPage *, TPageChangeMode AMode) { renames += AMode == PmRename; };
    struct TCase
    {
        const char *Name;
        QString Typed; // empty: the box is left as it opened
        std::function<void()> Close;
    };
    // Three ways to close the box without a new title: Return, a click elsewhere, and the same
    // title with spaces, which is equal once trimmed. None may mark the project as changed,
    // because that would ask the user to save nothing.
    const QList<TCase> cases = {
        {"Enter", QString(), [&] { QTest::keyClick(Tree()->RenameEditor(), Qt::Key_Return); }},
        {"a click on another row", QString(), [&] { Click(Item("P2")); }},
        {"the same title typed with spaces around", QStringLiteral("  a1 "),
         [&] { QTest::keyClick(Tree()->RenameEditor(), Qt::Key_Return); }},
    };
    for (const TCase &c : cases) {
        // The second case closes the box by clicking P2, so a1 has to be selected again in each
        // round.
        Click(Item("a1"));
        QTest::keyClick(Tree(), Qt::Key_F2);
        ASSERT_TRUE(Tree()->RenameEditor()->isVisible()) << c.Name;
        if (!c.Typed.isNull()) {
            Tree()->RenameEditor()->clear();
            QTest::keyClicks(Tree()->RenameEditor(), c.Typed);
        }
        c.Close();
        EXPECT_FALSE(Tree()->RenameEditor()->isVisible()) << c.Name;
        // The null check turns a lost or renamed page into a failed comparison instead of a crash.
        EXPECT_EQ(Node("a1") ? Node("a1")->Title() : QString(), QStringLiteral("a1")) << c.Name;
        EXPECT_FALSE(PM->CanSave()) << c.Name << ": the project counts as changed";
        EXPECT_EQ(renames, 0) << c.Name;
    }
    // The handler holds a reference to the local counter, so it is removed before the test returns
    // and closing the project can no longer call it.
    Events.OnEvent = nullptr;
}

// A long title typed or pasted into the rename box: the box stops at the title's
// limit and says so, and Return renames the page to what the box holds; the
// rename is never dropped without a word.
TEST_F(ProjectTreeEditTest, ALongTitleStopsAtTheLimitSaysSoAndStillRenames)
{
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    // The clipboard belongs to the whole desktop session. Its text is kept here and put back at
    // the end; other formats are not restored.
    const QString saved = QApplication::clipboard()->mimeData() ? QApplication::clipboard()->text() : QString();
    Open(Standard);
    Click(Item("a1"));
    const QString note = FormatMsg(msgTextEntryTooLong, {TZorvProjectTree::MaxTitleLength});
    for (const int length : {300, 10000}) {
        SCOPED_TRACE(length);
        // Half a's and half b's, so 300 gives 150 of each. The start of the string differs from
        // its end, and a title cut from the wrong side would show.
        const QString typed = QString(length / 2, QLatin1Char('a')) + QString(length - length / 2, QLatin1Char('b'));
        // Typed: what fits goes in, the rest is refused aloud.
        QTest::keyClick(Tree(), Qt::Key_F2);
        QLineEdit *e = Tree()->RenameEditor();
        ASSERT_TRUE(e->isVisible());
        e->clear();
        // Five keys beyond the limit are enough to be refused; sending all 10000 one by one would
        // add time and no further check.
        QTest::keyClicks(e, typed.left(TZorvProjectTree::MaxTitleLength + 5));
        EXPECT_EQ(e->text(), typed.left(TZorvProjectTree::MaxTitleLength));
        ASSERT_NE(TFieldNote::Current(), nullptr);
        EXPECT_EQ(TFieldNote::Current()->Field(), e);
        EXPECT_EQ(TFieldNote::Current()->Text(), note);
        QTest::keyClick(e, Qt::Key_Return);
        // Return accepts what the box holds, so the page gets the first characters up to the limit
        // and not its old title.
        EXPECT_EQ(Tree()->Selected()->DataSource()->Title(), typed.left(TZorvProjectTree::MaxTitleLength));
        // Taken down so that the note found after the paste must have been raised by the paste.
        TFieldNote::Hide();
        // Pasted whole: refused whole, aloud; the box keeps its title.
        QTest::keyClick(Tree(), Qt::Key_F2);
        ASSERT_TRUE(e->isVisible());
        // With everything selected, a paste that went through even in part would replace "Kept".
        // Finding it untouched shows that the text was refused before the selection was removed.
        e->setText(QStringLiteral("Kept"));
        e->selectAll();
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e->text(), QStringLiteral("Kept"));
        ASSERT_NE(TFieldNote::Current(), nullptr);
        EXPECT_EQ(TFieldNote::Current()->Text(), note);
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(Tree()->Selected()->DataSource()->Title(), QStringLiteral("Kept"));
        TFieldNote::Hide();
    }
    QApplication::clipboard()->setText(saved);
}

TEST_F(ProjectTreeEditTest, NewPagesGoWhereThePositionSays)
{
    Open(Standard);
    Click(Item("a2"));
    // With a page selected, cpInsert puts the new page in front of it, so it takes the place of a2
    // and moves a2 down by one.
    TZorvPage *before = Edit()->CreateNewPage(cpInsert, cnpNotOpenNewPage);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(Rows(Item("A")), (QStringList{"a1", before->Title(), "a2", "B"}));
    Click(Item("a1"));
    TZorvPage *after = Edit()->CreateNewPage(cpAfter, cnpNotOpenNewPage);
    EXPECT_EQ(Rows(Item("A")).last(), after->Title()); // the end of the module, not after a1
    Click(Item("B"));
    // With a module selected the same position means inside it, behind the pages it has.
    TZorvPage *inside = Edit()->CreateNewPage(cpInsert, cnpOpenNewPage);
    EXPECT_EQ(Rows(Item("B")), (QStringList{"b1", inside->Title()}));
    // Opening it: the page event, the only selection, its title editor.
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), inside);
    // The new row must replace B as the selection; with both selected, the title editor would have
    // no single row to work on.
    EXPECT_EQ(Tree()->MultiSelected(), QList<TZorvTreeViewItem *>{Tree()->FindTreeViewItem(inside)});
    EXPECT_TRUE(Tree()->RenameEditor()->isVisible());
    // The document follows the rows at the save.
    Tree()->UpdatePageItemIndex();
    // Until UpdatePageItemIndex has run, the nodes may still be in the order of their creation.
    EXPECT_EQ(Children(Node("A")), Rows(Item("A")));
    // A module after a page goes into the page's parent; ExecuteAction returns it.
    Click(Item("P2"));
    QObject *m = Edit()->ExecuteAction(paNewModule, nullptr);
    ASSERT_NE(m, nullptr);
    // The action returns a plain QObject pointer, so the caller casts it back to a node. P2 lies
    // in the main module, and the new module goes to the end there and not next to P2.
    EXPECT_EQ(Rows(Tree()->TopItem(0)).last(), static_cast<TZorvAbstractNode *>(m)->Title());
    // The special page is made but not returned.
    const int pages = Doc()->GetAllPageCount();
    // A null result does not mean failure for this action, so the page count is what shows that
    // the page was made.
    EXPECT_EQ(Edit()->ExecuteAction(paCreateSpecialPage, nullptr), nullptr);
    EXPECT_EQ(Doc()->GetAllPageCount(), pages + 1);
}

TEST_F(ProjectTreeEditTest, ClonesLandAfterTheLastSelectedPage)
{
    Open(Standard);
    Click(Item("a1"));
    Click(Item("a2"), Qt::ControlModifier);
    QTest::keyClick(Tree(), Qt::Key_D, Qt::ControlModifier);
    // The document renames clashing titles ("a1" gives "a", then "a2" gives "a3").
    EXPECT_EQ(Rows(Item("A")), (QStringList{"a1", "a2", "a", "a3", "B"}));
    EXPECT_NE(Node("a")->ID(), Node("a1")->ID());
    // The selection passes to the two clones, ready for a next step such as a move.
    EXPECT_EQ(Tree()->MultiSelected().size(), 2);
    EXPECT_FALSE(Tree()->RenameEditor()->isVisible()); // two clones: no title editor
    // One page: the clone opens with its title editor.
    Click(Item("P2"));
    QTest::keyClick(Tree(), Qt::Key_D, Qt::ControlModifier);
    TZorvPage *clone = Tree()->GetCurrentOpenPage();
    // A clone that failed to open would leave P2 as the current page, which this rules out before
    // the row index is compared.
    ASSERT_NE(clone, Page("P2"));
    EXPECT_EQ(Tree()->FindTreeViewItem(clone)->SiblingIndex(), Item("P2")->SiblingIndex() + 1);
    EXPECT_TRUE(Tree()->RenameEditor()->isVisible());
    EXPECT_EQ(Tree()->GetProjectStatus(), TProjectStatus::psNormal);
}

TEST_F(ProjectTreeEditTest, MovesTradePlacesWithTheNeighbour)
{
    struct TCase
    {
        const char *Name;
        QStringList Select;
        Qt::Key Key;
        QStringList Expected;
    };
    // A contiguous block moves as one and the neighbour jumps to its other side: m2, m3 going up
    // puts m1 behind both. With a gap each page trades with its own neighbour: m2 with m1 and m4
    // with m3 gives m2, m1, m4, m3, m5. A selection at the edge changes nothing.
    const QList<TCase> cases{
        {"contiguous up", {"m2", "m3"}, Qt::Key_Up, {"m2", "m3", "m1", "m4", "m5"}},
        {"contiguous down", {"m2", "m3"}, Qt::Key_Down, {"m1", "m4", "m2", "m3", "m5"}},
        {"gapped up", {"m2", "m4"}, Qt::Key_Up, {"m2", "m1", "m4", "m3", "m5"}},
        {"gapped down", {"m2", "m4"}, Qt::Key_Down, {"m1", "m3", "m2", "m5", "m4"}},
        {"first cannot go up", {"m1"}, Qt::Key_Up, {"m1", "m2", "m3", "m4", "m5"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(FivePages);
        Tree()->ClearSelection();
        for (int k = 0; k < c.Select.size(); ++k)
            Click(Item(c.Select[k]), k == 0 ? Qt::NoModifier : Qt::ControlModifier);
        QTest::keyClick(Tree(), c.Key, Qt::ControlModifier);
        EXPECT_EQ(Rows(Item("M")), c.Expected);
        // The moved rows must stay selected, so that the key can be pressed again to move them
        // further.
        EXPECT_EQ(Tree()->MultiSelected().size(), c.Select.size());
        Tree()->UpdatePageItemIndex();
        EXPECT_EQ(Children(Node("M")), c.Expected);
        PM->CloseProject();
    }
}

TEST_F(ProjectTreeEditTest, ATeamMoveJumpsOverHiddenSiblings)
{
    Open([](TZorvDocument *D) {
        TZorvModule *m = D->AddModule(D->GetMainModule(), QStringLiteral("M"));
        for (const char *t : {"A", "B", "X", "C"})
            D->AddPage(m, QString::fromLatin1(t));
        m->SetIsExpanded(true);
    });
    RegisterAccountAccess(&Me);
    // Marked before TeamWithLocks, which loads the tree again and so gives X its hidden row.
    Node("X")->SetIsDeleted(true);
    TeamWithLocks({{"M", 7}, {"A", 7}, {"B", 7}, {"C", 7}});
    Click(Item("A"));
    Click(Item("B"), Qt::ControlModifier);
    QTest::keyClick(Tree(), Qt::Key_Down, Qt::ControlModifier);
    // From A, B, [X], C the pair steps over X and trades places with C in one key press. Stopping
    // before X would look to the user as if nothing had moved.
    EXPECT_EQ(Rows(Item("M")), (QStringList{"C", "[X]", "A", "B"}));
    QTest::keyClick(Tree(), Qt::Key_Up, Qt::ControlModifier);
    // Going up, the pair again skips X and lands before C, the next visible row. X stays behind C,
    // so up does not restore the order the hidden row had at the start.
    EXPECT_EQ(Rows(Item("M")), (QStringList{"A", "B", "C", "[X]"}));
}

TEST_F(ProjectTreeEditTest, NothingHappensWhileTheFunctionsAreOff)
{
    Open(Standard);
    Click(Item("a1"));
    Edit()->SetIsFunctionEnabled(false);
    const QStringList rows = Rows(Item("A"));
    // Boxes would be answered with yes, so a deletion that got past the switch would show up in
    // the rows and not be stopped by a refusal.
    Boxes.Fallback = arYes;
    QTest::keyClick(Tree(), Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(Tree(), Qt::Key_F2);
    QTest::keyClick(Tree(), Qt::Key_Delete);
    EXPECT_EQ(Rows(Item("A")), rows);
    EXPECT_FALSE(Tree()->RenameEditor()->isVisible());
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    const int pages = Doc()->GetAllPageCount();
    // The action is tried directly as well as by key, because callers outside the keyboard
    // handling have to be held off too.
    EXPECT_EQ(Edit()->ExecuteAction(paNewPage, nullptr), nullptr);
    EXPECT_EQ(Doc()->GetAllPageCount(), pages);
    Edit()->SetIsFunctionEnabled(true);
    // The same call succeeds once the switch is back on, which shows that the switch was what
    // blocked it.
    EXPECT_NE(Edit()->ExecuteAction(paNewPage, nullptr), nullptr);
}

TEST_F(ProjectTreeEditTest, AFolderUnderAPageCountsItsPages)
{
    // F hangs below the page P and not below a module, so the count must be kept for a folder
    // whose parent is a page.
    Open([](TZorvDocument *D) {
        TZorvPage *p = D->AddPage(D->GetMainModule(), QStringLiteral("P"));
        TZorvModule *f = D->AddModule(p, QStringLiteral("F"));
        D->AddPage(f, QStringLiteral("f1"));
        D->AddPage(f, QStringLiteral("f2"));
        p->SetIsExpanded(true);
        f->SetIsExpanded(true);
    });
    EXPECT_EQ(Item("F")->text(0), QStringLiteral("F (2)"));
    Click(Item("f2"));
    ASSERT_NE(Edit()->ExecuteAction(paNewPage, nullptr), nullptr);
    // The count in the row text follows at once: two pages at first, three after the new page,
    // four after the clone, with no reload between.
    EXPECT_EQ(Item("F")->text(0), QStringLiteral("F (3)"));
    Click(Item("f1"));
    QTest::keyClick(Tree(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Item("F")->text(0), QStringLiteral("F (4)"));
}

TEST_F(ProjectTreeEditTest, GroupingMovesTheSelectionIntoANewModule)
{
    Open(Standard);
    Click(Item("a1"));
    Click(Item("a2"), Qt::ControlModifier);
    Edit()->ExecuteAction(paNewClassfiyModule, nullptr);
    const QStringList rows = Rows(Item("A"));
    // a1 and a2 have left A's own rows, which leaves B at row 0 and the new module at row 1.
    ASSERT_EQ(rows.size(), 2);
    TZorvTreeViewItem *group = Item("A")->ChildItem(1);
    EXPECT_EQ(group->ItemType(), ItModule);
    EXPECT_EQ(Rows(group), (QStringList{"a1", "a2"}));
    // The pages change their parent in the document at once, before UpdatePageItemIndex is called;
    // that call brings the order of A's children in line with the rows.
    EXPECT_EQ(Children(group->DataSource()), (QStringList{"a1", "a2"}));
    EXPECT_EQ(Tree()->Selected(), group);
    Tree()->UpdatePageItemIndex();
    EXPECT_EQ(Children(Node("A")), rows);
}

/** A tree whose grouping fails once the rows have moved. */
class TFailingGroupTree : public TZorvProjectTree
{
public:
    using TZorvProjectTree::TZorvProjectTree;

protected:
    // Takes the place of the step that carries the move into the document, and throws there. By
    // then the rows have moved, so the caller has something to undo.
    void ClassifyMoved(TZorvModule *) override { RaiseError(QStringLiteral("no room")); }
};

TEST_F(ProjectTreeEditTest, AFailedGroupingPutsRowsAndNodesBack)
{
    Open(Standard);
    // A second tree on the same open project. It is a local, so it is destroyed before TearDown
    // closes the project it works on.
    TFailingGroupTree tree(nullptr, PM.get());
    tree.LoadProject();
    // The fixture's Item searches the fixture's tree; rows of this second tree have to be looked
    // up in it.
    auto item = [&](const char *T) { return tree.FindTreeViewItem(Node(T)); };
    tree.SelectItems({item("a1"), item("a2")});
    const QStringList nodes = Children(Node("A"));
    // The exception does not leave this call. It is turned into the message box checked below, and
    // the status has to be normal again, as a tree left busy would refuse further actions.
    tree.CreateClassifyNewModule();
    EXPECT_EQ(Rows(item("A")), (QStringList{"a1", "a2", "B"}));
    EXPECT_EQ(Children(Node("A")), nodes);
    EXPECT_EQ(Boxes.Texts.last(), QStringLiteral("Classification failed."));
    EXPECT_EQ(tree.GetProjectStatus(), TProjectStatus::psNormal);
}

TEST_F(ProjectTreeEditTest, HistoryGoesBackAndForward)
{
    Open(Standard);
    // P1 is already open when the project has loaded, so with these two calls the history reads
    // P1, a2, P2.
    Tree()->OpenPage(Page("a2"));
    Tree()->OpenPage(Page("P2"));
    Edit()->OpenPreviousPage();
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), Page("a2"));
    Edit()->OpenPreviousPage();
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), Page("P1"));
    // Going back keeps the pages ahead, so forward retraces a2 and then P2.
    Edit()->OpenNextPage();
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), Page("a2"));
    Edit()->OpenNextPage();
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), Page("P2"));
    Edit()->OpenNextPage(); // nothing left
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), Page("P2"));
}

TEST_F(ProjectTreeEditTest, StatusColoursAndSaveHooks)
{
    Open(Standard);
    Click(Item("a1"));
    Click(Item("a2"), Qt::ControlModifier);
    // The action takes its argument by address, so the colour goes into a quint8 variable whose
    // address can be passed.
    quint8 green = psGreen;
    Edit()->ExecuteAction(paChangePageStatus, &green);
    EXPECT_EQ(Node("a1")->PageStatus(), psGreen);
    EXPECT_EQ(Node("a2")->PageStatus(), psGreen);
    // The row's icon changes with the status and has its own variant for a selected row, which a2
    // still is.
    EXPECT_EQ(Item("a2")->IconType(), titGreenSelected);
    // BeforeSave and AfterSave belong together: between them the tree counts as saving and refuses
    // new pages, and the second call has to restore both the status and the cursor.
    Edit()->BeforeSave();
    EXPECT_EQ(Tree()->GetProjectStatus(), TProjectStatus::psSaving);
    EXPECT_FALSE(Edit()->CanExecuteAction(paNewPage));
    Edit()->AfterSave();
    EXPECT_EQ(Tree()->GetProjectStatus(), TProjectStatus::psNormal);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
