/*
 * Copies, cuts and pastes pages and modules in the project tree, by key and by action, and checks
 * both the rows and the document's nodes afterwards. A test opens the small project built by
 * Shape, selects rows with clicks, sends the key and then compares titles or status colours. A
 * copy stays on the clipboard for further pastes, while a cut is used up by its paste. The last
 * test covers nodes that arrive by import, where the tree has to add the rows itself and lift its
 * cover even on failure.
 */
#include "TreeFixture.h"

#include "ScopedMessageTexts.h"

#include <panels/UZorvProjectTree.h>

#include <foundation/HalvikError.h>

namespace {

using zvtest::TreeFixture;

/** M{m1 .. m5} and P1 (whose child page is p1a). */
void Shape(TZorvDocument *D)
{
    TZorvModule *m = D->AddModule(D->GetMainModule(), QStringLiteral("M"));
    for (int i = 1; i <= 5; ++i)
        D->AddPage(m, QStringLiteral("m%1").arg(i));
    m->SetIsExpanded(true);
    // M was added behind the page the new project already has, so the first node is still P1.
    TZorvAbstractNode *p1 = D->GetMainModule()->AllNodeItems().first();
    D->AddPage(p1, QStringLiteral("p1a"));
    // M and P1 are both expanded so that the rows below them can be clicked.
    p1->SetIsExpanded(true);
}

class ProjectTreeClipboardTest : public TreeFixture
{
protected:
    TZorvProjectTree *Edit() const { return dynamic_cast<TZorvProjectTree *>(PM->Display()); }
    static QStringList Rows(TZorvTreeViewItem *AItem)
    {
        QStringList r;
        // Titles come from the nodes and not from the row text, which can carry a page count after
        // a module's name.
        for (int i = 0; i < AItem->childCount(); ++i)
            r << AItem->ChildItem(i)->DataSource()->Title();
        return r;
    }
    void Select(const QStringList &ATitles)
    {
        Tree()->ClearSelection();
        // The first click is plain and starts the selection; the others hold Ctrl and add to it.
        // The order of the titles is therefore the order of selection, which the clipboard test
        // relies on.
        for (int k = 0; k < ATitles.size(); ++k)
            Click(Item(ATitles[k]), k == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }
    void Key(Qt::Key AKey) { QTest::keyClick(Tree(), AKey, Qt::ControlModifier); }
    TScopedMessageTexts Texts{{msgProjectMovePageError, QStringLiteral("Failed to paste.")}};
};

TEST_F(ProjectTreeClipboardTest, CopiedPagesGoRightAfterThePageInTheirOrder)
{
    Open(Shape);
    // Clones keep the status colour: it tells which is which.
    Node("m1")->SetPageStatus(psRed);
    Node("m2")->SetPageStatus(psGreen);
    Node("m3")->SetPageStatus(psBlue);
    // Deliberately out of sibling order: the clipboard keeps m3, m1, m2 as clicked, yet the paste
    // below has to give red, green, blue, the order of m1, m2, m3 in the tree.
    Select({"m3", "m1", "m2"});
    Key(Qt::Key_C);
    EXPECT_EQ(Edit()->GetClipboardItemIds(), (QStringList{Node("m3")->ID(), Node("m1")->ID(), Node("m2")->ID()}));
    Select({"m4"});
    Key(Qt::Key_V);
    // Clones in sibling order right after m4.
    const QStringList rows = Rows(Item("M"));
    // Five pages and three clones. The clones take rows 4 to 6, behind m4 at row 3, and push m5 to
    // the end.
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows.mid(0, 4), (QStringList{"m1", "m2", "m3", "m4"}));
    EXPECT_EQ(rows.last(), QStringLiteral("m5"));
    QList<TZorvPageStatus> colours;
    for (int k = 4; k < 7; ++k)
        colours << Item("M")->ChildItem(k)->DataSource()->PageStatus();
    EXPECT_EQ(colours, (QList<TZorvPageStatus>{psRed, psGreen, psBlue}));
    EXPECT_EQ(Children(Node("M")), rows);
    // The clipboard keeps them: a second paste, into the module, appends a second set.
    Select({"M"});
    Key(Qt::Key_V);
    // Eight rows and another three clones make eleven, so the second set takes rows 8 to 10.
    EXPECT_EQ(Rows(Item("M")).size(), 11);
    EXPECT_EQ(Item("M")->ChildItem(8)->DataSource()->PageStatus(), psRed);
    EXPECT_EQ(Item("M")->ChildItem(10)->DataSource()->PageStatus(), psBlue);
    EXPECT_EQ(Tree()->ClipboardType(), CtCopyBranch);
    EXPECT_EQ(Tree()->GetProjectStatus(), TProjectStatus::psNormal);
}

TEST_F(ProjectTreeClipboardTest, WhereACopyOrACutMayLand)
{
    struct TCase
    {
        const char *Name;
        Qt::Key Key; // C copies, X cuts
        QStringList Select;
        const char *Target;
        bool CanPaste;
    };
    // Copying and cutting differ on the node itself: a copy may land on its own original, a cut
    // may not. Neither may land on a page inside the module being carried, as the module would end
    // up within itself.
    const QList<TCase> cases{
        {"copied module onto itself", Qt::Key_C, {"M"}, "M", true},
        {"copied module onto its page", Qt::Key_C, {"M"}, "m2", false},
        {"cut module onto itself", Qt::Key_X, {"M"}, "M", false},
        {"cut module onto its page", Qt::Key_X, {"M"}, "m2", false},
        {"cut module onto another page", Qt::Key_X, {"M"}, "P1", true},
        {"copied page onto itself", Qt::Key_C, {"m2"}, "m2", true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(Shape);
        Select(c.Select);
        Key(c.Key);
        // Drops the source selection so that CanPaste judges the target row alone; the clipboard
        // is not touched by this.
        Tree()->ClearSelection();
        Click(Item(c.Target));
        EXPECT_EQ(Edit()->CanPaste(), c.CanPaste);
        PM->CloseProject();
    }
}

TEST_F(ProjectTreeClipboardTest, ACutMovesTheNodesAndEmptiesTheClipboard)
{
    Open(Shape);
    Select({"m2", "m4"});
    Key(Qt::Key_X);
    EXPECT_TRUE(Item("m2")->IsCutStatus());
    Select({"P1"});
    Key(Qt::Key_V);
    // P1 is a page, so the cut nodes become its siblings right behind it and not its children.
    EXPECT_EQ(Rows(Tree()->TopItem(0)), (QStringList{"P1", "m2", "m4", "M"}));
    EXPECT_EQ(Rows(Item("M")), (QStringList{"m1", "m3", "m5"}));
    EXPECT_EQ(Children(Doc()->GetMainModule()), Rows(Tree()->TopItem(0)));
    EXPECT_EQ(Node("m2")->ParentNode(), Doc()->GetMainModule());
    EXPECT_TRUE(Tree()->ClipboardList().isEmpty());
    EXPECT_EQ(Tree()->ClipboardType(), CtNone);
    // The cut mark has to go with the clipboard, or the moved row would still look as if it were
    // waiting for a paste.
    EXPECT_FALSE(Item("m2")->IsCutStatus());
    // Into a module: appended, the nodes follow at once.
    Select({"m2"});
    Key(Qt::Key_X);
    Select({"M"});
    Key(Qt::Key_V);
    EXPECT_EQ(Rows(Item("M")), (QStringList{"m1", "m3", "m5", "m2"}));
    EXPECT_EQ(Node("m2")->ParentNode(), Node("M"));
}

TEST_F(ProjectTreeClipboardTest, CopyRulesForParentsRootAndSingleCopies)
{
    Open(Shape);
    // Pages of two parents cannot be copied together; nor can the project root.
    Tree()->SelectItems({Item("m1"), Item("P1")});
    EXPECT_FALSE(Edit()->CanCopy());
    Tree()->ClearSelection();
    Click(Tree()->TopItem(0));
    EXPECT_FALSE(Edit()->CanCopy());
    // A single copy needs a page with children; its copy has none.
    Select({"m1"});
    EXPECT_FALSE(Edit()->CanSingleCopy());
    Select({"P1"});
    ASSERT_TRUE(Edit()->CanSingleCopy());
    Edit()->ExecuteAction(paCopySingle, nullptr);
    EXPECT_EQ(Tree()->ClipboardType(), CtCopySingle);
    Select({"M"});
    Edit()->ExecuteAction(paPaste, nullptr);
    // M's own pages fill rows 0 to 4, which puts the pasted copy at row 5.
    TZorvTreeViewItem *copy = Item("M")->ChildItem(5);
    EXPECT_EQ(copy->ItemType(), ItPage);
    EXPECT_EQ(copy->childCount(), 0);
    EXPECT_TRUE(copy->DataSource()->AllNodeItems().isEmpty());
    // The source keeps its child page p1a; only the copy goes without.
    EXPECT_EQ(Item("P1")->childCount(), 1);
}

TEST_F(ProjectTreeClipboardTest, ImportedNodesGetTheirRowsAndTheFirstPageOpens)
{
    Open(Shape);
    Edit()->BeforeImportFragment();
    EXPECT_TRUE(Edit()->IsShowingImportCover());
    // The nodes are added to the document directly, as an import does, and have no rows until
    // AfterImportFragment is given the top one.
    TZorvModule *f = Doc()->AddModule(Doc()->GetMainModule(), QStringLiteral("F"));
    TZorvPage *f1 = Doc()->AddPage(f, QStringLiteral("f1"));
    Edit()->AfterImportFragment(Doc()->GetMainModule(), {f});
    EXPECT_FALSE(Edit()->IsShowingImportCover());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_NE(Item("F"), nullptr);
    EXPECT_EQ(Rows(Item("F")), QStringList{"f1"});
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), f1);
    EXPECT_EQ(Tree()->Selected(), Item("f1")); // the opened page becomes the selected row
    // Nodes without a page: none stays open.
    TZorvModule *g = Doc()->AddModule(Doc()->GetMainModule(), QStringLiteral("G"));
    // G holds no page that could be opened, so f1, open until now, is closed and nothing takes its
    // place.
    Edit()->AfterImportFragment(Doc()->GetMainModule(), {g});
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), nullptr);
    // A node under another parent is refused, and the cover still goes.
    Edit()->BeforeImportFragment();
    // m1 exists but its parent is M, not the main module passed as the import's parent. The
    // exception must not leave the cover or the wait cursor behind.
    EXPECT_THROW(Edit()->AfterImportFragment(Doc()->GetMainModule(), {Node("m1")}), EZvException);
    EXPECT_FALSE(Edit()->IsShowingImportCover());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
