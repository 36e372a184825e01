/*
 * Takes the place of a real paint surface in tests: a painter opened on the device drives the
 * engine, which stores pixmap and image calls as plain data. Painter state arrives separately from
 * the drawing calls, so the engine remembers the latest opacity and smoothing and copies them into
 * each piece. The pieces stay in drawing order and add up over the life of the device.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QVector>

/** A paint device that draws nothing and records every picture drawn on it
 *  (target and source rectangles), so the skin routines can be checked
 *  piece by piece. */
class TRecordingPaintEngine : public QPaintEngine
{
public:
    struct TPiece
    {
        QRectF Dst;
        QRectF Src;
        double Opacity;
        bool Smooth;
    };

    TRecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    /* Only the parts flagged as dirty are read; the others keep the value stored earlier. */
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyOpacity)
            opacity_ = state.opacity();
        if (state.state() & QPaintEngine::DirtyHints)
            smooth_ = state.renderHints() & QPainter::SmoothPixmapTransform;
    }
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &sr) override { Pieces.push_back({r, sr, opacity_, smooth_}); }
    void drawImage(const QRectF &r, const QImage &, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        Pieces.push_back({r, sr, opacity_, smooth_});
    }
    Type type() const override { return QPaintEngine::User; }

    QVector<TPiece> Pieces;

private:
    double opacity_ = 1;
    bool smooth_ = false;
};

class TRecordingPaintDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine_; }
    const QVector<TRecordingPaintEngine::TPiece> &Pieces() const { return engine_.Pieces; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: case PdmHeight: return 1000;
        /* 1000 pixels at 96 dots per inch are about 264 mm, so size and resolution agree. */
        case PdmWidthMM: case PdmHeightMM: return 264;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return 1 * QPaintDevice::devicePixelRatioFScale();
        default: return 0;
        }
    }

private:
    /* Mutable because paintEngine is const in Qt's interface yet has to return a pointer the
       painter can write through. */
    mutable TRecordingPaintEngine engine_;
};
