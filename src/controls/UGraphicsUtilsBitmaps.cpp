/*
 * Paints widgets into pictures, crops, fits, shrinks, turns and mirrors pictures, and draws skins
 * from separately stretched pieces. The control snapshots paint the widget first and cut or fit
 * the wanted part afterwards. The in-place changes draw into a fresh transparent picture and
 * assign it to the argument once the painter has ended, except mirroring, which takes a mirrored
 * copy. The pixmap and image overloads of each skin routine forward to one template, which works
 * out source and destination rectangles and passes them to DrawPiece while a TPieceState holds
 * opacity and sampling.
 */
#include "UGraphicsUtils.h"

#include <QPainter>
#include <QTransform>
#include <QWidget>

#include <climits>
#include <cmath>

namespace {

// A width or height of 0 or less gives a null QImage, as does a failed allocation, so callers can
// test isNull. The fill is needed because QImage leaves new pixels uninitialised.
QImage NewTransparent(int w, int h)
{
    QImage img(std::max(0, w), std::max(0, h), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

int RoundI(double v)
{
    return static_cast<int>(RoundHalfEven(v));
}

int TruncI(double v)
{
    return static_cast<int>(std::trunc(v));
}

QRectF LTRB(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// Bitmaps and pixmaps share one drawing path: the skins are drawn from the
// catalogue's images by the component painters and from cached pixmaps by the
// controls.
inline void DrawPiece(QPainter &p, const QRectF &dst, const QPixmap &src, const QRectF &srcRect)
{
    p.drawPixmap(dst, src, srcRect);
}

inline void DrawPiece(QPainter &p, const QRectF &dst, const QImage &src, const QRectF &srcRect)
{
    p.drawImage(dst, src, srcRect);
}

// Sets opacity and sampling for a run of pieces and puts both back after.
class TPieceState
{
public:
    TPieceState(QPainter &p, double opacity, bool highSpeed)
        : p_(p), opacity_(p.opacity()), smooth_(p.testRenderHint(QPainter::SmoothPixmapTransform))
    {
        // Multiplies into the painter's own opacity instead of replacing it: 0.5 on a painter
        // already at 0.5 draws at 0.25.
        if (opacity != 1)
            p_.setOpacity(opacity_ * opacity);
        // The wanted hint is !highSpeed, so the current one needs changing exactly when it equals
        // highSpeed.
        if (smooth_ == highSpeed)
            p_.setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
    }
    // Runs on early returns too, which NinePatch and ThreePart rely on. The object has to be a
    // named local: an unnamed temporary would put the settings back before the first piece is
    // drawn.
    ~TPieceState()
    {
        p_.setOpacity(opacity_);
        p_.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
    }

private:
    QPainter &p_;
    double opacity_;
    bool smooth_;
};

// C cuts the bitmap into a grid of nine pieces that are laid out in D. The corners belong to the
// top and bottom rows, so npLeft and npRight draw just the stretch between them. With a 30 x 30
// bitmap, C from (10, 10) to (20, 20) and D 100 x 50 at the origin, the left edge takes source
// rows 10 to 20 and fills 0..10 across and 10..40 down.
template <typename TBitmap>
void NinePatch(QPainter &Canvas, const TBitmap &Bitmap, const QRectF &C, double Opacity, const QRectF &D,
               bool DrawCenter, bool ScaleDown, bool Overlap, bool HighSpeed, bool WholeIfSmaller, int Parts)
{
    if (Bitmap.isNull())
        return;
    const double W = Bitmap.width(), H = Bitmap.height();
    const double L = C.left(), T = C.top(), R = W - C.right(), B = H - C.bottom();
    const TPieceState state(Canvas, Opacity, HighSpeed);

    if (WholeIfSmaller && W > D.width() && H > D.height()) {
        DrawPiece(Canvas, D, Bitmap, QRectF(0, 0, W, H));
        return;
    }
    // Each axis shrinks on its own and never grows: a bitmap 40 wide in a destination 20 wide
    // gives 0.5, so a 10 pixel corner is drawn 5 wide.
    const double sx = ScaleDown && W > D.width() ? D.width() / W : 1;
    const double sy = ScaleDown && H > D.height() ? D.height() / H : 1;
    const double o = Overlap ? 1 : 0;
    const double dl = D.left(), dt = D.top(), dr = D.right(), db = D.bottom();

    if ((Parts & npLeft) && L != 0)
        DrawPiece(Canvas, LTRB(dl, dt + T * sy - o, dl + L * sx, db - B * sy + o), Bitmap, LTRB(0, T, L, C.bottom()));

    if ((Parts & npTop) && T != 0) {
        if (L > 0)
            DrawPiece(Canvas, LTRB(dl, dt, dl + L * sx, dt + T * sy), Bitmap, LTRB(0, 0, L, T));
        const QRectF edge = LTRB(dl + L * sx - o, dt, dr - R * sx + o, dt + T * sy);
        // A negative width means that the two corners together are wider than the destination, as
        // with corners of 10 and 10 in a width of 15. The right corner is then left out along with
        // the edge.
        if (edge.width() >= 0) {
            DrawPiece(Canvas, edge, Bitmap, LTRB(L, 0, C.right(), T));
            DrawPiece(Canvas, LTRB(dr - R * sx, dt, dr, dt + T * sy), Bitmap, LTRB(C.right(), 0, W, T));
        }
    }

    if ((Parts & npRight) && R != 0 && dr - R * sx >= 0)
        DrawPiece(Canvas, LTRB(dr - R * sx, dt + T * sy - o, dr, db - B * sy + o), Bitmap,
                  LTRB(C.right(), T, W, C.bottom()));

    if ((Parts & npBottom) && B != 0) {
        const double y = db - B * sy - (C.bottom() != 0 ? o : 0);
        DrawPiece(Canvas, LTRB(dl, y, dl + L * sx, db), Bitmap, LTRB(0, C.bottom(), L, H));
        const QRectF edge = LTRB(dl + L * sx - o, y, dr - R * sx + o, db);
        if (edge.width() >= 0) {
            DrawPiece(Canvas, edge, Bitmap, LTRB(L, C.bottom(), C.right(), H));
            DrawPiece(Canvas, LTRB(dr - R * sx, y, dr, db), Bitmap, LTRB(C.right(), C.bottom(), W, H));
        }
    }

    if (DrawCenter) {
        // The centre comes last and does not depend on Parts. Its left side is truncated and its
        // right side rounded to whole pixels, while top and bottom keep their fractions: 10.6 to
        // 89.2 without overlap becomes 10 to 89.
        const QRectF c = NinePatchCenterRect(C, D, QSizeF(W, H));
        DrawPiece(Canvas, LTRB(std::trunc(c.left() - o), c.top() - o, RoundHalfEven(c.right() + o), c.bottom() + o),
                  Bitmap, C);
    }
}

// S and E are cut positions in bitmap pixels along the stretched axis, which is y when Vertical
// and x otherwise. Across that axis each piece fills the whole destination.
template <typename TBitmap>
void ThreePart(QPainter &Canvas, const TBitmap &Bitmap, const QRectF &DstRect, double S, double E, bool Vertical,
               double Opacity, bool AnchorEnd)
{
    if (Bitmap.isNull())
        return;
    const double W = Bitmap.width(), H = Bitmap.height();
    QRectF D = DstRect;
    if (D.width() <= 0)
        D.setWidth(W);
    if (D.height() <= 0)
        D.setHeight(H);
    const double dl = D.left(), dt = D.top(), dr = D.right(), db = D.bottom();
    const TPieceState state(Canvas, Opacity, true);

    if (S == -1) {
        DrawPiece(Canvas, D, Bitmap, QRectF(0, 0, W, H));
        return;
    }
    if (E <= S) {
        if (!Vertical) {
            // With W = 30, S = 10 and a destination of 0..100, the start piece fills 0..10 and the
            // remaining 20 source pixels stretch over 10..100. With AnchorEnd the end piece keeps
            // its 20 pixels at 80..100 and the first 10 stretch over 0..80.
            const QRectF first = LTRB(0, 0, S, H), second = LTRB(S, 0, W, H);
            if (AnchorEnd) {
                DrawPiece(Canvas, LTRB(dl, dt, dr - (W - S), db), Bitmap, first);
                DrawPiece(Canvas, LTRB(dr - (W - S), dt, dr, db), Bitmap, second);
            } else {
                DrawPiece(Canvas, LTRB(dl, dt, dl + S, db), Bitmap, first);
                DrawPiece(Canvas, LTRB(dl + S, dt, dr, db), Bitmap, second);
            }
        } else {
            const QRectF first = LTRB(0, 0, W, S), second = LTRB(0, S, W, H);
            if (AnchorEnd) {
                DrawPiece(Canvas, LTRB(dl, dt, dr, db - (H - S)), Bitmap, first);
                DrawPiece(Canvas, LTRB(dl, db - (H - S), dr, db), Bitmap, second);
            } else {
                DrawPiece(Canvas, LTRB(dl, dt, dr, dt + S), Bitmap, first);
                DrawPiece(Canvas, LTRB(dl, dt + S, dr, db), Bitmap, second);
            }
        }
        return;
    }
    // The middle overlaps each end by a pixel so that no seam shows.
    if (!Vertical) {
        DrawPiece(Canvas, LTRB(dl, dt, dl + S, db), Bitmap, LTRB(0, 0, S, H));
        // With W = 30, S = 10, E = 20 and a destination of 0..100 the middle covers 9..91. It is
        // painted over the last pixel of the start piece, and the end piece is then painted over
        // 90..91.
        DrawPiece(Canvas, LTRB(dl + S - 1, dt, dr - (W - E) + 1, db), Bitmap, LTRB(S, 0, E, H));
        DrawPiece(Canvas, LTRB(dr - (W - E), dt, dr, db), Bitmap, LTRB(E, 0, W, H));
    } else {
        DrawPiece(Canvas, LTRB(dl, dt, dr, dt + S), Bitmap, LTRB(0, 0, W, S));
        DrawPiece(Canvas, LTRB(dl, dt + S - 1, dr, db - (H - E) + 1), Bitmap, LTRB(0, S, W, E));
        DrawPiece(Canvas, LTRB(dl, db - (H - E), dr, db), Bitmap, LTRB(0, E, W, H));
    }
}

// Copies the whole-pixel rectangle r of src to (0, 0) of a new transparent
// picture of size w x h.
QImage CopyRect(const QImage &src, const QRect &r, int w, int h, double scale)
{
    QImage out = NewTransparent(w, h);
    QImage part = src.copy(r);
    // Both pictures need ratio 1 while drawing so that one source pixel lands on one target pixel;
    // a part left at ratio 2 would come out at half size. The wanted ratio is therefore set on out
    // after the painter has ended.
    part.setDevicePixelRatio(1);
    {
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), part);
    }
    out.setDevicePixelRatio(scale);
    return out;
}

} // namespace

// ---------------------------------------------------------------- recolouring

QImage CreateContrastBitmap(const QImage &Bitmap, quint32 BackColor)
{
    return CreateRecoloredBitmap(Bitmap, IsLightColor(BackColor) ? 0xFF000000u : 0xFFFFFFFFu);
}

// ---------------------------------------------------------------- snapshots

QImage RenderControlToBitmap(QWidget *Control, const QRectF &Rect, quint32 BackColor, double Scale)
{
    try {
        if (!Control || Scale <= 0)
            return QImage();
        QImage img(RoundI(Scale * Control->width()), RoundI(Scale * Control->height()),
                   QImage::Format_ARGB32_Premultiplied);
        if (img.isNull())
            return QImage();
        // Set before the painter is created, so that render works in control coordinates and still
        // fills all device pixels: a control 200 wide at Scale 1.5 is painted on 300 pixels.
        img.setDevicePixelRatio(Scale);
        img.fill(QColor::fromRgba(BackColor));
        {
            QPainter p(&img);
            // DrawWindowBackground is left out of the flags, so BackColor shows wherever the
            // control and its children paint nothing.
            Control->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        const QRectF r = ScaleRectF(Rect, Scale);
        if (!r.isNull() && r != QRectF(Control->rect())) {
            // QRect counts its right and bottom as the last pixel inside, hence the - 1: an area
            // from 10 to 30 becomes 10..29, which is 20 pixels wide.
            const QRect whole(QPoint(TruncI(r.left()), TruncI(r.top())),
                              QPoint(TruncI(r.right()) - 1, TruncI(r.bottom()) - 1));
            return CopyRect(img, whole, TruncI(r.width()), TruncI(r.height()), Scale);
        }
        return img;
    } catch (...) {
        return QImage();
    }
}

QImage MakeControlSnapshot(QWidget *Control, const QRectF &Rect, const QSizeF &TargetSize, quint32 BackColor,
                           double Scale)
{
    try {
        if (!Control || Rect.isNull())
            return QImage();
        if (TargetSize.width() <= 0 || TargetSize.height() <= 0) {
            const QImage full = RenderControlToBitmap(Control, QRectF(), BackColor, Scale);
            if (full.isNull())
                return QImage();
            QRectF r = ScaleRectF(Rect, Scale);
            // Whatever lies outside the control is dropped, not padded: -20..100 in a picture 80
            // wide becomes 0..80. A part wholly outside ends up with a width or height of 0 or
            // less and gives a null image below.
            r.setLeft(std::max(0.0, r.left()));
            r.setTop(std::max(0.0, r.top()));
            r.setRight(std::min<double>(full.width(), r.right()));
            r.setBottom(std::min<double>(full.height(), r.bottom()));
            const int w = TruncI(r.right() - r.left()), h = TruncI(r.bottom() - r.top());
            if (w <= 0 || h <= 0)
                return QImage();
            return CopyRect(full, QRect(TruncI(r.left()), TruncI(r.top()), w, h), w, h, Scale);
        }
        // With a target size Scale plays no part, and Rect is read as it stands, in the
        // screenshot's own pixels.
        const QImage shot = MakeScreenshotWithNotScenceScale(Control);
        return FitBitmapRect(shot, Rect, TargetSize);
    } catch (...) {
        return QImage();
    }
}

QImage SnapshotControls(const QList<QWidget *> &Controls)
{
    if (Controls.isEmpty() || !Controls.first())
        return QImage();
    try {
        // The first control's pixel ratio applies to the whole picture. Every entry is
        // dereferenced, so the list must hold no null controls.
        const double scale = Controls.first()->devicePixelRatioF();
        double l = 2147483648.0, t = 2147483648.0, r = 0, b = 0;
        for (const QWidget *c : Controls) {
            // Positions are relative to each control's parent, so the joint bounds make sense just
            // for controls that share one.
            l = std::min<double>(l, c->x());
            t = std::min<double>(t, c->y());
            r = std::max<double>(r, c->x() + c->width());
            b = std::max<double>(b, c->y() + c->height());
        }
        QImage img = NewTransparent(RoundI((r - l) * scale), RoundI((b - t) * scale));
        if (img.isNull())
            return QImage();
        img.setDevicePixelRatio(scale);
        QPainter p(&img);
        // Painting follows the list order, so a later control covers an earlier one. For controls
        // at x 10 and 40, both 20 wide, l is 10, the picture is 50 wide and the second control
        // lands at 30.
        for (QWidget *c : Controls)
            c->render(&p, QPoint(TruncI(c->x() - l), TruncI(c->y() - t)), QRegion(), QWidget::DrawChildren);
        return img;
    } catch (...) {
        return QImage();
    }
}

// ---------------------------------------------------------------- fitting and cropping

QImage FitBitmapRect(const QImage &Bitmap, const QRectF &SrcRect, const QSizeF &TargetSize)
{
    if (Bitmap.isNull() || Bitmap.width() == 0 || Bitmap.height() == 0 || TargetSize.width() * TargetSize.height() <= 0 ||
        SrcRect.height() <= 0)
        return QImage();
    const double tw = TargetSize.width(), th = TargetSize.height();
    QImage out = NewTransparent(RoundI(tw), RoundI(th));
    const double ratio = SrcRect.width() / SrcRect.height();
    QRectF dst;
    if (ratio <= 1) {
        const double dw = RoundHalfEven(ratio * th);
        dst = QRectF((tw - dw) / 2, 0, dw, th);
    } else {
        const double dh = RoundHalfEven(tw / ratio);
        dst = QRectF(0, (th - dh) / 2, tw, dh);
    }
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(dst, Bitmap, SrcRect);
    return out;
}

QImage CreateFittedBitmap(const QImage &Bitmap, const QSizeF &Size)
{
    if (Bitmap.isNull() || Bitmap.width() == 0 || Bitmap.height() == 0)
        return QImage();
    // The tighter side decides, and a factor of 1 or more is ignored: 200 x 100 in 50 x 50 is
    // drawn 50 x 25 at (0, 12.5), while 10 x 10 keeps its size and sits at (20, 20).
    const double s = std::min(Size.width() / Bitmap.width(), Size.height() / Bitmap.height());
    const double w = s < 1 ? Bitmap.width() * s : Bitmap.width();
    const double h = s < 1 ? Bitmap.height() * s : Bitmap.height();
    QImage out = NewTransparent(RoundI(Size.width()), RoundI(Size.height()));
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF((Size.width() - w) / 2, (Size.height() - h) / 2, w, h), Bitmap,
                QRectF(0, 0, Bitmap.width(), Bitmap.height()));
    return out;
}

QImage CropBitmap(const QImage &Bitmap, const QRectF &Rect)
{
    // The result has the size of Rect even for a null Bitmap and then stays transparent; a Rect
    // that rounds to no width or height gives a null image.
    QImage out = NewTransparent(RoundI(Rect.width()), RoundI(Rect.height()));
    if (Bitmap.isNull() || out.isNull())
        return out;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(0, 0, Rect.width(), Rect.height()), Bitmap, Rect);
    return out;
}

// ---------------------------------------------------------------- in-place changes

void ShrinkBitmapToSize(QImage &Bitmap, const QSizeF &Size, bool KeepAspect)
{
    if (Bitmap.isNull() || Bitmap.width() * Bitmap.height() == 0)
        return;
    int w = Bitmap.width(), h = Bitmap.height();
    if (KeepAspect) {
        // A factor of 1 or more means that the picture already fits; 200 x 100 into 50 x 50 gives
        // 0.25 and a result of 50 x 25.
        const double s = std::min(Size.width() / w, Size.height() / h);
        if (s >= 1)
            return;
        w = RoundI(w * s);
        h = RoundI(h * s);
    } else {
        const int nw = w > Size.width() ? RoundI(Size.width()) : w;
        const int nh = h > Size.height() ? RoundI(Size.height()) : h;
        if (nw == w && nh == h)
            return;
        w = nw;
        h = nh;
    }
    QImage out = NewTransparent(w, h);
    {
        // The block ends the painter before out is assigned to Bitmap, so the shared pixels are no
        // longer being painted on.
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, w, h), Bitmap, QRectF(0, 0, Bitmap.width(), Bitmap.height()));
    }
    Bitmap = out;
}

void MakeSquareBitmap(QImage &Bitmap, int MaxSide)
{
    if (Bitmap.isNull())
        return;
    ShrinkBitmapToSize(Bitmap, QSizeF(std::min(Bitmap.width(), MaxSide), std::min(Bitmap.height(), MaxSide)), true);
    const int side = std::max(Bitmap.width(), Bitmap.height());
    QImage out = NewTransparent(side, side);
    {
        QPainter p(&out);
        // Integer halves keep the picture on whole pixels: 50 x 25 on a side of 50 is placed at y
        // 12, with 12 rows free above and 13 below.
        p.drawImage(QPoint((side - Bitmap.width()) / 2, (side - Bitmap.height()) / 2), Bitmap);
    }
    Bitmap = out;
}

void RotateBitmap(QImage &Bitmap, double AngleDegrees)
{
    if (AngleDegrees == 0 || Bitmap.isNull())
        return;
    QTransform m;
    m.rotate(AngleDegrees);
    // QTransform applies the call made last first, so the picture's middle moves to the origin and
    // is then turned around it.
    m.translate(-Bitmap.width() / 2.0, -Bitmap.height() / 2.0);
    const QRectF bounds = m.mapRect(QRectF(0, 0, Bitmap.width(), Bitmap.height()));
    // The turned bounds are centred on the origin, so moving them by half their size brings their
    // top left corner to (0, 0). A 100 x 50 picture at 90 degrees gives 50 x 100.
    QTransform draw = m * QTransform::fromTranslate(bounds.width() / 2, bounds.height() / 2);
    QImage out = NewTransparent(TruncI(bounds.width()), TruncI(bounds.height()));
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(draw);
        p.drawImage(QPointF(0, 0), Bitmap);
    }
    Bitmap = out;
}

void FlipBitmap(QImage &Bitmap, int Mode)
{
    if (Bitmap.isNull() || Bitmap.width() * Bitmap.height() == 0 || Mode == 0)
        return;
    // Modes other than 1 and 2 leave the picture as it is.
    if (Mode == 1)
        Bitmap = Bitmap.mirrored(true, false);
    else if (Mode == 2)
        Bitmap = Bitmap.mirrored(false, true);
}

// ---------------------------------------------------------------- skins

void DrawNinePatchBitmap(QPainter &Canvas, const QPixmap &Bitmap, const QRectF &CenterRect, double Opacity,
                         const QRectF &DstRect, bool DrawCenter, bool ScaleDown, bool Overlap, bool HighSpeed,
                         bool WholeIfSmaller, int Parts)
{
    NinePatch(Canvas, Bitmap, CenterRect, Opacity, DstRect, DrawCenter, ScaleDown, Overlap, HighSpeed,
              WholeIfSmaller, Parts);
}

void DrawNinePatchBitmap(QPainter &Canvas, const QImage &Bitmap, const QRectF &CenterRect, double Opacity,
                         const QRectF &DstRect, bool DrawCenter, bool ScaleDown, bool Overlap, bool HighSpeed,
                         bool WholeIfSmaller, int Parts)
{
    NinePatch(Canvas, Bitmap, CenterRect, Opacity, DstRect, DrawCenter, ScaleDown, Overlap, HighSpeed,
              WholeIfSmaller, Parts);
}

void DrawThreePartBitmap(QPainter &Canvas, const QPixmap &Bitmap, const QRectF &DstRect, double StartPos,
                         double EndPos, bool Vertical, double Opacity, bool AnchorEnd)
{
    ThreePart(Canvas, Bitmap, DstRect, StartPos, EndPos, Vertical, Opacity, AnchorEnd);
}

void DrawThreePartBitmap(QPainter &Canvas, const QImage &Bitmap, const QRectF &DstRect, double StartPos,
                         double EndPos, bool Vertical, double Opacity, bool AnchorEnd)
{
    ThreePart(Canvas, Bitmap, DstRect, StartPos, EndPos, Vertical, Opacity, AnchorEnd);
}

// Keeps the border thicknesses at full size around the centre: a 30 x 30 bitmap with its centre
// from 10 to 20 both ways, drawn into 100 x 50 at the origin, gives (10, 10) to (90, 40). A
// destination smaller than the borders gives a negative width or height.
QRectF NinePatchCenterRect(const QRectF &CenterRect, const QRectF &DstRect, const QSizeF &BitmapSize)
{
    return LTRB(DstRect.left() + CenterRect.left(), DstRect.top() + CenterRect.top(),
                DstRect.right() - (BitmapSize.width() - CenterRect.right()),
                DstRect.bottom() - (BitmapSize.height() - CenterRect.bottom()));
}
