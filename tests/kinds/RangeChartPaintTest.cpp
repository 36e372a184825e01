/*
 * Compares drawn components with stored golden pictures. A test hands ForBothSkins a drawing
 * routine, which runs once per skin on a page opened for it. The routine places components and
 * calls Check, which takes a picture of one region through Shot at scale 1 and at scale 2. The
 * picture name is built from the region's name, the skin and the percentage, such as
 * ranges_sketch_200, so ForBothSkins must set Skin before the routine runs.
 */
#include "GoldenPictures.h"
#include "KindDefaultTexts.h"
#include "KindsFixture.h"

#include <kinds/UZorvComChartKinds.h>
#include <kinds/UZorvComRangeKinds.h>
#include <kinds/UZorvComWidgetKinds.h>

// The range, widget, chart and form kinds drawn on the page at 100 % and
// 200 %, in both skins, against golden pictures.
class RangeChartPaint : public KindsFixture
{
protected:
    // Deselects the page's top-level items first, so that a selection cannot affect the picture.
    // The scale goes back to 1 before returning, because a routine may place more components after
    // a Check, as the form test does.
    QImage Shot(const QRectF &ARegion, double AScale)
    {
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            c->SetIsSelected(false);
        Worker->SetScaleValue(AScale);
        QImage img = Render(ARegion, AScale);
        Worker->SetScaleValue(1);
        return img;
    }
    // Failures are reported with EXPECT, so a mismatch at 100 % still lets the 200 % picture be
    // compared.
    void Check(const QRectF &ARegion, const QString &AName)
    {
        for (const double scale : {1.0, 2.0}) {
            const QImage img = Shot(ARegion, scale);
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
    // ForBothSkins overwrites this before each run; it has to match the skin of the open page, or
    // Check compares with the other skin's picture.
    QString Skin = QStringLiteral("wireframe");
    // As a member it exists before the test body places its first component and stays until the
    // body has finished.
    TScopedMessageTexts KindTexts = zvtest::ChartFormKindTexts();
};

TEST_F(RangeChartPaint, SlidersScrollBarsAndProgressBars)
{
    ForBothSkins([this] {
        TRange seventy(70, 0, 100, 10);
        New(QStringLiteral("Slider"), QPointF(10, 10));
        // The slider above keeps its starting progress, while this one is set to 70, so the
        // picture shows two thumb positions.
        qobject_cast<TZorvSlider *>(New(QStringLiteral("Slider"), QPointF(10, 40)))->SetProgress(&seventy);
        New(QStringLiteral("VolumeSlider"), QPointF(270, 14));
        auto *h = qobject_cast<TZorvScrollBarKind *>(New(QStringLiteral("HorizontalScrollBar"), QPointF(10, 80)));
        h->SetProgress(&seventy);
        New(QStringLiteral("VerticalScrollbar"), QPointF(360, 10));
        auto *bar = qobject_cast<TZorvProgressBar *>(New(QStringLiteral("ProgressBar"), QPointF(10, 110)));
        bar->SetWidth(160);
        auto *stripe = qobject_cast<TZorvProgressBar *>(New(QStringLiteral("ProgressBar"), QPointF(180, 110)));
        stripe->SetWidth(160);
        stripe->SetBarStyle(TZorvProgressBar::MfStripe);
        Check(QRectF(4, 4, 380, 212), QStringLiteral("ranges"));
    });
}

TEST_F(RangeChartPaint, StepperPickerSpinnerAndExtendedSliders)
{
    ForBothSkins([this] {
        New(QStringLiteral("NumericStepper"), QPointF(10, 10));
        New(QStringLiteral("DateTimePicker"), QPointF(100, 10));
        New(QStringLiteral("Spinner"), QPointF(10, 44))->SetWidth(200);
        auto *off = qobject_cast<TZorvSpinner *>(New(QStringLiteral("Spinner"), QPointF(220, 44)));
        off->SetWidth(150);
        off->SetStatus(MsDisabled);
        const TZorvSliderEx::TSliderShapeType shapes[] = {TZorvSliderEx::SIncisive, TZorvSliderEx::SCircle,
                                                          TZorvSliderEx::SSquare};
        // Shape i gets a horizontal slider at y 84, 108 or 132 and a vertical one at x 230, 254 or
        // 278, so the 14-thick sliders do not touch.
        for (int i = 0; i < 3; ++i) {
            auto *h = qobject_cast<TZorvSliderEx *>(New(QStringLiteral("HSlider"), QPointF(10, 84 + 24 * i)));
            h->SetSliderShapeType(shapes[i]);
            auto *v = qobject_cast<TZorvSliderEx *>(New(QStringLiteral("VSlider"), QPointF(230 + 24 * i, 84)));
            v->SetSliderShapeType(shapes[i]);
        }
        auto *grey = qobject_cast<TZorvSliderEx *>(New(QStringLiteral("HSlider"), QPointF(10, 160)));
        grey->SetStatus(MsDisabled);
        // The region ends at y 288, just below the vertical sliders, which run from 84 to 284.
        Check(QRectF(4, 4, 380, 284), QStringLiteral("inputs"));
    });
}

TEST_F(RangeChartPaint, CircleSampleChartsAndPageControls)
{
    ForBothSkins([this] {
        New(QStringLiteral("CircleProgressBar"), QPointF(10, 10));
        New(QStringLiteral("ColumnChart"), QPointF(80, 10));
        New(QStringLiteral("BarChart"), QPointF(280, 10));
        New(QStringLiteral("PageControl"), QPointF(10, 200));
        New(QStringLiteral("PageControlEx"), QPointF(100, 190));
        auto *square = qobject_cast<TZorvPageControl2 *>(New(QStringLiteral("PageControlEx"), QPointF(300, 190)));
        square->SetPageContrlShape(TZorvPageControl2::stSquare);
        square->SetBorderVisible(true);
        Check(QRectF(4, 4, 500, 230), QStringLiteral("widgets"));
    });
}

TEST_F(RangeChartPaint, DataChartsAndAForm)
{
    ForBothSkins([this] {
        New(QStringLiteral("ColumnChartEx"), QPointF(10, 10));
        New(QStringLiteral("BarChartEx"), QPointF(210, 10));
        New(QStringLiteral("PieChartEx"), QPointF(410, 10));
        New(QStringLiteral("LineChartEx"), QPointF(610, 10));
        // Taken before the form exists. This region ends at y 204 and the form's starts at 214, so
        // the two pictures share no part of the page.
        Check(QRectF(4, 4, 800, 200), QStringLiteral("charts"));
        New(QStringLiteral("Form"), QPointF(10, 220));
        Check(QRectF(4, 214, 420, 260), QStringLiteral("form"));
    });
}
