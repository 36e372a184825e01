#pragma once

#include <foundation/UZorvEnums.h>

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <functional>

class QPainter;

/**
 * A mobile device drawn in vector form around its screen, at any size, portrait
 * or landscape: body, screen, buttons, speaker, camera, the Android soft keys and
 * a status bar. The vector device frames paint one inside their bounds.
 */
class TShellBox
{
public:
    enum TShellType { stAndroid, stIOS, stTablet, stIPad };
    enum TScreenBorderStretchMode { bmDifferent, bmEquality, bmFiexd };

    /** Where the parts of a shell fall, from its size and settings alone. */
    struct TGeometry
    {
        double A = 1, B = 1;   ///< across and along scales
        double A1 = 1, B1 = 1; ///< the same, at most 1
        double K = 1;          ///< corner radius scale
        QRectF Screen;         ///< the whole screen
        QRectF Band;           ///< the status bar band (empty without one)
        QRectF ScreenRect;     ///< the screen below the status bar
    };
    static TGeometry Geometry(QSizeF ASize, TShellType AType, TDirection ADirection,
                              TScreenBorderStretchMode AMode, bool AShowStatusBar);
    /** The design size of the type, portrait. */
    static QSizeF GetShellDesignSize(TShellType AType);

    TShellType ShellType = stAndroid;
    TDirection Direction = SmHori;
    quint32 BorderColor = 0xFF5A5E5F;
    quint32 ContentColor = 0xFFFFFFFF;
    bool ShowStatusBar = true;
    std::function<void(TShellBox *)> OnContentPainting;

    quint32 FillColor() const { return FFillColor; }
    /** Light fills give grey $FF808080 buttons, dark ones $FF999999. */
    void SetFillColor(quint32 AValue);
    quint32 ButtonColor() const { return FButtonColor; }

    QSizeF Size() const { return FSize; }
    void SetSize(QSizeF ASize) { FSize = ASize; }
    /** The content area below the status bar (as the last paint left it; known before one too). */
    QRectF ScreenRect() const;

    void Paint(QPainter &ACanvas);
    /** A shell of AType at design margins around a content picture of that size; OutBitmap made when null. */
    void PaintToBitmap(QSizeF AContentSize, const QImage &AContentBitmap, QImage &AOutBitmap, TShellType AShellType);

private:
    void PaintAndroidKeys(QPainter &ACanvas, const QRectF &AStrip, double ASa, double ASb);
    void PaintBand(QPainter &ACanvas, const TGeometry &AGeo, double AScale, bool AIos);

    quint32 FFillColor = 0xFF040000;
    quint32 FButtonColor = 0xFF5A5E5F;
    QSizeF FSize;
    TScreenBorderStretchMode FStretchMode = bmDifferent;
};

/** The two status bars: fixed sample content in R on colour AColor, nothing beyond its scale-1 size. */
void DrawIOSStatusBar(QPainter &ACanvas, const QRectF &R, quint32 AColor, double AScale, double AOpacity);
void DrawAndroidStatusBar(QPainter &ACanvas, const QRectF &R, quint32 AColor, double AScale, double AOpacity);
