/*
 * Implements three helpers laid over a previewed page. The comment layer borrows components from
 * the page, raises them, shifts them against the scroll offset and gives them back with their
 * saved state. The remark bubble measures its text first, sizes and places itself from that, then
 * paints with the same font. The selection band follows a mouse drag, marks the text components
 * under it and reports the band in window coordinates on release, after which it hides.
 */
#include "UPreviewLayers.h"

#include <components/UZorvGroup.h>
#include <components/UZorvTextComponent.h>
#include <controls/UGraphicsUtils.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// ---- comment layer ---------------------------------------------------------------------------

TPreviewCommontLayer::~TPreviewCommontLayer()
{
    // The components are the page's: only the list goes.
    FComList.clear();
}

void TPreviewCommontLayer::AppendCom(TZorvComponent *ACom)
{
    if (!ACom)
        return;
    // Z and hit-test state are read before the next lines change them, because RemoveCom puts back
    // exactly these saved values. Adding LayerZ to the old Z lifts the component while keeping the
    // stacking order among the carried ones.
    TCarried c{ACom, ACom->zValue(), ACom->HitTest()};
    ACom->setZValue(LayerZ + c.Z);
    ACom->SetHitTest(false);
    // The current offset applies at once, so a component added while the page is scrolled lines up
    // with those already carried.
    ACom->setPos(ACom->pos() - FScrollOffset);
    FComList.append(c);
    ApplyVisible(ACom);
}

void TPreviewCommontLayer::AppendCom(TZorvPageWorker *APageWorker)
{
    // Starts a fresh list, even when there turns out to be no worker or root group. Entries still
    // listed are dropped without being restored, so call RemoveCom beforehand if they must get
    // their old state back.
    Refresh();
    TZorvRootGroup *root = APageWorker ? APageWorker->RootGroup() : nullptr;
    if (!root)
        return;
    const QList<TZorvComponent *> items = root->Items();
    for (TZorvComponent *c : items) {
        if (!c->IsCommentCom())
            continue;
        // Not the final state: AppendCom ends with ApplyVisible, so a hidden layer hides the
        // component again.
        c->setVisible(true);
        AppendCom(c);
    }
}

void TPreviewCommontLayer::RemoveCom(TZorvComponent *ACom, TZorvGroup *AGroup)
{
    Q_UNUSED(AGroup);
    for (int i = 0; i < FComList.size(); ++i) {
        // A null ACom matches the first entry whose component is null; that entry is then removed
        // with nothing to restore.
        if (FComList[i].Com != ACom)
            continue;
        if (ACom) {
            ACom->setPos(ACom->pos() + FScrollOffset);
            ACom->setZValue(FComList[i].Z);
            ACom->SetHitTest(FComList[i].HitTest);
            // Shown whatever FVisible says, so a component that HideLayer hid does not stay
            // invisible once it is back on the page.
            ACom->setVisible(true);
        }
        FComList.removeAt(i);
        return;
    }
}

void TPreviewCommontLayer::RemoveCom(TZorvPageWorker *APageWorker)
{
    Q_UNUSED(APageWorker);
    for (const TCarried &c : std::as_const(FComList)) {
        if (!c.Com)
            continue;
        c.Com->setPos(c.Com->pos() + FScrollOffset);
        c.Com->setZValue(c.Z);
        c.Com->SetHitTest(c.HitTest);
        c.Com->setVisible(true);
    }
    FComList.clear();
}

// Going from offset 0 to 30 gives a delta of -30, so a component at y 100 moves to 70. If an
// interaction then moves it to 75 and the offset becomes 50, it lands at 55; RemoveCom adds 50 and
// returns it at 105, with the 5 kept.
void TPreviewCommontLayer::SetScrollOffset(const QPointF &AValue)
{
    if (AValue == FScrollOffset)
        return;
    // Moved by the difference: a component an interaction moved meanwhile keeps that move.
    const QPointF delta = FScrollOffset - AValue;
    FScrollOffset = AValue;
    for (const TCarried &c : std::as_const(FComList))
        if (c.Com)
            c.Com->setPos(c.Com->pos() + delta);
}

void TPreviewCommontLayer::Refresh()
{
    FComList.clear();
}

void TPreviewCommontLayer::RepaintChild()
{
    if (!FVisible)
        return;
    for (const TCarried &c : std::as_const(FComList))
        if (c.Com)
            c.Com->update();
}

void TPreviewCommontLayer::ApplyVisible(TZorvComponent *ACom) const
{
    ACom->setVisible(FVisible);
}

void TPreviewCommontLayer::ShowLayer()
{
    FVisible = true;
    for (const TCarried &c : std::as_const(FComList))
        if (c.Com)
            ApplyVisible(c.Com);
}

void TPreviewCommontLayer::HideLayer()
{
    FVisible = false;
    for (const TCarried &c : std::as_const(FComList))
        if (c.Com)
            ApplyVisible(c.Com);
}

QList<TZorvComponent *> TPreviewCommontLayer::ComList() const
{
    QList<TZorvComponent *> r;
    for (const TCarried &c : FComList)
        if (c.Com)
            r.append(c.Com);
    return r;
}

// ---- remark bubble ---------------------------------------------------------------------------

namespace {

constexpr double RemarkMaxWidth = 370;
constexpr double RemarkCutHeight = 360;
// Equals RemarkCutHeight plus the 40 that ShowLayer adds, so the dots appear exactly when the
// height is capped. Text 350 high gives a bubble of 390 without dots; text 500 high gives 400 with
// dots.
constexpr double RemarkMaxHeight = 400;
constexpr double RemarkLastRowHeight = 24;

// Shared by measuring and painting; if the two used different fonts, the wrapped text would no
// longer fit the computed size.
QFont RemarkFont()
{
    QFont f;
    f.setPixelSize(12);
    f.setStyle(QFont::StyleNormal);
    f.setBold(false);
    return f;
}

} // namespace

TRemarkLayer::TRemarkLayer(QWidget *AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void TRemarkLayer::ShowLayer(const QString &AText, float AY, float AX)
{
    FText = AText;
    // Measuring happens outside a paint event, so the painter needs some device to work on; this
    // one-pixel image is never shown.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    p.setFont(RemarkFont());
    QSizeF measured;
    MeasureMultilineText(p, FText, measured, RemarkMaxWidth);
    FLastRowText = measured.height() > RemarkCutHeight ? QStringLiteral("...") : QString();
    const double w = std::min(measured.width(), std::round(GetTextWidthWithMargin(p, FText))) + 50;
    const double h = std::min(measured.height() + 40, RemarkMaxHeight);
    p.end();
    resize(int(std::ceil(w)), int(std::ceil(h)));
    update();
    if (QWidget *parent = parentWidget()) {
        // A bubble that would cross the right edge flips to the other side of the point: in a
        // parent 800 wide, one 250 wide at 700 moves to 450. The height check does the same
        // upwards.
        if (AX + width() > parent->width())
            AX -= float(width());
        if (AY + height() > parent->height())
            AY -= float(height());
    }
    move(int(std::trunc(AX)), int(std::trunc(AY)));
    show();
    raise();
}

void TRemarkLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The left and top 20 pixels stay unpainted, so the note appears a little away from the given
    // point. With the 9 pixel insets below, text gets the width less 38, which is 12 more than was
    // measured.
    const QRectF note = QRectF(rect()).adjusted(20, 20, 0, 0);
    QPainterPath path;
    path.addRoundedRect(note, 3, 3);
    p.setOpacity(0.9);
    p.fillPath(path, QColor::fromRgba(0xFFFACF4E));
    p.setOpacity(1);
    p.setPen(QPen(QColor::fromRgba(0xFF000000), 1));
    p.drawRoundedRect(note.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    QRectF textRect = note.adjusted(9, 9, -9, -9);
    if (!FLastRowText.isEmpty())
        textRect.setBottom(textRect.bottom() - RemarkLastRowHeight);
    p.setFont(RemarkFont());
    p.setPen(Qt::black);
    p.save();
    // Keeps rows past the cut out of the strip reserved for the dots. The restore lifts the clip
    // again, since the dots are drawn below textRect.
    p.setClipRect(textRect);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FText);
    p.restore();
    if (!FLastRowText.isEmpty())
        p.drawText(QRectF(textRect.left(), textRect.bottom(), textRect.width(), RemarkLastRowHeight),
                   Qt::AlignLeft | Qt::AlignTop, FLastRowText);
}

// ---- text-selection band --------------------------------------------------------------------

TSelectLayer::TSelectLayer(QWidget *AParent) : QWidget(AParent)
{
    setCursor(Qt::CrossCursor);
    // Delivers moves without a pressed button too, so FMousePt stays current between drags.
    setMouseTracking(true);
    hide();
}

void TSelectLayer::mousePressEvent(QMouseEvent *E)
{
    FMousePt = E->position();
    if (E->button() != Qt::LeftButton)
        return;
    FSelComRectItems.clear();
    FSelAnchorPoint = FMousePt;
    FSelRect = QRectF(FMousePt, FMousePt);
    FIsSelecting = true;
    update();
}

void TSelectLayer::mouseMoveEvent(QMouseEvent *E)
{
    if (FIsSelecting) {
        const QPointF p = E->position();
        // Takes the smaller and larger coordinates so the rectangle stays normalized in any drag
        // direction: anchor (100, 80) and pointer (40, 120) give (40, 80) to (100, 120).
        FSelRect = QRectF(QPointF(std::min(p.x(), FSelAnchorPoint.x()), std::min(p.y(), FSelAnchorPoint.y())),
                          QPointF(std::max(p.x(), FSelAnchorPoint.x()), std::max(p.y(), FSelAnchorPoint.y())));
        RebuildHighlights();
        update();
    }
    FMousePt = E->position();
}

void TSelectLayer::mouseReleaseEvent(QMouseEvent *)
{
    if (FIsSelecting) {
        update();
        // Cleared before the callback, so a handler that looks at the layer finds the drag already
        // over. The release of any button ends it.
        FIsSelecting = false;
        const QRectF windowRect(mapTo(window(), FSelRect.topLeft().toPoint()), FSelRect.size());
        if (OnSelected)
            OnSelected(this, windowRect);
    }
    hide();
}

void TSelectLayer::RebuildHighlights()
{
    FSelComRectItems.clear();
    TZorvPageWorker *w = FPageWorker.data();
    if (!w || !w->Scene())
        return;
    // The band in scene coordinates, and the scene's own index for what lies under it.
    const QPointF tl = MapWidgetPoint(this, window(), FSelRect.topLeft());
    const QPointF br = MapWidgetPoint(this, window(), FSelRect.bottomRight());
    const QRectF sceneBand = MapWorkRect(w, QRectF(tl, br), TZorvCoordSpace::Window, TZorvCoordSpace::Scene);
    // With an active group, only text inside it is marked; otherwise the cast gives null and the
    // whole page counts.
    TZorvGroup *active = qobject_cast<TZorvGroup *>(w->ActiveGroup());
    const QList<QGraphicsItem *> hits = w->Scene()->items(sceneBand, Qt::IntersectsItemBoundingRect);
    for (QGraphicsItem *item : hits) {
        // toGraphicsObject() returns null for plain graphics items, and the cast also gives null
        // for other component types, so both drop out in the next check.
        auto *text = dynamic_cast<TZorvTextComponent *>(static_cast<QGraphicsObject *>(item->toGraphicsObject()));
        if (!text || text->Text().isEmpty() || !text->isVisible())
            continue;
        if (active && !active->isAncestorOf(text))
            continue;
        const QRectF scene = text->mapRectToScene(text->LocalRect());
        // The scene query compares bounding rectangles, which may be larger than the component's
        // own LocalRect, so the hit is tested again with that.
        if (!scene.intersects(sceneBand))
            continue;
        const QRectF win = MapWorkRect(w, scene, TZorvCoordSpace::Scene, TZorvCoordSpace::Window);
        // Back to this widget's coordinates, because paintEvent draws the stored rectangles
        // directly.
        const QPointF a = MapWidgetPoint(window(), this, win.topLeft());
        FSelComRectItems.append(QRectF(a, win.size()));
    }
}

void TSelectLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0x40000000));
    if (!FIsSelecting)
        return;
    const QColor hi = QColor::fromRgba(0xFF41C7D6);
    for (const QRectF &r : std::as_const(FSelComRectItems)) {
        // The half-pixel inset centres the 1 pixel pen on whole pixels and keeps the outline
        // inside the rectangle.
        const QRectF s = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setOpacity(0.2);
        p.fillRect(s, hi);
        p.setOpacity(1);
        p.setPen(QPen(hi, 1));
        p.drawRect(s);
    }
    p.setPen(QPen(QColor::fromRgba(0xFFFF0000), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(FSelRect.adjusted(0.5, 0.5, -0.5, -0.5));
}
