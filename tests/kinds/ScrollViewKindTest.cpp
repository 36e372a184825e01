/*
 * Drives the scroll view through the page editor: new and stored views, dragging, wheel, preview
 * and pictures. What the tests mostly watch is the content layer, whose position is the negated
 * scroll offset, so scrolling down by 60 puts it at y -60. A child outside the layer makes the
 * layer grow, and the tests work out its expected size from the child's position and size. Tests
 * that send mouse input show the editor window first and wait until it is exposed. Once preview is
 * entered, the view is fetched again from the root group before it is used.
 */
#include "GoldenPictures.h"
#include "KindsPreview.h"
#include "ZvLocalService.h"

#include <controls/URootUI.h>
#include <kinds/UZorvComPanelKinds.h>
#include <kinds/UZorvComScrollView.h>

#include <QTest>
#include <QWheelEvent>

// The scroll view and its content layer: growing in the editor, the wheel
// while the content is edited, and the scroll layer in preview.
class ScrollViewKind : public KindsPreviewFixture
{
protected:
    TScopedMessageTexts TipTexts{{msgComInteractiveDragComForEdit, QStringLiteral("Drag and drop a component here.")},
                                 {msgComInteractiveInfoDbClickToEdit, QStringLiteral("Double click here to edit")}};

    // Null when the component made is of another class, so a caller that is not sure asserts the
    // result first.
    TZorvScrollView *NewView(QPointF APos = QPointF(40, 40))
    {
        return qobject_cast<TZorvScrollView *>(New(QStringLiteral("ScrollView"), APos));
    }
    /** A component put into the view's content layer at a layer point. */
    static TZorvComponent *Inside(TZorvScrollView *AView, const QString &AType, QPointF APos, QSizeF ASize)
    {
        TZorvComponent *c = AView->CreateNewContextCom(AType, APos, QString(), false);
        if (c) {
            // Size and position are set again after creation, so the sums in the tests do not
            // depend on what creation chose.
            c->SetSize(ASize);
            c->SetPoisition(float(APos.x()), float(APos.y()));
        }
        // Null when nothing was created. Tests that put a child beyond the layer's edge call
        // AdjustChildRect afterwards, before they rely on the layer's size.
        return c;
    }
    QPoint ViewPoint(TZorvComponent *ACom, QPointF ALocal) const
    {
        // Goes from the component through the scene to a viewport pixel, so the result holds only
        // until the component moves. The wheel test maps from the view and not from its content,
        // and can therefore reuse one point while the content scrolls.
        return Worker->mapFromScene(ACom->mapToScene(ALocal));
    }
    /** A wheel turn on the view's viewport at a viewport point (120 a notch; negative rolls down). */
    void Wheel(const QPoint &AAt, int ADelta, Qt::KeyboardModifiers AMods = {})
    {
        QWidget *vp = Worker->viewport();
        QTest::mouseMove(vp, AAt);
        // The pixel delta is left empty, so only the angle delta carries the turn. One notch down
        // is -120.
        QWheelEvent e(QPointF(AAt), QPointF(vp->mapToGlobal(AAt)), QPoint(), QPoint(0, ADelta), Qt::NoButton, AMods,
                      Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the caller can check the new position on its next line
        // without running the event loop.
        QApplication::sendEvent(vp, &e);
    }
};

TEST_F(ScrollViewKind, ANewViewHasAContentLayerOfItsSizeAndAFrameInItsBorderColour)
{
    TZorvScrollView *view = NewView();
    ASSERT_TRUE(view);
    view->SetSize(QSizeF(200, 150));
    TZorvScrollViewPanelContent *content = view->ContentLayer();
    ASSERT_TRUE(content);
    EXPECT_EQ(view->GetContentPanel(), content);
    EXPECT_TRUE(content->IsInScrollView());
    EXPECT_TRUE(content->IsIgnoreParentGroupEdit());
    EXPECT_TRUE(content->Locked());
    // Zero includes the alpha byte, so the layer is fully transparent.
    EXPECT_EQ(content->GetColor(), 0u);
    EXPECT_EQ(content->pos(), QPointF(0, 0));
    EXPECT_EQ(QSizeF(content->Width(), content->Height()), QSizeF(200, 150)) << "an empty layer takes the view's size";
    // With no child to hold it open, the layer follows the view down as well as up.
    view->SetSize(QSizeF(120, 90));
    EXPECT_EQ(QSizeF(content->Width(), content->Height()), QSizeF(120, 90)) << "also when the view shrinks";
    TZorvBorder *frame = view->BorderLayer();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->BorderVisible());
    EXPECT_EQ(frame->BorderColor(), 0xFF666666u);
    EXPECT_EQ(QSizeF(frame->Width(), frame->Height()), QSizeF(120, 90));
    // The colour is set on the view but checked on the frame, which has to take it over.
    view->SetBorderColor(0xFF00FF00);
    EXPECT_EQ(frame->BorderColor(), 0xFF00FF00u);
    EXPECT_TRUE(view->CanHoriScroll());
    EXPECT_TRUE(view->CanVertScroll());
    EXPECT_TRUE(view->InteractiveCmdsSupportedView().FindByName(QStringLiteral("Scroll Position")));
    EXPECT_TRUE(view->InteractiveCmdsSupportedView().FindByName(QStringLiteral("Move")));
    EXPECT_FALSE(view->IsSupportSetAsSource());

    // Phones and pads scroll only up and down.
    Open(MtMobile, McWireframe);
    TZorvScrollView *phone = NewView();
    ASSERT_TRUE(phone);
    EXPECT_FALSE(phone->CanHoriScroll());
}

TEST_F(ScrollViewKind, StoredFlagsReadAndAClipAreaAlwaysScrollsVertically)
{
    // Own goes into the control's properties and Attr onto the control element itself. The first
    // row stores nothing and gives the defaults. In the last row canVertScroll is stored as False,
    // yet it must read as true because the view is a clip area.
    const struct
    {
        const char *Own, *Attr;
        bool Hori, Vert, Bars, Clip;
    } cases[] = {
        {"", "", true, true, true, false},
        {"<canHoriScroll>False</canHoriScroll><canVertScroll>False</canVertScroll><showScrollBars>False</showScrollBars>",
         "", false, false, false, false},
        {"<canVertScroll>False</canVertScroll>", " isClipArea=\"True\"", true, true, true, true},
    };
    for (const auto &c : cases) {
        LoadWith(QStringLiteral("<control controlID=\"v\" controlTypeID=\"ScrollView\" x=\"10\" y=\"10\" w=\"120\" "
                                "h=\"80\"%1><controlProperties>%2</controlProperties></control>")
                     .arg(QString::fromLatin1(c.Attr), QString::fromLatin1(c.Own)));
        auto *view = qobject_cast<TZorvScrollView *>(Com(QStringLiteral("v")));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->CanHoriScroll(), c.Hori) << c.Own;
        EXPECT_EQ(view->CanVertScroll(), c.Vert) << c.Own;
        EXPECT_EQ(view->ShowScrollBars(), c.Bars) << c.Own;
        EXPECT_EQ(view->IsClipArea(), c.Clip) << c.Own;
        // The shift by 24 leaves only the alpha byte of the ARGB colour.
        if (c.Clip)
            EXPECT_EQ(view->GetColor() >> 24, 0u) << "a page's clip area is transparent";
    }
}

TEST_F(ScrollViewKind, HandMadePageSavesBackByteForByte)
{
    // The line breaks are taken out before loading, so one string serves both as the input and as
    // the expected output.
    const QString stored =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/scrollview_kind.xml"))).remove(u'\n');
    ASSERT_FALSE(stored.isEmpty());
    LoadWith(stored);
    auto *view = qobject_cast<TZorvScrollView *>(Com(QStringLiteral("view")));
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->CanHoriScroll());
    EXPECT_FALSE(view->ShowScrollBars());
    EXPECT_EQ(view->Radius(), 4.f);
    ASSERT_TRUE(view->ContentLayer());
    EXPECT_EQ(view->ContentLayer()->Height(), 400.f);
    // Both sides pass through Comparable, so its results are compared and not the raw texts.
    EXPECT_EQ(Comparable(Saved()), Comparable(stored));
}

TEST_F(ScrollViewKind, AChildDraggedAboveTheContentGrowsItUpwardAndUndoPutsItBack)
{
    Worker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Worker.get(), zvtest::WaitCeilingMs));
    TZorvScrollView *view = NewView(QPointF(100, 100));
    view->SetSize(QSizeF(200, 150));
    TZorvScrollViewPanelContent *content = view->ContentLayer();
    // At (50, 40) with size 40 x 30 the child lies wholly inside the 200 x 150 layer, so the layer
    // has no reason to grow before the drag.
    TZorvComponent *child = Inside(view, QStringLiteral("HotSpot"), QPointF(50, 40), QSizeF(40, 30));
    ASSERT_TRUE(child);
    const QPointF childOnPage = child->scenePos();

    // Double click enters the content; a press on the child selects it and a drag takes it 60 up.
    QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, ViewPoint(view, QPointF(150, 120)));
    QTest::mouseDClick(Worker->viewport(), Qt::LeftButton, {}, ViewPoint(view, QPointF(150, 120)));
    ASSERT_EQ(Worker->ActiveGroup(), content) << Worker->ActiveGroup()->TypeID().toStdString();
    // The middle of the 40 x 30 child. It is taken before the press, and all later points are
    // offsets from it, because the child itself moves during the drag.
    const QPoint from = ViewPoint(child, QPointF(20, 15));
    QTest::mousePress(Worker->viewport(), Qt::LeftButton, {}, from);
    // Six moves of 10 pixels each, so the editor sees a drag in progress and not a single jump.
    for (int i = 1; i <= 6; ++i)
        QTest::mouseMove(Worker->viewport(), from - QPoint(0, 10 * i));
    QTest::mouseRelease(Worker->viewport(), Qt::LeftButton, {}, from - QPoint(0, 60));
    ASSERT_EQ(Worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>{child});

    // The child went 20 above the layer: the layer grows 20 upward, the child sits at its top.
    EXPECT_EQ(child->Y(), 0.f);
    // The drag takes the child from y 40 to -20. The layer moves up to -20 and grows from 150 to
    // 170, and the child becomes 0 within it, which leaves its place on the page at the dropped
    // point.
    EXPECT_EQ(content->Y(), -20.f);
    EXPECT_EQ(content->Height(), 170.f);
    EXPECT_EQ(child->scenePos(), childOnPage - QPointF(0, 60)) << "where it was dropped";

    // One undo step has to bring back the child's position and the layer's position and height
    // together.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(child->pos(), QPointF(50, 40));
    EXPECT_EQ(content->pos(), QPointF(0, 0));
    EXPECT_EQ(content->Height(), 150.f);
    Worker->hide();
}

TEST_F(ScrollViewKind, TheWheelScrollsEditedContentShiftSidewaysAndNeverOutOfTheWindow)
{
    Worker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Worker.get(), zvtest::WaitCeilingMs));
    QObject *hooks = InstallFormHooks(Worker.get(), RootUI().Manager());
    TZorvScrollView *view = NewView(QPointF(100, 100));
    view->SetSize(QSizeF(200, 150));
    TZorvScrollViewPanelContent *content = view->ContentLayer();
    ASSERT_TRUE(Inside(view, QStringLiteral("HotSpot"), QPointF(300, 400), QSizeF(40, 30)));
    content->AdjustChildRect();
    // The child's far corner decides: 300 + 40 = 340 wide and 400 + 30 = 430 high.
    ASSERT_EQ(QSizeF(content->Width(), content->Height()), QSizeF(340, 430));
    Worker->EditGroup(content, false);
    ASSERT_TRUE(content->IsEditing());

    const QPoint inside = ViewPoint(view, QPointF(100, 75));
    Wheel(inside, -120); // down: half the delta
    EXPECT_EQ(content->pos(), QPointF(0, -60));
    EXPECT_EQ(content->GetScrollPos(), QPointF(0, 60));
    // These ten turns would add another 600, but the travel ends at content height less view
    // height, 430 - 150 = 280.
    for (int i = 0; i < 10; ++i)
        Wheel(inside, -120);
    EXPECT_EQ(content->Y(), -280.f) << "the bottom of the content stays at the bottom of the window";
    // Sideways there is 340 - 200 = 140 to travel, so a turn of 60 fits without being cut short.
    Wheel(inside, -120, Qt::ShiftModifier);
    EXPECT_EQ(content->pos(), QPointF(-60, -280)) << "Shift turns the wheel sideways";
    // Five turns back would be 300, far more than the 60 scrolled, so this checks the stop at the
    // left edge.
    for (int i = 0; i < 5; ++i)
        Wheel(inside, 120, Qt::ShiftModifier);
    EXPECT_EQ(content->X(), 0.f);
    // Outside the view the wheel leaves the content alone.
    Wheel(ViewPoint(view, QPointF(300, 75)), -120);
    // The point at x 300 lies 100 beyond the right edge of the 200 wide view.
    EXPECT_EQ(content->pos(), QPointF(0, -280));

    Worker->EndEditGroup(content, false);
    // A turn up has room to move the content to -220, so an unchanged position shows that the
    // wheel was ignored and not merely stopped at an edge.
    Wheel(inside, 120);
    EXPECT_EQ(content->pos(), QPointF(0, -280)) << "not edited, not scrolled";
    delete hooks;
    Worker->hide();
}

TEST_F(ScrollViewKind, PreviewGivesTheViewAScrollLayerThatScrollsTheContent)
{
    TZorvScrollView *view = NewView(QPointF(20, 20));
    view->SetSize(QSizeF(200, 150));
    ASSERT_TRUE(Inside(view, QStringLiteral("HotSpot"), QPointF(20, 500), QSizeF(40, 30)));
    view->ContentLayer()->AdjustChildRect();
    EnterPreview();
    view = qobject_cast<TZorvScrollView *>(Worker->RootGroup()->Items().first());
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->ScrollLay());
    // The maximum is the whole content size, not the distance left to scroll. The height is 500 +
    // 30 = 530, and the width stays at the view's 200 because the child ends at 60.
    EXPECT_EQ(view->ScrollLay()->MaxValue(), QSizeF(200, 530));
    EXPECT_EQ(view->GetMaxValue(), QSizeF(200, 530));
    EXPECT_EQ(view->GetViewPortSize(), QSizeF(200, 150));
    // What "Scroll Position" sets: the content moves up in the window.
    view->SetVertPosition(380);
    EXPECT_EQ(view->ContentLayer()->Y(), -380.f);
    EXPECT_EQ(view->GetVertPosition(), 380.f);
    LeavePreview();
}

TEST_F(ScrollViewKind, DesktopBarsAndMobileIndicatorLookAsTheyShould)
{
    for (const TZorvPlatform platform : {MtWeb, MtMobile}) {
        Open(platform, McWireframe);
        TZorvScrollView *view = NewView(QPointF(20, 20));
        view->SetSize(QSizeF(160, 120));
        view->SetColor(0xFFF4F8FF);
        ASSERT_TRUE(Inside(view, QStringLiteral("HotSpot"), QPointF(20, 300), QSizeF(40, 30)));
        view->ContentLayer()->AdjustChildRect();
        EnterPreview();
        view = qobject_cast<TZorvScrollView *>(Worker->RootGroup()->Items().first());
        ASSERT_TRUE(view && view->ScrollLay());
        // Scrolled part of the way, so the picture shows a position other than the start.
        view->SetVertPosition(100);
        const QString kind = platform == MtWeb ? QStringLiteral("desktop") : QStringLiteral("mobile");
        for (const double scale : {1.0, 2.0}) {
            Worker->SetScaleValue(scale);
            // Runs the events pending after the change of scale before the picture is taken.
            QCoreApplication::processEvents();
            const QImage img = Render(view->sceneBoundingRect().adjusted(-4, -4, 4, 4), scale);
            // The scale goes back to 1 before the next round, which measures the view's rectangle
            // again.
            Worker->SetScaleValue(1);
            const QString name = QStringLiteral("scrollview_%1_%2").arg(kind).arg(int(scale * 100));
            // Saved before the comparison, so the picture is there to look at when the comparison
            // fails.
            zvtest::SaveShot(img, name);
            EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
        }
        LeavePreview();
    }
}
