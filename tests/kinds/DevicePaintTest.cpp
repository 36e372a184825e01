/*
 * Places phone frames, bars, switches and a keyboard on a page and matches the rendered region
 * with stored pictures. ForBothSkins opens a page for one skin, records its name in Skin and runs
 * the test's draw step. The step creates the components and ends in Check, which renders through
 * Shot at two scales. Skin is the shared state: Check puts it into the picture name, and some
 * steps read it to reopen the page, so it must be set before the step runs.
 */
#include "GoldenPictures.h"
#include "KindsFixture.h"

#include <kinds/UZorvComDeviceFrames.h>
#include <kinds/UZorvComDeviceKinds.h>

// The device kinds drawn on the page at 100 % and 200 %, in both skins, against
// golden pictures.
class DevicePaint : public KindsFixture
{
protected:
    QImage Shot(const QRectF &ARegion, double AScale)
    {
        // Deselects the root items first, so that no selection marks get into the picture.
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            c->SetIsSelected(false);
        Worker->SetScaleValue(AScale);
        QImage img = Render(ARegion, AScale);
        // Back to 100 %, so the next Shot or New does not start from the scale of this one.
        Worker->SetScaleValue(1);
        return img;
    }
    void Check(const QRectF &ARegion, const QString &AName)
    {
        for (const double scale : {1.0, 2.0}) {
            const QImage img = Shot(ARegion, scale);
            // "mobile_bars" in the sketch skin at scale 2.0 becomes "mobile_bars_sketch_200".
            const QString name = QStringLiteral("%1_%2_%3").arg(AName, Skin, QString::number(int(scale * 100)));
            EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
        }
    }
    void ForBothSkins(const std::function<void()> &ADraw)
    {
        for (const TZorvComponentSkinType skin : {McWireframe, McSketch}) {
            Open(MtWeb, skin);
            Skin = skin == McSketch ? QStringLiteral("sketch") : QStringLiteral("wireframe");
            ADraw();
        }
    }
    void Turn(TZorvDeviceFrameBase *AFrame)
    {
        TScreenDirection d;
        d.SetDirection(SmHori);
        AFrame->SetScreenDirection(&d);
    }
    QString Skin = QStringLiteral("wireframe");
    // Pins the texts drawn in the bars, so the pictures do not depend on other message texts. As a
    // fixture member it holds for the whole test.
    TScopedMessageTexts BarTexts{{msgComDefaultTextTopActionBarBack, QStringLiteral("Back")},
                                 {msgComDefaultTextTopActionBarMenu, QStringLiteral("Menu")},
                                 {msgComDefaultTextContextBar, QStringLiteral("1 selected")}};
};

TEST_F(DevicePaint, VectorFramesPortraitAndLandscape)
{
    ForBothSkins([this] {
        for (const char *type : {"Android", "IPhone2"}) {
            // Reopening gives the second type an empty page, and a page large enough for the
            // turned frame beside the upright one.
            Open(MtWeb, Skin == QLatin1String("sketch") ? McSketch : McWireframe, QSize(1200, 800));
            New(QString::fromLatin1(type), QPointF(10, 10));
            auto *turned = qobject_cast<TZorvDeviceFrameBase *>(New(QString::fromLatin1(type), QPointF(370, 10)));
            Turn(turned);
            Check(QRectF(5, 5, 1075, 712), QStringLiteral("vector_%1").arg(QString::fromLatin1(type).toLower()));
        }
    });
}

TEST_F(DevicePaint, BitmapPhoneWithItsStatusBarAndBars)
{
    ForBothSkins([this] {
        Open(MtWeb, Skin == QLatin1String("sketch") ? McSketch : McWireframe, QSize(1200, 800));
        New(QStringLiteral("IPhone"), QPointF(10, 10));
        auto *phone = qobject_cast<TZorvPhoneBase *>(New(QStringLiteral("Phone"), QPointF(420, 10)));
        phone->SetBarStyle(TPhoneStatus::PtTopAndBottom);
        Check(QRectF(5, 5, 820, 712), QStringLiteral("bitmap_phones"));
    });
}

TEST_F(DevicePaint, BarsSwitchesAndKeyboard)
{
    ForBothSkins([this] {
        New(QStringLiteral("StatusBar(IOS)"), QPointF(10, 10));
        New(QStringLiteral("StatusBar(Android)"), QPointF(10, 40));
        New(QStringLiteral("NavigationBar"), QPointF(10, 70));
        New(QStringLiteral("Top ActionBar"), QPointF(10, 130));
        New(QStringLiteral("Contexual ActionBar"), QPointF(10, 190));
        Check(QRectF(5, 5, 350, 240), QStringLiteral("mobile_bars"));
    });
    // The second run opens new pages, so the bars above are not in this picture.
    ForBothSkins([this] {
        New(QStringLiteral("Switch"), QPointF(10, 10));
        qobject_cast<TZorvSwitchBase *>(New(QStringLiteral("Switch"), QPointF(100, 10)))->SetIsOpen(false);
        New(QStringLiteral("SwitchIOS"), QPointF(190, 10));
        qobject_cast<TZorvSwitchBase *>(New(QStringLiteral("SwitchIOS"), QPointF(250, 10)))->SetIsOpen(false);
        New(QStringLiteral("Keyboard"), QPointF(10, 50));
        New(QStringLiteral("Avatar(Mobile)"), QPointF(360, 50));
        Check(QRectF(5, 5, 410, 290), QStringLiteral("switches_keyboard"));
    });
}
