/*
 * Draws groups of annotation and window components on a web page and compares the pictures with
 * stored golden ones. ForBothSkins opens a page in each skin and runs the test's lambda, which
 * places the components and ends with Check. Check takes the region at 100 % and 200 % and looks
 * up each golden picture by group, skin and scale. The two share the member Skin, which must be
 * set before the lambda runs, or the pictures would be matched under the other skin's name.
 */
#include "GoldenPictures.h"
#include "KindsFixture.h"

#include <kinds/UZorvComAlert.h>
#include <kinds/UZorvComAnnotationKinds.h>
#include <kinds/UZorvComGraffiti.h>
#include <kinds/UZorvComMarkKinds.h>
#include <kinds/UZorvComWindowKinds.h>

// The annotation and window kinds drawn on the page at 100 % and 200 %, in both
// skins, against golden pictures.
class AnnotationPaint : public KindsFixture
{
protected:
    QImage Shot(const QRectF &ARegion, double AScale)
    {
        // Selection marks would otherwise be drawn into the pictures, as components may still be
        // selected after being placed.
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            c->SetIsSelected(false);
        // The page's own scale is set to match the one given to Render, and goes back to 1 once
        // the picture is taken, so that the next drawing starts from 100 %.
        Worker->SetScaleValue(AScale);
        QImage img = Render(ARegion, AScale);
        Worker->SetScaleValue(1);
        return img;
    }
    void Check(const QRectF &ARegion, const QString &AName)
    {
        for (const double scale : {1.0, 2.0}) {
            const QImage img = Shot(ARegion, scale);
            // For the sketch skin at scale 2 the group "icon_kinds" becomes
            // "icon_kinds_sketch_200". Renaming a group means renaming its four golden pictures.
            const QString name = QStringLiteral("%1_%2_%3").arg(AName, Skin, QString::number(int(scale * 100)));
            // A mismatch at 100 % does not stop the run, so the 200 % picture is still compared.
            EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
        }
    }
    void ForBothSkins(const std::function<void()> &ADraw)
    {
        for (const TZorvComponentSkinType skin : {McWireframe, McSketch}) {
            // The page is opened anew for each skin, and the lambda places its components from
            // scratch. At 1000 by 800 it is larger than the regions the tests render.
            Open(MtWeb, skin, QSize(1000, 800));
            Skin = skin == McSketch ? QStringLiteral("sketch") : QStringLiteral("wireframe");
            ADraw();
        }
    }
    QString Skin = QStringLiteral("wireframe");
    // These captions are painted into the golden pictures, so changing a text here changes what
    // the pictures must show.
    TScopedMessageTexts KindTexts{{msgComDefaultTextIconLabel, QStringLiteral("Text")},
                                  {msgComDefaultTextToolTip, QStringLiteral("Tool tips")},
                                  {msgComDefaultTextAlert, QStringLiteral("Alert\r\nAre you sure you want to exit? \r\nNo,Yes")},
                                  {msgComDefaultTextHcurly, QStringLiteral("Content")},
                                  {msgComDefaultTextTitleWindow, QStringLiteral("Window")},
                                  {msgComDefaultTextBrowser, QStringLiteral("Zorvane\r\nwww.zorvane.com")},
                                  {msgComDefaultTextPointyButton, QStringLiteral("Button")},
                                  {msgComDefaultTextControlPopOver, QStringLiteral("Select,select all,paste")},
                                  {msgNo, QStringLiteral("No")},
                                  {msgYes, QStringLiteral("Yes")}};
};

TEST_F(AnnotationPaint, IconKinds)
{
    ForBothSkins([this] {
        New(QStringLiteral("IconButton"), QPointF(10, 10));
        auto *big = qobject_cast<TZorvIconButton *>(New(QStringLiteral("IconButton"), QPointF(50, 10)));
        // The same range serves the round and the square button, so the two differ in border shape
        // alone. At 50 the border is 2 wide, against 1 on the first button.
        TRange size(50, 8, 128, 2);
        big->SetIconSize(&size);
        auto *square = qobject_cast<TZorvIconButton *>(New(QStringLiteral("IconButton"), QPointF(110, 10)));
        square->SetIconBorderMode(TZorvIconButton::ISRoundRectangle);
        square->SetIconSize(&size);
        New(QStringLiteral("IconLabel"), QPointF(170, 10));
        New(QStringLiteral("AlarmIcon"), QPointF(10, 70));
        auto *alarm = qobject_cast<TZorvAlarmIcon *>(New(QStringLiteral("AlarmIcon"), QPointF(50, 70)));
        // The second alarm icon is drawn at 60 beside one of the starting size, which covers both
        // ways of insetting the icon in its tile.
        TRange tile(60, 48, 96, 4);
        alarm->SetTileSize(&tile);
        Check(QRectF(5, 5, 220, 130), QStringLiteral("icon_kinds"));
    });
}

TEST_F(AnnotationPaint, NotesCallOutsAndTooltips)
{
    ForBothSkins([this] {
        New(QStringLiteral("StickyNote"), QPointF(10, 10));
        New(QStringLiteral("CallOut"), QPointF(130, 10));
        TZorvComponent *tag = New(QStringLiteral("CallOut"), QPointF(170, 10));
        // At 60 wide the call-out turns from a circle into a rounded tag, so both shapes are in
        // the picture.
        tag->SetWidth(60);
        // The three tooltips have their pointer at the left bottom (the default), at the top and
        // at the left, so the pointer strip is seen on three different sides.
        New(QStringLiteral("ToolTip"), QPointF(130, 50));
        auto *top = qobject_cast<TZorvTooltip *>(New(QStringLiteral("ToolTip"), QPointF(130, 110)));
        top->SetPointer(TToolTipDirection::AdTop);
        auto *left = qobject_cast<TZorvTooltip *>(New(QStringLiteral("ToolTip"), QPointF(240, 50)));
        left->SetPointer(TToolTipDirection::AdLeft);
        Check(QRectF(5, 5, 345, 160), QStringLiteral("notes"));
    });
}

TEST_F(AnnotationPaint, AlertBracesGroupBoxAndPointyButtons)
{
    ForBothSkins([this] {
        auto *alert = qobject_cast<TZorvAlert *>(New(QStringLiteral("Alert"), QPointF(10, 10)));
        // Draws the alert with its Yes button in the selected state.
        alert->SetBtnSelection(MBYes);
        New(QStringLiteral("HCurly"), QPointF(220, 10));
        auto *down = qobject_cast<TZorvHCurly *>(New(QStringLiteral("HCurly"), QPointF(220, 70)));
        down->SetDirection(TZorvHCurly::DrBottom);
        auto *v = New(QStringLiteral("VCurly"), QPointF(410, 10));
        v->SetHeight(120);
        New(QStringLiteral("GroupBox"), QPointF(10, 150));
        New(QStringLiteral("PointyButton"), QPointF(220, 150));
        auto *centre = qobject_cast<TZorvPointyButton *>(New(QStringLiteral("PointyButton"), QPointF(220, 180)));
        centre->SetPointType(HaCenter);
        // The menu mark is shown on the centred button, so one picture covers it together with the
        // three point types.
        centre->SetShowMenu(true);
        auto *left = qobject_cast<TZorvPointyButton *>(New(QStringLiteral("PointyButton"), QPointF(220, 210)));
        left->SetPointType(HaLeft);
        Check(QRectF(5, 5, 520, 320), QStringLiteral("marks"));
    });
}

TEST_F(AnnotationPaint, Windows)
{
    ForBothSkins([this] {
        auto *w = qobject_cast<TZorvTitleWindow *>(New(QStringLiteral("TitleWindow"), QPointF(10, 10)));
        // A fixed size keeps the picture independent of the size a new window starts with.
        w->SetSize(QSizeF(300, 200));
        // All four title bar options are switched on so that each has its place in the picture.
        w->SetShowMin(true);
        w->SetShowMax(true);
        w->SetShowClose(true);
        w->SetShowDrag(true);
        auto *b = New(QStringLiteral("BrowserWindow"), QPointF(320, 10));
        b->SetSize(QSizeF(360, 300));
        Check(QRectF(5, 5, 680, 310), QStringLiteral("windows"));
    });
}

TEST_F(AnnotationPaint, PopoverAndGraffitiStrokes)
{
    ForBothSkins([this] {
        // This type name contains a space, and it must be written that way for New.
        New(QStringLiteral("Control PopOver"), QPointF(10, 10));
        auto *g = qobject_cast<TZorvGraffiti *>(New(QStringLiteral("Graffiti"), QPointF(10, 80)));
        g->SetSize(QSizeF(200, 120));
        // Two strokes, a dot and a stroke running past the right edge (cut off there).
        g->SetPointListContent(QStringLiteral("(10,10,1)|(60,90,2)|(110,20,2)|(150,100,1)|(260,60,2)|(40,100,1)"));
        Check(QRectF(5, 5, 370, 205), QStringLiteral("popover_graffiti"));
    });
}
