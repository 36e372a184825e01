#pragma once

#include <foundation/HalvikTypes.h>
#include <foundation/UColorUtils.h>
#include <foundation/UGlobalTypes.h>
#include <foundation/ZvValueForms.h>
#include <foundation_ui/ZvUiHelpers.h>

#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QWidget;

/**
 * Drawing helpers of the own controls, the colour pickers, the component
 * painters and the editor: colours (the headless part lives in
 * foundation/UColorUtils.h), rectangle arithmetic with pixel snapping,
 * widget geometry, text measuring and layout, crisp lines and rounded
 * rectangles, and the bitmap routines with the nine-patch and three-part
 * skin drawing.
 *
 * A "canvas" is a QPainter, a "control" a QWidget, a "bitmap" a QImage (the
 * skin routines also take a QPixmap). The colour the canvas writes text in
 * is the painter's pen colour.
 */

// ---------------------------------------------------------------- colours

/** The painter's brush becomes a linear gradient over the filled area
 *  (object bounding mode) running in the gradient's angle: 0 left to right,
 *  90 top to bottom, 180 right to left; an angle above 180 swaps the colours
 *  and runs 180 degrees less. A negative angle or one above 360 gives start
 *  and stop (0, 0). */
void ApplyGradientAngle(QPainter &Canvas, const TFillGradient &Gradient);
/** The gradient ApplyGradientAngle sets. */
QLinearGradient GradientFromAngle(const TFillGradient &Gradient);

// ---------------------------------------------------------------- rectangles and points

QRectF ScaleRectF(const QRectF &Rect, double Scale);
QRectF ShrinkRectByOne(const QRectF &Rect);
void DeflateRectF(QRectF &Rect, double Amount);
/** Adds DW to the width and DH to the height; left and top stay. */
void GrowRectSize(QRectF &Rect, double DW, double DH);
/** Width and height rounded, then moved to the rounded left and top (halves to even). */
void RoundRectF(QRectF &Rect);
/** Left and top become n + 0.5, n the rounded value when the fraction is
 *  above 0.5 and the truncated one otherwise (10.2 gives 10.5, 10.7 gives
 *  11.5); right and bottom stay. */
QRectF SnapRectToHalfPixel(const QRectF &Rect);
/** Top and bottom rounded (halves to even), left and right kept, then inset
 *  by 0.5 on every side. */
QRectF AlignRectForStroke(const QRectF &Rect);
/** Both coordinates rounded with RoundHalfUp. */
void RoundPointF(QPointF &Point);

// ---------------------------------------------------------------- controls and coordinates

/** "Absolute" coordinates are those of the control's window (form). */
void SetControlBoundsRect(QWidget *Control, const QRectF &Rect);
QRectF GetControlBoundsRect(const QWidget *Control);
QRectF AbsoluteToLocalRect(const QWidget *Control, const QRectF &Rect);
QRectF LocalToAbsoluteRect(const QWidget *Control, const QRectF &Rect);
QRectF GetControlAbsoluteRect(const QWidget *Control);
QPointF LocalToScreenPoint(const QWidget *Form, const QWidget *Control, const QPointF &Point);
QPointF ScreenToLocalPoint(const QWidget *Form, const QWidget *Control, const QPointF &ScreenPoint);
/** floor(min(width, height) / 2). */
int GetMaxCornerRadius(const QWidget *Control);
/** A control with children takes the largest bottom edge of its visible
 *  child widgets as its height (0 when none is visible). */
void FitHeightToChildren(QWidget *Control);

// ---------------------------------------------------------------- text

enum class TTextAlign { Center, Leading, Trailing };
enum class TTextTrimming { None, Character, Word };
enum TFillTextFlag { ftRightToLeft = 0x1 };

/** The font size the text routines work with: pixels when the font is set in
 *  pixels, else its point size. */
double CanvasFontSize(const QPainter &Canvas);

/** 0 for an empty text, else ceil(text width) + ceil(font size / 3). */
double GetTextWidthWithMargin(const QPainter &Canvas, const QString &Text);

/** The size a text takes when wrapped to MaxWidth: every line (a blank one
 *  measured as "jp") wrapped in MaxWidth - 10; the last line measured once
 *  more in MaxWidth - 5; both rounded up. A blank text gives (0, 0);
 *  MaxWidth of 0 or less raises EHalvikError "Width is too small!". */
void MeasureMultilineText(const QPainter &Canvas, const QString &Text, QSizeF &Size, double MaxWidth);

/** Draws Text laid out in Rect with the canvas font and pen colour. */
void DrawTextLayout(QPainter &Canvas, const QRectF &Rect, const QString &Text, bool WordWrap, double Opacity,
                    int Flags, TTextAlign HorzAlign, TTextAlign VertAlign, TTextTrimming Trimming);

// ---------------------------------------------------------------- shapes

/** Fills Rect with rounded corners in FillColor; with DrawBorder strokes the
 *  border (2 pixels wide when ThickBorder, else 1) on the rectangle inset by
 *  half that width. Both at Opacity. */
void FillRoundRectWithBorder(QPainter &Canvas, const QRectF &Rect, quint32 BorderColor, double Radius, double Opacity,
                             quint32 FillColor, bool DrawBorder, bool ThickBorder);

/** A crisp horizontal or vertical line: the ends rounded half up and shifted
 *  by half the width so the stroke covers whole pixel rows or columns. */
void DrawPixelLine(QPainter &Canvas, quint32 Color, bool Thick, double X1, double Y1, double X2, double Y2,
                   double Opacity, bool Horizontal);

/** Moves the path so its bounds start at (0, 0), then rotates it about the
 *  origin (positive angles turn clockwise on screen). */
void RotatePathData(QPainterPath &PathData, int AngleDegrees);

// ---------------------------------------------------------------- border sides

/** Which sides of a border are drawn; text form "L|T|R|B" with "-1" for a
 *  visible and "0" for a hidden side. */
class TRectangleBorderMode : public QObject, public TCommonInterfaced, public IUndoObject
{
    // A QObject so that a component can publish it as an object-valued property, as it does its ranges.
    Q_OBJECT
public:
    explicit TRectangleBorderMode(QObject *AOwner = nullptr) : QObject(AOwner) {}

    bool IsLeftVisible = true;
    bool IsTopVisible = true;
    bool IsRightVisible = true;
    bool IsBottomVisible = true;

    bool IsAllCorners() const;
    QVariant ToValue() const override;
    /** An empty or null value changes nothing; fewer than four parts or a
     *  part that is not a Boolean text leaves all four flags as they were. */
    void ParseValue(const QVariant &Value) override;
    /** Not supported: always raises "UnKnown Error.". */
    [[noreturn]] QString ToString() const;
};

// ---------------------------------------------------------------- bitmaps

/** CreateRecoloredBitmap in black over a light BackColor, else in white. */
QImage CreateContrastBitmap(const QImage &Bitmap, quint32 BackColor);

/** The control painted at Scale over BackColor; a non-zero Rect (in control
 *  coordinates) that differs from the control's rectangle crops the result.
 *  A null image when anything fails. */
QImage RenderControlToBitmap(QWidget *Control, const QRectF &Rect, quint32 BackColor, double Scale);
/** A part of a control as a picture: a zero Rect gives a null image; without
 *  a target size the part at Scale, else the part fitted into TargetSize. */
QImage MakeControlSnapshot(QWidget *Control, const QRectF &Rect, const QSizeF &TargetSize, quint32 BackColor,
                           double Scale);
/** The controls painted together (each at its place within their joint
 *  bounds, in parent coordinates) on a transparent picture; null for none. */
QImage SnapshotControls(const QList<QWidget *> &Controls);

/** SrcRect of Bitmap aspect-fitted and centred in a picture of TargetSize
 *  (small sources are enlarged); null for an empty bitmap or target. */
QImage FitBitmapRect(const QImage &Bitmap, const QRectF &SrcRect, const QSizeF &TargetSize);
/** Bitmap shrunk (never enlarged) to fit Size and centred in a picture of Size. */
QImage CreateFittedBitmap(const QImage &Bitmap, const QSizeF &Size);
/** The part Rect of Bitmap. */
QImage CropBitmap(const QImage &Bitmap, const QRectF &Rect);

/** Shrinks Bitmap in place to fit Size (keeping the aspect), or clamps each
 *  larger side to Size; a bitmap that already fits is left alone. */
void ShrinkBitmapToSize(QImage &Bitmap, const QSizeF &Size, bool KeepAspect);
/** Shrinks to at most MaxSide, then centres the picture on a transparent square. */
void MakeSquareBitmap(QImage &Bitmap, int MaxSide);
/** Turns the picture by the angle (clockwise), growing it to hold the whole. */
void RotateBitmap(QImage &Bitmap, double AngleDegrees);
/** Mode 1 mirrors left-right, 2 top-bottom, 0 nothing. */
void FlipBitmap(QImage &Bitmap, int Mode);

/** Parts of a nine-patch: top row, left edge, bottom row, right edge. */
enum TNinePatchPart { npTop = 1, npLeft = 2, npBottom = 4, npRight = 8, npAllEdges = 15 };

/** Draws a skin picture into DstRect: corners at natural size, edges and
 *  centre stretched. CenterRect is the stretchable centre in bitmap pixels;
 *  ScaleDown shrinks the corners when the destination is smaller than the
 *  picture; Overlap extends edges and centre by a pixel so no seam shows;
 *  HighSpeed draws without smoothing; WholeIfSmaller draws the whole picture
 *  stretched when the destination is smaller both ways; Parts picks the
 *  edges (TNinePatchPart), DrawCenter adds the centre. */
void DrawNinePatchBitmap(QPainter &Canvas, const QPixmap &Bitmap, const QRectF &CenterRect, double Opacity,
                         const QRectF &DstRect, bool DrawCenter = true, bool ScaleDown = false, bool Overlap = false,
                         bool HighSpeed = true, bool WholeIfSmaller = false, int Parts = npAllEdges);
void DrawNinePatchBitmap(QPainter &Canvas, const QImage &Bitmap, const QRectF &CenterRect, double Opacity,
                         const QRectF &DstRect, bool DrawCenter = true, bool ScaleDown = false, bool Overlap = false,
                         bool HighSpeed = true, bool WholeIfSmaller = false, int Parts = npAllEdges);

/** Stretches a picture along one axis: StartPos -1 stretches it whole; with
 *  EndPos <= StartPos it is cut in two at StartPos (AnchorEnd keeps the end
 *  piece at natural size, else the start piece); otherwise the middle
 *  StartPos..EndPos stretches between two natural ends. A destination width
 *  or height of 0 or less takes the picture's. Always without smoothing. */
void DrawThreePartBitmap(QPainter &Canvas, const QPixmap &Bitmap, const QRectF &DstRect, double StartPos,
                         double EndPos, bool Vertical, double Opacity, bool AnchorEnd = false);
void DrawThreePartBitmap(QPainter &Canvas, const QImage &Bitmap, const QRectF &DstRect, double StartPos,
                         double EndPos, bool Vertical, double Opacity, bool AnchorEnd = false);

/** Where the stretchable centre of a nine-patch lands in DstRect (insets unscaled). */
QRectF NinePatchCenterRect(const QRectF &CenterRect, const QRectF &DstRect, const QSizeF &BitmapSize);
