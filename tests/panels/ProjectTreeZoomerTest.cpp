// The project tree's hover thumbnail and its rename callout, on the real tree in
// a window, through the pointer and the keys.
#include "TreeFixture.h"

#include "ScopedMessageTexts.h"
#include "TestProjectEvents.h"

#include <panels/UPageZoomer.h>
#include <panels/UZorvProjectTree.h>

#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

namespace {

using zvtest::TreeFixture;

// Adds the pointer, screenshot and callout helpers to the tree fixture. The left panel option and
// the project type live outside the fixture and the cases change them, so TearDown has to put both
// back.
class ProjectTreeZoomerTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        FOldLeftPanel = GetAppOption()->IsLeftPanelVisible;
    }
    // Runs after a failed ASSERT too, so a case that stops halfway does not leave its option or a
    // team project type to the next one.
    void TearDown() override
    {
        GetAppOption()->IsLeftPanelVisible = FOldLeftPanel;
        CurrentProjectType = ptPersonalProject;
        TreeFixture::TearDown();
    }
    // The cast gives null for a display of another class and Zoomer() uses the result unchecked,
    // so the cases call both only after OpenInWindow().
    TZorvProjectTree *Edit() const { return dynamic_cast<TZorvProjectTree *>(PM->Display()); }
    TPageZoomer *Zoomer() const { return Edit()->PageZoomer(); }

    /** The standard project in a 700 × 480 window, the tree 220 wide from y 30. */
    void OpenInWindow()
    {
        Open(zvtest::StandardProject);
        Host.resize(700, 480);
        Tree()->setGeometry(0, 30, 220, 450);
        Tree()->show();
        QCoreApplication::processEvents();
        // Only a1 and P2 get a thumbnail; a2 stays without one and serves as the page that shows
        // nothing. The image is square, which the expected picture rectangle relies on.
        QImage thumb(160, 160, QImage::Format_ARGB32);
        thumb.fill(QColor(70, 130, 180));
        Page("a1")->SetThumb(thumb);
        Page("P2")->SetThumb(thumb);
    }
    /** The pointer moves over the row (no button held). */
    void Hover(TZorvTreeViewItem *AItem)
    {
        QWidget *vp = Tree()->viewport();
        const QPoint at = RowPoint(AItem);
        // The event goes straight to the viewport, so the real cursor does not matter, and
        // sendEvent returns after it is handled, so the zoomer can be checked at once.
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    void Shot(const char *AName)
    {
        // Pending events are handled even when no picture is asked for; a file is written only if
        // ZV_DIALOG_SHOTS names a directory.
        QCoreApplication::processEvents();
        if (qEnvironmentVariableIsSet("ZV_DIALOG_SHOTS"))
            Host.grab().save(qEnvironmentVariable("ZV_DIALOG_SHOTS") + QLatin1Char('/') + QLatin1String(AName) +
                             ".png");
    }
    // Looks at direct children of the window with the callout's object name. A callout waiting for
    // its deferred delete is still a child and would be counted, so the cases that replace or
    // close one flush those deletes first.
    QList<TPageRenameAlert *> Callouts() const
    {
        QList<TPageRenameAlert *> list;
        for (TPageRenameAlert *a : Host.findChildren<TPageRenameAlert *>(QString(), Qt::FindDirectChildrenOnly))
            if (a->objectName() == QLatin1String("__PROJECT_RENAME_ALERT__"))
                list << a;
        return list;
    }

    zvtest::TTestAccount Me;
    // Fixed texts for the messages compared below, so the expected strings do not depend on a
    // loaded language.
    TScopedMessageTexts Texts{{msgProjectRenamePageErrorByFormat, QStringLiteral("No signs in titles")},
                              {msgEnterpriseProjectTreeLastEditor, QStringLiteral("Last editor: %s")},
                              {msgEnterpriseProjectTreePageModifiedTime, QStringLiteral("Modified: %s")}};

private:
    bool FOldLeftPanel = true;
};

} // namespace

// Each round opens the project anew, hovers over rows and closes the project again, so a thumbnail
// from one round cannot satisfy the next.
TEST_F(ProjectTreeZoomerTest, HoveringAPageShowsItsThumbnailBesideTheTree)
{
    struct TCase
    {
        const char *Name;
        bool Team;
        bool LeftPanel;
        QSize Size;
        int Left;
    };
    // Left is the tree's width of 220 plus a gap of 6, or the gap alone when the left panel is
    // hidden. The team window is 48 larger in both directions, the difference between 60 and 12
    // kept free under the picture.
    const QList<TCase> cases{
        {"personal", false, true, QSize(184, 184), 226},
        {"team", true, true, QSize(232, 232), 226},
        {"left panel hidden", false, false, QSize(184, 184), 6},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        RegisterAccountAccess(&Me);
        OpenInWindow();
        GetAppOption()->IsLeftPanelVisible = c.LeftPanel;
        if (c.Team) {
            CurrentProjectType = ptTeamProject;
            // The editor is stored as a number, while the line expected below carries a name in
            // place of the %s.
            Page("a1")->SetLastEditor(7);
            Page("a1")->SetModifiedDate(QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
        }
        // The zoomer is a child of the window and not of the tree, so it can lie beside the tree
        // and its position counts from the window's corner.
        EXPECT_EQ(Zoomer()->parentWidget(), &Host);
        EXPECT_FALSE(Zoomer()->isVisible());
        Hover(Item("a1"));
        ASSERT_TRUE(Zoomer()->isVisible());
        EXPECT_EQ(Zoomer()->size(), c.Size);
        EXPECT_EQ(Zoomer()->pos(), QPoint(c.Left, 30));
        EXPECT_EQ(Zoomer()->Title(), QStringLiteral("a1"));
        // With the left panel hidden the thumbnail covers x 6 to 190, on top of the tree itself.
        // Letting mouse events through keeps the rows beneath it reachable.
        EXPECT_TRUE(Zoomer()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The picture keeps its proportions under the title: 46 from the top, 12 (team: 60) above the bottom.
        const int below = c.Team ? 60 : 12;
        // The picture is 126 square in every round: 184 - 46 - 12, or 232 - 46 - 60 for a team.
        // Centred, it starts at x (184 - 126) / 2 = 29, or (232 - 126) / 2 = 53.
        EXPECT_EQ(Zoomer()->ImageRect(), QRectF((c.Size.width() - (c.Size.height() - 46 - below)) / 2.0, 46,
                                                c.Size.height() - 46 - below, c.Size.height() - 46 - below));
        if (c.Team) {
            EXPECT_EQ(Zoomer()->Author(), QStringLiteral("Last editor: Me"));
            EXPECT_EQ(Zoomer()->ModifiedTime(), QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
        }
        Shot(c.Team ? "zoomer-team" : (c.LeftPanel ? "zoomer-personal" : "zoomer-left-hidden"));
        // A page without a thumbnail, and a module, show nothing.
        Hover(Item("a2"));
        EXPECT_FALSE(Zoomer()->isVisible());
        // P2 brings the thumbnail back, so that its absence after the next hover is due to the
        // module and not left over from a2.
        Hover(Item("P2"));
        EXPECT_TRUE(Zoomer()->isVisible());
        Hover(Item("A"));
        EXPECT_FALSE(Zoomer()->isVisible());
        // Leaving the tree closes it; entering starts with none.
        Hover(Item("P2"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(Tree(), &leave);
        EXPECT_FALSE(Zoomer()->isVisible());
        // A round that is not a team one does not set the type itself, so without this the third
        // round would run as a team project.
        CurrentProjectType = ptPersonalProject;
        PM->CloseProject();
    }
}

// DisplayThumbInZoomer() is given an area that the thumbnail must not cover. On any overlap it
// stays hidden and is not moved elsewhere.
TEST_F(ProjectTreeZoomerTest, ADenyRectangleOverThePlaceKeepsTheThumbnailHidden)
{
    OpenInWindow();
    IProjectDisplay *display = Edit();
    Hover(Item("a1"));
    ASSERT_EQ(Zoomer()->geometry(), QRect(226, 30, 184, 184));
    struct TCase
    {
        const char *Name;
        QRectF Deny;
        bool Shown;
    };
    // The thumbnail takes x 226 to 410 and y 30 to 214. The rectangle from (400, 200) overlaps it
    // by just 10 by 14, which is enough to hide it; the one from (500, 300) lies clear. An empty
    // rectangle denies nothing.
    const QList<TCase> cases{
        {"none", QRectF(), true},
        {"over the place", QRectF(300, 100, 40, 40), false},
        {"touching its corner", QRectF(400, 200, 50, 50), false},
        {"elsewhere", QRectF(500, 300, 60, 60), true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Closed before each round, so that what is visible afterwards comes from this round's
        // call.
        display->CloseZoomer();
        EXPECT_FALSE(Zoomer()->isVisible());
        display->DisplayThumbInZoomer(Page("P2"), c.Deny);
        EXPECT_EQ(Zoomer()->isVisible(), c.Shown);
        if (c.Shown)
            EXPECT_EQ(Zoomer()->Title(), QStringLiteral("P2"));
    }
    display->DisplayThumbInZoomer(Page("a2"), QRectF());
    EXPECT_FALSE(Zoomer()->isVisible()) << "no thumbnail";

    // The pointer coming into the tree asks for current thumbnails, once, and shows none yet.
    struct TThumbRequests : TTestProjectEvents
    {
        int Count = 0;
        void DoProjectBuildPageThumbEvent() override { ++Count; }
    } requests;
    PM->Events().RegisterEvents(&requests);
    // Shown first, so that the last check proves that entering the tree hides the thumbnail.
    display->DisplayThumbInZoomer(Page("P2"), QRectF());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(Tree(), &enter);
    EXPECT_EQ(requests.Count, 1);
    EXPECT_FALSE(Zoomer()->isVisible());
    // The counting listener is a local of this test, so the fixture's own listener must be
    // registered again before it goes out of scope.
    PM->Events().RegisterEvents(&Events);
}

// Two titles are refused in a row, and the second callout has to replace the first instead of
// joining it.
TEST_F(ProjectTreeZoomerTest, ARefusedTitleShowsOneCalloutAtTheRow)
{
    OpenInWindow();
    Click(Item("a1"));
    TypeTitle(QStringLiteral("a,b"));
    TypeTitle(QStringLiteral("c:d"));
    // The replaced callout may still wait for its deferred delete. No event loop runs here to
    // carry that out, so it is forced before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<TPageRenameAlert *> callouts = Callouts();
    ASSERT_EQ(callouts.size(), 1);
    TPageRenameAlert *alert = callouts.first();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->TextControl()->text(), QStringLiteral("No signs in titles"));
    // Below the row, pointing up at it, 20 to its left; as wide as the text.
    const QRect row = Tree()->visualItemRect(Item("a1"));
    const QPoint rowInWindow = Tree()->viewport()->mapTo(&Host, row.topLeft());
    EXPECT_EQ(alert->pos(), QPoint(rowInWindow.x() - 20, rowInWindow.y() + row.height()));
    EXPECT_EQ(alert->CalloutPosition(), cpTop);
    EXPECT_EQ(alert->width(), 10 + alert->TextControl()->width() + 10);
    EXPECT_EQ(alert->height(), 40);
    EXPECT_EQ(alert->Timer()->interval(), 3500);
    EXPECT_TRUE(alert->Timer()->isActive());
    Shot("rename-callout");
    // A click takes it away.
    QTest::mouseClick(alert, Qt::LeftButton, Qt::NoModifier, QPoint(20, 25));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Callouts().isEmpty());
}

// The callout changes sides when the room from the row's top to the tree's bottom is less than two
// and a half rows.
TEST_F(ProjectTreeZoomerTest, NearTheTreesBottomTheCalloutGoesAboveTheRow)
{
    OpenInWindow();
    // The tree ends just under its last row, E: less than two and a half rows of room.
    const QRect last = Tree()->visualItemRect(Item("E"));
    Tree()->setGeometry(0, 30, 220, Tree()->viewport()->mapTo(Tree(), last.bottomLeft()).y() + 10);
    QCoreApplication::processEvents();
    Click(Item("E"));
    const QRect row = Tree()->visualItemRect(Item("E"));
    // The tree ends 10 below the row's last pixel line, so the room is the row's height plus 9. A
    // row 24 high would have 33, against a limit of 60.
    const int room = Tree()->height() - Tree()->viewport()->mapTo(Tree(), row.topLeft()).y();
    ASSERT_LT(room, 2.5 * row.height());
    TypeTitle(QStringLiteral("x|y"));
    const QList<TPageRenameAlert *> callouts = Callouts();
    ASSERT_EQ(callouts.size(), 1);
    const QPoint rowInWindow = Tree()->viewport()->mapTo(&Host, row.topLeft());
    EXPECT_EQ(callouts.first()->CalloutPosition(), cpBottom);
    // The callout is 40 high, so its lower edge meets the top of the row.
    EXPECT_EQ(callouts.first()->pos(), QPoint(rowInWindow.x() - 20, rowInWindow.y() - 40));
    Shot("rename-callout-above");
}

// The click is made once, so both rounds rename the same row: a1 becomes Basket, then Basket
// becomes Cart. Hovering over P2 in the second round does not turn the rename towards P2.
TEST_F(ProjectTreeZoomerTest, ARenameWhileTheThumbnailShowsGivesItTheNewTitle)
{
    OpenInWindow();
    Click(Item("a1"));
    // The pointer rests on the renamed row, or on another page's row: the thumbnail names
    // the page it shows, with no further move of the pointer.
    struct TCase
    {
        const char *Name;
        const char *Hovered;
        const char *Typed;
        const char *Shown;
    };
    const QList<TCase> cases{
        {"on the renamed row", "a1", "Basket", "Basket"},
        {"on another page", "P2", "Cart", "P2"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Hover(Item(c.Hovered));
        ASSERT_TRUE(Zoomer()->isVisible());
        TypeTitle(QString::fromLatin1(c.Typed));
        QCoreApplication::processEvents();
        // Without this check the second round would also pass if no rename had happened, since P2
        // keeps its title either way.
        EXPECT_NE(Node(QString::fromLatin1(c.Typed)), nullptr) << "the row took the title";
        EXPECT_TRUE(Zoomer()->isVisible());
        EXPECT_EQ(Zoomer()->Title(), QString::fromLatin1(c.Shown));
    }
    Shot("zoomer-renamed");
}
