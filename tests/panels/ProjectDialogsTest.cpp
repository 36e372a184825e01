/*
 * Drives the move-to, copy-to and rename dialogs through their own widgets and checks which input
 * enables OK, what the dialog returns and what it leaves in the application options. The paste
 * dialog is built on the editing tree of an opened project, while the rename dialog is tested
 * alone and then from F2 on a team project's root. The last destination, the project type and the
 * current callout are shared outside the fixture, so SetUp and TearDown save, reset or hide them
 * around each test.
 */
#include "TreeFixture.h"

#include "ScopedMessageTexts.h"

#include <panels/FormProjectPaste.h>
#include <panels/FormProjectRenameDlg.h>
#include <panels/UZorvProjectTree.h>

#include <controls/UPromptWindows.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using zvtest::TreeFixture;

class ProjectDialogsTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        // The destination lives in the application options, not in the fixture. It is read before
        // a test writes its own page IDs there and put back in TearDown, so no test starts from
        // another's leftovers.
        FOldLastMove = GetAppOption()->Project()->LastMoveToPageID;
    }
    void TearDown() override
    {
        // The callout is reached through a static accessor, so one raised by a refused name could
        // otherwise still be current when the next test checks for none.
        if (TPromptMessage::Current())
            TPromptMessage::Hide();
        GetAppOption()->Project()->LastMoveToPageID = FOldLastMove;
        // The team rename test switches this global. Resetting it here also covers a test that
        // stops early at a failed ASSERT.
        CurrentProjectType = ptPersonalProject;
        TreeFixture::TearDown();
    }
    TZorvProjectTree *Edit() const { return dynamic_cast<TZorvProjectTree *>(PM->Display()); }
    TScopedMessageTexts Texts{{msgProjectMoveTo, QStringLiteral("Move to")},
                              {msgProjectCopyTo, QStringLiteral("Copy to")},
                              {msgEnterpriseProjectTreeProjectRename, QStringLiteral("Rename")},
                              {msgEnterpriseProjectTreePleaseInputNewProjectName, QStringLiteral("Please enter a new name")},
                              {msgEnterpriseProjectTreeRenameInvalid,
                               QStringLiteral("Project name cannot contain the following characters: \\ / : ? * \" < > | , .")},
                              {msgOK, QStringLiteral("OK")},
                              {msgCancel, QStringLiteral("Cancel")}};
    // Rendering is checked on each call, but a PNG is written only when ZV_DIALOG_SHOTS names a
    // directory; the directory has to exist, as nothing here creates it.
    static void Shot(QWidget *AWidget, const char *AName)
    {
        const QImage img = AWidget->grab().toImage();
        EXPECT_FALSE(img.isNull());
        if (qEnvironmentVariableIsSet("ZV_DIALOG_SHOTS"))
            img.save(qEnvironmentVariable("ZV_DIALOG_SHOTS") + QLatin1Char('/') + QLatin1String(AName) + ".png");
    }

private:
    QString FOldLastMove;
};

TEST_F(ProjectDialogsTest, MoveToRefusesADestinationInsideTheMovingModule)
{
    Open(zvtest::StandardProject);
    // The clipboard is filled by hand, list and type both, so the dialog sees a cut module A
    // without the key handling of the tree taking part.
    Tree()->ClipboardList() << Item("A");
    Tree()->SetClipboardType(CtCut);
    TFrmProjectPaste dlg(Edit(), CtCut);
    EXPECT_EQ(dlg.Title(), QStringLiteral("Move to"));
    TZorvTreeView *t = dlg.TreeView();
    // Every module but the main one starts closed; titles carry no count.
    EXPECT_TRUE(t->TopItem(0)->isExpanded());
    EXPECT_FALSE(t->FindTreeViewItem(Node("A"))->isExpanded());
    EXPECT_EQ(t->FindTreeViewItem(Node("A"))->text(0), QStringLiteral("A"));
    struct TCase { const char *Title; bool Ok; };
    // A destination is refused when it is the cut module or lies anywhere below it: b1 sits in B,
    // which is inside A, so the check has to climb more than one level. P2 and C are outside A.
    for (const TCase &c : {TCase{"A", false}, TCase{"a1", false}, TCase{"b1", false}, TCase{"P2", true},
                           TCase{"C", true}}) {
        SCOPED_TRACE(c.Title);
        t->SetSelected(t->FindTreeViewItem(Node(c.Title)));
        EXPECT_EQ(dlg.ButtonOK()->isEnabled(), c.Ok);
    }
    t->SetSelected(t->TopItem(0));
    EXPECT_TRUE(dlg.ButtonOK()->isEnabled());
    Shot(&dlg, "move_to");
}

TEST_F(ProjectDialogsTest, CopyToRemembersTheLastDestination)
{
    Open(zvtest::StandardProject);
    // Set before the dialog is built, because the preselected row is checked straight after
    // construction.
    GetAppOption()->Project()->LastMoveToPageID = Node("C")->ID();
    {
        TFrmProjectPaste dlg(Edit(), CtCopyBranch);
        EXPECT_EQ(dlg.Title(), QStringLiteral("Copy to"));
        EXPECT_EQ(dlg.TreeView()->Selected()->DataSource(), Node("C"));
        // Cancel keeps the remembered destination.
        dlg.TreeView()->SetSelected(dlg.TreeView()->FindTreeViewItem(Node("P2")));
        // The selection has already moved to P2, so an unchanged option and an empty ID show that
        // selecting alone stores nothing; the OK button does that in the next block.
        QTest::mouseClick(dlg.ButtonCancel(), Qt::LeftButton);
        EXPECT_EQ(GetAppOption()->Project()->LastMoveToPageID, Node("C")->ID());
        EXPECT_TRUE(dlg.ID().isEmpty());
    }
    {
        TFrmProjectPaste dlg(Edit(), CtCopyBranch);
        dlg.TreeView()->SetSelected(dlg.TreeView()->FindTreeViewItem(Node("P2")));
        QTest::mouseClick(dlg.ButtonOK(), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), int(mrOk));
        EXPECT_EQ(dlg.ID(), Node("P2")->ID());
        EXPECT_EQ(GetAppOption()->Project()->LastMoveToPageID, Node("P2")->ID());
    }
    // A destination that is gone: the open page is preselected.
    GetAppOption()->Project()->LastMoveToPageID = QStringLiteral("gone");
    // No node has the ID "gone", so the dialog falls back to P1 instead of opening without a
    // selection.
    TFrmProjectPaste dlg(Edit(), CtCopyBranch);
    EXPECT_EQ(dlg.TreeView()->Selected()->DataSource(), Node("P1"));
    EXPECT_THROW(TFrmProjectPaste(nullptr, CtCut), EZvException);
}

TEST_F(ProjectDialogsTest, TheProjectNameMustBeAFileNameWithoutDots)
{
    TFrm_ProjectRenameDlg dlg(nullptr);
    EXPECT_EQ(dlg.Title(), QStringLiteral("Rename"));
    EXPECT_EQ(dlg.ButtonOK()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dlg.InputHint()->text(), QStringLiteral("Please enter a new name"));
    dlg.show();
    QLineEdit *e = dlg.TitleEdit();
    struct TCase { QString Text; bool Ok; bool Callout; };
    // The order matters. Blank text disables OK without a callout, the three names with forbidden
    // signs raise it, and the valid name comes last to show that a callout already on screen is
    // taken down.
    const QList<TCase> cases{
        {QStringLiteral("   "), false, false},
        {QStringLiteral("a.b"), false, true},
        {QStringLiteral("a:b"), false, true},
        {QStringLiteral("a,b"), false, true},
        {QStringLiteral("Shop app"), true, false}, // corrected: the callout goes
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        e->clear();
        QTest::keyClicks(e, c.Text);
        EXPECT_EQ(dlg.ButtonOK()->isEnabled(), c.Ok);
        EXPECT_EQ(TPromptMessage::Current() != nullptr, c.Callout);
        if (c.Callout) {
            EXPECT_TRUE(TPromptMessage::Current()->TextLabel()->text().startsWith(QStringLiteral("Project name cannot")));
            Shot(&dlg, "rename_refused");
        }
    }
    e->clear();
    // One character more than fits: 61 are typed and 60 stay.
    QTest::keyClicks(e, QString(61, QLatin1Char('n')));
    EXPECT_EQ(e->text().size(), 60);
    dlg.SetProjectTilte(QStringLiteral("  Shop\t"));
    // The getter returns the name without its surrounding white space, tab included, so callers
    // need not trim it.
    EXPECT_EQ(dlg.ProjectTilte(), QStringLiteral("Shop"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), int(mrOk));
    Shot(&dlg, "rename");
}

TEST_F(ProjectDialogsTest, ATeamProjectIsRenamedThroughItsDialog)
{
    Open(zvtest::StandardProject);
    zvtest::TTestAccount me;
    RegisterAccountAccess(&me);
    CurrentProjectType = ptTeamProject;
    // Set before LoadProject so that the project already counts as synchronised when its rows are
    // built.
    Doc()->EnterpriseParams().SyncID = QStringLiteral("S1");
    Tree()->LoadProject();
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(Tree()->TopItem(0)));
    ASSERT_TRUE(Edit()->CanRename());
    QString seen;
    // Queued before F2 is pressed, because the modal dialog holds up that key press until it
    // closes. The timer fires in the dialog's own event loop, reads the offered name, types a new
    // one and presses OK, which lets the test go on.
    QTimer::singleShot(0, Tree(), [&] {
        auto *dlg = qobject_cast<TFrm_ProjectRenameDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = dlg->ProjectTilte();
        dlg->TitleEdit()->setText(QStringLiteral(" Shop "));
        QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
    });
    // Read before the rename, as the dialog must have been offered the old title.
    const QString before = Doc()->GetMainModule()->Title();
    QTest::keyClick(Tree(), Qt::Key_F2);
    EXPECT_EQ(seen, before);
    EXPECT_EQ(Doc()->GetMainModule()->Title(), QStringLiteral("Shop"));
}

} // namespace
