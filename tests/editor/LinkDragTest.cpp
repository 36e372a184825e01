/*
 * Checks link dragging from the handle of a selected component to a page in the project tree, to
 * another component or to a slot of a panel, along with the bars, arrows and thumbnail around it.
 * The fixture puts a tree widget and the page worker side by side in one window and wires a drag
 * manager to both. A typical test loads buttons from XML, selects one so that its bar appears,
 * then presses the handle and moves and releases through the manager's sniffer. Picks on
 * components arrive through the event loop after the release, so those tests call processEvents
 * before they look at the result.
 */
#include "TestSupport.h"
#include "PageWorkerFixture.h"
#include <ZvLocalService.h>

#include <ScriptedAlerts.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvLinkSniffIntf.h>
#include <editor/UInteractiveTargetComSelector.h>
#include <editor/UInteractiveTargetPick.h>
#include <editor/ULinkBarList.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <foundation/UAppRuntimeOptions.h>
#include <editor/UZorvSelectFrame.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

/** The project tree: one 20-pixel row per node, top to bottom. */
class TFakeTree : public IProjectTreeLookup
{
public:
    // Must be set before ItemRect is called, which reads its width; the fixture points it at
    // TreeWidget.
    QWidget *Control = nullptr;
    QList<TZorvAbstractNode *> Rows;
    QHash<TZorvAbstractNode *, TZorvAbstractNode *> Parents;
    // Nodes listed here count as collapsed and the rest as expanded, so an empty list means a
    // fully open tree.
    QList<TZorvAbstractNode *> Collapsed;
    bool Modes = false;
    TZorvAbstractNode *MoveOver = nullptr;

    QWidget *TreeControl() const override { return Control; }
    TZorvAbstractNode *NodeAt(const QPointF &P) const override
    {
        // Rounding down, unlike a plain cast, keeps a point just above the tree out of row 0: y =
        // -5 gives row -1 and so null, y = 30 gives row 1. The x coordinate plays no part.
        const int row = int(std::floor(P.y() / 20));
        return row >= 0 && row < Rows.size() ? Rows[row] : nullptr;
    }
    bool HasItem(TZorvAbstractNode *N) const override { return Rows.contains(N); }
    TZorvAbstractNode *ParentItem(TZorvAbstractNode *N) const override { return Parents.value(N); }
    bool IsItemExpanded(TZorvAbstractNode *N) const override { return !Collapsed.contains(N); }
    QRectF ItemRect(TZorvAbstractNode *N) const override
    {
        // The inverse of NodeAt: row 2 gives (0, 40, width, 20). The node must be in Rows, since
        // indexOf yields -1 for others and the rectangle would then lie above the tree.
        return QRectF(0, 20.0 * Rows.indexOf(N), Control->width(), 20);
    }
    TItemInVisualAreaMode ItemInVisualArea(TZorvAbstractNode *) const override { return amContain; }
    void SetLinkDragModes(bool AOn) override { Modes = AOn; }
    void SetMoveOverItem(TZorvAbstractNode *N) override { MoveOver = N; }
};

/** A container that shows other pages: its links only go to pages. */
class TIncludeStandIn : public TZorvGenericCom, public IStackCom, public IIncludePage
{
public:
    using TZorvGenericCom::TZorvGenericCom;
    IStackCom &IncludeStack() override { return *this; }
    int GetSelectedIndex() const override { return 0; }
    bool IsStackChildrenLinkable() const override { return false; }
    void SetSelectedIndex(int) override {}
    void SetLinktoChildren(const QString &AID) override { LinkedChildren = AID; }
    TZorvComponent *GetIncludePageHost() override { return nullptr; }
    // Starts with a text that is no page ID, so a test can tell a call with an empty ID from no
    // call at all.
    QString LinkedChildren = QStringLiteral("unset");
};

/** A stacked panel with two slots side by side (local 0..50 and 50..100, full height). */
class TStackStandIn : public TZorvGenericCom, public IStackPanelLinkSniff
{
public:
    using TZorvGenericCom::TZorvGenericCom;
    // The position in this list is the slot index: the local point (75, 50) lies in the second
    // rectangle and so stands for index 1.
    QList<QRectF> ChildLaySniffRects() const override { return {QRectF(0, 0, 50, 100), QRectF(50, 0, 50, 100)}; }
    void BeginWhenSnifferLinkTarget() override { Log << QStringLiteral("begin"); }
    void EndWhenSnifferLinkTarget() override { Log << QStringLiteral("end"); }
    void PreviewWithLinkDrag(int AIndex) override { Log << QStringLiteral("preview %1").arg(AIndex); }
    void StopPreviewWithLinkDrag() override { Log << QStringLiteral("stop"); }
    // Holds the calls in the order they came. Tests compare the whole list, so an extra or
    // repeated call fails them too.
    QStringList Log;
};

/** Puts an option back when the test ends. */
template <typename T>
class TOptionGuard
{
public:
    // Keeps a reference to the option and a copy of its value, so the option must outlive the
    // guard. Because the destructor restores it, an ASSERT that leaves the test early does no harm
    // to later tests.
    explicit TOptionGuard(T &AValue) : FRef(AValue), FOld(AValue) {}
    ~TOptionGuard() { FRef = FOld; }

private:
    T &FRef;
    T FOld;
};

// Builds one button with one click link whose area covers the whole button, as the width and
// height are used again in coords. An empty target gives a link that leads nowhere yet.
const char *ButtonXml(const char *id, int x, int y, int w, int h, const char *target = "")
{
    // Static so that the bytes outlive the call. The next call overwrites them, so a caller must
    // copy the text before it asks for another button.
    static QByteArray buf;
    buf = QStringLiteral(
              R"x(<control controlID="%1" controlTypeID="Button" isShow="True" caption="B" x="%2" y="%3" w="%4" h="%5" zOrder="0"><controlProperties><links eventType="AtClick" animate="AmNone" animateAutoDelay="0" animateDuration="500"><link targetPageID="%6" linkType="ltPageLink" isApplyIncludePage="False" title=""><area shape="0" alt="" ID="{1F787083-D721-4EF0-93AC-1683D81D7C7D}" coords="(0,0,%4,%5)"/></link></links></controlProperties></control>)x")
              .arg(QLatin1String(id))
              .arg(x)
              .arg(y)
              .arg(w)
              .arg(h)
              .arg(QLatin1String(target))
              .toUtf8();
    return buf.constData();
}

class LinkDragTest : public PageWorkerFixture
{
protected:
    LinkDragTest() : PageWorkerFixture(QSize(800, 600)) {}

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        Form = std::make_unique<QWidget>();
        Form->resize(1000, 600);
        TreeWidget = new QWidget(Form.get());
        // The tree takes x 0..200 of the window and the worker 200..1000. Tree coordinates
        // therefore equal window coordinates, while points on the page need FormPoint.
        TreeWidget->setGeometry(0, 0, 200, 600);
        Tree.Control = TreeWidget;
        Worker->setParent(Form.get());
        Worker->setGeometry(200, 0, 800, 600);
        // A child widget reports isVisible() only while its window is shown, so the visibility
        // checks on bars and arrows depend on this.
        Form->show();
        Manager = new TZorvLinkDragManager(Form.get());
        Manager->SetProjectTree(&Tree);
        // Tests that watch the manager assign their own callbacks after SetUp, so this wiring
        // cannot overwrite them.
        ConnectLinkDragManager(*Manager, *Worker);
    }
    void TearDown() override
    {
        // The manager goes first, while the window, the tree widget and the worker it was wired to
        // still exist.
        delete Manager;
        // A drag leaves its run-time flag behind ("isLinkDraging" false): put the options back.
        TAppRuntimeOptions::SetValues(FSavedOptions);
        // The fixture owns the worker: take it out of the window first.
        Worker->setParent(nullptr);
        // Deletes TreeWidget as well, being a child of the form, so Tree.Control must not be used
        // from here on.
        Form.reset();
        PageWorkerFixture::TearDown();
    }

    TZorvComponent *Com(const char *id) const { return Worker->RootGroup()->GetComByID(QLatin1String(id), true); }
    void SelectOnly(const char *id) { Worker->RootGroup()->SelOneItem(Com(id)); }
    // QList::value gives null for an index outside the list, so ASSERT_TRUE(Bar()) reports a bar
    // that is not there instead of crashing.
    TZorvLinkDragButtonBar *Bar(int i = 0) const { return LinkBarList(*Worker).Bars().value(i); }
    /** A scene point of the page in the window's (form's) coordinates. */
    QPointF FormPoint(TZorvComponent *C, QPointF ALocal) const
    {
        return MapWorkPoint(Worker.get(), C->mapToScene(ALocal), TZorvCoordSpace::Scene, TZorvCoordSpace::Window);
    }
    QPoint ViewportPoint(TZorvComponent *C, QPointF ALocal) const
    {
        const QPointF p =
            MapWorkPoint(Worker.get(), C->mapToScene(ALocal), TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport);
        // Widgets sit on whole pixels, so the mapped point is rounded before it is compared with a
        // bar's position. Ties go to the even number in the default rounding mode.
        return QPoint(int(std::nearbyint(p.x())), int(std::nearbyint(p.y())));
    }
    /** Presses the first bar's handle, moves to AFormPos and releases there. */
    void DragTo(QPointF AFormPos)
    {
        // Needs a selected component that has a bar, because Bar() is used without a check. The
        // sniffer is fetched after the press, as a manager that has seen no drag has none.
        Manager->DoDragButtonMouseDown(Bar()->DragBtn(), mbLeft, TShiftState(), QPointF(6, 6));
        TPageLinkSniffer *s = Manager->Sniffer();
        // A failed ASSERT leaves just this helper; the calling test carries on and its own checks
        // must catch the rest.
        ASSERT_TRUE(s && s->isVisible());
        s->MouseMove(ssLeft, AFormPos);
        s->MouseUp(mbLeft, TShiftState(), AFormPos);
        EXPECT_FALSE(s->isVisible());
    }

    std::unique_ptr<QWidget> Form;
    QWidget *TreeWidget = nullptr;
    TFakeTree Tree;
    TZorvLinkDragManager *Manager = nullptr;
    // Filled when the fixture object is built, before SetUp runs, so it holds the options as they
    // stood ahead of the drag.
    QVariantMap FSavedOptions = TAppRuntimeOptions::Values();
};

} // namespace

TEST_F(LinkDragTest, SingleLinkBarSitsAboveTheRightEndAndMovesBelowWithoutRoomAbove)
{
    LoadWith(QString::fromUtf8(ButtonXml("A", 100, 300, 120, 48)) + QString::fromUtf8(ButtonXml("B", 300, 0, 120, 48)));
    // Scrolled to the top so that B, at page y = 0, has no space above it in the viewport.
    Worker->verticalScrollBar()->setValue(Worker->verticalScrollBar()->minimum());
    SelectOnly("A");
    ASSERT_EQ(LinkBarList(*Worker).Bars().size(), 1);
    TZorvLinkDragButtonBar *bar = Bar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->size(), QSize(13, 13));
    // Above the area's right end: 4 px in from it, 2 px above the component.
    EXPECT_EQ(bar->pos(), ViewportPoint(Com("A"), QPointF(120 - 17, -15)));

    const QPoint topOfB = ViewportPoint(Com("B"), QPointF(0, 0));
    // A bar above B would need its 13 pixels plus the gap of 2. If that much room existed, the
    // check of the place below B would prove nothing.
    ASSERT_LT(topOfB.y() - 2 - 13, 0) << "B must sit at the top of the visible area";
    SelectOnly("B");
    ASSERT_EQ(LinkBarList(*Worker).Bars().size(), 1);
    EXPECT_TRUE(Bar()->isVisible());
    // Same horizontal place as above the component, but 2 px under its lower edge: local y = 48 +
    // 2 = 50.
    EXPECT_EQ(Bar()->pos(), ViewportPoint(Com("B"), QPointF(120 - 17, 48 + 2)));

    QImage shot = Worker->viewport()->grab().toImage();
    zvtest::SaveShot(shot, QStringLiteral("linkdrag_bar_below.png"));
    // The handle's orange-free grey fill (no valid entry) sits at the bar's centre.
    const QColor centre = shot.pixelColor(Bar()->pos() + QPoint(6, 6));
    EXPECT_LT(centre.red(), 200);

    // At 200 % the bar keeps its screen size and its screen distances.
    Worker->SetScaleValue(2.0);
    SelectOnly("A");
    EXPECT_EQ(Bar()->size(), QSize(13, 13));
    // ViewportPoint doubles local distances at this scale, so the pixel offsets are halved first:
    // 120 - 8.5 = 111.5 rounds to 112 and -7.5 rounds to -8. The bar thus lies 16 px above A, not
    // exactly 15.
    EXPECT_EQ(Bar()->pos(), ViewportPoint(Com("A"), QPointF(std::nearbyint(120 - 17 / 2.0), std::nearbyint(-15 / 2.0))));

    // Two selected components: no bars.
    Worker->RootGroup()->AddComToSelItems(Com("B"));
    Worker->UpdateSelection(false);
    EXPECT_TRUE(LinkBarList(*Worker).Bars().isEmpty());
}

TEST_F(LinkDragTest, ARestoredSelectionChangedAtOnceLeavesNoBarsOfTheFirst)
{
    const QString a = QString::fromUtf8(ButtonXml("A", 100, 300, 120, 48));
    const QString b = QString::fromUtf8(ButtonXml("B", 400, 300, 120, 48));
    LoadWith(a + b);
    Worker->SelComsInSpecifiedGroup(QString(), {QStringLiteral("A")});  // as an undo step restores it
    SelectOnly("B");
    // A layout still pending from the first selection could bring A's bar back, so the checks wait
    // until it has run.
    ASSERT_TRUE(zvtest::WaitFor([&] { return !LinkBarList(*Worker).IsLayoutDelayed(); })) << "the delayed layout never ran";
    EXPECT_EQ(LinkBarList(*Worker).BarCom(), Com("B"));
    const QList<TZorvLinkDragButtonBar *> bars = LinkBarList(*Worker).Bars();
    // The position tells the two apart: A's bar would start near page x = 100 + 103 = 203, left of
    // B's edge at 400, while B's own starts near 503.
    ASSERT_EQ(bars.size(), 1);
    EXPECT_GT(bars[0]->pos().x(), ViewportPoint(Com("B"), QPointF(0, 0)).x()) << "the bar is B's, not A's";
}

TEST_F(LinkDragTest, ReleaseOverNothingPromptsUntilTheBoxIsTicked)
{
    TOptionGuard<bool> guard(GetAppOption()->Worker()->IsDisplayBadLinkFrm);
    GetAppOption()->Worker()->IsDisplayBadLinkFrm = true;
    LoadWith(QString::fromUtf8(ButtonXml("A", 100, 300, 120, 48)));
    SelectOnly("A");
    ASSERT_TRUE(Bar());
    zvtest::TScriptedAlerts boxes;
    int ends = 0;
    Manager->OnLinkDragManagerEnd = [&](QObject *) { ++ends; };
    // A stands at (100, 300), so this is page point (500, 100), where there is neither a component
    // nor a tree row.
    const QPointF nothing = FormPoint(Com("A"), QPointF(400, -200));

    // One flag answers one box: true means keep prompting, so the option must still be on after
    // this drop.
    boxes.PromptAgainFlags = {true};  // closed without ticking
    DragTo(nothing);
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Texts[0], MessageTable[msgLinkNoTargetPage]);
    EXPECT_TRUE(GetAppOption()->Worker()->IsDisplayBadLinkFrm);

    boxes.PromptAgainFlags = {false};  // ticked
    DragTo(nothing);
    EXPECT_EQ(boxes.Texts.size(), 2);
    EXPECT_FALSE(GetAppOption()->Worker()->IsDisplayBadLinkFrm);

    // With the option now off, the third drop must add no box. The end callback still counts it,
    // so ends reaches 3 shows that a drag without a target finishes normally.
    DragTo(nothing);
    EXPECT_EQ(boxes.Texts.size(), 2);
    EXPECT_EQ(ends, 3);
    EXPECT_FALSE(Manager->IsLinkDragging());
    EXPECT_TRUE(Com("A")->Links().Items(0)->TargetPageID().isEmpty());
}

TEST_F(LinkDragTest, ReleaseOverATreePageSetsTheLinkAsOneStep)
{
    TZorvPage *target = Doc->AddPage(Doc->MainModule(), QStringLiteral("Target"));
    // Row 1 is the target, which the point y = 30 used below falls into.
    Tree.Rows = {Page, target};
    LoadWith(QString::fromUtf8(ButtonXml("A", 100, 300, 120, 48)));
    SelectOnly("A");
    const QString before = Com("A")->GetLinkListXMLStr();
    zvtest::TScriptedAlerts boxes;
    Manager->DoDragButtonMouseDown(Bar()->DragBtn(), mbLeft, TShiftState(), QPointF(6, 6));
    // The tree is put into its drag mode by the press and must be released from it by the mouse
    // up, checked below.
    EXPECT_TRUE(Tree.Modes);
    const QPointF overTarget = MapWidgetPoint(TreeWidget, Form.get(), QPointF(50, 30));
    Manager->Sniffer()->MouseMove(ssLeft, overTarget);
    EXPECT_EQ(Manager->Sniffer()->ActiveNode(), target);
    EXPECT_EQ(Tree.MoveOver, target);
    Manager->Sniffer()->MouseUp(mbLeft, TShiftState(), overTarget);
    EXPECT_FALSE(Tree.Modes);
    EXPECT_TRUE(boxes.Texts.isEmpty());

    TZorvLink *link = Com("A")->Links().Items(0);
    EXPECT_EQ(link->TargetPageID(), target->ID());
    // The XML gave the link an empty title, so this text can only have come from the name of the
    // page dropped on.
    EXPECT_EQ(link->Title, QStringLiteral("Target"));
    ASSERT_TRUE(Worker->UndoManager()->CanUndo());
    Worker->UndoManager()->Undo();
    // Page ID and title must be undone together. A second undo still on offer would mean that the
    // drop was recorded in pieces, or that loading left a step behind.
    EXPECT_FALSE(Worker->UndoManager()->CanUndo()) << "one step";
    EXPECT_EQ(Com("A")->GetLinkListXMLStr(), before);
}

TEST_F(LinkDragTest, SecondDropOnAContentPanelReusesTheCommandAndSetsTheSlot)
{
    LoadWith(QString::fromUtf8(ButtonXml("A", 20, 300, 120, 48)));
    // A content panel with two children at (300, 100), 300 x 200.
    auto *panel = new TZorvGroup(Worker->RootGroup(), -1, nullptr, QStringLiteral("ContentPanel"));
    panel->_ResetID_(QStringLiteral("P"));
    panel->setPos(300, 100);
    panel->SetWidth(300);
    panel->SetHeight(200);
    // Each child makes one slot. The points used below show them as rows under each other: y = 20
    // hits slot 0, y = 50 slot 1, and (250, 150) is inside the panel but in neither.
    for (const char *alias : {"first", "second"}) {
        TZorvComponent *child = GlobalFactory().CreateComponent(QStringLiteral("Button"), panel, -1);
        child->SetAlias(QLatin1String(alias));
    }
    // Must match, letter for letter, the parameter name that the manager passes to the pick
    // callback; the final check reads the value back under this name.
    const QString cmd = QStringLiteral("Switch Panel"), param = QStringLiteral("SelecedIndex");
    panel->InteractiveCmdsSupported().AssignParam(cmd, param, 0);
    SelectOnly("A");

    int calls = 0;
    bool insideDrop = false;
    TInteractiveRecord last;
    // Takes the place of the user's choice: it applies a fixed event and command to the target
    // found by ID, with the parameter and slot value the manager supplies.
    Manager->OnInteractiveTargetSelect = [&](QObject *, TZorvComponent *ASource, TInteractiveEntry *AEntry,
                                             const QString &AID, const QString &AParam, const QVariant &AValue) {
        ++calls;
        EXPECT_FALSE(insideDrop) << "the pick must run after the drop was handled";
        TZorvComponent *target = Worker->RootGroup()->GetComByID(AID, true);
        EXPECT_TRUE(ApplyInteractiveTargetChoice(ASource, AEntry, target, QStringLiteral("atClick"), cmd, AParam,
                                                 AValue, last));
    };
    const QPointF tl = FormPoint(panel, QPointF(0, 0));
    // The line ends on the panel's second slot, which is hot.
    Manager->DoDragButtonMouseDown(Bar()->DragBtn(), mbLeft, TShiftState(), QPointF(6, 6));
    Manager->Sniffer()->MouseMove(ssLeft, tl + QPointF(20, 50));
    EXPECT_EQ(Manager->Sniffer()->StackPanelSniffIndex(), 1);
    const QImage mid = Form->grab().toImage();
    zvtest::SaveShot(mid, QStringLiteral("linkdrag_sniffer.png"));
    // Taken well to the right of the drag point, to show that the tint fills the slot and is not
    // just the end of the line.
    const QColor hot = mid.pixelColor((tl + QPointF(150, 50)).toPoint());
    EXPECT_GT(hot.red(), 200);
    EXPECT_LT(hot.blue(), 220) << "the hot slot is tinted with the link colour";
    // Raised only around the release, so a pick made directly from the mouse handler fails the
    // check in the callback.
    insideDrop = true;
    Manager->Sniffer()->MouseUp(mbLeft, TShiftState(), tl + QPointF(20, 50));
    insideDrop = false;
    EXPECT_EQ(calls, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(calls, 1);

    // Outside every slot: nothing, and no prompt.
    zvtest::TScriptedAlerts boxes;
    DragTo(tl + QPointF(250, 150));
    // Gives a queued pick the chance to arrive; without this the unchanged count would prove
    // nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(boxes.Texts.isEmpty());

    DragTo(tl + QPointF(20, 20));  // slot 0, the same event and command again
    QCoreApplication::processEvents();
    ASSERT_EQ(calls, 2);
    TInteractiveEntry *entry = Com("A")->InteractiveEntries().Items(0);
    TInteractiveTarget *t = entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("P"));
    ASSERT_TRUE(t);
    // Both drops used the same event, command and panel, so the second must overwrite the value 1
    // with 0 instead of adding a second command.
    EXPECT_EQ(t->CommandItems.Count(), 1);
    EXPECT_EQ(t->CommandItems.Items(0)->GetValue(param).toInt(), 0);
}

TEST_F(LinkDragTest, HoverShowsArrowsAtTheTargetPageAndTheTargetComponents)
{
    TOptionGuard<bool> flag(GetAppOption()->Worker()->IsShowComInteractiveTargetFlag);
    TOptionGuard<bool> left(GetAppOption()->IsLeftPanelVisible);
    GetAppOption()->Worker()->IsShowComInteractiveTargetFlag = true;
    GetAppOption()->IsLeftPanelVisible = true;
    TZorvPage *target = Doc->AddPage(Doc->MainModule(), QStringLiteral("Target"));
    // The target is row 2, which puts its rectangle at y 40..60; the arrow to it ends at the
    // middle of the left edge, (0, 50).
    Tree.Rows = {Doc->MainModule(), Page, target};
    Tree.Parents = {{Page, Doc->MainModule()}, {target, Doc->MainModule()}};
    LoadWith(QString::fromUtf8(ButtonXml("A", 20, 300, 120, 48, target->ID().toUtf8().constData())) +
             QString::fromUtf8(ButtonXml("T", 400, 200, 100, 40)));
    TInteractiveEntry *entry = Com("A")->InteractiveEntries().Items(0);
    TInteractiveRecord rec;
    // Four commands are more than the arrow's label spells out, hence the dots expected at its
    // end.
    for (const char *c : {"Move", "Rotate", "Scale", "Resize"})
        Com("A")->AddInteractiveCmd(entry, QStringLiteral("atClick"), rec, true, QLatin1String(c), Com("T"));
    SelectOnly("A");
    Manager->DoDragButtonMouseEnter(Bar()->DragBtn());
    const QList<TZorvLinkTargetIndicator *> inds = Manager->Indicators();
    ASSERT_EQ(inds.size(), 2);
    // The page arrow comes before the component arrow, and the checks below rely on that order.
    TZorvLinkTargetIndicator *page = inds[0], *com = inds[1];
    EXPECT_TRUE(page->TargetIsPage());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->TargetBound(), QRectF(0, 40, 200, 20));
    EXPECT_EQ(page->LineEndPos(), QPointF(0, 50));
    EXPECT_FALSE(com->TargetIsPage());
    EXPECT_TRUE(com->isVisible());
    EXPECT_TRUE(com->InteractiveCmdText().endsWith(QStringLiteral("...")));
    // The arrow ends at the middle of T's top edge, as T is 100 wide.
    EXPECT_EQ(com->LineEndPos(), FormPoint(Com("T"), QPointF(50, 0)));
    EXPECT_EQ(com->TargetBound(), QRectF(FormPoint(Com("T"), QPointF(0, 0)), FormPoint(Com("T"), QPointF(100, 40))));
    zvtest::SaveShot(Form->grab(), QStringLiteral("linkdrag_indicators.png"));

    // A collapsed folder: the arrow points at the folder's row.
    Tree.Collapsed = {Doc->MainModule()};
    TZorvAbstractNode *folder = Doc->MainModule();
    Tree.Parents.insert(folder, nullptr);
    Manager->DoDragButtonMouseEnter(Bar()->DragBtn());
    ASSERT_FALSE(Manager->Indicators().isEmpty());
    EXPECT_EQ(Manager->Indicators()[0]->TargetBound(), QRectF(0, 0, 200, 20));

    // Leaving hides the arrows; the manager may keep the objects, so visibility is checked and not
    // the length of the list.
    Manager->DoDragButtonMouseLeave(Bar()->DragBtn());
    for (TZorvLinkTargetIndicator *i : Manager->Indicators())
        EXPECT_FALSE(i->isVisible());
}

TEST(LinkDragButton, OutlineAndFillTellTheStateOfTheLinkAndTheEntry)
{
    // Declared ahead of the button, which is given their addresses, so that they are destroyed
    // after it.
    TZorvLink link;
    TInteractiveEntry entry;
    TZorvLinkDragButton btn;
    btn.resize(13, 13);
    btn.SetLink(&link);
    btn.SetEntry(&entry);
    // Drawn four times larger: the outline ring passes through (26, 8), the fill covers the centre.
    auto shot = [&] { return btn.MakeScreenshotScaleSize(QSizeF(4, 4)); };
    // Loose limits on each channel, since smoothing at the edges shifts the exact colour.
    auto isOrange = [](QColor c) { return c.red() > 200 && c.green() < 140 && c.blue() < 100; };
    QImage img = shot();
    EXPECT_LT(img.pixelColor(26, 8).red(), 90) << "no target: black outline";
    EXPECT_FALSE(isOrange(img.pixelColor(26, 26))) << "no interaction: grey fill";
    link.SetTargetPageID(QStringLiteral("X"));
    // The link gets an area as well as a target before it is asked whether it is valid.
    link.Area().Coords = QRectF(0, 0, 10, 10);
    ASSERT_TRUE(link.IsValidLink());
    img = shot();
    zvtest::SaveShot(img, QStringLiteral("linkdrag_handle.png"));
    EXPECT_TRUE(isOrange(img.pixelColor(26, 8))) << "valid link: orange outline";
    // Outline and fill are independent: the entry still has no command, so the centre stays grey
    // although the link is valid.
    EXPECT_FALSE(isOrange(img.pixelColor(26, 26)));
}

TEST(LinkDragButton, ThumbnailPanelClickAsksToOpenThePage)
{
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    auto doc = std::make_unique<TZorvDocument>();
    TZorvPage *page = doc->AddPage(doc->MainModule(), QStringLiteral("Home"));
    QWidget host;
    host.resize(400, 400);
    TZorvLinkTargetPageThumbPanel panel(&host);
    // The filler text proves that the callback ran and passed an empty component ID, which a
    // string empty from the start could not show.
    QString comID = QStringLiteral("unset"), pageID;
    panel.OnSkip = [&](QObject *, const QString &AComID, const QString &APageID) {
        comID = AComID;
        pageID = APageID;
    };
    panel.ShowPage(page, QPointF(10, 20));
    EXPECT_EQ(panel.pos(), QPoint(10, 20));
    EXPECT_EQ(panel.size(), QSize(220, 220));
    EXPECT_EQ(panel.LabelText(), QStringLiteral("Home"));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &release);
    EXPECT_TRUE(comID.isEmpty());
    EXPECT_EQ(pageID, page->ID());
    // The document goes while the factory instance still exists, the reverse of the order in which
    // they were set up.
    doc.reset();
    ReleaseFactoryInstance();
}

TEST_F(LinkDragTest, BarsGoWithTheirPageAndTheThumbnailRemembersWhereItWas)
{
    TZorvPage *target = Doc->AddPage(Doc->MainModule(), QStringLiteral("Target"));
    LoadWith(QString::fromUtf8(ButtonXml("A", 100, 300, 120, 48)));
    SelectOnly("A");
    ASSERT_EQ(LinkBarList(*Worker).Bars().size(), 1);
    // A QPointer turns null when its widget is deleted, which lets the end of the test check the
    // bar without touching freed memory.
    QPointer<TZorvLinkDragButtonBar> bar = Bar();

    TZorvLinkBarList &list = LinkBarList(*Worker);
    list.ShowLinkTargetPageThumbPanel(target, QPointF(30, 40));
    ASSERT_TRUE(list.ThumbPanel());
    EXPECT_TRUE(list.ThumbPanel()->isVisible());
    EXPECT_EQ(list.ThumbPanel()->LabelText(), QStringLiteral("Target"));
    // A selection change hides the panel and remembers what it showed.
    Worker->RootGroup()->SelNone(true);
    EXPECT_FALSE(list.ThumbPanel()->isVisible());
    EXPECT_EQ(list.OldPageThumbTargetPage(), target);
    EXPECT_EQ(list.OldPageThumbPos(), QPointF(30, 40));

    SelectOnly("A");
    ASSERT_EQ(list.Bars().size(), 1);
    // Fetched again, because the selection was cleared in between and the earlier bar need not be
    // the one now shown.
    bar = Bar();
    Worker->Clear(false, false);
    EXPECT_TRUE(list.Bars().isEmpty());
    // The list is empty at once, but the widgets are deleted later. Posted deletions are sent by
    // hand here, as processEvents alone does not run those posted outside an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());
}

TEST_F(LinkDragTest, RightPressStartsNoDragAndAnEmptyAreaShowsNoBar)
{
    LoadWith(QString::fromUtf8(ButtonXml("A", 100, 300, 120, 48)) + QString::fromUtf8(ButtonXml("E", 100, 100, 0, 0)));
    SelectOnly("A");
    ASSERT_TRUE(Bar());
    int starts = 0;
    Manager->OnLinkDragManagerStart = [&](QObject *) { ++starts; };
    Manager->DoDragButtonMouseDown(Bar()->DragBtn(), mbRight, TShiftState(), QPointF(6, 6));
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(Manager->Sniffer());
    EXPECT_FALSE(Manager->IsLinkDragging());

    // A link whose area is (0, 0, 0, 0) gets a bar that is never shown.
    SelectOnly("E");
    ASSERT_EQ(LinkBarList(*Worker).Bars().size(), 1);
    // The bar exists but refuses to be shown, so callers cannot take an entry in the list as a
    // sign of a visible bar.
    EXPECT_FALSE(Bar()->IsCanShow());
    EXPECT_FALSE(Bar()->isVisible());
}

TEST_F(LinkDragTest, ALinkAreaFarOutsideThePageKeepsItsBarFarOnItsOwnSide)
{
    // A page's link area may hold any number: its bar goes far off on the
    // area's side (right, above), held where a widget's place can be.
    QString button = QString::fromUtf8(ButtonXml("A", 100, 300, 120, 48));
    // The text searched for must equal what ButtonXml writes for a 120 x 48 button; otherwise
    // nothing is replaced and the ordinary area is tested.
    button.replace(QLatin1String("coords=\"(0,0,120,48)\""), QLatin1String("coords=\"(0,-3e12,1e15,48)\""));
    LoadWith(button);
    SelectOnly("A");
    ASSERT_EQ(LinkBarList(*Worker).Bars().size(), 1);
    // Both 1e15 and -3e12 are far beyond an int, so they must be limited before conversion; the
    // sign of each side survives.
    EXPECT_EQ(Bar()->pos(), QPoint(QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX));
}

TEST_F(LinkDragTest, AnIncludedPageHandleOffersOnlyPagesAndPassesTheLinkToItsChildren)
{
    TZorvPage *target = Doc->AddPage(Doc->MainModule(), QStringLiteral("Target"));
    Tree.Rows = {Page, target};
    LoadWith(QString::fromUtf8(ButtonXml("A", 400, 300, 120, 48)));
    auto *inc = new TIncludeStandIn(Worker->RootGroup(), -1, nullptr, QStringLiteral("Button"));
    inc->setPos(100, 100);
    inc->SetWidth(100);
    inc->SetHeight(100);
    // This component is not loaded from XML, so its link area is set by hand to cover it.
    inc->Links().Items(0)->Area().Coords = QRectF(0, 0, 100, 100);
    Worker->RootGroup()->SelOneItem(inc);
    ASSERT_TRUE(Bar());
    Manager->DoDragButtonMouseDown(Bar()->DragBtn(), mbLeft, TShiftState(), QPointF(6, 6));
    TPageLinkSniffer *s = Manager->Sniffer();
    // A is a component other than the source, so it would be a natural target if components were
    // on offer.
    s->MouseMove(ssLeft, FormPoint(Com("A"), QPointF(10, 10)));
    EXPECT_FALSE(s->HasActiveItem()) << "no component targets";
    const QPointF overTarget = MapWidgetPoint(TreeWidget, Form.get(), QPointF(50, 30));
    s->MouseMove(ssLeft, overTarget);
    EXPECT_EQ(s->ActiveNode(), target);
    s->MouseUp(mbLeft, TShiftState(), overTarget);
    EXPECT_EQ(inc->Links().Items(0)->TargetPageID(), target->ID());
    EXPECT_EQ(inc->LinkedChildren, target->ID());
}

TEST_F(LinkDragTest, BarsHideWhileTheSelectionIsDraggedAndFollowItAfter)
{
    LoadWith(QString::fromUtf8(ButtonXml("A", 100, 300, 120, 48)));
    SelectOnly("A");
    ASSERT_TRUE(Bar() && Bar()->isVisible());
    TZorvSelectFrame *frame = Worker->SelectFrame();
    // Converts at the moment of each call. The frame itself can move during the drag, so a frame
    // point worked out earlier would no longer match the page point.
    auto at = [&](QPointF P) { return frame->mapFromItem(Worker->Content(), P); };
    frame->MouseDown(mbLeft, ssLeft, at({120, 320}));
    frame->MouseMove(ssLeft, at({150, 320}));
    frame->MouseMove(ssLeft, at({170, 320}));
    EXPECT_FALSE(Bar()->isVisible());
    frame->MouseUp(mbLeft, TShiftState(), at({170, 320}));
    // The pointer went from x = 120 to 170, so A moves by 50, from 100 to 150.
    ASSERT_EQ(Com("A")->X(), 150.0f);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Bar()->pos(), ViewportPoint(Com("A"), QPointF(120 - 17, -15)));
}

TEST_F(LinkDragTest, AFramePressHidesTheThumbnailAndAGripResizeHidesTheBars)
{
    TZorvPage *target = Doc->AddPage(Doc->MainModule(), QStringLiteral("Target"));
    LoadWith(QString::fromUtf8(ButtonXml("A", 100, 300, 120, 48)));
    SelectOnly("A");
    ASSERT_TRUE(Bar() && Bar()->isVisible());
    TZorvLinkBarList &list = LinkBarList(*Worker);
    list.ShowLinkTargetPageThumbPanel(target, QPointF(30, 40));
    ASSERT_TRUE(list.ThumbPanel() && list.ThumbPanel()->isVisible());
    TZorvSelectFrame *frame = Worker->SelectFrame();
    auto at = [&](QPointF P) { return frame->mapFromItem(Worker->Content(), P); };
    const QPointF framePos = frame->pos();
    // A press on the right grip (the middle of the right edge), then a drag to the right.
    frame->MouseDown(mbLeft, ssLeft, at({220, 324}));
    // The press alone hides it, before any movement.
    EXPECT_FALSE(list.ThumbPanel()->isVisible());
    EXPECT_EQ(list.OldPageThumbTargetPage(), target);
    frame->MouseMove(ssLeft, at({240, 324}));
    frame->MouseMove(ssLeft, at({260, 324}));
    ASSERT_EQ(frame->pos(), framePos) << "only the size changes";
    EXPECT_FALSE(Bar()->isVisible());
    frame->MouseUp(mbLeft, TShiftState(), at({260, 324}));
    // The edge followed the pointer from 220 to 260, so the width grows from 120 by 40.
    ASSERT_EQ(Com("A")->Width(), 160.0f);
    EXPECT_TRUE(Bar()->isVisible());
}

TEST_F(LinkDragTest, ReleaseOnAStackedPanelsSecondSlotPicksItWithIndexOne)
{
    LoadWith(QString::fromUtf8(ButtonXml("A", 20, 300, 120, 48)));
    auto *stack = new TStackStandIn(Worker->RootGroup(), -1, nullptr, QStringLiteral("StackPanel"));
    stack->_ResetID_(QStringLiteral("S"));
    stack->setPos(300, 100);
    stack->SetWidth(100);
    stack->SetHeight(100);
    SelectOnly("A");
    QStringList picks;
    Manager->OnInteractiveTargetSelect = [&](QObject *, TZorvComponent *, TInteractiveEntry *, const QString &AID,
                                             const QString &AParam, const QVariant &AValue) {
        picks << QStringLiteral("%1 %2 %3").arg(AID, AParam, AValue.toString());
    };
    zvtest::TScriptedAlerts boxes;
    DragTo(FormPoint(stack, QPointF(75, 50)));
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, QStringList{QStringLiteral("S SelecedIndex 1")});
    // The slot is previewed once although both move and release pass over it, and the target is
    // ended before the preview stops.
    EXPECT_EQ(stack->Log, (QStringList{QStringLiteral("begin"), QStringLiteral("preview 1"), QStringLiteral("end"),
                                       QStringLiteral("stop")}));
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

TEST_F(LinkDragTest, ThePressedHandleCarriesTheDragToTheTree)
{
    TZorvPage *target = Doc->AddPage(Doc->MainModule(), QStringLiteral("Target"));
    Tree.Rows = {Page, target};
    LoadWith(QString::fromUtf8(ButtonXml("A", 100, 300, 120, 48)));
    SelectOnly("A");
    TZorvLinkDragButton *btn = Bar()->DragBtn();
    // Taken before the press, which changes the run-time options, and put back once the flag has
    // been checked.
    const QVariantMap options = TAppRuntimeOptions::Values();
    // Qt keeps every event of a press on the pressed widget: press, move and release all go to the handle.
    auto send = [&](QEvent::Type AType, QPointF APos, Qt::MouseButtons AButtons) {
        QMouseEvent e(AType, APos, btn->mapToGlobal(APos), Qt::LeftButton, AButtons, Qt::NoModifier);
        QCoreApplication::sendEvent(btn, &e);
    };
    send(QEvent::MouseButtonPress, QPointF(6, 6), Qt::LeftButton);
    ASSERT_TRUE(Manager->IsLinkDragging());
    EXPECT_TRUE(TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging"))) << "other parts learn of the drag";
    // The line starts at the middle of the 13 x 13 handle, not at the pressed point (6, 6).
    EXPECT_EQ(Manager->Sniffer()->StartPos(), MapWidgetPoint(btn, Form.get(), QPointF(6.5, 6.5)));
    // Tree point in the handle's own coordinates, far outside the handle, as in a real drag.
    const QPointF overTarget = MapWidgetPoint(TreeWidget, btn, QPointF(50, 30));
    send(QEvent::MouseMove, overTarget, Qt::LeftButton);
    EXPECT_EQ(Manager->Sniffer()->AnchorPos(), MapWidgetPoint(TreeWidget, Form.get(), QPointF(50, 30)));
    send(QEvent::MouseButtonRelease, overTarget, Qt::NoButton);
    EXPECT_FALSE(Manager->IsLinkDragging());
    const QVariant after = TAppRuntimeOptions::GetProperties(QStringLiteral("isLinkDraging"));
    // An option that was removed would also read as false, so the type is checked to prove that a
    // false was stored.
    EXPECT_EQ(after.typeId(), QMetaType::Bool);
    EXPECT_FALSE(after.toBool());
    TAppRuntimeOptions::SetValues(options);
    EXPECT_EQ(Com("A")->Links().Items(0)->TargetPageID(), target->ID());
}

TEST_F(LinkDragTest, ADropOnAComponentRunsThePickAfterTheDropAsOneStep)
{
    LoadWith(QString::fromUtf8(ButtonXml("A", 20, 300, 120, 48)) + QString::fromUtf8(ButtonXml("T", 400, 200, 100, 40)));
    SelectOnly("A");
    int asked = 0;
    bool insideDrop = false;
    // The process's selector is put back whatever happens below.
    struct TSelectorGuard
    {
        ~TSelectorGuard()
        {
            InteractiveTargetSelector().SetAsk({});
            InteractiveTargetSelector().SetPageWorker(nullptr);
        }
    } guard;
    InteractiveTargetSelector().SetAsk([&](TZorvComponent *, TZorvComponent *ATarget, TInteractionChoice &AChoice) {
        ++asked;
        EXPECT_FALSE(insideDrop);
        EXPECT_EQ(ATarget, Com("T"));
        AChoice.EventType = QStringLiteral("atClick");
        AChoice.CommandName = QStringLiteral("Move");
        // True accepts the choice, so the command is applied to T.
        return true;
    });
    insideDrop = true;
    DragTo(FormPoint(Com("T"), QPointF(50, 20)));
    insideDrop = false;
    EXPECT_EQ(asked, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);

    TInteractiveEntry *entry = Com("A")->InteractiveEntries().Items(0);
    TInteractiveTarget *t = entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("T"));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->CommandItems.FindByName(QStringLiteral("Move")));
    ASSERT_TRUE(Worker->UndoManager()->CanUndo());
    Worker->UndoManager()->Undo();
    // The new target and its command must disappear in a single undo.
    EXPECT_FALSE(Worker->UndoManager()->CanUndo()) << "one step";
    EXPECT_FALSE(entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("T")));
}
