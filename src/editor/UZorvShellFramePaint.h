#pragma once

#include <foundation/UZorvEnums.h>

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

/** What painting the device frame for a page image needs of the page worker. */
struct TShellFramePaintParams
{
    TZorvPlatform Platform = MtMobile;
    /** The frame's insets in their stored form: Right = left + right inset, Bottom = top + bottom. */
    double PadLeft = 0, PadTop = 0, PadRight = 0, PadBottom = 0;
    bool IsShowShellFrame = true;
    bool IsShellFrameDrawDefault = true;
    quint32 FillColor = 0xFF666666;
    quint32 StrokeColor = 0xFF707070;
    bool HasPage = false;
    bool IsLandscape = false;
    QSizeF WorkerSize;
    QString Title;
    QString FontFamily;
    bool IsSketch = false;
    QImage ClosePicture;
};

/** Paints the device frame whose outer rectangle (page pixels) is ARect, scaled by AScale. */
void PaintShellFrame(QPainter &ACanvas, const QRectF &ARect, double AScale, const TShellFramePaintParams &AParams);
