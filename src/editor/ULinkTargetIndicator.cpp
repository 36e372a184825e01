/*
 * Draws the marks that tie a link's handle to what the link leads to, and builds the label for
 * links to components. The indicator is a see-through child laid over its whole parent, so its
 * points and rectangles are in the parent's coordinates. Line ends, target bounds and text are
 * kept in fields that paintEvent reads, choosing a page form or a component form. Both forms draw
 * their arrows through DrawArrowLine, which leaves the painter's state as it found it.
 */
#include "ULinkTargetIndicator.h"

#include <components/UZorvComBase.h>
#include <document/UZorvInteractiveData.h>

#include <QPainter>

#include <cmath>

// Walks entries, events, behaviours and targets, matching targets by ID. A null component or no
// match gives an empty text.
QString GetInteractiveCmdText(const TZorvComponent *ASourceCom, const TZorvComponent *ATargetCom,
                              const std::function<QString(const TInteractiveCommand &)> &ATitle)
{
    QString text;
    if (!ASourceCom || !ATargetCom)
        return text;
    auto title = [&](const TInteractiveCommand &c) { return ATitle ? ATitle(c) : c.GetTitle(); };
    const TInteractiveEntries &entries = ASourceCom->InteractiveEntries();
    for (int e = 0; e < entries.Count(); ++e) {
        const TInteractiveData *data = entries.Items(e)->Data();
        if (!data)
            continue;
        for (int ev = 0; ev < data->EventItems.Count(); ++ev) {
            const TInteractiveEvent *event = data->EventItems.Items(ev);
            for (int b = 0; b < event->BehaviourItems.Count(); ++b) {
                const TInteractiveBehaviour *behaviour = event->BehaviourItems.Items(b);
                for (int t = 0; t < behaviour->TargetItems.Count(); ++t) {
                    const TInteractiveTarget *target = behaviour->TargetItems.Items(t);
                    if (target->TargetID != ATargetCom->ID())
                        continue;
                    const int count = target->CommandItems.Count();
                    // At most three titles are taken per behaviour: commands A to E give "A , B ,
                    // C...". The separator depends on the whole text, so titles from a later
                    // behaviour are joined on as well.
                    for (int c = 0; c < std::min(count, 3); ++c) {
                        if (!text.isEmpty())
                            text += QStringLiteral(" , ");
                        text += title(*target->CommandItems.Items(c));
                    }
                    if (count > 3)
                        text += QStringLiteral("...");
                    break; // only the first target of that component in each behaviour
                }
            }
        }
    }
    return text;
}

void DrawArrowLine(QPainter &ACanvas, const QPointF &AFrom, const QPointF &ATo, const QPen &APen, double AHeadLength,
                   double AHeadAngle)
{
    ACanvas.save();
    ACanvas.setPen(APen);
    ACanvas.setOpacity(1);
    ACanvas.drawLine(AFrom, ATo);
    const QPointF d = ATo - AFrom;
    const double L = std::hypot(d.x(), d.y());
    // A line of zero length has no direction, so it gets no head.
    if (L > 0) {
        const double h = AHeadLength, a = AHeadAngle;
        const double theta = std::atan2(d.y(), d.x());
        // The law of cosines gives the distance r from AFrom to a barb's end, and beta is the
        // angle there off the line. With L = 100, h = 8 and a = 0.5, r is about 93.06 and beta
        // about 0.041.
        const double r = std::sqrt(L * L + h * h - 2 * h * L * std::cos(a));
        // The clamp keeps rounding from pushing the ratio outside the range of acos, which would
        // yield NaN.
        const double beta = r > 0 ? std::acos(std::clamp((L - h * std::cos(a)) / r, -1.0, 1.0)) : 0;
        const QPointF w1 = AFrom + r * QPointF(std::cos(theta + beta), std::sin(theta + beta));
        const QPointF w2 = AFrom + r * QPointF(std::cos(theta - beta), std::sin(theta - beta));
        ACanvas.drawLine(ATo, w1);
        ACanvas.drawLine(ATo, w2);
    }
    ACanvas.restore();
}

TZorvLinkTargetIndicator::TZorvLinkTargetIndicator(QWidget *AMainForm) : QWidget(AMainForm)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    // Without an explicit hide, Qt would show this child together with a parent that is shown
    // later.
    hide();
}

void TZorvLinkTargetIndicator::SetLineStartPos(const QPointF &P)
{
    FLineStartPos = P;
    update();
}

void TZorvLinkTargetIndicator::SetLineEndPos(const QPointF &P)
{
    FLineEndPos = P;
    update();
}

void TZorvLinkTargetIndicator::ShowSelf()
{
    // The size is taken from the parent at each showing, since nothing here follows a later
    // resize.
    if (QWidget *form = parentWidget())
        setGeometry(form->rect());
    raise();
    show();
    update();
}

void TZorvLinkTargetIndicator::paintEvent(QPaintEvent *)
{
    QPainter c(this);
    c.setRenderHint(QPainter::Antialiasing, true);
    const QColor color = QColor::fromRgba(LineColor);
    const QPen pen(color, 2, Qt::SolidLine);
    constexpr double head = 8, angle = 0.5;
    if (FTargetIsPage) {
        const QPointF E = FLineEndPos + QPointF(0, pen.widthF() / 2);
        if (FLineMode != imShowNear)
            return;
        const QPointF S = FLineStartPos + QPointF(-4 * Inflate, 0);
        // For amDownOver and amUpOver the line runs level, above or below the end point, and a
        // short arrow turns down or up from it; the target gets no outline.
        if (FTargetInTreeViewMode == amDownOver) {
            const double y = E.y() - 5 * Inflate;
            c.setPen(pen);
            c.drawLine(QPointF(S.x(), y), QPointF(E.x() + 2 * Inflate, y));
            DrawArrowLine(c, QPointF(E.x() + 16, y), QPointF(E.x() + 16, y + 2 * Inflate), pen, head, angle);
        } else if (FTargetInTreeViewMode == amUpOver) {
            const double y = E.y() + 3 * Inflate;
            c.setPen(pen);
            c.drawLine(QPointF(S.x(), y), QPointF(E.x() + 16, y));
            DrawArrowLine(c, QPointF(E.x() + 16, y), QPointF(E.x() + 16, y - 16), pen, head, angle);
        } else {
            // The start takes the end's y, so this arrow is always level.
            DrawArrowLine(c, QPointF(S.x(), E.y()), E, pen, head, angle);
            c.setPen(pen);
            c.setBrush(Qt::NoBrush);
            c.drawRect(FTargetBound);
        }
        return;
    }
    const QPointF S = FLineStartPos, E = FLineEndPos;
    QFont f = c.font();
    f.setPixelSize(11);
    c.setFont(f);
    c.setPen(color);
    c.drawText(QRectF(S.x() + 30, S.y() - 12, 200, 20), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
               FInteractiveCmdText);
    DrawArrowLine(c, S + QPointF(3 * Inflate, 0), E, pen, head, angle);
    // DrawArrowLine restored the text's thin pen, so the wide one must be set again for the
    // outline.
    c.setPen(pen);
    c.setBrush(Qt::NoBrush);
    c.drawRect(FTargetBound);
}
