/*
 * Tests arrows and lines made by the component factory: their points, bounds, undo steps, XML, hit
 * areas and drawing. The fixture's root group works with Hooks, which is both context and editor,
 * so property steps end up in Hooks.Steps, and a fake adjuster plays the editor's drag handles. A
 * component's box moves to fit its curve, so many checks add pos() to a point and compare places
 * on the page. Coordinate text lists control, start, end and place, in that order.
 */
#include "TestSupport.h"
#include "ComTestSupport.h"

#include <components/ZvComponentsRegistration.h>
#include <components/UZorvComArrow.h>
#include <components/UZorvComEditorHooks.h>
#include <foundation/UXmlNodeHelper.h>

#include <QGraphicsScene>
#include <QDir>
#include <QImage>
#include <QPainter>

using namespace comtest;

namespace {

/** A context that is also the editor: it records property steps. */
class THookContext : public TRecordingContext, public IComEditorHooks
{
public:
    struct Step
    {
        QString Name;
        QVariant Old, New;
    };
    QList<Step> Steps;
    void AddPropertyUndoCommand(TZorvComponent *, const QList<TUndoKeyValue> &AOld,
                                const QList<TUndoKeyValue> &ANew) override
    {
        // Only the first pair of each list is kept, so a step of several properties shows just
        // one. Both lists must hold at least one entry.
        Steps.append({AOld.first().PropName, AOld.first().Value, ANew.first().Value});
    }
    // Hands the position back as it came, so no snapping shifts the coordinates the tests expect.
    QPointF VerifyComPos(float AX, float AY, float, float) override { return QPointF(AX, AY); }
    void RefreshAssistToolbar() override {}
};

/** The editor's adjuster as far as an arrow sees it: three scene points and two notifications. */
class TFakeAdjuster : public ICurveAdjuster
{
public:
    // Not owned. The test sets it, as Arrow() is the only way to tell which component the handles
    // belong to.
    TZorvComponent *FArrow = nullptr;
    QPointF C, S, E;
    QRectF ArrowRect;
    bool CtlVisible = true;
    int Shown = 0;
    // DragEndTo calls both without a check, and an empty std::function throws, so the handlers
    // must be set before a drag.
    std::function<void()> Changing, Changed;

    TZorvComponent *Arrow() const override { return FArrow; }
    QPointF ControlAbsolutePoint() const override { return C; }
    QPointF StartAbsolutePoint() const override { return S; }
    QPointF EndAbsolutePoint() const override { return E; }
    void SetControlAbsolutePoint(const QPointF &P) override { C = P; }
    void SetStartAbsolutePoint(const QPointF &P) override { S = P; }
    void SetEndAbsolutePoint(const QPointF &P) override { E = P; }
    void SetArrowRect(const QRectF &R) override { ArrowRect = R; }
    bool ControlPointVisible() const override { return CtlVisible; }
    void SetControlPointVisible(bool V) override { CtlVisible = V; }
    void ShowSelf() override { ++Shown; }
    void CloseSelf() override {}
    void SetOnChanging(std::function<void()> H) override { Changing = std::move(H); }
    void SetOnChanged(std::function<void()> H) override { Changed = std::move(H); }

    /** A drag of the end handle, as the adjuster does it for a straight line. */
    void DragEndTo(const QPointF &P, bool straight)
    {
        E = P;
        // Moving the control point to the middle keeps the line straight: an end moved by 50 moves
        // it by 25.
        if (straight)
            C = (S + E) / 2;
        Changing();
        Changed();
    }
};

class Arrow : public CatalogueSuite
{
protected:
    void SetUp() override
    {
        ZvRegisterComponents();
        Context.FPlatform = MtMobile;
        // Root is given Hooks and not Context, so it is Hooks.FSkin that a test changes to get
        // components of another skin.
        Root = std::make_unique<TTestRootGroup>(&Hooks);
        Hooks.FPlatform = MtMobile;
        Hooks.FSkin = McWireframe;
    }
    TZorvArrowBase *NewArrow(const QString &type = QStringLiteral("Arrow"))
    {
        // Gives null when the factory makes nothing or something that is not an arrow. Only the
        // first test checks for that; the others rely on it.
        return qobject_cast<TZorvArrowBase *>(GlobalFactory().CreateComponent(type, Root.get(), -1));
    }
    THookContext Hooks;
};

} // namespace

TEST_F(Arrow, NewArrowHasCataloguePointsBothHeadsAndStyleThickness)
{
    TZorvArrowBase *a = NewArrow();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Width(), 120);
    EXPECT_EQ(a->StartPoint(), QPointF(0, 0));
    EXPECT_EQ(a->ControlPoint(), QPointF(96, 24));
    EXPECT_EQ(a->EndPoint(), QPointF(120, 120));
    EXPECT_EQ(a->ArrowPointShowModes(), maStartArrow | maEndArrow);
    EXPECT_EQ(a->ThicknessValue(), 1);
    EXPECT_TRUE(a->IsCommentCom());
    EXPECT_TRUE(a->Text().isEmpty());

    // Affects the arrows made from here on: the thickness goes from 1 to 2. The line below is made
    // in this skin too.
    Hooks.FSkin = McSketch;
    TZorvArrowBase *sketch = NewArrow();
    EXPECT_EQ(sketch->ThicknessValue(), 2);

    TZorvArrowBase *line = NewArrow(QStringLiteral("Line"));
    EXPECT_EQ(line->TypeID(), QStringLiteral("Line"));
    EXPECT_EQ(line->ArrowPointShowModes(), 0);
    EXPECT_FALSE(line->IsCommentCom());
}

TEST_F(Arrow, CoordinateContentRoundTripsAndMalformedPartsReadAsOrigin)
{
    TZorvArrowBase *a = NewArrow(QStringLiteral("Line"));
    // The last part is the place on the page: the start (0,0) lands on (30,40) and the end
    // (100,20) on (130,60).
    a->SetCoordinateContent(QStringLiteral("(50,10)|(0,0)|(100,20)|(30,40)"));
    // The bounds hug the curve: the points keep their place on the page.
    const QPointF endOnPage = a->pos() + a->EndPoint();
    EXPECT_EQ(endOnPage, QPointF(130, 60));
    EXPECT_EQ(a->pos() + a->StartPoint(), QPointF(30, 40));
    // The text written after the fit may differ from the text set above, so the round trip starts
    // from the written one.
    const QString text = a->CoordinateContent();
    TZorvArrowBase *b = NewArrow(QStringLiteral("Line"));
    b->SetCoordinateContent(text);
    EXPECT_EQ(b->CoordinateContent(), text);

    // One bad number spoils the whole point: the result is (0,0) and not (1.5,0).
    EXPECT_EQ(TZorvArrowBase::ParsePointPart(QStringLiteral("(1.5,x)")), QPointF(0, 0));
    EXPECT_EQ(TZorvArrowBase::ParsePointPart(QStringLiteral("(1.5,-2)")), QPointF(1.5, -2));
    // Widened to a double, 0.1f is 0.10000000149; the text must be the shortest that still reads
    // back as the same single.
    EXPECT_EQ(TZorvArrowBase::ShortestFloatStr(0.1f), QStringLiteral("0.1"));
    b->SetCoordinateContent(QStringLiteral("(oops)|(0,0)|(100,0)|(0,0)"));
    EXPECT_EQ(b->ControlPoint().x() - b->StartPoint().x(), 0); // control read as the start's (0, 0)
}

TEST_F(Arrow, MovingAStraightLinesEndRecordsOneStepAndUndoRestores)
{
    TZorvArrowBase *a = NewArrow(QStringLiteral("Line"));
    // The line runs from (10,10) to (110,10) on the page.
    a->SetCoordinateContent(QStringLiteral("(50,0)|(0,0)|(100,0)|(10,10)"));
    TFakeAdjuster adj;
    adj.FArrow = a;
    a->SetCurveAdjuster(&adj);
    a->SetIsCurved(true);
    // Drops whatever the set-up above recorded, so the count below covers the drag alone.
    Hooks.Steps.clear();
    const QString before = a->CoordinateContent();
    const float oldWidth = a->Width();

    // The end goes from (110,10) to (160,10), so the width grows by 50 and the line stays level.
    adj.DragEndTo(adj.E + QPointF(50, 0), true);

    // An assertion that stops the test, since the next lines read Steps[0].
    ASSERT_EQ(Hooks.Steps.size(), 1);
    EXPECT_EQ(Hooks.Steps[0].Name, QStringLiteral("CoordinateContent"));
    EXPECT_EQ(Hooks.Steps[0].Old.toString(), before);
    EXPECT_EQ(a->Width(), oldWidth + 50);
    EXPECT_EQ(a->ControlPoint(), (a->StartPoint() + a->EndPoint()) / 2);
    EXPECT_EQ(a->pos() + a->EndPoint(), QPointF(160, 10));
    EXPECT_EQ(a->SizeModes(), TComSizeModes({SmHori}));

    // A drag that changes nothing records nothing.
    adj.DragEndTo(adj.E, true);
    EXPECT_EQ(Hooks.Steps.size(), 1);

    // The hooks only record, so undo is played by hand: the old value is set again as the editor
    // would.
    a->SetCoordinateContent(Hooks.Steps[0].Old.toString());
    EXPECT_EQ(a->CoordinateContent(), before);
    EXPECT_EQ(a->Width(), oldWidth);
    // The adjuster is a local that dies with this function, while the arrow lives on under Root,
    // so the arrow must let go of it first.
    a->SetCurveAdjuster(nullptr);
}

TEST_F(Arrow, StraightLinesAllowOnlyTheSizeAlongThemselves)
{
    struct Case
    {
        const char *Coords;
        TComSizeModes Modes;
    };
    // The end differs from the start in x only, in y only and in both; a slanted line allows
    // neither size to be changed.
    const Case cases[] = {
        {"(0,0)|(0,0)|(100,0)|(0,0)", {SmHori}},
        {"(0,0)|(0,0)|(0,100)|(0,0)", {SmVert}},
        {"(0,0)|(0,0)|(100,60)|(0,0)", {}},
    };
    for (const Case &c : cases) {
        TZorvArrowBase *a = NewArrow(QStringLiteral("Line"));
        a->SetCoordinateContent(QString::fromLatin1(c.Coords));
        a->SetIsCurved(true);
        a->WHVisibleOnInspector();
        EXPECT_EQ(a->SizeModes(), c.Modes) << c.Coords;
    }
}

TEST_F(Arrow, StartPointWithoutAdjusterChangesNothing)
{
    TZorvArrowBase *a = NewArrow();
    a->SetStartPoint(QPointF(30, 30));
    EXPECT_EQ(a->StartPoint(), QPointF(0, 0));
}

TEST_F(Arrow, DefaultCaptionIsClearedInAnyCase)
{
    TZorvArrowBase *a = NewArrow();
    // Matches the type's name except for its case, so it counts as the default caption; "Go" shows
    // that other text is kept.
    a->SetText(QStringLiteral("ARROW"));
    EXPECT_TRUE(a->Text().isEmpty());
    a->SetText(QStringLiteral("Go"));
    EXPECT_EQ(a->Text(), QStringLiteral("Go"));
}

TEST_F(Arrow, TurningHeadsOffShrinksTheBoundsToTheStroke)
{
    TZorvArrowBase *a = NewArrow();
    a->SetCoordinateContent(QStringLiteral("(50,0)|(0,0)|(100,0)|(0,0)"));
    a->SetIsCurved(true);
    // All points share one y, so the height comes from the heads and the stroke alone.
    const float withHeads = a->Height();
    a->SetArrowPointShowModes(0);
    EXPECT_LT(a->Height(), withHeads);
    // The stroke's band, its top rounded to a whole pixel (halves to even).
    EXPECT_LE(a->Height(), 2);
    EXPECT_EQ(a->Width(), 100); // 100.5 wide with the stroke, rounded half to even
}

TEST_F(Arrow, XmlWritesHeadsAsOneAndZeroAndReadsBack)
{
    TZorvArrowBase *a = NewArrow();
    // With only one head on, the two flags differ, and a mix-up of start and end would show.
    a->SetArrowPointShowModes(maEndArrow);
    a->SetText(QStringLiteral("Flow"));
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("control");
    a->PropertyToXML(node);
    const pugi::xml_node props = node.child("controlProperties");
    EXPECT_EQ(XmlGetChildStr(props, "showStartArrow"), QStringLiteral("0"));
    EXPECT_EQ(XmlGetChildStr(props, "showEndArrow"), QStringLiteral("1"));
    EXPECT_EQ(XmlGetChildStr(props, "dashMode"), QStringLiteral("SdSolid"));

    // A new arrow has both heads, so reading the 0 must switch one off and not merely leave it
    // unset.
    TZorvArrowBase *b = NewArrow();
    b->XMLToProperty(node);
    EXPECT_EQ(b->ArrowPointShowModes(), int(maEndArrow));
    // Compared on the page, because the box and the points inside it may be split differently in
    // the two arrows.
    EXPECT_EQ(b->pos() + b->EndPoint(), a->pos() + a->EndPoint());
    EXPECT_EQ(b->Text(), QStringLiteral("Flow"));
}

TEST_F(Arrow, HitTestsFollowTheCurveNotTheBox)
{
    TZorvArrowBase *a = NewArrow(QStringLiteral("Line"));
    // The control point pulls the curve towards the lower left corner, which leaves the upper
    // right of the box empty for the two negative checks.
    a->SetCoordinateContent(QStringLiteral("(0,100)|(0,0)|(100,100)|(0,0)"));
    const QPointF mid = a->CurveCenterPoint();
    // This call takes a point inside the component, while IntersectsWith below takes a rectangle
    // on the page, hence the added pos() there.
    EXPECT_TRUE(a->PointInSelectionArea(mid + QPointF(3, 0)));
    EXPECT_FALSE(a->PointInSelectionArea(QPointF(a->Width() - 5, 5))); // inside the box, far from the curve
    EXPECT_TRUE(a->IntersectsWith(QRectF(a->pos() + mid - QPointF(2, 2), QSizeF(4, 4))));
    EXPECT_FALSE(a->IntersectsWith(QRectF(a->pos() + QPointF(a->Width() - 10, 2), QSizeF(4, 4))));
}

TEST_F(Arrow, CaptionAtTheStartWidensTheValidBound)
{
    TZorvArrowBase *a = NewArrow(QStringLiteral("Line"));
    // A level line placed at (100,100): with the caption at its start instead of its middle, the
    // text must reach out to the left of the box and above it.
    a->SetCoordinateContent(QStringLiteral("(50,0)|(0,0)|(100,0)|(100,100)"));
    a->SetText(QStringLiteral("A caption"));
    a->SetIsTextPosCenter(false);
    const QRectF b = a->GetValidBound();
    EXPECT_LT(b.left(), a->X());
    EXPECT_LT(b.top(), a->Y());
}

TEST_F(Arrow, DrawsTheCurveInItsColourWithHeads)
{
    TZorvArrowBase *a = NewArrow();
    // Runs from (20,40) to (140,40), well inside the 180 by 100 picture.
    a->SetCoordinateContent(QStringLiteral("(60,0)|(0,0)|(120,0)|(20,40)"));
    a->SetIsCurved(true);
    a->SetText(QStringLiteral("Next"));
    QGraphicsScene scene(0, 0, 180, 100);
    Root->setParentItem(nullptr);
    scene.addItem(Root.get());
    QImage img(180, 100, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the last check needs real white.
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved and its pixels are read.
        QPainter p(&img);
        scene.render(&p, QRectF(0, 0, 180, 100), QRectF(0, 0, 180, 100));
    }
    // addItem made the scene the owner of Root, which the fixture's unique_ptr owns as well;
    // without this both would delete it.
    scene.removeItem(Root.get());
    zvtest::SaveShot(img, QStringLiteral("zv-arrow-render.png"));
    const QPointF start = a->pos() + a->StartPoint();
    // Stroke colour $FF666666 on the line, left of the caption.
    // A one-pixel straight line sits on the pixel row just above its points, crisp.
    const QColor onLine = img.pixelColor(int(start.x()) + 20, int(start.y()) - 1);
    // The stroke's red is 0x66, or 102, and the background's is 255, so 200 leaves room for
    // blended edges. The sample lies 20 pixels from the start, the caption around the middle.
    EXPECT_LT(onLine.red(), 200) << onLine.name().toStdString();
    // Nothing far below the line.
    EXPECT_EQ(img.pixelColor(int(start.x()) + 20, int(start.y()) + 30), QColor(Qt::white));
}

TEST_F(Arrow, ALineReadFromPointsAtAnyEdgeWritesWhatItReadsBackAs)
{
    // Points at the edges of int and past 64 bits, far places, straight and curved: the line
    // built from its own write (an undo step) writes the same again.
    const struct
    {
        // Kept as text and pasted into the XML, so that values such as 1e300 reach the component's
        // own parser unchanged.
        const char *Place, *Start, *End;
    } cases[] = {
        {R"(x="10" y="10")", "(0,2147483647)", "(60,60)"},
        {R"(x="10" y="10")", "(2147483647.4,9223372036854775807)", "(60,60)"},
        {R"(x="10" y="10")", "(-2147483648,5)", "(60,60)"},
        {R"(x="10" y="10")", "(4194303,-4194303)", "(60,60)"},
        {R"(x="10" y="10")", "(-9223372036854775808,1e300)", "(-1e300,7)"},
        {R"(x="2147483000" y="-2147483000")", "(4194303,-4194303)", "(60,60)"},
        {R"(x="16777217" y="33554433")", "(-2147483648,5)", "(16777217,1)"},
    };
    // Two types, two curve settings and seven cases make 28 runs; the trace names the one that
    // fails.
    for (const char *type : {"Line", "Arrow"})
        for (const char *curved : {"True", "False"})
            for (const auto &c : cases) {
                SCOPED_TRACE(std::string(type) + " curved " + curved + " " + c.Place + " " + c.Start + " " + c.End);
                const QString xml = QStringLiteral(R"(<control controlID="L" controlTypeID="%1" %2 w="60" h="60"><controlProperties>)"
                                                   R"(<controlPoint>(30,30)</controlPoint><startPoint>%3</startPoint><endPoint>%4</endPoint>)"
                                                   R"(<isCurved>%5</isCurved></controlProperties></control>)")
                                        .arg(QString::fromLatin1(type), QString::fromLatin1(c.Place), QString::fromLatin1(c.Start),
                                             QString::fromLatin1(c.End), QString::fromLatin1(curved));
                pugi::xml_document stored;
                ASSERT_TRUE(stored.load_string(xml.toUtf8().constData()));
                // The first reading may round or limit the stored values, so its result is never
                // compared with the input. Only the first and the second write must agree.
                TZorvComponent *read = GlobalFactory().CreateComponent(QString::fromLatin1(type), Root.get(), -1);
                read->SetXmlNode(stored.first_child());
                pugi::xml_document first;
                read->SaveToXmlNode(first.append_child("control"));
                TZorvComponent *again = GlobalFactory().CreateComponent(QString::fromLatin1(type), Root.get(), -1);
                again->SetXmlNode(first.first_child());
                pugi::xml_document second;
                again->SaveToXmlNode(second.append_child("control"));
                // Its place, its size and its points (IDs are made anew with each component).
                auto geometry = [](pugi::xml_node AControl) {
                    // Builds one text from the raw attribute and element values, so a number
                    // written in another form counts as a difference too.
                    std::string out;
                    for (const char *a : {"x", "y", "w", "h"})
                        out += std::string(a) + "=" + AControl.attribute(a).value() + " ";
                    for (const char *p : {"controlPoint", "startPoint", "endPoint"})
                        out += std::string(p) + "=" + AControl.child("controlProperties").child_value(p) + " ";
                    return out;
                };
                EXPECT_EQ(geometry(second.first_child()), geometry(first.first_child()));
            }
}

TEST_F(Arrow, FittingItsBoxLeavesALineFarOutWhereItWasOnThePage)
{
    // Places past what a single holds exactly: the fit moves the box to the curve's
    // corner and the points the other way, and the points stay where they were on the page.
    const struct
    {
        // Doubles hold these places exactly, so the rounding to a single happens only where the
        // test asks for it.
        double X, Y;
    } places[] = {{2147483000, -2147483000}, {16777217, 33554433}, {-16777219, 100}, {10, 10}};
    for (const char *curved : {"True", "False"})
        for (const auto &p : places) {
            SCOPED_TRACE(std::string("curved ") + curved + " at " + std::to_string(p.X) + "," + std::to_string(p.Y));
            // The start lies two million away from the other points, so the fit has to move the
            // box a long way. The places go in as whole numbers, since a double would be printed
            // with six digits only.
            const QString xml =
                QStringLiteral(R"(<control controlID="L" controlTypeID="Line" x="%1" y="%2" w="60" h="60"><controlProperties>)"
                               R"(<controlPoint>(30,30)</controlPoint><startPoint>(2000000,-2000000)</startPoint>)"
                               R"(<endPoint>(60,60)</endPoint><isCurved>%3</isCurved></controlProperties></control>)")
                    .arg(qint64(p.X))
                    .arg(qint64(p.Y))
                    .arg(QString::fromLatin1(curved));
            pugi::xml_document stored;
            ASSERT_TRUE(stored.load_string(xml.toUtf8().constData()));
            auto *line = static_cast<TZorvArrowBase *>(GlobalFactory().CreateComponent(QStringLiteral("Line"), Root.get(), -1));
            line->SetXmlNode(stored.first_child());
            // A place is read as a single, as every component's is.
            const QPointF place(double(float(p.X)), double(float(p.Y)));
            // For 16777217,33554433 the place reads as 16777216,33554432, so the start must be at
            // 18777216,31554432. The sum is made in doubles and loses nothing.
            EXPECT_EQ(line->pos() + line->StartPoint(), place + QPointF(2000000, -2000000));
            EXPECT_EQ(line->pos() + line->EndPoint(), place + QPointF(60, 60));
        }
}
