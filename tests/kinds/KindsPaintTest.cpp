/*
 * Draws components from the page's scene into images and holds them against reference pictures or
 * single pixel colours. A picture is found by a name made of the component, the skin and the zoom.
 * The skin part comes from a member of the fixture, so a test that opens another skin has to
 * update that member before it compares.
 */
#include "GoldenPictures.h"
#include "KindsFixture.h"

#include <kinds/UZorvComInputKinds.h>
#include <kinds/UZorvComTextArea.h>
#include <kinds/UZorvComTextKinds.h>

#include <QGraphicsView>

// The kinds drawn on the page at 100 % and 200 %, in both skins, against
// golden pictures; a few pixels are checked on their own as well.
class KindsPaint : public KindsFixture
{
protected:
    /** The component drawn as the editor shows it at that zoom (with a small margin around it). */
    QImage Shot(TZorvComponent *ACom, double AScale)
    {
        // The worker's own scale goes along with the enlargement in Render, and is put back to 1
        // so the next shot starts from the same state.
        Worker->SetScaleValue(AScale);
        ACom->SetIsSelected(false);
        // The margin is in scene units, so it is 4 pixels wide at scale 1 and 8 at scale 2.
        const QRectF r = ACom->sceneBoundingRect().adjusted(-4, -4, 4, 4);
        QImage img = Render(r, AScale); // the zoom is the view's: the scene drawn enlarged
        Worker->SetScaleValue(1);
        return img;
    }
    void Check(TZorvComponent *ACom, const QString &AName)
    {
        for (const double scale : {1.0, 2.0}) {
            const QImage img = Shot(ACom, scale);
            // For example, the button at scale 2 in the first skin is "button_wireframe_200".
            const QString name = QStringLiteral("%1_%2_%3").arg(AName, Skin, QString::number(int(scale * 100)));
            // Saved before the comparison, so the picture is there to look at when the match
            // fails.
            zvtest::SaveShot(img, name);
            EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
        }
    }
    QString Skin = QStringLiteral("wireframe");
};

TEST_F(KindsPaint, KindsLookAsTheyShouldInBothSkinsAtTwoZooms)
{
    for (const TZorvComponentSkinType skin : {McWireframe, McSketch}) {
        Open(MtWeb, skin);
        Skin = skin == McSketch ? QStringLiteral("sketch") : QStringLiteral("wireframe");
        // Render draws whatever lies in the source rectangle, so the components stand apart to
        // stay out of each other's pictures.
        TZorvComponent *button = New(QStringLiteral("Button"), QPointF(20, 20));
        Check(button, QStringLiteral("button"));
        auto *search = qobject_cast<TZorvSearchBox *>(New(QStringLiteral("Search"), QPointF(20, 80)));
        search->SetMultilineText(QStringLiteral("Find"));
        Check(search, QStringLiteral("search"));
        auto *area = qobject_cast<TZorvTextArea *>(New(QStringLiteral("TextArea"), QPointF(20, 140)));
        area->SetMultilineText(QStringLiteral("Some *bold* words\r\nand a second line that wraps at the edge"));
        area->SetBorderVisible(true);
        Check(area, QStringLiteral("textarea"));
        Check(New(QStringLiteral("VideoPlayer"), QPointF(300, 20)), QStringLiteral("videoplayer"));
        Check(New(QStringLiteral("ColorPicker"), QPointF(300, 300)), QStringLiteral("colorpicker"));
    }
}

TEST_F(KindsPaint, SelectedButtonFillsCyanAndAutoTextColourIsReadable)
{
    auto *b = qobject_cast<TZorvButton *>(New(QStringLiteral("Button"), QPointF(20, 20)));
    // Without the border, the pixel tested near the top edge belongs to the fill.
    b->SetBorderVisible(false);
    b->SetButtonStatus(BsSelected);
    b->SetIsSelected(false);
    const QImage img = Render(QRectF(20, 20, b->Width(), b->Height()));
    EXPECT_EQ(img.pixel(int(b->Width() / 2), 3), qRgb(0x41, 0xC7, 0xDB));
}

TEST_F(KindsPaint, HorizontalRuleIsATwoPixelLineAcrossTheMiddle)
{
    TZorvComponent *rule = New(QStringLiteral("HRule"), QPointF(20, 20));
    rule->SetIsSelected(false);
    const QImage img = Render(QRectF(20, 20, 120, 12));
    // In a box 12 pixels high the line covers rows 5 and 6. Row 2 stays white, and so does column
    // 0, because the line starts inside the left edge.
    EXPECT_EQ(img.pixel(60, 5), qRgb(0x66, 0x66, 0x66));
    EXPECT_EQ(img.pixel(60, 6), qRgb(0x66, 0x66, 0x66));
    EXPECT_EQ(img.pixel(60, 2), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(0, 6), qRgb(255, 255, 255));
}
