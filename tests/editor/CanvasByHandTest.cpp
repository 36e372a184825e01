// The canvas as a user works it: a page of a project shown in the work area
// (as the program shows it), mouse and keys sent to the real view, and what
// the user would see read from the scene afterwards.

#include "PageWorkerFixture.h"
#include "TestSupport.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/ULinkBarList.h>
#include <editor/ULinkDragButtons.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvSelectFrame.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UXmlNodeHelper.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kMasterID = QStringLiteral("C1000000-0000-4000-8000-0000000000A1");

/** A control with its properties (AInner) and further attributes (AAttrs, each with a leading blank). */
QString Control(const QString &AID, const QString &AType, int AZ, int AX, int AY, int AW, int AH,
                const QString &AInner = QString(), const QString &AAttrs = QString())
{
    return pagexml::ControlWith(AID, AType, AZ, AX, AY, AW, AH,
                                QStringLiteral("<controlProperties>%1</controlProperties>").arg(AInner), AAttrs);
}

QString Text(const char *AText)
{
    return QStringLiteral("<textSet><text>%1</text></textSet>").arg(QLatin1String(AText));
}

class CanvasByHandTest : public WebPageFixture
{
protected:
    CanvasByHandTest() : WebPageFixture(QStringLiteral("Home")) {}

    void SetUp() override
    {
        WebPageFixture::SetUp();
        Page->PageDocument()->SetBackgroundColor(0xFFFFFFFF);
        Other = Doc->AddPage(Doc->MainModule(), QStringLiteral("About"));
        // A header master as a project holds it: one group of a label and a picture, 360 x 60.
        TZorvMasterPage *master = Doc->AddMaster(QStringLiteral("Header"));
        MasterID = master->ID();
        master->MasterDocument()->LoadFromXml(Control(
            QStringLiteral("MC"), QStringLiteral("Master"), 0, 0, 0, 360, 60,
            QStringLiteral("<groupChildrenDescriptors>%1%2</groupChildrenDescriptors>")
                .arg(Control(QStringLiteral("ML"), QStringLiteral("Label"), 0, 10, 15, 120, 30, Text("Header")),
                     Control(QStringLiteral("MI"), QStringLiteral("Image"), 1, 250, 10, 100, 40)),
            QStringLiteral(R"( masterID="%1")").arg(MasterID)));
    }
    void TearDown() override
    {
        Window.reset();
        WebPageFixture::TearDown();
    }

    /** The page with these controls, shown in a work area on screen as the program shows it. */
    void Show(const QString &AControls)
    {
        SetControls(AControls);
        // The program's window: the work area in the middle, the page loaded before it is shown.
        Window = std::make_unique<QMainWindow>();
        Window->resize(1280, 800);
        auto *container = new TZorvPageWorkContainer(Window.get());
        Worker = new TZorvPageWorker(Doc->ProjectParam().Params, container);
        Worker->SetDocument(Doc.get());
        container->SetWorker(Worker);
        Window->setCentralWidget(container);
        ASSERT_TRUE(ZvShowPageInWorkArea(container, Page));
        Window->show();
        QApplication::processEvents();
    }

    TZorvComponent *Com(const QString &AID) const { return Worker->RootGroup()->GetComByID(AID, false); }
    QPoint ViewPoint(QPointF AScene) const
    {
        const QPointF p = MapWorkPoint(Worker, AScene, TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport);
        return QPoint(int(std::nearbyint(p.x())), int(std::nearbyint(p.y())));
    }
    QPoint ViewPoint(TZorvComponent *ACom, QPointF ALocal) const { return ViewPoint(ACom->mapToScene(ALocal)); }
    static QRectF SceneBox(TZorvComponent *ACom) { return ACom->mapRectToScene(ACom->LocalRect()); }
    QRectF FrameBox() const
    {
        TZorvSelectFrame *f = Worker->SelectFrame();
        return QRectF(f->scenePos(), f->ControlSize());
    }
    QList<TZorvComponent *> Selected() const { return Worker->RootGroup()->SelItems(); }

    void Mouse(QEvent::Type AType, QPoint APos, Qt::MouseButton AButton, Qt::MouseButtons AButtons,
               Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QWidget *vp = Worker->viewport();
        QMouseEvent e(AType, QPointF(APos), vp->mapToGlobal(QPointF(APos)), AButton, AButtons, AMods);
        QApplication::sendEvent(vp, &e);
    }
    /** What follows the step ran: its paint, and what the paint set off. */
    static void Settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void Click(QPoint APos, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, APos, Qt::LeftButton, Qt::LeftButton, AMods);
        Mouse(QEvent::MouseButtonRelease, APos, Qt::LeftButton, Qt::NoButton, AMods);
        Settle();
    }
    void Drag(QPoint AFrom, QPoint ATo)
    {
        Mouse(QEvent::MouseMove, AFrom, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, AFrom, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (AFrom + ATo) / 2, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, ATo, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, ATo, Qt::LeftButton, Qt::NoButton);
        Settle();
    }
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QTest::keyClick(Worker, AKey, AMods);
        Settle();
    }
    /** The box of the selection as the components give it. */
    QRectF SelectionBox() const
    {
        QRectF r;
        for (TZorvComponent *c : Selected())
            r = r.isNull() ? SceneBox(c) : r.united(SceneBox(c));
        return r;
    }

    TZorvPage *Other = nullptr;
    QString MasterID;
    std::unique_ptr<QMainWindow> Window;
    TZorvPageWorker *Worker = nullptr;
};

} // namespace

TEST_F(CanvasByHandTest, FrameFollowsEveryChangeOfTheSelectionsBox)
{
    Show(Control(QStringLiteral("A"), QStringLiteral("Button"), 0, 100, 200, 120, 40, Text("A")) +
         Control(QStringLiteral("B"), QStringLiteral("Label"), 1, 300, 200, 100, 30, Text("B")));
    TZorvComponent *a = Com(QStringLiteral("A"));
    TZorvComponent *b = Com(QStringLiteral("B"));
    Click(ViewPoint(a, QPointF(60, 20)));
    ASSERT_EQ(Selected(), QList<TZorvComponent *>{a});
    ASSERT_EQ(FrameBox(), SceneBox(a));

    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QPointF moved;
    } steps[] = {
        {"right", Qt::Key_Right, Qt::NoModifier, {1, 0}},
        {"down", Qt::Key_Down, Qt::NoModifier, {0, 1}},
        {"shift left", Qt::Key_Left, Qt::ShiftModifier, {-10, 0}},
        {"shift up", Qt::Key_Up, Qt::ShiftModifier, {0, -10}},
    };
    for (const auto &s : steps) {
        const QPointF before = a->pos();
        Key(s.key, s.mods);
        EXPECT_EQ(a->pos() - before, s.moved) << s.name;
        EXPECT_EQ(FrameBox(), SceneBox(a)) << s.name;
    }
    // Alt+arrow sizes by one pixel.
    Key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(a->Width(), 121);
    EXPECT_EQ(FrameBox(), SceneBox(a));

    // Undo puts the component back, and the frame with it.
    Worker->UndoManager()->Undo();
    Settle();
    EXPECT_EQ(a->Width(), 120);
    EXPECT_EQ(FrameBox(), SceneBox(a));

    // Two selected: the frame is the box around both and follows both.
    Click(ViewPoint(b, QPointF(50, 15)), Qt::ShiftModifier);
    ASSERT_EQ(Selected().size(), 2);
    ASSERT_EQ(FrameBox(), SelectionBox());
    Key(Qt::Key_Down);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(FrameBox(), SelectionBox());
    EXPECT_EQ(b->pos(), QPointF(310, 201));

    // A value set from outside the keys (the inspector's path) moves it too.
    Worker->AssignComPropValue(Selected(), QStringLiteral("Y"), 250);
    Settle();
    EXPECT_EQ(FrameBox(), SelectionBox());
}

TEST_F(CanvasByHandTest, LinkHandleFollowsAGripResize)
{
    Show(Control(QStringLiteral("A"), QStringLiteral("Button"), 0, 100, 300, 120, 48,
                 Text("A") + QStringLiteral(R"(<links><link linkType="ltPageLink" targetPageID="%1"/></links>)")
                                 .arg(Other->ID())));
    TZorvComponent *a = Com(QStringLiteral("A"));
    Click(ViewPoint(a, QPointF(60, 24)));
    ASSERT_EQ(Selected(), QList<TZorvComponent *>{a});
    const QList<TZorvLinkDragButtonBar *> bars = LinkBarList(*Worker).Bars();
    ASSERT_EQ(bars.size(), 1);
    TZorvLinkDragButtonBar *bar = bars.first();
    ASSERT_TRUE(bar->isVisible());
    // Above the right end of the component: 4 px in from it, 2 px above it.
    EXPECT_EQ(bar->pos(), ViewPoint(a, QPointF(120 - 17, -15)));

    // The right grip, 60 px further right.
    const QPoint grip = ViewPoint(a, QPointF(120, 24));
    Drag(grip, grip + QPoint(60, 0));
    ASSERT_EQ(a->Width(), 180);
    EXPECT_EQ(FrameBox(), SceneBox(a));
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->pos(), ViewPoint(a, QPointF(180 - 17, -15)));

    // And back by undo.
    Worker->UndoManager()->Undo();
    Settle();
    ASSERT_EQ(a->Width(), 120);
    EXPECT_EQ(bar->pos(), ViewPoint(a, QPointF(120 - 17, -15)));
}

TEST_F(CanvasByHandTest, MasterInstanceShowsItsMasterAtItsStoredBox)
{
    Show(Control(QStringLiteral("INST"), QStringLiteral("Master"), 0, 0, 0, 360, 60, QString(),
                 QStringLiteral(R"( masterID="%1")").arg(MasterID)) +
         Control(QStringLiteral("L"), QStringLiteral("Label"), 1, 40, 200, 100, 30, Text("Body")));
    auto *inst = qobject_cast<TZorvMaster *>(Com(QStringLiteral("INST")));
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(SceneBox(inst).size(), QSizeF(360, 60));
    EXPECT_EQ(inst->pos(), QPointF(0, 0));
    ASSERT_EQ(inst->ItemCount(), 2);
    for (TZorvComponent *child : inst->Items())
        EXPECT_TRUE(SceneBox(inst).contains(SceneBox(child))) << child->TypeID().toStdString();

    // Its content is drawn: the picture of the header (a placeholder without a file) shows on the canvas.
    const QImage shot = Worker->viewport()->grab().toImage();
    zvtest::SaveShot(shot, QStringLiteral("master-instance-on-canvas.png"));
    const QPoint tl = ViewPoint(inst, QPointF(250, 10)), br = ViewPoint(inst, QPointF(350, 50));
    int inked = 0;
    for (int y = tl.y(); y < br.y(); ++y)
        for (int x = tl.x(); x < br.x(); ++x)
            if (qGray(shot.pixel(x, y)) < 200)
                ++inked;
    EXPECT_GT(inked, 100) << "the header's picture is drawn";

    // A click on the header selects the instance; arrow keys move it by one pixel.
    Click(ViewPoint(inst, QPointF(300, 30)));
    ASSERT_EQ(Selected(), QList<TZorvComponent *>{inst});
    EXPECT_EQ(FrameBox(), SceneBox(inst));
    Key(Qt::Key_Down);
    EXPECT_EQ(inst->pos(), QPointF(0, 1));
    EXPECT_EQ(SceneBox(inst).size(), QSizeF(360, 60));
    Key(Qt::Key_Up);

    // Saved without an edit: the stored box comes back as it was.
    Worker->SavePageComsData(false);
    pugi::xml_node saved;
    for (pugi::xml_node c : Page->PageDocument()->ControlsData().children("control"))
        if (XmlGetAttrStr(c, "controlID") == QLatin1String("INST"))
            saved = c;
    ASSERT_TRUE(saved);
    EXPECT_EQ(XmlGetAttrStr(saved, "x"), QStringLiteral("0"));
    EXPECT_EQ(XmlGetAttrStr(saved, "y"), QStringLiteral("0"));
    EXPECT_EQ(XmlGetAttrStr(saved, "w"), QStringLiteral("360"));
    EXPECT_EQ(XmlGetAttrStr(saved, "h"), QStringLiteral("60"));
    EXPECT_EQ(XmlGetAttrStr(saved, "masterID"), MasterID);
}

TEST_F(CanvasByHandTest, InstanceOfAMasterWithoutASizeKeepsItsStoredBox)
{
    // A master page written without the instance's size (made by hand): the instance's own box stands.
    TZorvMasterPage *master = Doc->FindMasterByID(MasterID);
    ASSERT_NE(master, nullptr);
    pugi::xml_node ctrl = master->MasterDocument()->MasterCtrlData();
    ctrl.remove_attribute("w");
    ctrl.remove_attribute("h");
    Show(Control(QStringLiteral("INST"), QStringLiteral("Master"), 0, 20, 30, 300, 70, QString(),
                 QStringLiteral(R"( masterID="%1")").arg(MasterID)));
    TZorvComponent *inst = Com(QStringLiteral("INST"));
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->pos(), QPointF(20, 30));
    EXPECT_EQ(QSizeF(inst->Width(), inst->Height()), QSizeF(300, 70));
}

TEST_F(CanvasByHandTest, ContentDraggedOutOfAnEditedInstanceIsClickedAgainAndADoubleClickBesideEndsTheEdit)
{
    Show(Control(QStringLiteral("INST"), QStringLiteral("Master"), 0, 0, 0, 360, 60, QString(),
                 QStringLiteral(R"( masterID="%1")").arg(MasterID)) +
         Control(QStringLiteral("L"), QStringLiteral("Label"), 1, 500, 500, 100, 30, Text("Body")));
    auto *inst = qobject_cast<TZorvMaster *>(Com(QStringLiteral("INST")));
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->ItemCount(), 2);
    TZorvComponent *label = inst->Items()[0];
    ASSERT_EQ(label->TypeID(), QStringLiteral("Label"));
    const QPointF dblAt = label->mapToScene(QPointF(60, 15));
    Mouse(QEvent::MouseButtonPress, ViewPoint(dblAt), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, ViewPoint(dblAt), Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, ViewPoint(dblAt), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, ViewPoint(dblAt), Qt::LeftButton, Qt::NoButton);
    Settle();
    ASSERT_EQ(Worker->ActiveGroup(), inst);

    // Dragged well below the instance's box, then picked up and moved again there.
    Click(ViewPoint(label, QPointF(60, 15)));
    ASSERT_EQ(inst->SelItems(), QList<TZorvComponent *>{label});
    Drag(ViewPoint(label, QPointF(60, 15)), ViewPoint(label, QPointF(60, 215)));
    const QPointF moved = label->scenePos();
    ASSERT_GT(moved.y(), 150);
    const QPoint empty = ViewPoint(QPointF(800, 400));
    // What lies over the canvas there lets the user's presses through to it.
    for (const QPoint at : {empty, ViewPoint(label, QPointF(60, 15))}) {
        QWidget *vp = Worker->viewport();
        QWidget *top = Window->childAt(vp->mapTo(Window.get(), at));
        EXPECT_EQ(top, vp) << (top ? top->metaObject()->className() : "nothing");
    }
    Click(empty);
    EXPECT_EQ(Worker->ActiveGroup(), inst) << "a click beside it keeps the instance edited";
    EXPECT_TRUE(inst->SelItems().isEmpty());
    Click(ViewPoint(label, QPointF(60, 15)));
    EXPECT_EQ(inst->SelItems(), QList<TZorvComponent *>{label}) << "a click on the moved label selects it";
    Drag(ViewPoint(label, QPointF(60, 15)), ViewPoint(label, QPointF(160, 15)));
    EXPECT_EQ(label->scenePos(), moved + QPointF(100, 0)) << "and a drag moves it";
    EXPECT_EQ(Worker->ActiveGroup(), inst);

    // A double click on the page beside it ends the edit.
    Mouse(QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, empty, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);
    Settle();
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    EXPECT_FALSE(Worker->ActiveGroupIsInEdit());
}

/** A grip dragged past the opposite edge: the component becomes the rectangle
 *  between the edge that stood still and the pointer. */
struct TGripPast
{
    const char *Name;
    QPointF Grip;           // in the component, 120 x 48 at (100, 300)
    QList<QPointF> Through; // the pointer's path on the page
    QRectF Ends;
};

class GripPastTheOppositeEdge : public CanvasByHandTest, public ::testing::WithParamInterface<TGripPast>
{
};

TEST_P(GripPastTheOppositeEdge, TheComponentFollowsThePointer)
{
    const TGripPast &c = GetParam();
    Show(Control(QStringLiteral("A"), QStringLiteral("Image"), 0, 100, 300, 120, 48));
    TZorvComponent *a = Com(QStringLiteral("A"));
    Click(ViewPoint(a, QPointF(60, 24)));
    ASSERT_EQ(Selected(), QList<TZorvComponent *>{a});
    const QPoint grip = ViewPoint(a, c.Grip);
    const QPointF page = a->mapToScene(QPointF(-100, -300));
    Mouse(QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    for (const QPointF &p : c.Through)
        Mouse(QEvent::MouseMove, ViewPoint(page + p), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(FrameBox(), QRectF(page + c.Ends.topLeft(), c.Ends.size())) << "while dragging";
    Mouse(QEvent::MouseButtonRelease, ViewPoint(page + c.Through.last()), Qt::LeftButton, Qt::NoButton);
    Settle();
    EXPECT_EQ(QRectF(a->X(), a->Y(), a->Width(), a->Height()), c.Ends);
    EXPECT_EQ(FrameBox(), SceneBox(a));
    Worker->UndoManager()->Undo();
    Settle();
    EXPECT_EQ(QRectF(a->X(), a->Y(), a->Width(), a->Height()), QRectF(100, 300, 120, 48));
}

INSTANTIATE_TEST_SUITE_P(
    Grips, GripPastTheOppositeEdge,
    ::testing::Values(TGripPast{"RightBottomPastLeftTop", {120, 48}, {{180, 330}, {60, 250}}, {60, 250, 40, 50}},
                      TGripPast{"LeftTopPastRightBottom", {0, 0}, {{150, 320}, {300, 400}}, {220, 348, 80, 52}},
                      TGripPast{"RightTopPastLeftBottom", {120, 0}, {{150, 320}, {40, 420}}, {40, 348, 60, 72}},
                      TGripPast{"LeftBottomPastRightTop", {0, 48}, {{150, 320}, {260, 240}}, {220, 240, 40, 60}},
                      TGripPast{"RightPastLeft", {120, 24}, {{160, 324}, {40, 324}}, {40, 300, 60, 48}},
                      TGripPast{"BottomPastTop", {60, 48}, {{160, 320}, {160, 280}}, {100, 280, 120, 20}},
                      TGripPast{"PastAndBack", {120, 48}, {{60, 250}, {20, 200}, {250, 380}}, {100, 300, 150, 80}},
                      TGripPast{"LeftPastRightAndBack", {0, 24}, {{300, 324}, {40, 324}}, {40, 300, 180, 48}}),
    [](const ::testing::TestParamInfo<TGripPast> &AInfo) { return std::string(AInfo.param.Name); });

namespace {

/** The region the view repainted, summed over the paints it received. */
class PaintedArea : public QObject
{
public:
    explicit PaintedArea(QWidget *AView) { AView->installEventFilter(this); }
    QRegion Painted;

protected:
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent *>(AEvent)->region();
        return false;
    }
};

qint64 AreaOf(const QRegion &ARegion)
{
    qint64 a = 0;
    for (const QRect &r : ARegion)
        a += qint64(r.width()) * r.height();
    return a;
}

} // namespace

// A drag step repaints where the dragged things were and are, not the page: with a
// page full of components every step would otherwise paint them all.
TEST_F(CanvasByHandTest, ADragStepRepaintsAroundWhatMovesNotTheWholeView)
{
    QString controls;
    for (int i = 0; i < 40; ++i)
        controls += Control(QStringLiteral("B%1").arg(i), QStringLiteral("Button"), i, 20 + (i % 8) * 110,
                            20 + (i / 8) * 60, 80, 30, Text("OK"));
    Show(controls);
    QWidget *vp = Worker->viewport();
    const qint64 whole = qint64(vp->width()) * vp->height();
    PaintedArea painted(vp);
    struct Case { const char *Name; QPoint From; };
    const Case cases[] = {{"component", ViewPoint(Com(QStringLiteral("B9")), QPointF(40, 15))},
                          {"marquee beside the page", ViewPoint(QPointF(1000, 400))},
                          {"marquee over components", ViewPoint(QPointF(5, 5))}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        Click(ViewPoint(QPointF(1000, 500)));
        Mouse(QEvent::MouseMove, c.From, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, c.From, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, c.From + QPoint(6, 4), Qt::NoButton, Qt::LeftButton);
        Settle();
        for (int step = 1; step <= 3; ++step)
        {
            painted.Painted = QRegion();
            Mouse(QEvent::MouseMove, c.From + QPoint(6 + 5 * step, 4 + 3 * step), Qt::NoButton, Qt::LeftButton);
            Settle();
            EXPECT_FALSE(painted.Painted.isEmpty()) << "step " << step;
            EXPECT_LT(AreaOf(painted.Painted), whole / 10) << "step " << step << " painted "
                                                            << painted.Painted.boundingRect().width() << " x "
                                                            << painted.Painted.boundingRect().height();
        }
        // What the partial repaints left on screen is what a whole repaint draws.
        const QImage shown = Window->screen()->grabWindow(Window->winId()).toImage();
        vp->repaint();
        const QImage full = Window->screen()->grabWindow(Window->winId()).toImage();
        EXPECT_EQ(shown, full);
        zvtest::SaveShot(shown, QStringLiteral("drag-step-%1.png").arg(QString::fromLatin1(c.Name).replace(QLatin1Char(' '), QLatin1Char('-'))));
        Mouse(QEvent::MouseButtonRelease, c.From + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
        Settle();
    }
}
