// An inspector page with 50 colour properties: the page creates 50 drop-down
// colour boxes, hands each the shared lists and its colour, and paints once.
// The drop-downs are built when first opened, so a page costs little more than
// 50 plain widgets painting a swatch; that baseline runs beside it. Printed as
// "colorbox50_ms X" (the target is 50 or less) and as a ratio to the baseline.

#include "BenchSupport.h"

#include <controls/UZorvColorsManager.h>
#include <controls/ZorvColorboxs.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kBoxes = 50;

/** The swatch a plain widget paints: the same border and fill. */
class TPlainSwatch : public QWidget
{
public:
    using QWidget::QWidget;
    quint32 Color = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.fillRect(QRectF(4, 4, width() - 26, height() - 8), QColor::fromRgba(Color));
    }
};

QImage &Target()
{
    static QImage img(300, kBoxes * 26, QImage::Format_ARGB32_Premultiplied);
    return img;
}

void BM_ColorBoxPage(benchmark::State &state)
{
    TZorvColorsManager *colors = ColorsManager();
    for (auto _ : state) {
        auto page = std::make_unique<QWidget>();
        page->resize(300, kBoxes * 26);
        for (int i = 0; i < kBoxes; ++i) {
            auto *box = new TVaskComboColorBox(page.get());
            box->move(10, i * 26);
            box->ShowRecentColors = true;
            box->ShowFavoriteolors = true;
            box->SetLocalRecentColors(&colors->RecentColors());
            box->SetLocalFavoriteColors(&colors->FavoriteColors());
            box->SetExpandModes(colors->ExpandModes());
            box->SetShowPicker(true);
            box->SetColor(0xFF000000u | static_cast<quint32>(i * 0x030507));
        }
        page->render(&Target());
        benchmark::ClobberMemory();
    }
}

/** What the user waits for on a box's first click: the drop-down is built,
 *  laid out and painted once. */
void BM_ColorBoxFirstOpen(benchmark::State &state)
{
    TZorvColorsManager *colors = ColorsManager();
    QWidget form;
    form.resize(600, 700);
    form.show();
    QApplication::setActiveWindow(&form);
    QImage target(282, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto *box = new TVaskComboColorBox(&form);
        box->ShowRecentColors = true;
        box->ShowFavoriteolors = true;
        box->SetLocalRecentColors(&colors->RecentColors());
        box->SetLocalFavoriteColors(&colors->FavoriteColors());
        box->SetShowPicker(true);
        box->SetColor(0xFF3366CC);
        box->DropDown(false);
        box->Popup()->render(&target);
        delete box;
        benchmark::ClobberMemory();
    }
}

void BM_PlainSwatchPage(benchmark::State &state)
{
    for (auto _ : state) {
        auto page = std::make_unique<QWidget>();
        page->resize(300, kBoxes * 26);
        for (int i = 0; i < kBoxes; ++i) {
            auto *box = new TPlainSwatch(page.get());
            box->setGeometry(10, i * 26, 60, 22);
            box->Color = 0xFF000000u | static_cast<quint32>(i * 0x030507);
        }
        page->render(&Target());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_ColorBoxPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSwatchPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorBoxFirstOpen)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    Target().fill(Qt::white);
    // Shared lists as a user's file gives them.
    for (int i = 0; i < 20; ++i) {
        auto e = std::make_unique<TColorValue>();
        e->Color = 0xFF102030u + static_cast<quint32>(i);
        ColorsManager()->RecentColors().push_back(std::move(e));
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ms = reporter.Time("BM_ColorBoxPage");
    if (ms > 0)
        std::printf("colorbox50_ms %.3f\n", ms);
    else
        std::printf("colorbox50_ms n/a\n");
    reporter.PrintRatio("colorbox50_vs_plain", "BM_ColorBoxPage", "BM_PlainSwatchPage");
    benchmark::Shutdown();
    FreeColorsManager();
    return 0;
}
