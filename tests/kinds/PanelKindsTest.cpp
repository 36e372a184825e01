/*
 * Builds panels through the page or from stored XML and checks that what is set on a panel also
 * reaches the border component it keeps among its items. Most results are read back through
 * getters; the edit tip and the finished look exist only as drawing, so they are checked by
 * counting dark pixels and by golden pictures. Children are put into a panel by switching
 * SetIsForceCreateChild on just around CreateNewCom. The vector shape is tested by itself, by
 * asking whether points lie inside its path.
 */
#include "GoldenPictures.h"
#include "KindsFixture.h"
#include "ZvLocalService.h"

#include <foundation/UMessageTable.h>
#include <kinds/UZorvComPanelKinds.h>

#include <QGraphicsScene>
#include <QTest>

// The panel, its border frame, the connector's settings and the small vector
// shape composite kinds draw with.
class PanelKinds : public KindsFixture
{
protected:
    // Fixes the wording of both tips for the length of a test, since TipPixels can only find a tip
    // that has text to draw.
    TScopedMessageTexts TipTexts{{msgComInteractiveDragComForEdit, QStringLiteral("Drag and drop a component here.")},
                                 {msgComInteractiveInfoDbClickToEdit, QStringLiteral("Double click here to edit")}};

    TZorvPanel *NewPanel(QPointF APos = QPointF(20, 20))
    {
        return qobject_cast<TZorvPanel *>(New(QStringLiteral("Panel"), APos));
    }
    /** How many pixels of the image are darker than mid grey. */
    static int DarkPixels(const QImage &AImage, const QRect &AArea)
    {
        // QRect's bottom and right are the last row and column inside the rectangle, hence the <=
        // in both loops. The area has to lie within the image, as QImage::pixel needs valid
        // coordinates.
        int n = 0;
        for (int y = AArea.top(); y <= AArea.bottom(); ++y)
            for (int x = AArea.left(); x <= AArea.right(); ++x)
                if (qGray(AImage.pixel(x, y)) < 128)
                    ++n;
        return n;
    }
    /** The panel's middle, where its tip is written, drawn as the page shows it. */
    int TipPixels(TZorvPanel *APanel)
    {
        // The strip leaves out 20 pixels at either side, which keeps the frame out of the count.
        // For a panel of 300 x 200 it is x 20 to 279 and y 70 to 129. Scene sizes are used
        // directly as pixels, so this holds only for a picture at scale 1.
        const QRectF r = APanel->sceneBoundingRect();
        const QImage img = Render(r);
        return DarkPixels(img, QRect(20, int(r.height() / 2) - 30, int(r.width()) - 40, 60));
    }
};

TEST_F(PanelKinds, ANewPanelCarriesAnInertFrameThatFollowsItsBorder)
{
    TZorvPanel *panel = NewPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(QSizeF(panel->Width(), panel->Height()), QSizeF(300, 400));
    EXPECT_TRUE(panel->BorderVisible());
    EXPECT_EQ(panel->BorderColor(), 0xFF666666u);
    EXPECT_EQ(panel->ThicknessValue(), 1.f);
    EXPECT_EQ(panel->ThicknessMax(), 16.f);
    EXPECT_EQ(panel->DashMode(), SdSolid);
    EXPECT_TRUE(panel->IsEmptyPanel());
    TZorvBorder *layer = panel->BorderLayer();
    ASSERT_TRUE(layer);
    // The frame is itself one of the panel's items, yet the panel counts as empty above. Code that
    // looks for content must not go by the item count alone.
    EXPECT_EQ(panel->Items().size(), 1);
    EXPECT_FALSE(layer->IsSupportSetAsSource());
    EXPECT_FALSE(layer->IsSupportSetAsTarget());
    EXPECT_FALSE(layer->HitTest());
    EXPECT_TRUE(layer->Locked());
    EXPECT_EQ(layer->GetDisplayName(), MessageTable[msgComTitleBorderLayer]) << "named as a part, never by its type";
    EXPECT_EQ(QRectF(layer->pos(), QSizeF(layer->Width(), layer->Height())), QRectF(0, 0, 300, 400));
    EXPECT_TRUE(layer->BorderVisible());
    EXPECT_EQ(layer->BorderColor(), 0xFF666666u);

    // The panel's border values reach the frame, and its size follows the panel.
    panel->SetBorderColor(0xFFFF0000);
    panel->SetBorderVisible(false);
    // The first number is the value and the third the maximum: the frame reads 4 back below, and
    // 16 is the maximum a new panel reports.
    TRange thick(4, 1, 16, 1);
    panel->SetThickness(&thick);
    panel->SetDashMode(SdDot);
    panel->SetSize(QSizeF(200, 150));
    EXPECT_EQ(layer->BorderColor(), 0xFFFF0000u);
    EXPECT_FALSE(layer->BorderVisible());
    EXPECT_EQ(layer->Thickness(), 4.f);
    EXPECT_EQ(layer->DashMode(), SdDot);
    EXPECT_EQ(QSizeF(layer->Width(), layer->Height()), QSizeF(200, 150));

    // A connector draws nothing of its own: never hit, not resized, 12 x 12 at least.
    auto *connector = qobject_cast<TZorvConnector *>(New(QStringLiteral("Connector"), QPointF(400, 20)));
    ASSERT_TRUE(connector);
    EXPECT_EQ(connector->ThicknessValue(), 2.f);
    EXPECT_EQ(connector->ArrowPointShow(), TZorvConnector::maStartArrow | TZorvConnector::maEndArrow);
    EXPECT_FALSE(connector->PointInSelectionArea(QPointF(1, 1)));
    EXPECT_EQ(connector->GetMinSize(), QSizeF(12, 12));
    EXPECT_TRUE(connector->SizeModes().IsEmpty());
}

TEST_F(PanelKinds, StoredThicknessAndDashReadIntoPanelAndFrame)
{
    // Each row holds the stored strings and what they must be read as. Empty strings still write
    // both elements, while null leaves the elements out. Both of these, as well as a thickness
    // that is no number and an unknown dash name, end at thickness 1 and a solid line.
    const struct
    {
        const char *Thickness, *Dash;
        float ReadThickness;
        TZorvStrokeDash ReadDash;
    } cases[] = {
        {"3", "SdDash", 3, SdDash},
        {"12", "SdDashDotDot", 12, SdDashDotDot}, // a new panel's range holds it, so a loaded one does too
        {"", "", 1, SdSolid},
        {"wide", "SdWavy", 1, SdSolid},
        {nullptr, nullptr, 1, SdSolid},
    };
    for (const auto &c : cases) {
        QString own;
        // The element name is spelt thinkness in the stored form, and the values 3 and 12 come
        // back only if the reader looks for that spelling.
        if (c.Thickness)
            own += QStringLiteral("<thinkness>%1</thinkness><dashMode>%2</dashMode>")
                       .arg(QString::fromLatin1(c.Thickness), QString::fromLatin1(c.Dash));
        // The colour 4278190335 is 0xFF0000FF, opaque blue. The stored frame carries no colour,
        // thickness or dash of its own, so the values checked on it below have to come from the
        // panel.
        LoadWith(QStringLiteral("<control controlID=\"p\" controlTypeID=\"Panel\" x=\"10\" y=\"10\" w=\"120\" h=\"80\">"
                                "<controlProperties><basic borderColor=\"4278190335\"/>"
                                "<groupChildrenDescriptors>"
                                "<control controlID=\"b\" controlTypeID=\"Border\" x=\"0\" y=\"0\" w=\"120\" h=\"80\">"
                                "<controlProperties><basic alias=\"borderLayer\"/></controlProperties></control>"
                                "</groupChildrenDescriptors>%1</controlProperties></control>")
                     .arg(own));
        auto *panel = qobject_cast<TZorvPanel *>(Com(QStringLiteral("p")));
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->ThicknessValue(), c.ReadThickness) << c.Thickness;
        // The maximum is not part of the stored text, so loading has to supply the same 16 that a
        // new panel has, also when the thickness is missing or unreadable.
        EXPECT_EQ(panel->ThicknessMax(), 16.f);
        EXPECT_EQ(panel->DashMode(), c.ReadDash);
        ASSERT_TRUE(panel->BorderLayer());
        EXPECT_EQ(panel->BorderLayer()->Thickness(), c.ReadThickness);
        EXPECT_EQ(panel->BorderLayer()->DashMode(), c.ReadDash);
        EXPECT_EQ(panel->BorderLayer()->BorderColor(), 0xFF0000FFu);
        EXPECT_FALSE(panel->BorderLayer()->HitTest());
    }
}

TEST_F(PanelKinds, HandMadePageSavesBackByteForByte)
{
    const QString stored =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/panel_kinds.xml"))).remove(u'\n');
    // Stops here if the data file is missing or empty, as the checks below would then say nothing
    // useful. Line feeds were taken out above, so the file can be wrapped for reading.
    ASSERT_FALSE(stored.isEmpty());
    LoadWith(stored);
    auto *panel = qobject_cast<TZorvPanel *>(Com(QStringLiteral("panel")));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->ThicknessValue(), 3.f);
    EXPECT_EQ(panel->DashMode(), SdDashDot);
    EXPECT_EQ(panel->Radius(), 6.f);
    EXPECT_EQ(panel->Items().size(), 2);
    ASSERT_TRUE(panel->BorderLayer());
    EXPECT_EQ(panel->BorderLayer()->Thickness(), 3.f);
    EXPECT_TRUE(qobject_cast<TZorvConnector *>(Com(QStringLiteral("connector"))));
    EXPECT_EQ(Comparable(Saved()), Comparable(stored));
}

TEST_F(PanelKinds, TheEditTipShowsOnlyOnAnEmptyPanelThatIsSelectedOrEdited)
{
    Worker->show();
    // The click below goes to the real viewport, so the window has to be on screen first. The wait
    // is bounded, and the test ends here if the window does not show up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Worker.get(), zvtest::WaitCeilingMs));
    TZorvPanel *panel = NewPanel(QPointF(40, 40));
    ASSERT_TRUE(panel);
    panel->SetSize(QSizeF(300, 200));
    EXPECT_EQ(TipPixels(panel), 0) << "neither hovered nor selected";

    // Selected by a click on the view: "Double click here to edit".
    const QPoint mid = Worker->mapFromScene(panel->mapToScene(QPointF(150, 100)));
    // The panel's middle was taken from panel to scene to viewport coordinates, because the click
    // is sent to the viewport and not to the view.
    QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, mid);
    ASSERT_EQ(Worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>{panel});
    // How many pixels the letters darken depends on the font, so a tip is only asked to give more
    // than 20, while its absence must give exactly 0.
    EXPECT_GT(TipPixels(panel), 20);

    // Read-only panels never offer editing.
    panel->SetEditMode(emReadonly);
    // The panel is still selected here, so the missing tip can only come from the edit mode.
    EXPECT_EQ(TipPixels(panel), 0);
    panel->SetEditMode(emNormal);

    // Unselected, it says nothing.
    Worker->RootGroup()->SelNone(true);
    EXPECT_EQ(TipPixels(panel), 0);

    // Edited, it asks for components whether selected or not.
    panel->SetIsEditing(true);
    // The selection was cleared above and not set again, so editing alone has to bring the tip up.
    EXPECT_GT(TipPixels(panel), 20);
    panel->SetIsEditing(false);

    // Once a component lies in it, no tip at all.
    panel->SetIsForceCreateChild(true);
    // The child is placed at y 150, below the strip TipPixels counts, which ends at y 129. Its own
    // drawing is thus kept from passing for a tip.
    ASSERT_TRUE(panel->CreateNewCom(QStringLiteral("HotSpot"), QPointF(250, 150), false, QString()));
    panel->SetIsForceCreateChild(false);
    // Selected again on purpose: an unselected panel would show no tip anyway, and the check would
    // prove nothing about the child.
    Worker->RootGroup()->SelOneItem(panel);
    EXPECT_FALSE(panel->IsEmptyPanel());
    EXPECT_EQ(TipPixels(panel), 0);
    Worker->hide();
}

TEST_F(PanelKinds, EditingPutsTheFrameBehindTheChildrenAndLeavingBringsItBack)
{
    TZorvPanel *panel = NewPanel();
    panel->SetIsForceCreateChild(true);
    TZorvComponent *child = panel->CreateNewCom(QStringLiteral("HotSpot"), QPointF(10, 10), false, QString());
    panel->SetIsForceCreateChild(false);
    ASSERT_TRUE(child);
    // Puts the frame last before editing begins, so finding it first afterwards shows that
    // entering edit mode moved it.
    panel->ApplyChildOrder({child->ID(), panel->BorderLayer()->ID()});
    panel->SetIsEditing(true);
    EXPECT_EQ(panel->Items().first(), panel->BorderLayer());
    panel->SetIsEditing(false);
    EXPECT_EQ(panel->Items().last(), panel->BorderLayer());
}

TEST_F(PanelKinds, HidingAPanelReachesItsChildrenOnlyWhenItSaysSo)
{
    for (const bool recursive : {true, false}) {
        TZorvPanel *panel = NewPanel();
        panel->SetIsForceCreateChild(true);
        TZorvComponent *child = panel->CreateNewCom(QStringLiteral("HotSpot"), QPointF(10, 10), false, QString());
        panel->SetIsForceCreateChild(false);
        ASSERT_TRUE(child);
        // Has to be set before the panel is hidden, as it decides whether SetIsShow goes on to the
        // child. The frame follows the panel in both passes; with false, the child keeps its own
        // shown state.
        panel->SetIsRecursionSetChildIsShow(recursive);
        panel->SetIsShow(false);
        EXPECT_FALSE(panel->BorderLayer()->IsShow());
        EXPECT_EQ(child->IsShow(), !recursive) << recursive;
        panel->SetIsShow(true);
        EXPECT_TRUE(panel->BorderLayer()->IsShow());
        EXPECT_TRUE(child->IsShow());
    }
}

TEST_F(PanelKinds, PathShapesFollowTheirTypeTurnAndSize)
{
    // A triangle turned half way points down: its tip is at the bottom middle.
    std::unique_ptr<TBaseShape> arrow(TBaseShape::CreateDownArrow(nullptr));
    // In 20 x 10 with the tip at (10, 10), the triangle spans x 8 to 12 at y 8, so (10, 8) is
    // inside and (2, 8) is not. At y 1 it spans 1 to 19, which holds (2, 1); a triangle pointing
    // up would leave that point out.
    arrow->SetSize(QSizeF(20, 10));
    EXPECT_EQ(arrow->ShapeType(), SbTriangle);
    EXPECT_EQ(arrow->Rotation(), TdOneHundredEighty);
    EXPECT_FALSE(arrow->BorderVisible());
    EXPECT_EQ(arrow->Color(), 0xFF000000u);
    EXPECT_TRUE(arrow->Path().contains(QPointF(10, 8)));
    EXPECT_FALSE(arrow->Path().contains(QPointF(2, 8)));
    EXPECT_TRUE(arrow->Path().contains(QPointF(2, 1)));

    // A rectangle without a radius keeps covering its bounds after a resize.
    TBaseShape rect;
    rect.SetShapeType(SbRectangle);
    rect.SetSize(QSizeF(40, 30));
    EXPECT_EQ(rect.Path().boundingRect(), QRectF(0, 0, 40, 30));
    // The path was already asked for at 40 x 30, so this second size catches a path that is kept
    // and not rebuilt.
    rect.SetSize(QSizeF(80, 10));
    EXPECT_EQ(rect.Path().boundingRect(), QRectF(0, 0, 80, 10));
    // With a radius its corners are cut.
    rect.SetRadius(5);
    // The corner's arc is centred on (5, 5), and (0.3, 0.3) is about 6.6 away, beyond the radius
    // of 5.
    EXPECT_FALSE(rect.Path().contains(QPointF(0.3, 0.3)));
    EXPECT_TRUE(rect.Path().contains(QPointF(40, 5)));
}

TEST_F(PanelKinds, APanelWithRadiusAndBorderLooksAsItShould)
{
    TZorvPanel *panel = NewPanel(QPointF(20, 20));
    panel->SetSize(QSizeF(160, 100));
    panel->SetRadius(12);
    panel->SetColor(0xFFE8F0FF);
    panel->SetBorderColor(0xFF3A7BD5);
    TRange thick(3, 1, 16, 1);
    panel->SetThickness(&thick);
    panel->SetDashMode(SdDash);
    for (const double scale : {1.0, 2.0}) {
        Worker->SetScaleValue(scale);
        // The margin of 4 puts the panel's left edge at x 4 times the scale. Column 5 therefore
        // falls within the border of thickness 3, and (84, 54) is the margin plus half of 160 x
        // 100, the panel's centre.
        const QImage img = Render(panel->sceneBoundingRect().adjusted(-4, -4, 4, 4), scale);
        Worker->SetScaleValue(1);
        const QString name = QStringLiteral("panel_%1").arg(int(scale * 100));
        zvtest::SaveShot(img, name);
        EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
        // The frame along the left edge in the border colour, the fill inside.
        EXPECT_EQ(img.pixelColor(int((4 + 1) * scale), int(54 * scale)).blue(), 0xD5);
        EXPECT_EQ(img.pixelColor(int(84 * scale), int(54 * scale)), QColor(0xE8, 0xF0, 0xFF));
    }
}
