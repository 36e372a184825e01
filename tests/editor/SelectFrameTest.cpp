// The selection frame: move, Alt-copy, resize, snapping, one undo step per
// gesture, and what it draws.
#include "TestSupport.h"
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvSelectFrame.h>
#include <editor/UZorvTopLayer.h>
#include <components/UZorvAfterPaintLayer.h>

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <kinds/ZvKindsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvaneOptions.h>
#include <platform/ZvMessaging.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Yields one Button without children. Several results can be joined into one string, as LoadWith
// accepts a row of top-level elements.
QString Control(const QString &AID, int AZ, int AX, int AY, int AW, int AH)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="Button" zOrder="%2" x="%3" y="%4" w="%5" h="%6"/>)")
        .arg(AID).arg(AZ).arg(AX).arg(AY).arg(AW).arg(AH);
}

// Fixture with its own document, one 800 by 600 page and a worker. Snapping to neighbours is on
// and the grid is off, so positions shift only where a test puts another component near. Most
// tests call the frame directly through Press, Move and Release, and Frame is null until LoadWith
// has run.
class SelectFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registrations come before the document and page are created, as those and the
        // loading of controls depend on the registered factories and kinds.
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ZvRegisterComponents();
        ZvRegisterKinds();
        CurrentProjectType = ptPersonalProject;
        auto *W = GetAppOption()->Worker();
        OldAlign = W->IsSnapAlign;
        OldGrid = W->IsSnapToGrid;
        W->IsSnapAlign = true;
        W->IsSnapToGrid = false;
        Doc = std::make_unique<TZorvDocument>();
        Doc->ProjectParam().Params.ZorvPlatform = MtBlank;
        Doc->ProjectParam().Params.FDefaultPageSize = QSize(800, 600);
        Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
        Page->PageDocument()->SetPageSize(QSize(800, 600));
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(1000, 800);
        Worker->SetDocument(Doc.get());
    }
    void TearDown() override
    {
        // Frame points at an object that the worker supplies, and the worker was given the
        // document's address. So the pointer goes first, then the worker, then the document.
        Frame = nullptr;
        Worker.reset();
        Doc.reset();
        ReleaseFactoryInstance();
        GetAppOption()->Worker()->IsSnapAlign = OldAlign;
        GetAppOption()->Worker()->IsSnapToGrid = OldGrid;
    }
    void LoadWith(const QString &AControls)
    {
        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        // Empties the page data first, so that a further call replaces the controls instead of
        // adding to them.
        XmlClearNode(controls);
        pugi::xml_document frag;
        const QByteArray b = AControls.toUtf8();
        // The parser takes raw bytes and their length, hence the conversion to UTF-8. Elements
        // without a common root are fine for pugixml, and the loop then copies them over, because
        // frag ends with this method.
        frag.load_buffer(b.constData(), size_t(b.size()));
        for (pugi::xml_node c = frag.first_child(); c; c = c.next_sibling())
            controls.append_copy(c);
        // A failed assertion leaves only this method, not the calling test, so Frame would then
        // keep its former value.
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        Frame = Worker->SelectFrame();
    }
    TZorvComponent *Com(const char *AID) { return Worker->RootGroup()->GetComByID(QString::fromLatin1(AID), false); }
    // Selects one component and refreshes the frame explicitly, so that its position is right
    // before the first press. It needs a loaded page, since Frame is used without a check.
    void SelectOnly(const char *AID)
    {
        Worker->RootGroup()->SelOneItem(Com(AID));
        Frame->Refresh();
    }
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Count(); }
    // Mouse events at a point of the page content.
    QPointF At(QPointF P) const { return Frame->mapFromItem(Worker->Content(), P); }
    // These three take page points and map them anew at each call. The frame moves during a drag,
    // so a point converted once would be wrong after the first move. The release defaults to no
    // flags because the button is already up.
    void Press(QPointF P, TShiftState S = ssLeft) { Frame->MouseDown(mbLeft, S, At(P)); }
    void Move(QPointF P, TShiftState S = ssLeft) { Frame->MouseMove(S, At(P)); }
    void Release(QPointF P, TShiftState S = TShiftState()) { Frame->MouseUp(mbLeft, S, At(P)); }

    std::unique_ptr<TZorvDocument> Doc;
    TZorvPage *Page = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
    TZorvSelectFrame *Frame = nullptr;
    bool OldAlign = true, OldGrid = false;
};

}  // namespace

TEST_F(SelectFrameTest, MoveChangesOnlyTheFrameUntilReleaseAndRecordsOneStep)
{
    LoadWith(Control("A", 0, 100, 100, 60, 40));
    SelectOnly("A");
    EXPECT_EQ(Frame->pos(), QPointF(100, 100));
    Press({120, 120});
    // Two moves in one gesture: offsets count from the press at 120, 120, so the last point gives
    // 50 and 7, and the frame stands at 150, 107. The intermediate move must not leave an undo
    // step of its own.
    Move({150, 127});
    Move({170, 127});
    EXPECT_EQ(Frame->pos(), QPointF(150, 107));
    EXPECT_EQ(Com("A")->X(), 100.0f);  // the component waits for the release
    Release({170, 127});
    EXPECT_EQ(Com("A")->pos(), QPointF(150, 107));
    EXPECT_EQ(Steps(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Com("A")->pos(), QPointF(100, 100));
}

TEST_F(SelectFrameTest, ClickWithoutMovementRecordsNothing)
{
    LoadWith(Control("A", 0, 100, 100, 60, 40));
    SelectOnly("A");
    Press({120, 120});
    Release({120, 120});
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Com("A")->pos(), QPointF(100, 100));
}

TEST_F(SelectFrameTest, AltPressedMidMoveTurnsItIntoACopy)
{
    LoadWith(Control("A", 0, 100, 100, 60, 40));
    SelectOnly("A");
    Press({120, 120});
    Move({140, 120});
    // Alt arrives only after the drag has begun as a plain move. The offset is 180 from the press,
    // so the copy lands at x = 280 while A stays at 100.
    Move({300, 120}, TShiftState(ssLeft) | ssAlt);
    EXPECT_TRUE(Frame->Cloning());
    Release({300, 120}, ssAlt);
    TZorvRootGroup *Root = Worker->RootGroup();
    ASSERT_EQ(Root->Items().size(), 2);
    EXPECT_EQ(Com("A")->pos(), QPointF(100, 100));  // the original stays
    EXPECT_EQ(Root->Items()[1]->pos(), QPointF(280, 100));
}

TEST_F(SelectFrameTest, LeftEdgeSnapsToANeighbour)
{
    LoadWith(Control("A", 0, 100, 300, 60, 40) + Control("B", 1, 400, 100, 50, 50));
    SelectOnly("A");
    Press({110, 310});
    // The pointer has moved 298, which puts the left edge at 398; the snap adds the missing 2.
    Move({408, 310});  // left edge at 398: B's left edge 400 is within 4
    EXPECT_EQ(Frame->pos().x(), 400);
    ASSERT_FALSE(Frame->SnapLines().isEmpty());
    EXPECT_EQ(Frame->SnapLines().last().Pos, 400);
    Release({408, 310});
    EXPECT_EQ(Com("A")->X(), 400.0f);
    // The guide lines belong to the drag and must be gone after the release, while the snapped
    // position stays with the component.
    EXPECT_TRUE(Frame->SnapLines().isEmpty());
}

TEST_F(SelectFrameTest, HiddenSnapLinesComeBackAtTheDragsNextStep)
{
    LoadWith(Control("A", 0, 100, 300, 60, 40) + Control("B", 1, 400, 100, 50, 50));
    SelectOnly("A");
    Frame->HideSnapLines(); // nothing drawn: nothing happens
    Press({110, 310});
    Move({408, 310});
    ASSERT_FALSE(Frame->SnapLines().isEmpty());
    // Hiding affects the drawing only. The drag goes on, and its next move finds the lines again.
    Frame->HideSnapLines();
    EXPECT_TRUE(Frame->SnapLines().isEmpty());
    EXPECT_EQ(Frame->pos().x(), 400) << "the snapped place stays";
    // One unit further the left edge would be at 399, still close enough to B to be pulled to 400.
    Move({409, 310});
    ASSERT_FALSE(Frame->SnapLines().isEmpty());
    Release({409, 310});
    EXPECT_EQ(Com("A")->X(), 400.0f);
}

TEST_F(SelectFrameTest, CornerGripResizesOnRelease)
{
    LoadWith(Control("A", 0, 100, 100, 60, 40));
    // Allows sizing in both directions, which the corner grip needs.
    Com("A")->SetSizeModes({SmHori, SmVert});
    SelectOnly("A");
    Press({160, 140});  // the right-bottom grip
    // The corner goes from 160, 140 to 221, 171, that is 61 wider and 31 higher. The component
    // shows 121 by 71 only after the release, and its top left corner stays put.
    Move({221, 171});
    EXPECT_EQ(Com("A")->Width(), 60.0f);
    Release({221, 171});
    EXPECT_EQ(Com("A")->Width(), 121.0f);
    EXPECT_EQ(Com("A")->Height(), 71.0f);
    EXPECT_EQ(Com("A")->pos(), QPointF(100, 100));
    EXPECT_EQ(Steps(), 1);
}

TEST_F(SelectFrameTest, DrawsOutlineGripsAndSizeLabel)
{
    LoadWith(Control("A", 0, 100, 100, 120, 40));
    Com("A")->SetSizeModes({SmHori, SmVert});
    SelectOnly("A");
    // Presses the right-bottom corner, which is 100 + 120 across and 100 + 40 down. The move to
    // the same point changes no size but puts the frame into sizing, where it draws the label.
    Press({220, 140});
    Move({220, 140});  // sizing without change: the label shows
    QImage Img(300, 200, QImage::Format_ARGB32);
    Img.fill(Qt::white);
    {
        QPainter P(&Img);
        // The page area and the picture have the same size, so the pixel positions checked below
        // are page coordinates.
        Worker->Scene()->render(&P, QRectF(0, 0, 300, 200), Worker->Content()->mapRectToScene(QRectF(0, 0, 300, 200)));
    }
    if (qEnvironmentVariableIsSet("ZV_SAVE_PNG"))
        zvtest::SaveShot(Img, QStringLiteral("selframe.png"));
    // Outline in the selection colour along the top edge, half-way between grips.
    EXPECT_EQ(QColor(Img.pixel(130, 100)).rgb() & 0xFFFFFF, 0x41C7D6u);
    // A white grip with a dark rim on the right edge: white inside, dark on its rim, outside the outline.
    EXPECT_EQ(QColor(Img.pixel(221, 120)).rgb() & 0xFFFFFF, 0xFFFFFFu) << std::hex << Img.pixel(100, 100);
    EXPECT_LT(QColor(Img.pixel(223, 120)).lightness(), 230);  // antialiased rim
    // The label's dark background in the middle of the frame.
    EXPECT_LT(QColor(Img.pixel(160, 120)).lightness(), 200);
    // Ends the open gesture, so that the test does not tear down in the middle of a drag.
    Release({220, 140});
}

TEST_F(SelectFrameTest, MarqueeSelectsWhatItContainsUnlessAltOrTheOptionSaysIntersect)
{
    LoadWith(Control("A", 0, 10, 10, 20, 20) + Control("B", 1, 50, 10, 20, 20) + Control("L", 2, 12, 12, 5, 5));
    // L lies wholly within both marquees below, so its absence from the results can only come from
    // the lock.
    Com("L")->SetLocked(true);
    // The fixture does not keep this option, so the test saves it and puts it back at its end.
    const bool OldIntersect = GetAppOption()->Worker()->IsSelectComIntersect;
    GetAppOption()->Worker()->IsSelectComIntersect = false;
    TZorvTopLayer *Layer = Worker->TopLayer();
    TZorvRootGroup *Root = Worker->RootGroup();
    // Plays a full drag on the top layer. Extra holds the modifier through press, move and
    // release, as a held key would be seen.
    auto Drag = [&](QPointF From, QPointF To, TShiftState Extra) {
        Layer->MouseDown(mbLeft, TShiftState(ssLeft) | Extra, From);
        Layer->MouseMove(TShiftState(ssLeft) | Extra, To);
        Layer->MouseUp(mbLeft, Extra, To);
    };
    // The marquee reaches x = 60. A ends at 30 and is contained, but B runs from 50 to 70 and is
    // only touched, so it is left out.
    Drag({5, 5}, {60, 40}, TShiftState());  // A whole, B partly, L locked
    EXPECT_EQ(Root->SelItems(), QList<TZorvComponent *>({Com("A")}));
    EXPECT_FALSE(Layer->isVisible());
    // The same rectangle with Alt held also takes B, because touching is now enough.
    Drag({5, 5}, {60, 40}, ssAlt);  // Alt: by intersection
    EXPECT_EQ(Root->SelItems(), QList<TZorvComponent *>({Com("A"), Com("B")}));
    EXPECT_EQ(Worker->SelectFrame()->pos(), QPointF(10, 10));
    // Ctrl held starts no marquee and leaves the selection alone.
    Layer->MouseDown(mbLeft, TShiftState(ssLeft) | ssCtrl, {0, 0});
    // Ctrl leaves the press to other uses: no marquee has begun, so no move or release has to
    // follow.
    EXPECT_FALSE(Layer->IsSelecting());
    EXPECT_EQ(Root->SelItems().size(), 2);
    // A click on empty canvas clears the selection.
    Drag({300, 300}, {300, 300}, TShiftState());
    EXPECT_TRUE(Root->SelItems().isEmpty());
    GetAppOption()->Worker()->IsSelectComIntersect = OldIntersect;
}

TEST_F(SelectFrameTest, FollowsTheSelectionAndKeepsGripsOnScreenSizeWhenZoomed)
{
    LoadWith(Control("A", 0, 100, 100, 60, 40) + Control("B", 1, 300, 50, 20, 20));
    TZorvRootGroup *Root = Worker->RootGroup();
    Root->AddComToSelItems(Com("A"));
    Root->AddComToSelItems(Com("B"));
    Root->SelCurrentItems();  // the page worker refreshes the frame
    EXPECT_TRUE(Frame->isVisible());
    // A covers 100 to 160 by 100 to 140 and B covers 300 to 320 by 50 to 70. The frame is their
    // union: from 100, 50 to 320, 140, which is 220 by 90.
    EXPECT_EQ(QRectF(Frame->pos(), Frame->ControlSize()), QRectF(100, 50, 220, 90));
    Worker->SetScaleValue(2.0);
    // The grip size is in page units, so it shrinks as the zoom grows: 3 / 2.0 = 1.5 looks the
    // same on screen.
    EXPECT_DOUBLE_EQ(Frame->GripSize2(), 1.5);  // 3 screen pixels at 200 %
    Root->SelNone(true);
    EXPECT_FALSE(Frame->isVisible());
}

#include <components/UZorvComInput.h>

TEST_F(SelectFrameTest, SceneInputReachesTheMarqueeAndTheFrame)
{
    LoadWith(Control("A", 0, 10, 10, 20, 20) + Control("B", 1, 100, 100, 30, 30));
    // Unlike the fixture's Press and Move, this goes through the scene, so it also tests who
    // receives the input: the marquee over empty canvas, the frame over a selected component.
    TZorvInputDispatcher *D = TZorvInputDispatcher::Find(Worker->Scene());
    ASSERT_NE(D, nullptr);
    auto Scene = [&](QPointF P) { return Worker->Content()->mapToScene(P); };
    // A marquee over empty canvas takes in A.
    D->Press(Scene({5, 5}), mbLeft, ssLeft);
    D->Move(Scene({40, 40}), ssLeft);
    D->Release(Scene({40, 40}), mbLeft, TShiftState());
    EXPECT_EQ(Worker->RootGroup()->SelItems(), QList<TZorvComponent *>({Com("A")}));
    // Dragging the selected A moves it through the frame on release.
    D->Press(Scene({20, 20}), mbLeft, ssLeft);
    D->Move(Scene({60, 20}), ssLeft);
    D->Release(Scene({60, 20}), mbLeft, TShiftState());
    EXPECT_EQ(Com("A")->pos(), QPointF(50, 10));
    // The single step is the move; the marquee before it changed the selection and recorded
    // nothing.
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), 1);
}

TEST_F(SelectFrameTest, GripsGoToTheOverlayAndSnapLinesToTheViewForeground)
{
    LoadWith(Control("A", 0, 100, 300, 60, 40) + Control("B", 1, 400, 100, 50, 50));
    Com("A")->SetSizeModes({SmHori, SmVert});
    SelectOnly("A");
    auto *Layer = TZorvAfterPaintLayer::Find(Worker->Scene());
    ASSERT_NE(Layer, nullptr);
    // Renders the scene without a view, so what a view paints in its own foreground cannot appear
    // in this picture. That is what tells the grips and the snap lines apart.
    auto Render = [&]() {
        QImage Img(800, 600, QImage::Format_ARGB32);
        Img.fill(Qt::white);
        QPainter P(&Img);
        const QRectF Src = Worker->Content()->mapRectToScene(QRectF(0, 0, 800, 600));
        Worker->Scene()->render(&P, QRectF(0, 0, 800, 600), Src);
        return Img;
    };
    // The right grip of A at (160, 320): white inside, drawn by the overlay only.
    EXPECT_EQ(QColor(Render().pixel(161, 320)).rgb() & 0xFFFFFF, 0xFFFFFFu);
    // The point 60, 20 is the middle of A's right edge in the frame's coordinates, where the right
    // grip sits.
    EXPECT_TRUE(Frame->OverlaySceneRect().contains(Frame->mapToScene(QPointF(60, 20))));
    Layer->hide();
    // Taken with the overlay hidden. Pixel 163 is beyond A's right edge at 160, so without the
    // grip it must show plain white.
    const QImage Without = Render();
    Layer->show();
    EXPECT_LT(QColor(Render().pixel(163, 320)).lightness(), 230);  // the grip's rim, outside A
    EXPECT_EQ(QColor(Without.pixel(163, 320)).rgb() & 0xFFFFFF, 0xFFFFFFu);  // no grip without the overlay

    // A snapping move: the line at x = 400 crosses the whole page in the view, not in the scene.
    Worker->show();
    Press({110, 310});
    Move({408, 310});
    ASSERT_FALSE(Frame->SnapLines().isEmpty());
    const QImage Scene = Render();
    // The same moment of the drag is captured from the view and from the scene; the line has to be
    // in the first and not in the second.
    const QImage View = Worker->viewport()->grab().toImage();
    if (qEnvironmentVariableIsSet("ZV_SAVE_PNG"))
        zvtest::SaveShot(View, QStringLiteral("selframe_view.png"));
    // A ends at y = 340 and B at 150, so at 400, 560 there is no component, and only the snap line
    // can colour the pixel.
    const QPoint OnLine = Worker->mapFromScene(Worker->Content()->mapToScene(QPointF(400, 560)));
    const QColor Line = QColor::fromRgba(GetAppOption()->Worker()->SnapLineColor);
    EXPECT_EQ(QColor(View.pixel(OnLine)).rgb() & 0xFFFFFF, Line.rgb() & 0xFFFFFF);
    EXPECT_EQ(QColor(Scene.pixel(400, 560)).rgb() & 0xFFFFFF, 0xFFFFFFu);
    Release({408, 310});
    const QImage After = Worker->viewport()->grab().toImage();
    EXPECT_EQ(QColor(After.pixel(OnLine)).rgb() & 0xFFFFFF, 0xFFFFFFu);  // gone after the release
}

TEST_F(SelectFrameTest, LockedPageLetsAClickSelectButNothingMoveOrSize)
{
    LoadWith(Control("A", 0, 100, 100, 60, 40) + Control("B", 1, 300, 100, 50, 50));
    Com("A")->SetSizeModes({SmHori, SmVert});
    SelectOnly("A");
    // The argument false stands for the locked state, as the refused gestures below and the
    // closing message with true show. It goes through the application-wide message manager.
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(false));
    Press({120, 120});
    Move({170, 127});
    Release({170, 127});
    Press({160, 140}); // the right-bottom grip
    Move({221, 171});
    Release({221, 171});
    // Third gesture after the move and the sizing: with Alt held from the start it would leave a
    // copy, which the count of two items rules out.
    Press({120, 120}, TShiftState(ssLeft) | ssAlt);
    Move({300, 300}, TShiftState(ssLeft) | ssAlt);
    Release({300, 300}, ssAlt);
    EXPECT_EQ(Com("A")->pos(), QPointF(100, 100));
    EXPECT_EQ(Com("A")->Width(), 60.0f);
    EXPECT_EQ(Worker->RootGroup()->Items().size(), 2);
    EXPECT_EQ(Steps(), 0);
    // Lifts the lock again, because the message manager is shared and tests that follow expect
    // pages that can be edited.
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(true));
}
