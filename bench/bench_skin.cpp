// Skin drawing: a nine-patch picture drawn into a button-sized rectangle, as
// the component painters do for every skinned kind on every repaint, against
// nine raw QPainter::drawPixmap calls of the same pieces.

#include "BenchSupport.h"

#include <controls/UGraphicsUtils.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>
#include <memory>

namespace {

// Both benchmarks paint the same 40 x 23 picture into the same 200 x 60 image, so the gap between
// them is what the nine-patch call adds to the plain drawing. Skin() and Target() build their
// pictures on first use and share them from then on. The skin is a QPixmap, so main has to create
// the QApplication before a benchmark runs; it then whitens the target once, runs the benchmarks
// and prints their ratio by name.
constexpr int kDraws = 10000;
const QRectF kDst(0, 0, 200, 60);
// Two corner points, not a corner and a size: the centre runs from 6 to 34 across and from 6 to 17
// down, which leaves a border of 6 on all four sides (40 - 34 and 23 - 17).
const QRectF kCentre(QPointF(6, 6), QPointF(34, 17)); // of a 40 x 23 skin

QPixmap &Skin()
{
    static QPixmap pm = [] {
        QImage img(40, 23, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x55, 0x5B, 0x61), 1.5));
        p.setBrush(QColor(0xF4, 0xF6, 0xF8));
        p.drawRoundedRect(QRectF(1, 1, 38, 21), 5, 5);
        p.end();
        return QPixmap::fromImage(img);
    }();
    return pm;
}

QImage &Target()
{
    static QImage img(200, 60, QImage::Format_ARGB32_Premultiplied);
    return img;
}

void BM_NinePatchSkin(benchmark::State &state)
{
    QPainter p(&Target());
    const QPixmap &skin = Skin();
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i)
            DrawNinePatchBitmap(p, skin, kCentre, 1, kDst);
        benchmark::ClobberMemory();
    }
}

void BM_NinePatchRawDrawPixmap(benchmark::State &state)
{
    QPainter p(&Target());
    const QPixmap &skin = Skin();
    // The same nine pieces, worked out once.
    const double W = 40, H = 23, L = 6, T = 6, R = W - 34, B = H - 17;
    auto ltrb = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); };
    // Corners keep their 6 x 6 size and the rest stretches: the top edge goes from 28 wide in the
    // skin to 188 here (6 to 194). Entry k must describe the same piece as src[k], since the loop
    // pairs them by index.
    const QRectF dst[9] = {
        ltrb(0, T, L, 60 - B),          ltrb(0, 0, L, T),          ltrb(L, 0, 200 - R, T),
        ltrb(200 - R, 0, 200, T),       ltrb(200 - R, T, 200, 60 - B), ltrb(0, 60 - B, L, 60),
        ltrb(L, 60 - B, 200 - R, 60),   ltrb(200 - R, 60 - B, 200, 60), ltrb(L, T, 200 - R, 60 - B)};
    const QRectF src[9] = {
        ltrb(0, T, L, 17),  ltrb(0, 0, L, T),   ltrb(L, 0, 34, T),  ltrb(34, 0, W, T), ltrb(34, T, W, 17),
        ltrb(0, 17, L, H),  ltrb(L, 17, 34, H), ltrb(34, 17, W, H), ltrb(L, T, 34, 17)};
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i)
            for (int k = 0; k < 9; ++k)
                p.drawPixmap(dst[k], skin, src[k]);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_NinePatchSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NinePatchRawDrawPixmap)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    // A platform chosen by the caller wins. The variable has to be set before QApplication is
    // constructed, which is when Qt picks its platform plugin.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    Target().fill(Qt::white);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("ninepatch_vs_raw", "BM_NinePatchSkin", "BM_NinePatchRawDrawPixmap");
    benchmark::Shutdown();
    return 0;
}
