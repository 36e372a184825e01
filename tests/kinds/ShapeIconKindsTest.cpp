/*
 * Checks shapes and icons from stored XML to drawn pixels: old and garbled values, borders, radii,
 * icon sources, snapping, clicks and saving. For each test the fixture registers a small icon
 * library defined here and afterwards puts the previous one back, so icon lookups get known
 * answers. Tests either create a component in the editor or load a control element built by
 * Element or Placed and look it up by its ID. Pixel checks draw the component deselected at 1:1,
 * so picture coordinates match the component's own. The last tests compare whole pictures with
 * stored ones and measure text lines in a rendering.
 */
#include "GoldenPictures.h"
#include "KindsFixture.h"
#include "ZvLocalService.h"

#include <components/UZorvComAvatar.h>
#include <document/UIconLibraryService.h>
#include <foundation/UZorvDataDirs.h>

#include <editor/UZorvSelectFrame.h>
#include <foundation/UZorvaneOptions.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

/** A 16 x 16 arrow pointing right, in black on clear. */
class TArrowAsset : public IZorvIconAsset
{
public:
    QImage GetBitmap() override
    {
        QImage img(16, 16, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn on
        // it.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The arrow is the same above and below its middle line but not left and right, so a
        // quarter turn or a horizontal flip shows in a picture.
        p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(9, 6), QPointF(9, 2), QPointF(15, 8), QPointF(9, 14),
                                 QPointF(9, 10), QPointF(2, 10)}));
        return img;
    }
    /** Empty: a library that keeps no file copies. */
    QString GetURL() override { return URL; }
    // Set by a test that needs a library with file copies. The text is only handed out; nothing is
    // written at that path.
    QString URL;
};

/** An icon library with two PNG icons ("lib-png", a 2 x 1 picture: left opaque, right clear;
 *  "lib-arrow") and one font glyph ("zvicons_E90A.svg"). */
class TFakeIcons : public IIconManager, public IZorvIconAsset, public IZorvSvgAsset
{
public:
    // Null for an ID the library does not know. The pointers returned lead to the library itself
    // or to its member, so they are valid as long as the library lives.
    IZorvIconAsset *FindPngAsset(const QString &AID) override
    {
        if (AID == QLatin1String("lib-arrow"))
            return &Arrow;
        return AID == QLatin1String("lib-png") ? static_cast<IZorvIconAsset *>(this) : nullptr;
    }
    IZorvSvgAsset *FindSvgAsset(const QString &AID) override
    {
        // Noted before the answer is chosen, so names that are not found are recorded too and a
        // test can check how a name was built.
        Asked << AID;
        return AID == QLatin1String("zvicons_E90A.svg") ? static_cast<IZorvSvgAsset *>(this) : nullptr;
    }
    QImage GetBitmap() override
    {
        // Two different pixels are enough to tell a flip from a turn: a flip keeps 2 x 1 and swaps
        // them, a quarter turn gives 1 x 2.
        QImage img(2, 1, QImage::Format_ARGB32);
        img.setPixel(0, 0, qRgba(0, 0, 0, 255));
        img.setPixel(1, 0, qRgba(0, 0, 0, 0));
        return img;
    }
    QByteArray GetSvgData() override
    {
        return QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                                 "<path d='M0,0 L10,0 L10,4 L0,4 Z'/></svg>");
    }
    QStringList Asked;
    TArrowAsset Arrow;
};

/** A control element at (AX, AY) of that size, holding AProps. */
QString Placed(const QString &AType, const QString &AID, int AX, int AY, int AW, int AH, const QString &AProps = QString())
{
    // The first arg call fills %1 and %2 together, and each later one fills the lowest marker
    // left. AProps comes last, so a percent sign with a digit inside it is not taken for a marker.
    // It is inserted as XML and must be well formed.
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" x="%3" y="%4" w="%5" h="%6" zOrder="0">)"
                          R"(<controlProperties>%7</controlProperties></control>)")
        .arg(AID, AType)
        .arg(AX)
        .arg(AY)
        .arg(AW)
        .arg(AH)
        .arg(AProps);
}

// Like Placed, but always at (10, 10), for tests where the place on the page does not matter.
QString Element(const QString &AType, const QString &AID, const QString &AProps, int AW = 100, int AH = 80)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" x="10" y="10" w="%3" h="%4" zOrder="0">)"
                          R"(<controlProperties>%5</controlProperties></control>)")
        .arg(AID, AType)
        .arg(AW)
        .arg(AH)
        .arg(AProps);
}

} // namespace

// Gives each test the small icon library in place of the registered one, with typed lookups and a
// plain rendering.
class ShapeIconKinds : public KindsFixture
{
protected:
    void SetUp() override
    {
        KindsFixture::SetUp();
        // The previous manager is remembered before the new one is registered, because TearDown
        // has to hand it back.
        FPrevious = IconManager();
        RegisterIconManager(&Icons);
    }
    void TearDown() override
    {
        // Icons is a member and dies with the fixture, so the registered pointer must be replaced
        // before that.
        RegisterIconManager(FPrevious);
        KindsFixture::TearDown();
    }
    // Null when the component of that ID is not a shape, so tests assert the result before using
    // it.
    TZorvShapeBase *Shape(const QString &AID) { return qobject_cast<TZorvShapeBase *>(Com(AID)); }
    TZorvIcon *Icon(const QString &AID) { return qobject_cast<TZorvIcon *>(Com(AID)); }
    /** The component alone, drawn at 1:1 onto white. */
    QImage Alone(TZorvComponent *ACom)
    {
        // Deselected first, so nothing drawn only for a selection gets into the picture.
        ACom->SetIsSelected(false);
        return Render(ACom->mapRectToScene(ACom->LocalRect()));
    }

    TFakeIcons Icons;

private:
    IIconManager *FPrevious = nullptr;
};

// ---------------------------------------------------------------------------
// shape

TEST_F(ShapeIconKinds, NewShapeIsAnEmptyRectangleWithAThinGreyBorder)
{
    // The default thickness depends on the skin: 1 in wireframe, 2 in sketch. Everything else
    // checked below is the same in both.
    const struct
    {
        TZorvComponentSkinType Skin;
        float Thickness;
    } cases[] = {{McWireframe, 1}, {McSketch, 2}};
    for (const auto &c : cases) {
        Open(MtWeb, c.Skin);
        auto *s = qobject_cast<TZorvShape *>(New(QStringLiteral("Shape")));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Width(), 120);
        EXPECT_EQ(s->Height(), 120);
        EXPECT_EQ(s->ShapeType(), SbRectangle);
        EXPECT_EQ(s->Text(), QString());
        EXPECT_EQ(s->BorderColor(), 0xFF666666u);
        EXPECT_EQ(s->ThicknessValue(), c.Thickness);
        EXPECT_EQ(s->Thickness()->Max(), 16);
        EXPECT_EQ(s->DashMode(), SdSolid);
        EXPECT_TRUE(s->IsSnapAlignInnerRect());
        EXPECT_EQ(s->TextHAlign(), HaCenter);
        EXPECT_EQ(s->TextVAlign(), VaMiddle);
        // An emptied text stays empty.
        s->SetMultilineText(QStringLiteral("x"));
        s->SetMultilineText(QString());
        EXPECT_EQ(s->Text(), QString());
    }
}

TEST_F(ShapeIconKinds, StoredTypesAndOlderNamesReadAsThePageMeantThem)
{
    // Rounded types of the older names become a plain rectangle with a radius: 18 when none is
    // stored, otherwise the stored one. The dotted ones also become dashed. BtRectangle and
    // BtNothing drop a stored radius of 7 to 0, while BtRoundRectangle keeps it. Unknown names
    // such as SbHexagon or SdWavy fall back to a rectangle and a solid line.
    const struct
    {
        const char *Props;
        TShapeType Type;
        float Radius;
        bool Percent;
        TZorvStrokeDash Dash;
    } cases[] = {
        {"", SbRectangle, 0, true, SdSolid},
        {"<shapeBorderType>SbRoundRectangle</shapeBorderType>", SbRectangle, 18, true, SdSolid},
        {"<shapeBorderType>sbroundrectangle</shapeBorderType><radius>5</radius>", SbRectangle, 5, true, SdSolid},
        {"<shapeBorderType>SbRoundDotRectangle</shapeBorderType>", SbRectangle, 18, true, SdDash},
        {"<borderType>BtDottedLine</borderType><radius>7</radius><radiusIsPercent>False</radiusIsPercent>",
         SbRectangle, 7, false, SdDash},
        {"<borderType>BtRectangle</borderType><radius>7</radius><radiusIsPercent>False</radiusIsPercent>",
         SbRectangle, 0, false, SdSolid},
        {"<borderType>BtRoundRectangle</borderType><radius>7</radius><radiusIsPercent>False</radiusIsPercent>",
         SbRectangle, 7, false, SdSolid},
        {"<borderType>BtNothing</borderType><radius>7</radius>", SbRectangle, 0, true, SdSolid},
        {"<shapeBorderType>SbStar</shapeBorderType><dashMode>SdDashDot</dashMode>", SbStar, 0, true, SdDashDot},
        {"<shapeBorderType>SbHexagon</shapeBorderType><dashMode>SdWavy</dashMode>", SbRectangle, 0, true, SdSolid},
        // A garbled value spares the rest.
        {"<shapeBorderType>SbEllipse</shapeBorderType><radius>x1</radius><dashMode>SdDot</dashMode>", SbEllipse, 0,
         true, SdDot},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Props);
        LoadWith(Element(QStringLiteral("Shape"), QStringLiteral("S"), QString::fromLatin1(c.Props)));
        TZorvShapeBase *s = Shape(QStringLiteral("S"));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->ShapeType(), c.Type);
        // The type can be read in two ways, directly and through the enum object, and both have to
        // agree.
        EXPECT_EQ(s->ShapeTypeEnum()->ShapeType(), c.Type);
        EXPECT_EQ(s->Radius()->Value(), c.Radius);
        EXPECT_EQ(s->RadiusIsPercent(), c.Percent);
        EXPECT_EQ(s->DashMode(), c.Dash);
        // No row stores a thickness, so it must stay at 1 whatever else was read.
        EXPECT_EQ(s->ThicknessValue(), 1);
    }
}

TEST_F(ShapeIconKinds, AThicknessOrRadiusNoSingleHoldsReadsAsItsDefaultAndWritesANumber)
{
    // 1e300 became an infinity, written as "INF", which no reader takes: a part of a
    // composite kind, written anew at each save, came back as another value.
    const struct
    {
        // Default marks texts that cannot become a finite single: 3.5e38 is just above the largest
        // one, about 3.4e38. The long whole numbers lie one past the 32-bit and 64-bit integer
        // ranges but fit a single, so for them only the written text is checked.
        const char *Text;
        bool Default;
    } cases[] = {
        {"1e300", true},       {"-1e300", true},      {"3.5e38", true}, {"NaN", true}, {"ten", true},
        {"2147483648", false}, {"-2147483649", false}, {"9223372036854775808", false}, {"-9223372036854775809", false},
        {"4", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        // The marker %1 stands in the text twice, and arg fills both, so radius and thickness get
        // the same value.
        LoadWith(Element(QStringLiteral("Shape"), QStringLiteral("S"),
                         QStringLiteral("<radius>%1</radius><radiusIsPercent>False</radiusIsPercent><thickness>%1</thickness>")
                             .arg(QLatin1String(c.Text))));
        TZorvShapeBase *s = Shape(QStringLiteral("S"));
        ASSERT_TRUE(s);
        if (c.Default)
            EXPECT_EQ(s->ThicknessValue(), 1);
        pugi::xml_document doc;
        const pugi::xml_node written = doc.append_child("control");
        s->SaveToXmlNode(written);
        for (const char *name : {"thickness", "radius"}) {
            const QString text = QString::fromUtf8(written.child("controlProperties").child(name).text().get());
            bool ok = false;
            const double value = text.toDouble(&ok);
            EXPECT_TRUE(ok && std::isfinite(value)) << name << " " << text.toStdString();
        }
    }
}

TEST_F(ShapeIconKinds, RadiusTenThicknessFourFillsWithEighteenAndStrokesInsideTheInset)
{
    // The colours are stored as decimal ARGB: 4294901760 is 0xFFFF0000, an opaque red fill, and
    // 4278190335 is 0xFF0000FF, an opaque blue border.
    LoadWith(Element(QStringLiteral("Shape"), QStringLiteral("S"),
                     QStringLiteral("<basic color=\"4294901760\" borderVisible=\"True\" borderColor=\"4278190335\"/><radius>10</radius>"
                                    "<radiusIsPercent>False</radiusIsPercent><thickness>4</thickness>")));
    TZorvShapeBase *s = Shape(QStringLiteral("S"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->UsedRadius(), 10);
    EXPECT_EQ(s->FillRadius(), 18);
    // The stroke is centred on the figure's line, so the line is inset by half the thickness, 2 on
    // each side: 100 - 4 = 96 wide and 80 - 4 = 76 high.
    EXPECT_EQ(s->FigureRect(), QRectF(2, 2, 96, 76));
    EXPECT_EQ(s->OutlinePath().boundingRect(), QRectF(2, 2, 96, 76));
    // The checks below use the colour channels: green is 0 in both the red fill and the blue
    // stroke but 255 in the white ground, so a high green value means that neither covers the
    // pixel.
    const QImage img = Alone(s);
    // Outside the stroke's corner the fill, rounded with 18, does not show (with 10 it would).
    EXPECT_GT(qGreen(img.pixel(1, 5)), 200);
    EXPECT_EQ(img.pixel(50, 1), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(50, 40), qRgb(255, 0, 0));
    // All sides shown: a round cap and the corner left white.
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
    // Radius beyond half the shorter side: half circles, as 100 % in percent mode.
    TRange big(500, 0, 100000, 4);
    // 500 is far more than fits. The used radius is cut to half the shorter side, 80 / 2 = 40.
    s->SetRadius(&big);
    const float absolute = s->UsedRadius();
    s->SetRadiusIsPercent(true);
    TRange full(100, 0, 100000, 4);
    // In percent mode 100 stands for the same half of the shorter side, so both ways have to end
    // at 40.
    s->SetRadius(&full);
    EXPECT_EQ(s->UsedRadius(), absolute);
    EXPECT_EQ(s->UsedRadius(), 40);
}

TEST_F(ShapeIconKinds, HiddenLeftSideGivesSquareCornersFlatCapsAndAnOpenOutline)
{
    // The same shape as in the test before, with only the left side hidden, so differences in the
    // pixels come from that side.
    LoadWith(Element(QStringLiteral("Shape"), QStringLiteral("S"),
                     QStringLiteral("<basic color=\"4294901760\" borderVisible=\"True\" borderColor=\"4278190335\"/><radius>10</radius>"
                                    "<radiusIsPercent>False</radiusIsPercent><thickness>4</thickness>"
                                    "<rectangleBorderLeftVisible>False</rectangleBorderLeftVisible>")));
    TZorvShapeBase *s = Shape(QStringLiteral("S"));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->Sides().IsLeftVisible);
    const QPainterPath outline = s->OutlinePath();
    // From the bottom-left corner round to the top-left one: open on the left.
    EXPECT_EQ(QPointF(outline.elementAt(0)), QPointF(2, 78));
    // A closed outline would end where it began. This one starts at the bottom and ends at the top
    // of the left side, both on the line inset by 2.
    EXPECT_EQ(QPointF(outline.elementAt(outline.elementCount() - 1)), QPointF(2, 2));
    const QImage img = Alone(s);
    // Square, filled corners on the left; the flat cap leaves the corner pixel to the fill.
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(0, 79), qRgb(255, 0, 0));
    // With the left side shown this pixel would lie in the 4 wide stroke and be blue. Hidden, it
    // shows the red fill right up to the edge.
    EXPECT_EQ(img.pixel(1, 40), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(50, 1), qRgb(0, 0, 255));
    // The right corners stay round.
    EXPECT_EQ(img.pixel(99, 0), qRgb(255, 255, 255));
}

TEST_F(ShapeIconKinds, TriangleDirectionChangesOnlyOnATriangleButIsReadForAnyType)
{
    auto *s = qobject_cast<TZorvShape *>(New(QStringLiteral("Shape")));
    ASSERT_TRUE(s);
    // The new shape is a rectangle, so the setter leaves the direction as it was.
    s->SetTriangleDirection(TdNinety);
    EXPECT_EQ(s->TriangleDirection(), TdZero);
    // The type has to be set before the direction, or the direction is ignored. Becoming a
    // triangle through the setter also turns off snapping to the inner rectangle.
    s->SetShapeType(SbTriangle);
    EXPECT_FALSE(s->IsSnapAlignInnerRect());
    s->SetTriangleDirection(TdNinety);
    EXPECT_EQ(s->TriangleDirection(), TdNinety);
    // Loading does not apply the setter's condition: an ellipse keeps the stored direction, ready
    // for when it becomes a triangle.
    LoadWith(Element(QStringLiteral("Shape"), QStringLiteral("S"),
                     QStringLiteral("<shapeBorderType>SbEllipse</shapeBorderType><triangleType>TdTwoHundredSeventy"
                                    "</triangleType>")));
    EXPECT_EQ(Shape(QStringLiteral("S"))->TriangleDirection(), TdTwoHundredSeventy);
    // Reading leaves snapping to the inner rectangle as the constructor set it.
    EXPECT_TRUE(Shape(QStringLiteral("S"))->IsSnapAlignInnerRect());
}

TEST_F(ShapeIconKinds, ScrollBarsNarrowTheTextOnlyOnARectangle)
{
    auto *s = qobject_cast<TZorvShape *>(New(QStringLiteral("Shape")));
    ASSERT_TRUE(s);
    const QRectF plain = s->TextRect();
    s->SetShowVerticalScrollBar(true);
    // Each bar takes 14 from one direction only: the vertical bar from the width, the horizontal
    // one from the height.
    EXPECT_EQ(s->TextRect().width(), plain.width() - 14);
    s->SetShowHorizontalScrollBar(true);
    EXPECT_EQ(s->TextRect().height(), plain.height() - 14);
    // Both bar flags are still set here. On a diamond they no longer count, so the text gets back
    // the full rectangle measured at the start.
    s->SetShapeType(SbDiamond);
    EXPECT_EQ(s->TextRect(), plain);
}

TEST_F(ShapeIconKinds, TheBorderSidesArePublishedAsAnObjectThePropertyPanelAndTheValuePathsReach)
{
    auto *s = qobject_cast<TZorvShape *>(New(QStringLiteral("Shape")));
    ASSERT_TRUE(s);
    // As the property panel reads an object row: a published property holding a QObject.
    const QMetaProperty prop = s->metaObject()->property(s->metaObject()->indexOfProperty("RectangleBorderMode"));
    ASSERT_TRUE(prop.isValid() && prop.isDesignable() && prop.isWritable());
    ASSERT_TRUE(prop.metaType().flags().testFlag(QMetaType::PointerToQObject));
    // Read as a plain QObject first and only then cast, which shows that a caller who knows
    // nothing of the concrete type can reach the sides.
    auto *sides = dynamic_cast<TRectangleBorderMode *>(prop.read(s).value<QObject *>());
    ASSERT_TRUE(sides);
    EXPECT_TRUE(sides->IsAllCorners());
    TRectangleBorderModeObject leftHidden;
    leftHidden.IsLeftVisible = false;
    ASSERT_TRUE(prop.write(s, QVariant::fromValue(&leftHidden)));
    EXPECT_FALSE(s->Sides().IsLeftVisible);
    // Only the left side was changed in the object written, so the other sides have to stay shown.
    EXPECT_TRUE(s->Sides().IsTopVisible);
    // As undo steps, states and copied styles carry it: its text form.
    EXPECT_EQ(s->GetComponentPropValue(QStringLiteral("RectangleBorderMode")), leftHidden.ToValue());
    // In the text form -1 means shown and 0 hidden. This value shows left and right and hides top
    // and bottom, so the left side hidden above has to come back.
    s->SetComponentPropValue(QStringLiteral("RectangleBorderMode"), QStringLiteral("-1|0|-1|0"));
    EXPECT_TRUE(s->Sides().IsLeftVisible);
    EXPECT_FALSE(s->Sides().IsTopVisible);
    EXPECT_TRUE(s->Sides().IsRightVisible);
    EXPECT_FALSE(s->Sides().IsBottomVisible);
}

// ---------------------------------------------------------------------------
// icon

TEST_F(ShapeIconKinds, NewIconIsFramedOnePixelRoundThreeAndTwoPixelsRoundTenAtEighty)
{
    auto *icon = qobject_cast<TZorvIcon *>(New(QStringLiteral("Icon")));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), 24);
    EXPECT_EQ(icon->Height(), 24);
    EXPECT_EQ(icon->GetColor(), 0xFF666666u);
    EXPECT_TRUE(icon->IsProportionAlways());
    QImage img = Alone(icon);
    EXPECT_EQ(img.pixel(12, 0), qRgb(0x66, 0x66, 0x66));
    // At 24 x 24 the frame is one pixel thick, so the second row is already white.
    EXPECT_EQ(img.pixel(12, 1), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
    icon->SetSize(QSizeF(80, 80));
    // The frame follows the current size: the same icon at 80 x 80 has two grey rows, and the
    // third is white.
    img = Alone(icon);
    EXPECT_EQ(img.pixel(40, 0), qRgb(0x66, 0x66, 0x66));
    EXPECT_EQ(img.pixel(40, 1), qRgb(0x66, 0x66, 0x66));
    EXPECT_EQ(img.pixel(40, 2), qRgb(255, 255, 255));
    // Radius 10: the corner is cut well inside.
    EXPECT_EQ(img.pixel(2, 2), qRgb(255, 255, 255));
}

TEST_F(ShapeIconKinds, OneIconValueAtATimeAndTheRotationRowOnlyWithoutAFontIcon)
{
    auto *icon = qobject_cast<TZorvIcon *>(New(QStringLiteral("Icon")));
    ASSERT_TRUE(icon);
    TSvgAssetData glyph;
    glyph.SetFontName(QStringLiteral("zvicons"));
    // 59658 is 0xE90A, which makes the name zvicons_E90A.svg, the only glyph the library here
    // answers for.
    glyph.SetFontCode(59658);
    icon->SetSvgData(&glyph);
    EXPECT_TRUE(icon->IsExistFontIcon());
    EXPECT_EQ(icon->ShownSvgText(), Icons.GetSvgData());
    // Set while the font icon is still there. The angle is not lost: the picture given next
    // appears turned by it.
    icon->SetRotationAngle(TdNinety);
    TIconAssetData png;
    png.SetID(QStringLiteral("lib-png"));
    // Setting a picture takes the font icon away, so its SVG text has to be empty afterwards.
    icon->SetIconData(&png);
    EXPECT_FALSE(icon->IsExistFontIcon());
    EXPECT_TRUE(icon->ShownSvgText().isEmpty());
    // The library's picture, recoloured and turned a quarter: 1 x 2.
    QImage shown = icon->ShownBitmap();
    ASSERT_EQ(shown.size(), QSize(1, 2));
    // Turned a quarter, the opaque left pixel comes to the top, and the library's black is
    // replaced by the icon's grey. The rgb call drops the alpha, so only the colour is compared.
    EXPECT_EQ(QColor::fromRgba(shown.pixel(0, 0)).rgb(), QColor(0x66, 0x66, 0x66).rgb());
    icon->SetRotationAngle(TdZero);
    icon->SetFlipHorizontal(true);
    shown = icon->ShownBitmap();
    ASSERT_EQ(shown.size(), QSize(2, 1));
    // The flip swaps the two pixels: the clear one is now on the left and the opaque one on the
    // right.
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(1, 0)), 255);
    icon->SetColor(0xFFFF0000);
    EXPECT_EQ(QColor::fromRgba(icon->ShownBitmap().pixel(1, 0)).rgb(), QColor(255, 0, 0).rgb());
    // Once an icon value was shown, the catalogue picture is gone for good.
    Alone(icon);
    // The calls of Alone around this line are there for the drawing itself, and their pictures are
    // thrown away. The icon is drawn once with a value and once without, and must still remember
    // that it has left the catalogue picture.
    icon->SetIconData(nullptr);
    Alone(icon);
    EXPECT_TRUE(icon->HasLeftTheCataloguePicture());
}

TEST_F(ShapeIconKinds, MissingSvgFileFallsBackToTheGlyphNamedWithFourHexDigits)
{
    // The path points to no file, so the stored font name and code are the only way left to find a
    // picture.
    LoadWith(Element(QStringLiteral("Icon"), QStringLiteral("I"),
                     QStringLiteral("<icon><ID></ID><iconFontName>zvicons</iconFontName><iconCode>59658</iconCode>"
                                    "</icon><URL>/nowhere/zvicons.svg</URL>"),
                     24, 24));
    TZorvIcon *icon = Icon(QStringLiteral("I"));
    ASSERT_TRUE(icon);
    // The path stays in the value although nothing could be read from it.
    EXPECT_EQ(icon->SvgData().URL(), QStringLiteral("/nowhere/zvicons.svg"));
    EXPECT_EQ(icon->ShownSvgText(), Icons.GetSvgData());
    // Code 59658 has to be asked for as E90A, four upper-case hex digits after the font name and
    // an underscore.
    EXPECT_TRUE(Icons.Asked.contains(QStringLiteral("zvicons_E90A.svg")));
}

TEST_F(ShapeIconKinds, AUrlOutsideTheAllowedFoldersReadsNothing)
{
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::black);
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><rect width='4' height='4'/></svg>";
    // QTemporaryDir does not create missing parent folders, so the application's temporary folder
    // has to exist first.
    QDir().mkpath(GetAppTempDir());
    QTemporaryDir inside(GetAppTempDir() + QStringLiteral("/iconXXXXXX"));
    // Both folders get a unique name in place of the X letters and are deleted with their objects
    // at the end of the test.
    QTemporaryDir outside(QDir(qEnvironmentVariable("ZORVANE_DATA_DIR")).filePath(QStringLiteral("outXXXXXX")));
    ASSERT_TRUE(inside.isValid() && outside.isValid());
    // Both folders get the same two files, so a different result can only come from where they
    // lie.
    for (QTemporaryDir *dir : {&inside, &outside}) {
        ASSERT_TRUE(img.save(dir->filePath(QStringLiteral("i.png"))));
        // The file object ends with each round and closes the file, so the SVG is fully written
        // before an icon tries to read it.
        QFile f(dir->filePath(QStringLiteral("i.svg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(svg);
    }
    const struct
    {
        QTemporaryDir *Dir;
        bool Read;
    } cases[] = {{&inside, true}, {&outside, false}};
    for (const auto &c : cases) {
        const QString png = c.Dir->filePath(QStringLiteral("i.png")), vector = c.Dir->filePath(QStringLiteral("i.svg"));
        // Neither icon can be served by the library: P has an ID it does not know, and F a font it
        // has no glyph for. Whatever they show must therefore come from the URL.
        LoadWith(Element(QStringLiteral("Icon"), QStringLiteral("P"),
                         QStringLiteral("<icon><ID>unknown</ID><iconFontName></iconFontName><iconCode>-1</iconCode>"
                                        "</icon><URL>%1</URL>")
                             .arg(png),
                         24, 24) +
                 Element(QStringLiteral("Icon"), QStringLiteral("F"),
                         QStringLiteral("<icon><ID></ID><iconFontName>other</iconFontName><iconCode>1</iconCode>"
                                        "</icon><URL>%1</URL>")
                             .arg(vector),
                         24, 24));
        // Comparing with c.Read covers both rows: the picture must be there for the inner folder
        // and missing for the outer one.
        EXPECT_EQ(!Icon(QStringLiteral("P"))->ShownBitmap().isNull(), c.Read) << png.toStdString();
        EXPECT_EQ(Icon(QStringLiteral("F"))->ShownSvgText() == svg, c.Read) << vector.toStdString();
        // Read or not, the paths are kept.
        EXPECT_EQ(Icon(QStringLiteral("P"))->IconData().URL(), png);
        EXPECT_EQ(Icon(QStringLiteral("F"))->SvgData().URL(), vector);
    }
}

TEST_F(ShapeIconKinds, ALibraryIconTakesTheLibrarysFileCopyWithItsPicture)
{
    const QString copy = QDir(GetAppTempDir()).filePath(QStringLiteral("lib-arrow.png"));
    // Has to be set before the page is loaded and the picture asked for, because the icon takes
    // the path over from the library together with the picture.
    Icons.Arrow.URL = copy;
    LoadWith(Element(QStringLiteral("Icon"), QStringLiteral("I"),
                     QStringLiteral("<icon><ID>lib-arrow</ID><iconFontName></iconFontName><iconCode>-1</iconCode>"
                                    "</icon><URL>/elsewhere/arrow.png</URL>"),
                     24, 24));
    TZorvIcon *icon = Icon(QStringLiteral("I"));
    ASSERT_TRUE(icon);
    // Read, the library knows the icon: its value takes no stored path (kept aside, as stored).
    EXPECT_TRUE(icon->IconData().URL().isEmpty());
    // Checked before the picture is asked for: up to then, saving has to give back the stored path
    // unchanged.
    EXPECT_TRUE(Saved().contains(QStringLiteral("<URL>/elsewhere/arrow.png</URL>")));
    // The picture comes from the library, and its file copy with it.
    EXPECT_FALSE(icon->ShownBitmap().isNull());
    EXPECT_EQ(icon->IconData().URL(), copy);
    const QString saved = Saved();
    EXPECT_TRUE(saved.contains(QStringLiteral("<URL>%1</URL>").arg(copy))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("/elsewhere/"))) << saved.toStdString();
    Icons.Arrow.URL.clear();
}

TEST_F(ShapeIconKinds, DoubleClickOrReturnOnAnIconAsksTheEditorForTheIconLibrary)
{
    LoadWith(Placed(QStringLiteral("Icon"), QStringLiteral("I"), 100, 100, 48, 48) +
             Placed(QStringLiteral("Shape"), QStringLiteral("S"), 300, 100, 120, 120));
    QList<TLibType> asked;
    // The callback holds a reference to the local list, so it has to be removed before the test
    // returns.
    Worker->OnLibraryChange = [&asked](TZorvPageWorker *, TLibType AType) { asked << AType; };
    Worker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Worker.get(), zvtest::WaitCeilingMs));
    // Looks up the component and maps its middle to a viewport pixel at each call, so a point is
    // never kept from an earlier layout.
    const auto at = [this](const char *AID) {
        TZorvComponent *c = Com(QString::fromLatin1(AID));
        return Worker->mapFromScene(c->mapToScene(c->boundingRect().center()));
    };
    // A first click selects the icon; a double click on it asks for the icons.
    QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, at("I"));
    ASSERT_EQ(Worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>{Com(QStringLiteral("I"))});
    QTest::mouseDClick(Worker->viewport(), Qt::LeftButton, {}, at("I"));
    EXPECT_EQ(asked, QList<TLibType>{LtIcon});
    // Return on the selected icon asks the same.
    Worker->SelectFrame()->setFocus();
    QTest::keyClick(Worker->viewport(), Qt::Key_Return);
    EXPECT_EQ(asked, (QList<TLibType>{LtIcon, LtIcon}));
    // A shape asks for nothing.
    QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, at("S"));
    QTest::mouseDClick(Worker->viewport(), Qt::LeftButton, {}, at("S"));
    // Still the two requests from the icon; neither the click nor the double click on the shape
    // added a third.
    EXPECT_EQ(asked.size(), 2);
    Worker->OnLibraryChange = nullptr;
    Worker->hide();
}

TEST_F(ShapeIconKinds, WhatIsMovedInsideARectangleSnapsToItsEdgesInsetByTheSnapMargin)
{
    // Snapping on, the grid off, as they were afterwards.
    struct TSnapOn
    {
        // Members are initialised in the order they are declared, so the options are found first
        // and the old flags are copied before the constructor body changes them. The destructor
        // puts them back even when a failed assertion leaves the test early.
        TWorkerData *Options = GetAppOption()->Worker();
        bool Align = Options->IsSnapAlign, Grid = Options->IsSnapToGrid;
        TSnapOn() { Options->IsSnapAlign = true, Options->IsSnapToGrid = false; }
        ~TSnapOn() { Options->IsSnapAlign = Align, Options->IsSnapToGrid = Grid; }
    } snapOn;
    // The drag goes from x 110 to 418, which is 308, and would bring the image from 100 to 408.
    // For the rectangle it snaps to 410, ten inside the edge at 400. The ellipse offers no such
    // inner edge, so the image stays at 408.
    const struct
    {
        TShapeType Type;
        float Left;
    } cases[] = {{SbRectangle, 410}, {SbEllipse, 408}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Type));
        // The shape spans 400..520; the image is moved so that its left edge comes to 408.
        LoadWith(Placed(QStringLiteral("Shape"), QStringLiteral("S"), 400, 100, 120, 120) +
                 Placed(QStringLiteral("Image"), QStringLiteral("A"), 100, 300, 60, 40));
        ASSERT_TRUE(Shape(QStringLiteral("S")));
        // Set after loading, so both rounds start from the same stored page and differ only in the
        // type.
        Shape(QStringLiteral("S"))->SetShapeType(c.Type);
        Worker->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Worker.get(), zvtest::WaitCeilingMs));
        // Maps page coordinates through the content to the viewport, so the points below can be
        // written as places on the page.
        const auto at = [this](QPointF APagePos) { return Worker->mapFromScene(Worker->Content()->mapToScene(APagePos)); };
        QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, at({110, 310}));
        ASSERT_EQ(Worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>{Com(QStringLiteral("A"))});
        QTest::mousePress(Worker->viewport(), Qt::LeftButton, {}, at({110, 310}));
        // A move in between, so the drag is under way before the pointer comes near the shape. The
        // y stays at 310 throughout, so the image must keep its y of 300.
        QTest::mouseMove(Worker->viewport(), at({200, 310}));
        QTest::mouseMove(Worker->viewport(), at({418, 310}));
        QTest::mouseRelease(Worker->viewport(), Qt::LeftButton, {}, at({418, 310}));
        EXPECT_EQ(Com(QStringLiteral("A"))->X(), c.Left);
        EXPECT_EQ(Com(QStringLiteral("A"))->Y(), 300.0f);
        Worker->hide();
    }
}

TEST_F(ShapeIconKinds, IconOffersScaleAndColourButNoResizeOrRotate)
{
    TZorvComponent *c = New(QStringLiteral("Icon"));
    QStringList names;
    for (const auto &cmd : c->InteractiveCmdsSupportedView())
        names << cmd->CmdName;
    // Joined into one text, both to search for parts of names and to show the whole list when a
    // check fails.
    const QString all = names.join(u',');
    // The exact number is part of the check: a command added for icons makes this fail and has to
    // be counted here on purpose.
    EXPECT_EQ(names.size(), 4) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Rotate"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Resize"))) << all.toStdString();
}

TEST_F(ShapeIconKinds, UnknownRotationNameReadsAsUnturned)
{
    // The bad angle stands before the flip, so this also shows that reading goes on after a name
    // it does not know.
    LoadWith(Element(QStringLiteral("Icon"), QStringLiteral("I"),
                     QStringLiteral("<rotationAngle>TdSideways</rotationAngle><FlipVertical>True</FlipVertical>"), 24,
                     24));
    EXPECT_EQ(Icon(QStringLiteral("I"))->RotationAngle(), TdZero);
    EXPECT_TRUE(Icon(QStringLiteral("I"))->FlipVertical());
}

// ---------------------------------------------------------------------------
// files and pictures

TEST_F(ShapeIconKinds, HandMadePageSavesBackByteForByte)
{
    // The line breaks are removed before loading, so the loaded text is also the one the saved
    // page is compared with.
    const QString stored =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/shape_icon_kinds.xml"))).remove(u'\n');
    ASSERT_FALSE(stored.isEmpty());
    LoadWith(stored);
    auto *shape = qobject_cast<TZorvShape *>(Com(QStringLiteral("shape")));
    // The values below are checked before saving, so a page that is merely passed through without
    // being understood does not count as read.
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->DashMode(), SdDashDot);
    EXPECT_EQ(shape->ThicknessValue(), 5.f);
    EXPECT_FALSE(shape->Sides().IsLeftVisible);
    EXPECT_TRUE(shape->KeptXml());
    auto *png = qobject_cast<TZorvIcon *>(Com(QStringLiteral("png")));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->RotationAngle(), TdTwoHundredSeventy);
    // A library icon takes its picture from the library, not from the stored path.
    EXPECT_EQ(png->IconData().URL(), QString());
    EXPECT_EQ(Comparable(Saved()), Comparable(stored));
}

TEST_F(ShapeIconKinds, ShapesAndIconsLookAsTheyShouldInBothSkinsAtTwoZooms)
{
    for (const TZorvComponentSkinType skin : {McWireframe, McSketch}) {
        Open(MtWeb, skin);
        const QString skinName = skin == McSketch ? QStringLiteral("sketch") : QStringLiteral("wireframe");
        const struct
        {
            TShapeType Type;
            const char *Name;
        } shapes[] = {{SbEllipse, "ellipse"},   {SbRectangle, "rectangle"},         {SbDiamond, "diamond"},
                      {SbStar, "star"},         {SbParallelogram, "parallelogram"}, {SbTriangle, "triangle"}};
        // The components are collected first and drawn later, each under the name that starts its
        // picture's file name.
        QList<QPair<TZorvComponent *, QString>> shots;
        int i = 0;
        for (const auto &s : shapes) {
            // Three columns and two rows, 140 apart: shape number 4 comes to (160, 160). At 100 x
            // 80 each, neighbours stay clear of the 4 pixel margin drawn around them.
            auto *shape = qobject_cast<TZorvShape *>(New(QStringLiteral("Shape"), QPointF(20 + 140 * (i % 3), 20 + 140 * (i / 3))));
            ASSERT_TRUE(shape);
            shape->SetSize(QSizeF(100, 80));
            shape->SetShapeType(s.Type);
            if (s.Type == SbRectangle) {
                TRange r(10, 0, 100000, 4);
                // Percent mode is switched off, so 10 is an absolute radius and not a share of the
                // side.
                shape->SetRadiusIsPercent(false);
                shape->SetRadius(&r);
                shape->SetMultilineText(QStringLiteral("Text"));
            }
            // Only after SetShapeType, because the direction setter does nothing on other types.
            if (s.Type == SbTriangle)
                shape->SetTriangleDirection(TdNinety);
            shots.append({shape, QString::fromLatin1(s.Name)});
            ++i;
        }
        // At y 320 the icons lie below the second row of shapes, which ends at 240.
        auto *png = qobject_cast<TZorvIcon *>(New(QStringLiteral("Icon"), QPointF(20, 320)));
        TIconAssetData data;
        data.SetID(QStringLiteral("lib-arrow"));
        png->SetIconData(&data);
        png->SetSize(QSizeF(32, 32));
        png->SetColor(0xFF2A7FFF);
        png->SetRotationAngle(TdNinety);
        shots.append({png, QStringLiteral("icon_png")});
        auto *glyph = qobject_cast<TZorvIcon *>(New(QStringLiteral("Icon"), QPointF(80, 320)));
        // The library here has no glyph of this name, so the SVG lookup gives null and the drawing
        // cannot come from it.
        TSvgAssetData font;
        font.SetFontName(QStringLiteral("hkiconfontB"));
        font.SetFontCode(0xE904);
        glyph->SetSvgData(&font);
        glyph->SetSize(QSizeF(32, 32));
        glyph->SetFlipHorizontal(true);
        shots.append({glyph, QStringLiteral("icon_font")});
        // An icon left without any value, to show the look of a newly placed one.
        shots.append({New(QStringLiteral("Icon"), QPointF(140, 320)), QStringLiteral("icon_new")});
        for (const auto &[com, name] : shots) {
            for (const double scale : {1.0, 2.0}) {
                Worker->SetScaleValue(scale);
                com->SetIsSelected(false);
                const QImage img = Render(com->sceneBoundingRect().adjusted(-4, -4, 4, 4), scale);
                // Back to 1 before the next round, so the component's rectangle is measured at the
                // same scale each time.
                Worker->SetScaleValue(1);
                // The name joins component, skin and zoom, for example star_sketch_200, so no two
                // pictures of this test share a file.
                const QString file = QStringLiteral("%1_%2_%3").arg(name, skinName, QString::number(int(scale * 100)));
                EXPECT_TRUE(zvtest::MatchesGolden(img, file)) << file.toStdString();
            }
        }
    }
}

TEST_F(ShapeIconKinds, TheLineSpacingMultipleSpreadsTheLinesOfTheShapesText)
{
    Open(MtWeb, McWireframe);
    auto *shape = qobject_cast<TZorvShape *>(New(QStringLiteral("Shape"), QPointF(40, 40)));
    ASSERT_TRUE(shape);
    // High enough for the second line to stay in view when the spacing is doubled.
    shape->SetSize(QSizeF(120, 240));
    // Without the border, and with red as the text colour, a red pixel in the picture can only
    // belong to the text.
    shape->SetBorderVisible(false);
    shape->SetTextColor(0xFFFF0000);
    shape->SetTextVAlign(VaTop);
    shape->SetMultilineText(QStringLiteral("XX\nXX"));
    // The first row of each band of red rows: where each line of the text starts.
    const auto lineTops = [&](float AMultiple) {
        TRange multiple(AMultiple, 1, 10, 0.1f);
        shape->SetLineSpacingMultiple(&multiple);
        shape->SetIsSelected(false);
        const QImage img = Render(shape->sceneBoundingRect());
        QList<int> tops;
        bool inLine = false;
        for (int y = 0; y < img.height(); ++y) {
            bool red = false;
            // The search ends at the first red pixel, since one is enough for the row to count.
            for (int x = 0; x < img.width() && !red; ++x) {
                const QRgb p = img.pixel(x, y);
                // Red less green is 0 on white and 255 on full red. Faint edge pixels, say 255
                // less 200, stay under the limit of 80 and do not shift where a line starts.
                red = qRed(p) - qGreen(p) > 80;
            }
            // A row counts as a start only when the row above had no red, so each band gives one
            // entry however high it is.
            if (red && !inLine)
                tops << y;
            inLine = red;
        }
        return tops;
    };
    const QList<int> single = lineTops(1);
    const QList<int> twice = lineTops(2);
    // Exactly two bands are needed. One would mean that the lines ran together or the second was
    // cut off, and the indexes below would not hold.
    ASSERT_EQ(single.size(), 2);
    ASSERT_EQ(twice.size(), 2);
    const int step = single[1] - single[0];
    // Guards the measure itself: a smaller step would mean that the bands found are parts of
    // letters and not whole lines.
    ASSERT_GT(step, 8);
    // Set from the top, the first line stays; the second moves down by one more line height.
    EXPECT_EQ(twice[0], single[0]);
    // With a step of 18 at single spacing, for example, the lines must be 36 apart at double. One
    // pixel is allowed for rounding to whole rows.
    EXPECT_NEAR(twice[1] - twice[0], 2 * step, 1);
}
