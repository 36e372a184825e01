/*
 * Keeps freehand strokes in two forms, a list of points for drawing and the text made from that
 * list, which goes into the page's XML and into undo steps. New text or new points replace both
 * forms and drop the cached picture; the next PrepareDraw renders it again and DrawContent copies
 * it out. Editing lays a board widget over the page's viewport, which gathers points in its own
 * units and hands them back on commit. Undo recording is switched off when the board opens, and
 * the commit, the board's closing, ExitEdit and the destructor are the places that switch it on
 * again.
 */
#include "UZorvComGraffiti.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvComEditorHooks.h>
#include <components/UZorvKeptXml.h>
#include <document/UZorvComModels.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <controls/UAppRes.h>
#include <controls/UCustomToolbar.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

/** The invariant number in [ABegin, AEnd) without surrounding blanks; false when it is not one. */
bool ReadNumber(const QChar *ABegin, const QChar *AEnd, float &AOut)
{
    // The blanks are taken off by hand because std::from_chars does not skip them, and one left at
    // the end would fail the test below that the whole text was used.
    while (ABegin < AEnd && ABegin->isSpace())
        ++ABegin;
    while (AEnd > ABegin && (AEnd - 1)->isSpace())
        --AEnd;
    char buf[64];
    const qsizetype n = AEnd - ABegin;
    // An empty field and one of 64 or more characters are refused, so the copy below stays inside
    // the buffer.
    if (n <= 0 || n >= qsizetype(sizeof buf))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = ABegin[i].unicode();
        // This has to come before the narrowing to char: U+0131 would lose its upper byte and turn
        // into 0x31, the digit 1.
        if (c > 0x7F)
            return false;
        buf[i] = char(c);
    }
    // The whole field must be used, so "1.5x" is refused although 1.5 was already written to AOut.
    // The last test is needed because from_chars also accepts "inf" and "nan".
    const auto r = std::from_chars(buf, buf + n, AOut);
    return r.ec == std::errc() && r.ptr == buf + n && std::isfinite(AOut);
}

/** The fields of a piece's inside, split at commas (at most three read). */
bool ReadFields(const QChar *ABegin, const QChar *AEnd, TGraffitiPoint &AOut)
{
    const QChar *fields[3] = {ABegin, nullptr, nullptr};
    // Each end starts as the end of the piece, so the last field needs no comma after it.
    const QChar *fieldEnds[3] = {AEnd, AEnd, AEnd};
    int count = 1;
    for (const QChar *p = ABegin; p < AEnd && count <= 3; ++p)
        if (*p == u',') {
            // A third comma only closes the type field, and the rest is ignored: "1,2,1,9" gives x
            // 1, y 2 and type 1.
            fieldEnds[count - 1] = p;
            if (count == 3)
                break;
            fields[count++] = p + 1;
        }
    if (count < 3)
        return false;
    // The type decides whether the piece counts at all: without a whole number there the point is
    // refused, while a bad coordinate below only becomes 0.
    bool ok = false;
    const int type = QStringView(fields[2], fieldEnds[2]).trimmed().toInt(&ok);
    if (!ok)
        return false;
    AOut.CoordinateType = type;
    // The zero is assigned even though the field may look untouched, as a failed ReadNumber can
    // leave part of a number in X.
    if (!ReadNumber(fields[0], fieldEnds[0], AOut.X))
        AOut.X = 0;
    if (!ReadNumber(fields[1], fieldEnds[1], AOut.Y))
        AOut.Y = 0;
    return true;
}

/** One piece "(x,y,type)"; every bracket inside is dropped before the fields are read. */
bool ReadPiece(const QChar *ABegin, const QChar *AEnd, TGraffitiPoint &AOut)
{
    // The length is tested first, so an empty piece is not read from. A piece with a blank before
    // "(" or after ")" is refused as well.
    if (AEnd - ABegin < 2 || *ABegin != u'(' || *(AEnd - 1) != u')')
        return false;
    const QChar *inner = ABegin + 1, *innerEnd = AEnd - 1;
    for (const QChar *p = inner; p < innerEnd; ++p)
        if (*p == u'(' || *p == u')') {
            // The copy is made only when a stray bracket is found; "((1,2),1)" is read as "1,2,1".
            // ReadFields works on pointers into this string, which lives until the call has
            // returned.
            QString cleaned(inner, innerEnd - inner);
            cleaned.remove(u'(').remove(u')');
            return ReadFields(cleaned.constData(), cleaned.constData() + cleaned.size(), AOut);
        }
    return ReadFields(inner, innerEnd, AOut);
}

QString NumberText(float AValue)
{
    // Fifteen significant digits are more than the nine a float needs to come back unchanged from
    // text. The 'g' form may write an exponent, which ReadNumber also accepts.
    return QString::number(double(WritableNumber(AValue)), 'g', 15);
}

} // namespace

QList<TGraffitiPoint> ParseGraffitiPoints(const QString &AText)
{
    QList<TGraffitiPoint> points;
    if (AText.isEmpty())
        return points;
    // Only a guess at the number of points, at about ten characters each; a wrong guess costs
    // memory or time, not points.
    points.reserve(AText.size() / 10);
    int skipped = 0;
    const QChar *p = AText.constData(), *end = p + AText.size();
    // The test is <= so that the piece after a final "|" is visited too. It is empty, and empty
    // pieces are dropped without being counted as skipped, so "(1,2,1)|" gives one point and no
    // log line.
    while (p <= end) {
        const QChar *bar = p;
        while (bar < end && *bar != u'|')
            ++bar;
        TGraffitiPoint pt;
        if (ReadPiece(p, bar, pt))
            points << pt;
        else if (bar > p)
            ++skipped;
        p = bar + 1;
    }
    // One line is logged for the whole list, so a badly damaged text does not flood the log.
    if (skipped > 0)
        WriteLog(QStringLiteral("Graffiti: %1 point(s) of the point list could not be read and were skipped").arg(skipped));
    return points;
}

// The counterpart of ParseGraffitiPoints; an empty list gives an empty text, which that function
// turns back into an empty list.
QString GraffitiPointsText(const QList<TGraffitiPoint> &APoints)
{
    QString text;
    text.reserve(APoints.size() * 14);
    for (qsizetype i = 0; i < APoints.size(); ++i) {
        if (i > 0)
            text += u'|';
        const TGraffitiPoint &p = APoints[i];
        text += u'(' + NumberText(p.X) + u',' + NumberText(p.Y) + u',' + QString::number(p.CoordinateType) + u')';
    }
    return text;
}

TZorvGraffiti::TZorvGraffiti(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The base setter is named outright, so the override with its cache drop and repaint is not
    // run while the object is being made.
    TZorvComponent::SetColor(0xFFFF0000);
    SetIsAutoDrawlSkin(false);
    SetSize(QSizeF(400, 400));
}

void TZorvGraffiti::DropCache()
{
    // A null picture is the sign on which PrepareDraw renders again. Whatever changes the points,
    // the colour or the thickness has to end here, or the old strokes stay on the page.
    FCache = QImage();
    Repaint();
}

void TZorvGraffiti::SetStrokeThickness(TRange *AValue)
{
    // Only the value is taken over, not the limits of the range passed in; null leaves the
    // thickness as it is.
    if (AValue)
        FThickness.SetValue(AValue->Value());
    DropCache();
}

void TZorvGraffiti::SetColor(quint32 AValue)
{
    TZorvComponent::SetColor(AValue);
    DropCache();
}

void TZorvGraffiti::DoResized()
{
    TZorvComponent::DoResized();
    // The picture's size depends on the component's, so the old one would cut strokes off after
    // the component has grown.
    FCache = QImage();
}

void TZorvGraffiti::SetPointListContent(const QString &AValue)
{
    FPoints = ParseGraffitiPoints(AValue);
    // The text is made anew from what could be read rather than stored as given: "(1,x,1)|bad" is
    // kept as "(1,0,1)". This keeps FContent and FPoints in step, which saving and the comparison
    // in SetPointList rely on.
    FContent = GraffitiPointsText(FPoints);
    DropCache();
}

// Recording is switched on before the edit check, so a refused commit leaves it on as well, and
// before the undo command is added at the end, which must not meet a recorder that is off.
void TZorvGraffiti::SetPointList(const QList<TGraffitiPoint> &ABoardPoints)
{
    // The board kept recording off while it was open; the commit itself is one step.
    if (FOwnUndoOff) {
        if (auto *w = dynamic_cast<TZorvPageWorker *>(GetPageWorker()))
            w->UndoManager()->SetEnable(true);
        FOwnUndoOff = false;
    }
    // The lock may have come while the board was open: what was drawn is not kept.
    if (auto *w = dynamic_cast<TZorvPageWorker *>(GetPageWorker()); w && !w->CheckCanEdit("keeping a graffiti's strokes"))
        return;
    // Taken before the points are replaced: it is both the undo value and the test for a change.
    // With whole coordinates, opening the board and pressing OK gives the same text and so no undo
    // step.
    const QString old = FContent;
    FPoints.clear();
    FPoints.reserve(ABoardPoints.size());
    // Reverses the shift by 2 that DoEditCanvas makes when it fills the board, so the two must be
    // changed together. A board point (10,20) is stored as (12,22).
    for (const TGraffitiPoint &p : ABoardPoints)
        FPoints << TGraffitiPoint{p.X + 2, p.Y + 2, p.CoordinateType};
    FContent = GraffitiPointsText(FPoints);
    DropCache();
    if (FContent != old)
        if (IComEditorHooks *hooks = ComEditorHooks(this))
            hooks->AddPropertyUndoCommand(this, {TUndoKeyValue(QStringLiteral("PointListContent"), old)},
                                          {TUndoKeyValue(QStringLiteral("PointListContent"), FContent)});
}

// Points are gathered into a path until the next point of type 1, which draws the path and begins
// a new one. The pen and the hints are the caller's, as PrepareDraw and the board each set their
// own.
void TZorvGraffiti::StrokePoints(QPainter &ACanvas, const QList<TGraffitiPoint> &APoints, int AFrom)
{
    QPainterPath path;
    bool started = false;
    int elements = 0;
    auto flush = [&] {
        if (!started)
            return;
        // A lone start point still shows: a round dot of the pen's width.
        if (elements == 1)
            ACanvas.drawPoint(path.currentPosition());
        else
            ACanvas.drawPath(path);
        path = QPainterPath();
        started = false;
        elements = 0;
    };
    for (qsizetype i = AFrom; i < APoints.size(); ++i) {
        const TGraffitiPoint &p = APoints[i];
        // The first point visited starts a stroke whatever its type, since a path needs a starting
        // place before a line can be added.
        if (p.CoordinateType == 1 || !started) {
            flush();
            // Only the start is moved by half a unit; a stroke from (10,10) to (20,10) runs from
            // (10.5,10.5) to (20,10). The board's paintEvent repeats this rule for its single
            // segments.
            path.moveTo(p.X + 0.5, p.Y + 0.5);
            started = true;
            elements = 1;
        } else {
            path.lineTo(p.X, p.Y);
            ++elements;
        }
    }
    // No further start point follows the last stroke, so without this call it would not be drawn.
    flush();
}

void TZorvGraffiti::PrepareDraw(QPainter &ACanvas)
{
    TZorvComponent::PrepareDraw(ACanvas);
    // A picture that exists is taken as up to date, which holds because changes null it first.
    if (FPoints.isEmpty() || !FCache.isNull())
        return;
    // Sized by the component, not by the largest stored point: a stray far point in a file
    // must not ask for a huge picture; what lies outside is cut off when drawn anyway.
    const double t = FThickness.Value();
    // A component 400 wide with a stroke of 6 gets a picture 407 wide. The extra unit keeps an
    // empty component from asking for a picture of no width.
    const int w = int(std::trunc(std::max(0.f, Width()) + t)) + 1;
    const int h = int(std::trunc(std::max(0.f, Height()) + t)) + 1;
    FCache = QImage(std::min(w, 16384), std::min(h, 16384), QImage::Format_ARGB32_Premultiplied);
    FCache.fill(Qt::transparent);
    QPainter p(&FCache);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor::fromRgba(GetColor()), t, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    StrokePoints(p, FPoints);
}

void TZorvGraffiti::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    if (FPoints.isEmpty()) {
        // The frame and the hint are meant for someone editing the page, so previews of an empty
        // graffiti stay blank.
        if (IsPreview() || IsEditorPreview())
            return;
        c.save();
        c.setPen(QPen(QColor::fromRgba(0xFF41C7D6), 0.5));
        c.setBrush(Qt::NoBrush);
        const QRectF r = GetSkinContentRect();
        // The half pixel puts the thin line in the middle of a pixel row or column. A width of 400
        // gives a line from 0.5 to 399.5, inside the area at both ends.
        c.drawRect(QRectF(std::trunc(r.left()) + 0.5, std::trunc(r.top()) + 0.5, std::trunc(r.width()) - 1,
                          std::trunc(r.height()) - 1));
        QFont f(ComModelManager().FontFamily());
        f.setPixelSize(12);
        c.setFont(f);
        c.setPen(Qt::black);
        c.drawText(LocalRect(), Qt::AlignCenter | Qt::TextWordWrap, MessageTable[msgComDefaultTextDoubleToEdit]);
        c.restore();
        return;
    }
    if (FCache.isNull())
        return;
    // Source and target are the same rectangle, so the picture is copied without scaling. The
    // smaller of the two sizes leaves out the margin added for the stroke: 400 of 407 columns are
    // drawn.
    const QRectF part(0, 0, std::min<double>(Width(), FCache.width()), std::min<double>(Height(), FCache.height()));
    c.drawImage(part, FCache, part);
}

void TZorvGraffiti::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    // The element is looked for first, so that the values join those already there instead of
    // going into a second element of the same name.
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        props = ANode.append_child("controlProperties");
    XmlSetChildStr(props, "strokeThickness", FloatToStrInv(FThickness.Value()));
    XmlSetChildStr(props, "pointList", FContent);
}

void TZorvGraffiti::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // The 6 is also the starting value of FThickness in the class; change them together.
    FThickness.SetValue(zvkinds::ReadFloat(XmlFindChild(props, "strokeThickness"), 6, "Graffiti"));
    // Going through the setter replaces points, text and picture together and records no undo
    // step.
    SetPointListContent(XmlTextStr(XmlFindChild(props, "pointList")));
}

const TZorvXmlReadNames *TZorvGraffiti::XmlReadNames() const
{
    // Built once and kept for the whole run, so the returned pointer stays valid. The names have
    // to match those XMLToProperty looks for.
    static const TZorvXmlReadNames names(&BaseXmlReadNames(), {.PropertiesChildren = {"strokeThickness", "pointList"}});
    return &names;
}

// ---------------------------------------------------------------------------
// the drawing board

QPointF GraffitiBorderCrossing(const QRectF &ABoard, const QPointF &AInside, const QPointF &AOutside)
{
    const double L = ABoard.left(), T = ABoard.top(), R = ABoard.right(), B = ABoard.bottom();
    // This mark lies outside a board that begins at (0,0), as the one in mouseMoveEvent does, so
    // it cannot be mistaken for a crossing there.
    const QPointF none(-1, -1);
    const QPointF I = AInside, O = AOutside;
    auto onEdge = [&](const QPointF &P) { return P.x() == L || P.x() == R || P.y() == T || P.y() == B; };
    if (onEdge(I))
        return I;
    if (onEdge(O))
        return O;
    // Level and upright segments are dealt with before the slope is worked out, as one would give
    // a slope of 0, by which atY divides, and the other a division by 0.
    if (I.y() == O.y()) {
        if (O.x() > L && O.x() >= R)
            return QPointF(R, I.y());
        if (O.x() <= L)
            return QPointF(L, I.y());
        return none;
    }
    if (I.x() == O.x()) {
        if (O.y() > T && O.y() >= B)
            return QPointF(I.x(), B);
        if (O.y() <= T)
            return QPointF(I.x(), T);
        return none;
    }
    // On a board of 100 by 100, a segment from (50,50) to (150,250) has the slope 2. It leaves
    // past the bottom, and atY(100) gives x = 50 + 50 / 2, so the crossing is (75,100).
    const double k = (O.y() - I.y()) / (O.x() - I.x());
    auto atY = [&](double y) { return QPointF(I.x() + (y - I.y()) / k, y); };
    auto atX = [&](double x) { return QPointF(x, I.y() + (x - I.x()) * k); };
    auto inX = [&](const QPointF &P) { return P.x() >= L && P.x() <= R; };
    auto inY = [&](const QPointF &P) { return P.y() >= T && P.y() <= B; };
    if (O.y() < T || O.y() > B) {
        QPointF E = atY(O.y() < T ? T : B);
        if (!inX(E)) {
            E = atX(L);
            if (!inY(E)) {
                E = atX(R);
                if (!inY(E))
                    return none;
            }
        }
        return E;
    }
    // The outside point's height is within the board here, so only the left and right sides
    // remain.
    if (O.x() >= R)
        return atX(R);
    if (O.x() <= L)
        return atX(L);
    return none;
}

TGraffitiCanvas::TGraffitiCanvas(TZorvPageWorker *AWorker, TZorvGraffiti *AMaster)
    : QWidget(AWorker->viewport()), FWorker(AWorker), FMaster(AMaster)
{
    setAttribute(Qt::WA_NoMousePropagation);
    // Every pixel is painted (grey bands, white board): the page below need not be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves are wanted without a pressed button as well; mouseMoveEvent tells the two cases apart
    // by FIsDraw.
    setMouseTracking(true);
    FToolbar = new TCustomToolBar(this);
    auto button = [this](const char *APicture, const QString &AHint) {
        auto *b = new QToolButton(FToolbar);
        b->setIcon(QIcon(QPixmap::fromImage(ResourceManager().GetPicRes(QString::fromLatin1(APicture)))));
        b->setIconSize(QSize(16, 16));
        b->setToolTip(AHint);
        b->setAutoRaise(true);
        b->resize(18, 18);
        return b;
    };
    FErase = button("erase", MessageTable[msgClear]);
    FCancel = button("cancel", MessageTable[msgCancel]);
    FOk = button("ok", MessageTable[msgOK]);
    // Pressed, not clicked: the buttons act on the press as the board does.
    connect(FErase, &QToolButton::pressed, this, [this] {
        // Only the board's working points go; the graffiti keeps its own until OK. The picture and
        // the count are reset with them, because the count says how many of these points the
        // picture holds.
        FPoints.clear();
        FStrokes = QImage();
        FDrawnCount = 0;
        FIsDraw = false;
        update();
    });
    connect(FCancel, &QToolButton::pressed, this, [this] {
        FIsDraw = false;
        Close(false);
    });
    connect(FOk, &QToolButton::pressed, this, [this] { Commit(); });
    FToolbar->MeasureSize();
    // The widget covers the whole viewport and not just the graffiti, so presses beside the board
    // arrive here too. The explicit show is needed because a child made after its parent became
    // visible starts hidden.
    setGeometry(AWorker->viewport()->rect());
    show();
    raise();
}

TGraffitiCanvas::~TGraffitiCanvas() = default;

void TGraffitiCanvas::SetDrawRect(const QRectF &ARect)
{
    // An unchanged place needs no work, but while the stored rectangle is null the call goes
    // through, so the toolbar is placed the first time.
    if (ARect == FDrawRect && !FDrawRect.isNull())
        return;
    FDrawRect = ARect;
    FToolbar->MeasureSize();
    FToolbar->move(int(std::trunc(ARect.right() - FToolbar->width())), int(std::trunc(ARect.bottom() + 6)));
    FToolbar->raise();
    update();
}

QPointF TGraffitiCanvas::ToBoard(const QPointF &AOverlay) const
{
    const double z = FWorker->ScaleValue() > 0 ? FWorker->ScaleValue() : 1;
    // The offset is in screen pixels, so it is taken off before dividing by the zoom: with the
    // board at (100,50) and a zoom of 2, the pointer at (140,90) is the board point (20,20).
    return (AOverlay - FDrawRect.topLeft()) / z;
}

void TGraffitiCanvas::AdjustToView()
{
    if (FMaster)
        FMaster->DoAdjustContent();
}

void TGraffitiCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF all = rect();
    const QRectF b = FDrawRect;
    const QColor grey = QColor::fromRgba(0xFF808080);
    // The four bands and the white board must cover the widget between them, as Qt does not clear
    // the background of a widget marked opaque.
    p.fillRect(QRectF(QPointF(all.left(), all.top()), QPointF(all.right() + 1, b.top())), grey);
    p.fillRect(QRectF(QPointF(all.left(), b.top()), QPointF(b.left(), b.bottom())), grey);
    p.fillRect(QRectF(QPointF(b.right(), b.top()), QPointF(all.right() + 1, b.bottom())), grey);
    p.fillRect(QRectF(QPointF(all.left(), b.bottom()), QPointF(all.right() + 1, all.bottom() + 1)), grey);
    p.fillRect(b, Qt::white);
    if (!FMaster)
        return;
    const double z = FWorker->ScaleValue() > 0 ? FWorker->ScaleValue() : 1;
    // At least one pixel each way, since a picture with no width or height is null and cannot be
    // painted on.
    const QSize px(std::max(1, int(std::ceil(b.width()))), std::max(1, int(std::ceil(b.height()))));
    // A new size or zoom, or fewer points than were drawn, makes the picture useless. Otherwise it
    // is kept and only the points added since are drawn, so a long drawing does not slow down each
    // move.
    if (FStrokes.size() != px || FStrokesZoom != z || FDrawnCount > FPoints.size()) {
        FStrokes = QImage(px, QImage::Format_ARGB32_Premultiplied);
        FStrokes.fill(Qt::transparent);
        FStrokesZoom = z;
        FDrawnCount = 0;
    }
    if (FDrawnCount < FPoints.size()) {
        QPainter s(&FStrokes);
        // Scaling the painter lets the points stay in board units, and the pen grows with the zoom
        // as well.
        s.scale(z, z);
        s.setRenderHint(QPainter::Antialiasing, true);
        s.setPen(QPen(QColor::fromRgba(FMaster->GetColor()), FMaster->StrokeThicknessValue(), Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        if (FDrawnCount == 0) {
            TZorvGraffiti::StrokePoints(s, FPoints);
        } else {
            // Only what came since the last paint: each new point's segment from the one before.
            for (qsizetype i = FDrawnCount; i < FPoints.size(); ++i) {
                const TGraffitiPoint &q = FPoints[i];
                if (q.CoordinateType == 1) {
                    s.drawPoint(QPointF(q.X + 0.5, q.Y + 0.5));
                    continue;
                }
                // There is a point before this one, as the count is above 0 in this branch.
                const TGraffitiPoint &prev = FPoints[i - 1];
                const QPointF from = prev.CoordinateType == 1 ? QPointF(prev.X + 0.5, prev.Y + 0.5) : QPointF(prev.X, prev.Y);
                s.drawLine(from, QPointF(q.X, q.Y));
            }
        }
        FDrawnCount = FPoints.size();
    }
    p.drawImage(b.topLeft(), FStrokes);
}

void TGraffitiCanvas::SetPointList(const QList<TGraffitiPoint> &APoints)
{
    FPoints = APoints;
    FDrawnCount = 0;
    FStrokes = QImage();
    update();
}

void TGraffitiCanvas::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return;
    const QPointF pos = AEvent->position();
    if (!FDrawRect.contains(pos)) {
        // A press beside the board keeps what was drawn, as OK does.
        Commit();
        return;
    }
    // Moves without a button can leave this flag set. Without the reset, the first move of the new
    // stroke would be taken for a return from outside and joined to an old pointer position.
    FIsMoveOverZone = false;
    FIsDraw = true;
    const QPointF b = ToBoard(pos);
    FPoints << TGraffitiPoint{float(b.x()), float(b.y()), 1};
    update();
}

void TGraffitiCanvas::mouseMoveEvent(QMouseEvent *AEvent)
{
    const QPointF pos = AEvent->position();
    if (!FIsDraw) {
        if (!FDrawRect.contains(pos))
            FIsMoveOverZone = true;
        return;
    }
    // The board in its own units, starting at (0,0), to match what ToBoard gives.
    const QRectF board(QPointF(0, 0), FDrawRect.size() / (FWorker->ScaleValue() > 0 ? FWorker->ScaleValue() : 1));
    const QPointF b = ToBoard(pos);
    if (board.contains(b)) {
        if (FIsMoveOverZone) {
            // Back in: a new stroke from where the pointer crossed the border.
            const QPointF e = GraffitiBorderCrossing(board, b, FPrevDrawPoint);
            if (e != QPointF(-1, -1)) {
                FPoints << TGraffitiPoint{float(e.x()), float(e.y()), 1};
                FPoints << TGraffitiPoint{float(b.x()), float(b.y()), 2};
            } else {
                FPoints << TGraffitiPoint{float(b.x()), float(b.y()), 1};
            }
        } else {
            FPoints << TGraffitiPoint{float(b.x()), float(b.y()), 2};
        }
        FIsMoveOverZone = false;
    } else {
        // Only the first move outside adds an end point. On a board 100 wide, going from (90,50)
        // to (110,50) ends the stroke at (100,50).
        if (!FIsMoveOverZone && !FPoints.isEmpty()) {
            // Out: the stroke ends where it crossed the border.
            const QPointF last(FPoints.last().X, FPoints.last().Y);
            const QPointF e = GraffitiBorderCrossing(board, last, b);
            if (e != QPointF(-1, -1))
                FPoints << TGraffitiPoint{float(e.x()), float(e.y()), 2};
        }
        // Updated on each move outside, so that on the way back the crossing is worked out from
        // the last place before the return.
        FPrevDrawPoint = b;
        FIsMoveOverZone = true;
    }
    update();
}

void TGraffitiCanvas::mouseReleaseEvent(QMouseEvent *)
{
    // The points stay; the next press adds one of type 1, so no line joins the two strokes.
    FIsDraw = false;
}

void TGraffitiCanvas::Commit()
{
    if (FClosing)
        return;
    // The points must be handed over before Close, whose callback lets go of the board.
    if (FMaster)
        FMaster->SetPointList(FPoints);
    FIsDraw = false;
    Close(true);
}

void TGraffitiCanvas::Close(bool ACommitted)
{
    if (FClosing)
        return;
    // Not reset anywhere, so a board closes once, and further presses before the queued call runs
    // can neither commit nor close again.
    FClosing = true;
    // Closed once the press that asked for it has been handled.
    QMetaObject::invokeMethod(
        this,
        [this, ACommitted] {
            if (OnClose)
                OnClose(ACommitted);
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// editing

TZorvGraffiti::~TZorvGraffiti()
{
    // The board goes first because its OnClose callback holds a pointer to this object; deleting
    // the board also drops a call still queued for it.
    if (FCanvas) {
        delete FCanvas.data();
        if (FOwnUndoOff)
            if (auto *w = dynamic_cast<TZorvPageWorker *>(GetPageWorker()))
                w->UndoManager()->SetEnable(true);
    }
}

void TZorvGraffiti::DoDoubleClickAfterSelected(float AX, float AY)
{
    TZorvComponent::DoDoubleClickAfterSelected(AX, AY);
    DoEditCanvas();
}

void TZorvGraffiti::DoEditCanvas()
{
    // Closes a board that is already open, dropping what was drawn on it, so there is one board at
    // a time and recording is on before it is switched off again.
    ExitEdit();
    auto *w = dynamic_cast<TZorvPageWorker *>(GetPageWorker());
    // A page another team member holds is not drawn on: no board, recording stays on.
    if (!w || !w->CheckCanEdit("drawing on a graffiti"))
        return;
    w->UndoManager()->SetEnable(false);
    // Remembers that this graffiti switched recording off, so the closing paths do not switch it
    // on when they have no part in it.
    FOwnUndoOff = true;
    FCanvas = new TGraffitiCanvas(w, this);
    FCanvas->OnClose = [this, w](bool) {
        // After OK, SetPointList has already switched recording on and cleared the flag; this part
        // is needed after cancel.
        if (FOwnUndoOff) {
            w->UndoManager()->SetEnable(true);
            FOwnUndoOff = false;
        }
        if (FCanvas)
            FCanvas->deleteLater();
        FCanvas = nullptr;
        w->ContentChanged(CcComProperyChanged);
    };
    DoAdjustContent();
    QList<TGraffitiPoint> board;
    board.reserve(FPoints.size());
    // Shifted by 2 each way; SetPointList adds it back on commit.
    for (const TGraffitiPoint &p : FPoints)
        board << TGraffitiPoint{p.X - 2, p.Y - 2, p.CoordinateType};
    FCanvas->SetPointList(board);
}

void TZorvGraffiti::ExitEdit()
{
    auto *w = dynamic_cast<TZorvPageWorker *>(GetPageWorker());
    if (FOwnUndoOff && w)
        w->UndoManager()->SetEnable(true);
    FOwnUndoOff = false;
    if (FCanvas) {
        // Deleted at once rather than through OnClose, so the working points are lost and a close
        // still queued is not run.
        delete FCanvas.data();
        FCanvas = nullptr;
        if (w)
            w->ContentChanged(CcComProperyChanged);
    }
}

void TZorvGraffiti::DoAdjustContent()
{
    auto *w = dynamic_cast<TZorvPageWorker *>(GetPageWorker());
    if (!FCanvas || !w)
        return;
    if (FCanvas->geometry() != w->viewport()->rect())
        FCanvas->setGeometry(w->viewport()->rect());
    // The component's corner goes through the scene to the viewport, so scrolling and zoom are
    // included; the size still has to be scaled by hand, 400 at a zoom of 1.5 giving 600.
    const QPointF topLeft = w->viewportTransform().map(mapToScene(QPointF(0, 0)));
    const double z = w->ScaleValue() > 0 ? w->ScaleValue() : 1;
    FCanvas->SetDrawRect(QRectF(topLeft, QSizeF(Width() * z, Height() * z)));
}

// A board already let go of by its graffiti may still be a child of the viewport until its delayed
// deletion; comparing with Canvas() leaves it out.
TZorvGraffiti *CurrentEditGraffiti(const TZorvPageWorker &AWorker)
{
    // The board is a child of the view's viewport while it is open, and only then.
    for (TGraffitiCanvas *c : AWorker.viewport()->findChildren<TGraffitiCanvas *>(Qt::FindDirectChildrenOnly))
        if (TZorvGraffiti *g = c->Master(); g && g->Canvas() == c)
            return g;
    return nullptr;
}

void ExitGraffitiEdit(TZorvPageWorker &AWorker)
{
    if (TZorvGraffiti *g = CurrentEditGraffiti(AWorker))
        g->ExitEdit();
}

void ZvRegisterGraffitiKind()
{
    RegisterKindClass<TZorvGraffiti>("Graffiti");
}
