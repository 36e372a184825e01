// The selection frame beyond move and resize: presses handed over by the
// scene (frame first), right click, Shift and Ctrl clicks, double click and
// keys, bounds from the inspector, hover cursors, proportional corners, link
// flags and the repeater gap handle.
#include "TestSupport.h"
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"
#include "TextInputerForTest.h"

#include <editor/UCanvasEditing.h>
#include <editor/UTextInput.h>
#include <editor/UUndo.h>
#include <editor/UZorvGaper.h>
#include <editor/UZorvSelectFrame.h>

#include <components/UZorvComInput.h>
#include <components/UZorvGroup.h>
#include <components/UZorvRepeater.h>
#include <components/UZorvTextComponent.h>
#include <foundation/UAppStatus.h>
#include <foundation/UZorvServices.h>
#include <foundation/UZorvaneOptions.h>
#include <document/UZorvInteractiveData.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Defaults to 60 by 40, so a control placed at 100, 100 ends at 160, 140; many of the press and
// hover points below are worked out from that. AChildren takes finished markup of nested controls,
// as the group tests build it.
QString Control(const QString &AID, const QString &AType, int AZ, int AX, int AY, int AW = 60, int AH = 40,
                const QString &AChildren = QString())
{
    return pagexml::SizedControl(AID, AType, AZ, AX, AY, AW, AH, AChildren);
}

/** A text kind as the canvas sees it. */
class TPlainText : public TZorvTextComponent
{
public:
    // Gives the base the fixed type name Label, so that a test can make a text component straight
    // in a group instead of loading it from page markup.
    TPlainText(TZorvGroupBase *AGroup, int AZ) : TZorvTextComponent(AGroup, AZ, nullptr, QStringLiteral("Label")) {}
};

/** The text editor as a service of the form: it lies over the canvas and takes its own clicks. */
class TServiceInputer : public TTextInputerForTest
{
public:
    // Stays true even while Visible is false; whether a click belongs to the editor is decided by
    // ContainsFormPoint alone.
    bool IsOpenOverCanvas() const override { return true; }
    bool ContainsFormPoint(const QPoint &APos) const override { return Bounds.contains(APos); }

    // Covers x 0 to 100 and y 0 to 30, so the tests use 10, 10 as a click inside the editor and
    // 500, 500 as one outside.
    QRect Bounds{0, 0, 100, 30};
};

// Fixture for driving the frame by scene input, by direct calls and by keys. Both kinds of
// snapping are off, so a drag of 30 by 10 moves a component by exactly that, and a fake text
// editor stands in for the real one. A page has to be loaded with LoadWith before components are
// looked up.
class SelectFrameExtrasTest : public PageWorkerFixture
{
protected:
    SelectFrameExtrasTest() : PageWorkerFixture(QSize(1000, 800)) {}
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        auto *W = GetAppOption()->Worker();
        // The snap options belong to the application and outlive the fixture, so the old values
        // are kept and put back in TearDown; otherwise later tests would run without snapping.
        OldAlign = W->IsSnapAlign;
        OldGrid = W->IsSnapToGrid;
        W->IsSnapAlign = false;
        W->IsSnapToGrid = false;
        SetWorkerTextInputer(*Worker, &Inputer);
    }
    void TearDown() override
    {
        // The worker was handed the address of Inputer, a member of this class, which is destroyed
        // before the members of the base class. It is taken away here so that the worker does not
        // keep a pointer to it.
        SetWorkerTextInputer(*Worker, nullptr);
        GetAppOption()->Worker()->IsSnapAlign = OldAlign;
        GetAppOption()->Worker()->IsSnapToGrid = OldGrid;
        PageWorkerFixture::TearDown();
    }
    TZorvRootGroup *Root() const { return Worker->RootGroup(); }
    TZorvSelectFrame *Frame() const { return Worker->SelectFrame(); }
    TZorvComponent *Com(const char *AID) const { return Root()->GetComByID(QString::fromLatin1(AID), true); }
    TZorvInputDispatcher *Input() const { return TZorvInputDispatcher::Find(Worker->Scene()); }
    // The dispatcher and the scene's render work in scene coordinates while the tests think in
    // page coordinates, so input points and picture areas go through these two. The rectangle form
    // yields a polygon, hence the boundingRect at its callers.
    QPointF S(QPointF APagePos) const { return Worker->Content()->mapToScene(APagePos); }
    QPolygonF S(QRectF APageRect) const { return Worker->Content()->mapToScene(APageRect); }
    // Replaces the selection. The old one is cleared first, the components are then gathered one
    // by one, and SelCurrentItems comes last because it is the call after which the frame follows,
    // once for the whole set. Every ID must exist on the loaded page.
    void Select(std::initializer_list<const char *> AIDs)
    {
        Root()->SelNone(false);
        for (const char *ID : AIDs)
            Root()->AddComToSelItems(Com(ID));
        Root()->SelCurrentItems();
    }
    QList<TZorvComponent *> Sel() const { return Root()->SelItems(); }
    // Frame events at a page point.
    QPointF At(QPointF P) const { return Frame()->mapFromItem(Worker->Content(), P); }

    TServiceInputer Inputer;
    bool OldAlign = true, OldGrid = false;
};

TEST_F(SelectFrameExtrasTest, APressInsideTheFrameDragsTheWholeSelection)
{
    LoadWith(Control("A", "Image", 0, 100, 100) + Control("B", "Image", 1, 300, 100));
    Select({"A", "B"});
    // The point lies on A, but also in the frame that spans 100 to 360 across both components. The
    // frame has to get the press first; if A took it, the selection could shrink to A and B would
    // stay behind.
    Input()->Press(S({120, 120}), mbLeft, ssLeft);
    Input()->Move(S({150, 130}), ssLeft);
    Input()->Release(S({150, 130}), mbLeft, TShiftState());
    EXPECT_EQ(Sel().size(), 2);
    // The drag goes from 120, 120 to 150, 130, which is 30 right and 10 down, and both components
    // get the same offset.
    EXPECT_EQ(Com("A")->pos(), QPointF(130, 110));
    EXPECT_EQ(Com("B")->pos(), QPointF(330, 110));
    // Two components moved, yet the gesture counts as one undo step.
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), 1);
}

TEST_F(SelectFrameExtrasTest, RightShiftAndCtrlClicksInsideTheFrame)
{
    LoadWith(Control("A", "Image", 0, 100, 100) + Control("B", "Image", 1, 300, 100) +
             Control("C", "Image", 2, 200, 250));
    Select({"A", "B"});
    // Shift on a selected one removes it; Ctrl on an unselected one inside the frame adds it.
    Input()->Press(S({310, 110}), mbLeft, TShiftState(ssLeft) | ssShift);
    Input()->Release(S({310, 110}), mbLeft, TShiftState(ssShift));
    EXPECT_EQ(Sel(), QList<TZorvComponent *>({Com("A")}));
    Select({"A", "C"});
    // A and C span x from 100 to 260, so this point on B at 310 lies to the right of them. Ctrl
    // adds B to the two already selected, which makes three.
    Input()->Press(S({310, 110}), mbLeft, TShiftState(ssLeft) | ssCtrl);
    Input()->Release(S({310, 110}), mbLeft, TShiftState(ssCtrl));
    EXPECT_EQ(Sel().size(), 3);
    // A right click on a component of the selection keeps the selection (its menu acts on all
    // of it); on one outside it, that one alone; on an empty spot of the frame it clears.
    Input()->Press(S({210, 260}), mbRight, ssRight);
    Input()->Release(S({210, 260}), mbRight, TShiftState());
    EXPECT_EQ(Sel().size(), 3);
    Select({"A", "B"});
    // A and B occupy y from 100 to 140, so 210, 260 is on C and well below the frame; the right
    // click drops both and takes C.
    Input()->Press(S({210, 260}), mbRight, ssRight);
    Input()->Release(S({210, 260}), mbRight, TShiftState());
    EXPECT_EQ(Sel(), QList<TZorvComponent *>({Com("C")}));
    Select({"A", "C"});
    // The frame around A and C spans 100 to 260 across and 100 to 290 down. The point 250, 200 is
    // within it but on neither component, which is the empty spot that clears the selection.
    Input()->Press(S({250, 200}), mbRight, ssRight);
    Input()->Release(S({250, 200}), mbRight, TShiftState());
    EXPECT_TRUE(Sel().isEmpty());
    EXPECT_FALSE(Frame()->isVisible());
    // Clicks that only change the selection must leave the undo list empty.
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), 0);
}

TEST_F(SelectFrameExtrasTest, DoubleClickAndReturnEnterAGroupOrOpenTheTextEditor)
{
    LoadWith(Control("G", "__group__", 0, 100, 100, 100, 100, Control("G1", "Image", 0, 0, 0)));
    auto *T = new TPlainText(Root(), 1);
    T->SetPoisition(400, 100);
    T->SetSize(QSizeF(80, 30));
    T->SetText(QStringLiteral("old"));
    Select({"G"});
    Input()->Press(S({110, 110}), mbLeft, ssLeft);
    Input()->Release(S({110, 110}), mbLeft, TShiftState());
    // A double click arrives as a second press carrying ssDouble after a complete plain click, so
    // the first pair of events has to leave G selected for this one to enter it.
    Input()->Press(S({110, 110}), mbLeft, TShiftState(ssLeft) | ssDouble);
    Input()->Release(S({110, 110}), mbLeft, TShiftState());
    EXPECT_EQ(Worker->ActiveGroup(), Com("G"));
    // Leaves the group again, so that the Return key below is tested from the root and cannot pass
    // on the state left by the double click.
    Worker->EndEditAllGroup();

    Select({"G"});
    Frame()->KeyDown(Qt::Key_Return, QChar(), TShiftState());
    EXPECT_EQ(Worker->ActiveGroup(), Com("G"));
    Worker->EndEditAllGroup();

    // F2 is tried with the text as the sole selected component; the editor must open and take it
    // as its master.
    Root()->SelOneItem(T);
    Frame()->KeyDown(Qt::Key_F2, QChar(), TShiftState());
    EXPECT_TRUE(Inputer.Visible);
    EXPECT_EQ(Inputer.FMaster, T);
    // A click inside the editor keeps it; outside commits; with two selected it discards.
    HideTextInputerWithPoint(*Worker, &Inputer, QPoint(10, 10));
    EXPECT_TRUE(Inputer.Visible);
    // Typed plays the part of what the user has entered. The click at 500, 500 is outside Bounds,
    // so the editor closes and this text reaches the component.
    Inputer.Typed = QStringLiteral("typed");
    HideTextInputerWithPoint(*Worker, &Inputer, QPoint(500, 500));
    EXPECT_FALSE(Inputer.Visible);
    EXPECT_EQ(T->GetText(), QStringLiteral("typed"));
    Root()->SelNone(false);
    Root()->AddComToSelItems(Com("G"));
    Root()->AddComToSelItems(T);
    Root()->SelCurrentItems();
    // Shown by hand, since the aim is only to have an open editor while two components are
    // selected.
    Inputer.Visible = true;
    Inputer.Typed = QStringLiteral("lost");
    // The same point inside Bounds kept the editor open above. With two components selected it
    // closes all the same, and the component keeps the earlier text rather than the new one.
    HideTextInputerWithPoint(*Worker, &Inputer, QPoint(10, 10));
    EXPECT_FALSE(Inputer.Visible);
    EXPECT_EQ(T->GetText(), QStringLiteral("typed"));
}

TEST_F(SelectFrameExtrasTest, BoundsTypedInTheInspectorApplyToTheSelection)
{
    LoadWith(Control("A", "Image", 0, 100, 100, 60, 40) + Control("B", "Image", 1, 200, 100, 40, 40));
    // Both directions are allowed on both components, so that the size modes do not stand in the
    // way of the width change below.
    Com("A")->SetSizeModes({SmHori, SmVert});
    Com("B")->SetSizeModes({SmHori, SmVert});
    Select({"A", "B"});
    // The value is for the selection as a whole: its left edge goes from 100 to 150, and each
    // component shifts by the same 50, which takes B from 200 to 250.
    Frame()->ChangeSelComBound(QStringLiteral("X"), 150);
    EXPECT_EQ(Com("A")->X(), 150.0f);
    EXPECT_EQ(Com("B")->X(), 250.0f);
    Frame()->ChangeSelComBound(QStringLiteral("Width"), 280);  // 140 wide before: everything doubles
    EXPECT_EQ(Com("A")->Width(), 120.0f);
    // Scaling keeps the left edge at 150 fixed. B started 100 to the right of it, which doubles to
    // 200 and puts B at 350.
    EXPECT_EQ(Com("B")->X(), 350.0f);
    EXPECT_EQ(Com("B")->Width(), 80.0f);
    // A width of zero and a name that is no bound must both be ignored, without collapsing the
    // selection; the frame is still 280 wide afterwards.
    Frame()->ChangeSelComBound(QStringLiteral("Width"), 0);
    Frame()->ChangeSelComBound(QStringLiteral("Opacity"), 5);
    EXPECT_EQ(Frame()->ControlSize().width(), 280.0);
}

TEST_F(SelectFrameExtrasTest, HoverCursorsFollowTheSizeModes)
{
    LoadWith(Control("A", "Image", 0, 100, 100, 60, 40) + Control("B", "Image", 1, 300, 100, 60, 40));
    // Only the width may change, so the middle of the right edge at 160, 120 offers sizing while
    // the corner at 160, 140 does not.
    Com("A")->SetSizeModes({SmHori});
    Select({"A"});
    // Hover reaches the frame through the scene's dispatcher.
    Input()->Move(S({160, 120}), TShiftState());
    EXPECT_EQ(Frame()->HoverCursor(), Qt::SizeHorCursor);
    Input()->Move(S({160, 140}), TShiftState());  // the corner of a width-only component
    EXPECT_EQ(Frame()->HoverCursor(), Qt::ArrowCursor);
    Input()->Move(S({600, 500}), TShiftState());  // leaving the frame
    EXPECT_EQ(Frame()->HoverCursor(), Qt::ArrowCursor);
    // With several components selected the corner is offered again, although A by itself allows
    // only its width to change.
    Select({"A", "B"});
    Input()->Move(S({360, 140}), TShiftState());
    EXPECT_EQ(Frame()->HoverCursor(), Qt::SizeFDiagCursor);
    {
        // The hot grip is drawn red in the overlay.
        QImage Img(60, 60, QImage::Format_ARGB32);
        Img.fill(Qt::white);
        QPainter P(&Img);
        // Draws the page area from 330, 110 at one pixel per unit into the 60 by 60 picture, so
        // the page point 360, 140 lands on pixel 30, 30.
        Worker->Scene()->render(&P, QRectF(0, 0, 60, 60), S(QRectF(330, 110, 60, 60)).boundingRect());
        P.end();
        const QColor Hot = Img.pixelColor(30, 30);  // the grip's centre at (360, 140)
        EXPECT_GT(Hot.red(), 200);
        EXPECT_LT(Hot.green(), 60);
    }
    // Shift turns edges off: the right edge is not hot under Shift.
    Input()->Move(S({360, 120}), TShiftState(ssShift));
    EXPECT_EQ(Frame()->HoverCursor(), Qt::ArrowCursor);
}

TEST_F(SelectFrameExtrasTest, ShiftOnACornerSizesProportionally)
{
    LoadWith(Control("A", "Image", 0, 100, 100, 80, 40));
    Com("A")->SetSizeModes({SmHori, SmVert});
    Select({"A"});
    Input()->Move(S({180, 140}), TShiftState(ssShift));
    Input()->Press(S({180, 140}), mbLeft, TShiftState(ssLeft) | ssShift);
    // The pointer goes 80 right but only 10 down. The width grows from 80 to 160, and the height
    // follows the ratio to 80 instead of the 50 that the pointer alone would give.
    Input()->Move(S({260, 150}), TShiftState(ssLeft) | ssShift);
    Input()->Release(S({260, 150}), mbLeft, TShiftState(ssShift));
    EXPECT_EQ(Com("A")->Width(), 160.0f);
    EXPECT_EQ(Com("A")->Height(), 80.0f);  // 2 : 1 kept
}

TEST_F(SelectFrameExtrasTest, CtrlOverALinkFlagPointsAndFollowsIt)
{
    LoadWith(Control("A", "Image", 0, 100, 100, 120, 60));
    TZorvComponent *A = Com("A");
    // The component already has a link entry at index 0 after loading; giving it a target page is
    // enough for the flag to lead somewhere.
    A->Links().Items(0)->SetTargetPageID(QStringLiteral("P2"));
    Select({"A"});
    const QRectF Flag = A->GetLinkFlagRect(A->Links().Items(0));
    // The flag's rectangle is in A's own coordinates. Going through the scene lets each event
    // below be mapped into the frame's coordinates.
    const QPointF OnFlag = A->mapToScene(Flag.center());
    QString Followed;
    Worker->OnSkipToTargetPage = [&](TZorvPageWorker *, const QString &AComID, const QString &APageID) {
        Followed = AComID + QLatin1Char('>') + APageID;
    };
    Frame()->MouseMove(ssCtrl, Frame()->mapFromScene(OnFlag));
    EXPECT_TRUE(Frame()->IsHoveredLinkFlag());
    EXPECT_EQ(Frame()->HoverCursor(), Qt::PointingHandCursor);
    // The link is followed on the press, not on the release: Followed is checked before MouseUp is
    // sent.
    Frame()->MouseDown(mbLeft, TShiftState(ssLeft) | ssCtrl, Frame()->mapFromScene(OnFlag));
    EXPECT_EQ(Followed, QStringLiteral("A>P2"));
    // The release ends the flag's hover state even though Ctrl is still held and the pointer has
    // not left the flag.
    Frame()->MouseUp(mbLeft, ssCtrl, Frame()->mapFromScene(OnFlag));
    EXPECT_FALSE(Frame()->IsHoveredLinkFlag());
}

TEST_F(SelectFrameExtrasTest, DraggingARepeaterColumnGapReLaysItOut)
{
    LoadWith(QString());
    auto *R = qobject_cast<TZorvRepeater *>(Root()->CreateNewCom("Repeater", QPointF(0, 0), false, QString()));
    ASSERT_NE(R, nullptr);
    R->setPos(100, 100);
    R->SetSize(QSizeF(300, 150));
    // The seed is the cell that the repeater lays out again and again, here 100 by 40 with one
    // button filling it. It has to be there before BuildItems.
    R->CreateSeed(QStringLiteral(
                      "<root><control controlTypeID=\"__group__\" controlID=\"SEED\" x=\"0\" y=\"0\" w=\"100\" h=\"40\" zOrder=\"0\">"
                      "<controlProperties><groupChildrenDescriptors>"
                      "<control controlTypeID=\"Button\" controlID=\"B\" x=\"0\" y=\"0\" w=\"100\" h=\"40\" zOrder=\"0\"/>"
                      "</groupChildrenDescriptors></controlProperties></control></root>"),
                  100, 40);
    R->BuildItems(false);
    // The values alternate between the end of a column and the start of the next: 100 and 120,
    // then 220 and 240. With columns 100 wide that means a gap of 20, and a third column would end
    // at 340, beyond the width of 300.
    ASSERT_EQ(R->HoriGridValues(), (QList<float>{100, 120, 220, 240}));
    Root()->SelOneItem(R);
    // Hovering near x = 120 (where the second column starts after the gap) offers the gap.
    Frame()->MouseMove(TShiftState(), QPointF(121, 75));
    EXPECT_EQ(Frame()->HoverCursor(), Qt::SizeHorCursor);
    ASSERT_EQ(Frame()->Gaper()->Mode(), gmHori);
    // The handle starts where the first column ends, at 100, and not at the hovered edge at 120,
    // because it covers the gap itself.
    EXPECT_EQ(Frame()->Gaper()->pos(), QPointF(100, 0));
    // Pressing at 120 and dragging to 130 widens the gap by 10, from 20 to 30. The points are in
    // the frame's coordinates, since these calls bypass the dispatcher.
    Frame()->MouseDown(mbLeft, ssLeft, QPointF(120, 75));
    Frame()->MouseMove(ssLeft, QPointF(130, 75));
    {
        // Mid-drag: the red gap strip from 100 to 130 with its line at the far edge, and the gap as the label.
        QImage Img(340, 190, QImage::Format_ARGB32);
        Img.fill(Qt::white);
        QPainter P(&Img);
        // The drawn area begins at page point 80, 80, so the repeater at 100, 100 starts at pixel
        // 20, 20; that is the 20 added to the pixel positions below.
        Worker->Scene()->render(&P, QRectF(0, 0, 340, 190), S(QRectF(80, 80, 340, 190)).boundingRect());
        P.end();
        if (qEnvironmentVariableIsSet("ZV_SAVE_PNG"))
            zvtest::SaveShot(Img, QStringLiteral("gaper.png"));
        const QColor Line = Img.pixelColor(20 + 129, 20 + 30);  // x = 129.5 in the frame
        EXPECT_GT(Line.red(), 200);
        EXPECT_LT(Line.green(), 80);
        // x = 115 is between the strip's ends at 100 and 130 and away from the line, so only the
        // translucent fill is measured here.
        const QColor Strip = Img.pixelColor(20 + 115, 20 + 5);
        EXPECT_GT(Strip.red(), Strip.green());  // the translucent red over the page
    }
    Frame()->MouseUp(mbLeft, TShiftState(), QPointF(130, 75));
    // The release applies the gap and lays the columns out again, so the second one now starts at
    // 130.
    EXPECT_FLOAT_EQ(R->HoriGap(), 30);
    EXPECT_EQ(R->HoriGridValues().value(1), 130.0f);
    EXPECT_FALSE(Frame()->Gaper()->isVisible());
}

TEST_F(SelectFrameExtrasTest, HandPanningOnlyWhenTheViewScrolls)
{
    LoadWith(Control("A", "Image", 0, 100, 100));
    Worker->resize(2000, 2000);  // the whole page fits: nothing to pan
    // A request to pan is refused when there is nothing to scroll, so asking and then reading the
    // state back gives false.
    SetIsDragging(*Worker, true);
    EXPECT_FALSE(IsDragging(*Worker));
    Worker->resize(300, 200);
    SetIsDragging(*Worker, true);
    EXPECT_TRUE(IsDragging(*Worker));
    // A graphics view that is not interactive passes no mouse events to its scene, so a panning
    // drag cannot also move components. Ending the pan must switch this back on.
    EXPECT_FALSE(Worker->isInteractive());
    SetIsDragging(*Worker, false);
    EXPECT_TRUE(Worker->isInteractive());
}

TEST_F(SelectFrameExtrasTest, DraggingToTheBottomEdgeOfAWebPageAutoScrolls)
{
    LoadWith(Control("A", "Image", 0, 100, 100));
    Worker->resize(400, 300);
    // Scrolled to the top first, so that the view still has page below it to scroll into.
    Worker->SetPosValue(QPointF(0, 0));
    Select({"A"});
    // Near the view's bottom edge (within 40 pixels) with room below the frame.
    const QPointF Near = Worker->mapToScene(QPoint(150, Worker->viewport()->height() - 10));
    EXPECT_TRUE(AutoScrollByDrag(*Worker, Near));
    EXPECT_TRUE(Worker->IsAutoScrolling());
    const double Y = Frame()->pos().y();
    // The step handler is called by hand, which makes the test independent of timing. One step
    // takes the frame 10 units down along with the scrolling.
    ASSERT_TRUE(Worker->OnAutoScrollStep);
    Worker->OnAutoScrollStep(Worker.get());
    EXPECT_EQ(Frame()->pos().y(), Y + 10);
    // Back in the middle: it stops.
    EXPECT_FALSE(AutoScrollByDrag(*Worker, Worker->mapToScene(QPoint(150, 100))));
    EXPECT_FALSE(Worker->IsAutoScrolling());
}

TEST_F(SelectFrameExtrasTest, RemovingAComponentsInteractionsTakesEveryTargetInsideIt)
{
    LoadWith(Control("A", "Image", 0, 0, 0) + Control("B", "Image", 1, 300, 0) +
             Control("G", "__group__", 2, 100, 100, 100, 100, Control("G1", "Image", 0, 0, 0)));
    ASSERT_GT(Com("A")->InteractiveEntries().Count(), 0);
    TInteractiveEntry *E = Com("A")->InteractiveEntries().Items(0);
    // Three targets on the same event: the group, a child inside it and a component elsewhere on
    // the page. Only the last may survive the removal of G.
    E->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("G1"), false);
    E->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("G"), false);
    E->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("B"), false);
    RemoveComInteractive(*Worker, Com("G"));
    EXPECT_EQ(E->FindTarget(QStringLiteral("atClick"), QStringLiteral("G1")), nullptr);
    EXPECT_EQ(E->FindTarget(QStringLiteral("atClick"), QStringLiteral("G")), nullptr);
    EXPECT_NE(E->FindTarget(QStringLiteral("atClick"), QStringLiteral("B")), nullptr);
    // Null is accepted and has no effect to check; the call just has to return.
    RemoveComInteractive(*Worker, nullptr);
}

TEST_F(SelectFrameExtrasTest, PreviewEndsEditsAndSelectionAndShowsCommentsAgainAfter)
{
    LoadWith(Control("G", "__group__", 0, 100, 100, 100, 100, Control("G1", "Image", 0, 0, 0)) +
             Control("N", "Image", 1, 400, 100));
    Com("N")->SetIsCommentCom(true);
    // Puts the worker inside G with G1 selected, so that preview has both an open group and a
    // selection to end.
    Worker->EditGroup(qobject_cast<TZorvGroup *>(Com("G")), false);
    qobject_cast<TZorvGroup *>(Com("G"))->SelOneItem(Com("G1"));
    Worker->SetIsPreview(true);
    EXPECT_EQ(Worker->ActiveGroup(), Root());
    EXPECT_TRUE(Sel().isEmpty());
    EXPECT_FALSE(Frame()->isVisible());
    EXPECT_TRUE(Com("G1")->IsPreview());
    // N is marked as a comment component, so switching the comments off hides it during preview.
    Worker->SetIsDisplayCommentComs(false);
    EXPECT_FALSE(Com("N")->isVisible());
    Worker->SetIsDisplayLinkArea(true);
    EXPECT_FLOAT_EQ(Root()->LinkAreaOpacity(), 0.3f);
    Worker->SetIsDisplayLinkArea(false);
    EXPECT_FLOAT_EQ(Root()->LinkAreaOpacity(), 0.0f);
    Worker->SetIsPreview(false);
    EXPECT_FALSE(Com("G1")->IsPreview());
    // The display of comments was switched off and not on again, so it is the end of the preview
    // that brings N back.
    EXPECT_TRUE(Com("N")->isVisible());
}

TEST_F(SelectFrameExtrasTest, RestoringASelectionInsideAGroupEntersIt)
{
    LoadWith(Control("G", "__group__", 0, 100, 100, 100, 100,
                     Control("G1", "Image", 0, 0, 0) + Control("G2", "Image", 1, 40, 40)));
    // G1 only supplies the path to its group; the selection is made from the listed IDs. The
    // unknown one is skipped without spoiling the rest, which leaves G2.
    Worker->SelComsInSpecifiedGroup(Com("G1")->GetGroupPathToRootGroup(), {QStringLiteral("G2"), QStringLiteral("nope")});
    ASSERT_EQ(Worker->ActiveGroup(), Com("G"));
    EXPECT_EQ(qobject_cast<TZorvGroup *>(Com("G"))->SelItems(), QList<TZorvComponent *>({Com("G2")}));
}

TEST_F(SelectFrameExtrasTest, UpdateSelectionRaisesTheChangeOnlyWhenAskedWithNoSenderForNothing)
{
    LoadWith(Control("A", "Image", 0, 100, 100));
    QList<TZorvPageWorker *> Senders;
    Worker->OnSelectedItemChange = [&](TZorvPageWorker *ASender) { Senders << ASender; };
    // Gathers A without reporting it, so that whatever arrives in Senders comes from the
    // UpdateSelection calls below.
    Root()->AddComToSelItems(Com("A"));
    Worker->UpdateSelection(false);
    EXPECT_TRUE(Senders.isEmpty());
    EXPECT_TRUE(Frame()->isVisible());  // the frame follows without the event
    Worker->UpdateSelection(true);
    Root()->SelNone(false);
    Worker->UpdateSelection(true);
    // The sender tells listeners whether something is selected: the worker itself for A, and null
    // once the selection is empty.
    EXPECT_EQ(Senders, QList<TZorvPageWorker *>({Worker.get(), nullptr}));
    EXPECT_FALSE(Frame()->isVisible());
    // The handler refers to the local Senders, while the worker lives on into TearDown, so it is
    // taken off before the list goes out of scope.
    Worker->OnSelectedItemChange = nullptr;
}

TEST_F(SelectFrameExtrasTest, UpdateSelectionDoesNothingWhileAPageLoads)
{
    LoadWith(Control("A", "Image", 0, 100, 100));
    QList<TZorvPageWorker *> Senders;
    // Starts as true, so the check further down also fails if the load callback does not run at
    // all.
    bool FrameShownDuringLoad = true;
    Worker->OnSelectedItemChange = [&](TZorvPageWorker *ASender) { Senders << ASender; };
    Worker->OnAfterPageLoad = [&](TZorvPageWorker *, TZorvPage *) {
        // Runs in the middle of the second load, when B is the only item on the page. It selects B
        // and asks for an update, which must neither raise the event nor show the frame.
        Root()->AddComToSelItems(Root()->Items().value(0));
        Worker->UpdateSelection(true);
        FrameShownDuringLoad = Frame()->isVisible();
    };
    LoadWith(Control("B", "Image", 0, 200, 100));
    Worker->OnAfterPageLoad = nullptr;
    EXPECT_TRUE(Senders.isEmpty());
    EXPECT_FALSE(FrameShownDuringLoad);
    Worker->UpdateSelection(true);  // loaded: it follows again
    EXPECT_EQ(Senders, QList<TZorvPageWorker *>({Worker.get()}));
    EXPECT_TRUE(Frame()->isVisible());
    Worker->OnSelectedItemChange = nullptr;
}

/** The application status, held at one value while this lives. */
class THeldAppStatus
{
public:
    // Sets the status for the length of a scope; the destructor gives it up again even when a
    // failed assertion leaves the test early, so later tests do not inherit it.
    explicit THeldAppStatus(TZorvAppStatus AStatus) : FStatus(AStatus) { ZorvAppStatusManager()->SetAppStatus(AStatus); }
    ~THeldAppStatus() { ZorvAppStatusManager()->RestoreAppStatus(FStatus); }

private:
    TZorvAppStatus FStatus;
};

TEST_F(SelectFrameExtrasTest, UpdateSelectionDoesNothingWhileTheProjectCloses)
{
    LoadWith(Control("A", "Image", 0, 100, 100));
    QList<TZorvPageWorker *> Senders;
    Worker->OnSelectedItemChange = [&](TZorvPageWorker *ASender) { Senders << ASender; };
    Root()->AddComToSelItems(Com("A"));
    {
        THeldAppStatus Exporting(TZorvAppStatus::asExporting);
        Worker->UpdateSelection(true);  // any other status lets it through
    }
    EXPECT_EQ(Senders.size(), 1);
    Root()->SelNone(false);
    {
        THeldAppStatus Closing(TZorvAppStatus::asClosingProject);
        Worker->UpdateSelection(true);
        EXPECT_EQ(Senders.size(), 1);
        // The selection is already empty here. That the frame is still showing proves the whole
        // update was skipped, not just the event.
        EXPECT_TRUE(Frame()->isVisible()) << "the frame stays as it was";
    }
    // With the status given up, the same call catches up and reports the empty selection by a null
    // sender.
    Worker->UpdateSelection(true);
    EXPECT_EQ(Senders, QList<TZorvPageWorker *>({Worker.get(), nullptr}));
    Worker->OnSelectedItemChange = nullptr;
}

TEST_F(SelectFrameExtrasTest, CanvasKeysNudgeSizeAndPan)
{
    LoadWith(Control("A", "Image", 0, 100, 100, 60, 40));
    Com("A")->SetSizeModes({SmHori, SmVert});
    Select({"A"});
    // Sends the event straight to the worker, so no window or keyboard focus is needed. ARepeat
    // marks the presses that a held key generates.
    auto Key = [&](QEvent::Type AType, int AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier, bool ARepeat = false) {
        QKeyEvent E(AType, AKey, AMods, QString(), ARepeat);
        QCoreApplication::sendEvent(Worker.get(), &E);
    };
    Key(QEvent::KeyPress, Qt::Key_Right);
    EXPECT_EQ(Com("A")->X(), 101.0f);
    // Shift nudges by the grid size; the lower limit of 1 keeps the expected step from being zero.
    const int Grid = std::max(1, GetAppOption()->Worker()->GridSize);
    Key(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Com("A")->Y(), 100.0f + Grid);
    // Alt turns the arrow from moving into sizing: the width goes from 60 to 61.
    Key(QEvent::KeyPress, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Com("A")->Width(), 61.0f);
    // Space can only start a pan in a view that scrolls, so the view is made smaller than the page
    // first.
    Worker->resize(300, 200);
    Key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(IsDragging(*Worker));
    // While Space is held, repeated presses keep coming. They must leave the pan running; the
    // release alone ends it.
    Key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true);
    EXPECT_TRUE(IsDragging(*Worker));
    Key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_FALSE(IsDragging(*Worker));
}

} // namespace
