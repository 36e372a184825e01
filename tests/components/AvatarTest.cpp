/*
 * These tests create avatar and circle components through the global factory and check their
 * geometry, colours, XML form and painted pixels. The fixture's Root from the shared suite is the
 * parent of the components, and Render lends Root to a short-lived scene to get an image of one of
 * them. Expected sizes are worked out from a 120 x 120 avatar with a border of 2, so a change to
 * those defaults moves most of the numbers. Other tests swap the global icon manager and run the
 * icon generator script in its checking mode.
 */
#include "TestSupport.h"
#include "ComTestSupport.h"

#include <TestSupport.h>
#include <components/UZorvComAvatar.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UIconLibraryService.h>
#include <foundation/UXmlNodeHelper.h>

#include <QGraphicsScene>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>

using namespace comtest;

namespace {

class Avatar : public CatalogueSuite
{
protected:
    void SetUp() override
    {
        ZvRegisterComponents();
        CatalogueSuite::SetUp();
    }
    TZorvAvatarEx *NewAvatar()
    {
        return qobject_cast<TZorvAvatarEx *>(GlobalFactory().CreateComponent(QStringLiteral("AvatarEx"), Root.get(), -1));
    }
    // Paints the part of the scene that the component covers into an image of the component's own
    // size. The scale is therefore 1 and pixel (x, y) of the image is the point (x, y) from the
    // component's top left corner. Whatever the component leaves unpainted stays white.
    QImage Render(TZorvComponent *c)
    {
        QGraphicsScene scene(0, 0, 200, 200);
        Root->setParentItem(nullptr);
        scene.addItem(Root.get());
        QImage img(int(c->Width()), int(c->Height()), QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image is returned.
            QPainter p(&img);
            scene.render(&p, QRectF(0, 0, c->Width(), c->Height()), c->mapRectToScene(c->LocalRect()));
        }
        // A scene deletes the items it still holds when it is destroyed. Root belongs to the
        // fixture's smart pointer, so it must leave the scene first or it would be deleted twice.
        scene.removeItem(Root.get());
        return img;
    }
    void SetBorder(TZorvAvatarEx *a, float width)
    {
        TRange r(width, 0, 20, 1);
        a->SetThickness(&r);
    }
};

/** A vector library holding one icon, to see that the library comes first. */
class TOneSvgLibrary : public IIconManager, public IZorvSvgAsset
{
public:
    IZorvIconAsset *FindPngAsset(const QString &) override { return nullptr; }
    IZorvSvgAsset *FindSvgAsset(const QString &ID) override
    {
        return ID == QLatin1String("hkiconfontB_E904.svg") ? this : nullptr;
    }
    QByteArray GetSvgData() override { return QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg'/>"); }
};

} // namespace

TEST_F(Avatar, NewAvatarIsARectWithTheContactIconStandingAtTheBottom)
{
    TZorvAvatarEx *a = NewAvatar();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->Shape(), nullptr);
    ASSERT_NE(a->Icon(), nullptr);
    EXPECT_EQ(QSizeF(a->Width(), a->Height()), QSizeF(120, 120));
    EXPECT_EQ(a->Shape()->ShapeType(), SbRectangle);
    EXPECT_EQ(a->Shape()->GetColor(), 0xFF999999u);
    EXPECT_EQ(a->Icon()->GetColor(), 0xFFFFFFFFu);
    EXPECT_FALSE(a->Icon()->ShownSvgText().isEmpty());
    // b = 2 x border 2 = 4: the icon is 0.85 x 116 wide, centred, its bottom 2 above the backdrop's.
    EXPECT_FLOAT_EQ(a->Icon()->Width(), 0.85f * 116);
    EXPECT_FLOAT_EQ(a->Icon()->Y() + a->Icon()->Height(), 118);
    EXPECT_TRUE(a->IsProportionAlways());

    const QImage img = Render(a);
    zvtest::SaveShot(img, QStringLiteral("zv-avatar-render.png"));
    EXPECT_EQ(img.pixelColor(60, 110), QColor(Qt::white)); // the icon's shoulders
    // The icon is 98.6 wide and centred, so it starts at x = 10.7 and the pixel at x = 10 lies
    // just left of it.
    EXPECT_EQ(img.pixelColor(10, 10), QColor(0x99, 0x99, 0x99)); // the backdrop
}

TEST_F(Avatar, CircleBackdropCentresTheLargestSquareIcon)
{
    TZorvAvatarEx *a = NewAvatar();
    a->SetAvatarShapeStyle(asCircle);
    EXPECT_EQ(a->Shape()->ShapeType(), SbEllipse);
    // The largest square in a circle of diameter d has the side d / sqrt(2), written here as
    // sqrt(2) * d / 2. With d = 120 - 4 = 116 that is about 82.02.
    const float side = float(std::sqrt(2.0) * (120 - 4) / 2);
    EXPECT_NEAR(a->Icon()->Width(), side, 1e-3);
    EXPECT_NEAR(a->Icon()->X() + a->Icon()->Width() / 2, 60, 1e-3);
    EXPECT_NEAR(a->Icon()->Y() + a->Icon()->Height() / 2, 60, 1e-3);
}

TEST_F(Avatar, IconHidesWhenTheBorderLeavesNoRoom)
{
    struct Case
    {
        float Border;
        bool Visible;
    };
    // The border counts on both sides: 8 - 2 x 5 = -2 hides the icon, while 8 - 2 x 4 = 0 still
    // leaves it visible. The limit is below zero, not at zero.
    for (const Case c : {Case{5, false}, Case{4, true}}) {
        TZorvAvatarEx *a = NewAvatar();
        a->SetSize(QSizeF(8, 8));
        SetBorder(a, c.Border);
        EXPECT_EQ(a->Icon()->isVisible(), c.Visible) << c.Border;
    }
}

TEST_F(Avatar, ColourStylesForceColoursAndNormalRestoresThem)
{
    TZorvAvatarEx *a = NewAvatar();
    // A forced style must not overwrite the avatar's own colours, because asNormal has to bring
    // back exactly the grey and white it started with.
    a->SetIconColorStyle(asBlack);
    EXPECT_EQ(a->Shape()->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(a->Icon()->GetColor(), 0xFF000000u);
    EXPECT_TRUE(a->AvatarColorSetIsEnabled());
    a->SetIconColorStyle(asNormal);
    EXPECT_EQ(a->Shape()->GetColor(), 0xFF999999u);
    EXPECT_EQ(a->Icon()->GetColor(), 0xFFFFFFFFu);
}

TEST_F(Avatar, XmlRoundTripsAndForeignNamesReadAsDefaults)
{
    TZorvAvatarEx *a = NewAvatar();
    a->SetAvatarType(TZorvAvatarStyle::Doctor);
    a->SetAvatarShapeStyle(asCircle);
    a->SetIconColorStyle(asGray);
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("control");
    a->PropertyToXML(node);
    pugi::xml_node props = node.child("controlProperties");
    EXPECT_EQ(XmlGetChildStr(props, "avatartype"), QStringLiteral("Doctor"));
    EXPECT_EQ(XmlGetChildStr(props, "colorstyle"), QStringLiteral("asGray"));
    EXPECT_EQ(XmlGetChildStr(props, "avatarshapestyleiscircle"), QStringLiteral("True"));

    TZorvAvatarEx *b = NewAvatar();
    b->XMLToProperty(node);
    EXPECT_EQ(b->AvatarType(), TZorvAvatarStyle::Doctor);
    EXPECT_EQ(b->Shape()->ShapeType(), SbEllipse);
    EXPECT_EQ(b->Shape()->GetColor(), 0xFFCCCCCCu);

    // The second avatar already holds asGray and Doctor from the first read. Getting asNormal and
    // Contact now shows that an unknown name resets the property instead of leaving the old value.
    XmlSetChildStr(props, "colorstyle", QStringLiteral("asPurple"));
    XmlSetChildStr(props, "avatartype", QStringLiteral("Nobody"));
    b->XMLToProperty(node);
    EXPECT_EQ(b->IconColorStyle(), asNormal);
    EXPECT_EQ(b->AvatarType(), TZorvAvatarStyle::Contact);
}

TEST_F(Avatar, IconLibraryComesBeforeTheStandIns)
{
    const QByteArray standIn = FindSvgAssetData(QStringLiteral("hkiconfontB_E904.svg"));
    EXPECT_TRUE(standIn.startsWith("<svg"));
    EXPECT_TRUE(FindSvgAssetData(QStringLiteral("nothing.svg")).isEmpty());
    TOneSvgLibrary library;
    IIconManager *previous = IconManager();
    // The icon manager is global and the library is a local, so the previous manager is put back
    // before the results are checked and before the library goes out of scope.
    RegisterIconManager(&library);
    const QByteArray fromLibrary = FindSvgAssetData(QStringLiteral("hkiconfontB_E904.svg"));
    const QByteArray otherStandIn = FindSvgAssetData(QStringLiteral("hkiconfontB_E900.svg"));
    RegisterIconManager(previous);
    EXPECT_EQ(fromLibrary, library.GetSvgData());
    EXPECT_FALSE(otherStandIn.isEmpty());
}

TEST_F(Avatar, CircleKindIsAnEllipse)
{
    auto *c = qobject_cast<TZorvShapeBase *>(GlobalFactory().CreateComponent(QStringLiteral("Circle"), Root.get(), -1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TypeID(), QStringLiteral("Circle"));
    EXPECT_EQ(c->ShapeType(), SbEllipse);
    const QImage img = Render(c);
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white)); // outside the ellipse
    EXPECT_NE(img.pixelColor(int(c->Width() / 2), 1), QColor(Qt::white)); // its border at the top
}

TEST(AvatarIcons, CommittedStandInsMatchTheGenerator)
{
    if (!zvtest::HaveTool(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    QByteArray output;
    // The script's output is kept so that a failing check prints what the script reported.
    const int rc = zvtest::RunTool(QStringLiteral("python3"),
                                   {QStringLiteral(ZV_TEST_DATA_DIR "/../../../tools/avatars/gen_avatar_icons.py"),
                                    QStringLiteral("--check")},
                                   &output);
    EXPECT_EQ(rc, 0) << output.toStdString();
}
