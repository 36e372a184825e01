/*
 * Measures and draws text with the font set on the canvas, reads typed values from XML elements,
 * and answers a few questions about a component's picture, properties element and size. The
 * measuring functions share one table of laid-out boxes per thread, so the font has to be set on
 * the canvas before they are called. The readers share one pattern: empty gives the default
 * silently, unreadable is logged first.
 */
#include "UZorvKindSupport.h"

#include <components/UZorvComBase.h>
#include <document/UZorvComModels.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UColorUtils.h>
#include <foundation/ZvValueForms.h>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstring>

namespace zvkinds {

namespace {

// Equality and qHash below must cover the same two members, as QHash needs equal keys to have
// equal hashes.
struct TLaidOutKey
{
    QFont Font;
    QString Text;
    bool operator==(const TLaidOutKey &AOther) const { return Text == AOther.Text && Font == AOther.Font; }
};

size_t qHash(const TLaidOutKey &AKey, size_t ASeed = 0) noexcept
{
    return qHashMulti(ASeed, AKey.Font, AKey.Text);
}

// The box depends on the font and the text alone, and a page lays out the same few texts in the
// same few fonts again and again (every grid's or group's default text, the captions of a form):
// boxes are kept per font and text, for as many as a large page holds.
QRectF LaidOut(const QPainter &ACanvas, const QString &AText)
{
    // One table per thread, so no lock is needed; a text measured on two threads is laid out once
    // on each.
    thread_local QHash<TLaidOutKey, QRectF> known;
    TLaidOutKey key{ACanvas.font(), AText};
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    const QFontMetricsF fm(key.Font);
    // No wrap flag is given, so just the line breaks in the text itself start new lines. The
    // painter's scale plays no part in the box.
    const QRectF box = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, AText);
    constexpr qsizetype kKnownBoxes = 8192;
    // A full table is emptied as a whole, which bounds the memory; texts still in use are simply
    // laid out again when next asked for.
    if (known.size() >= kKnownBoxes)
        known.clear();
    known.insert(std::move(key), box);
    return box;
}

void LogBad(const char *AKind, pugi::xml_node AChild)
{
    WriteLog(QStringLiteral("%1: the value \"%2\" of \"%3\" cannot be read; its default is taken")
                 .arg(QString::fromLatin1(AKind), QString::fromUtf8(AChild.text().get()),
                      QString::fromUtf8(AChild.name())));
}

} // namespace

float TextWidth(const QPainter &ACanvas, const QString &AText)
{
    return AText.isEmpty() ? 0.f : float(std::ceil(LaidOut(ACanvas, AText).width()));
}

float TextWidthWithMargin(const QPainter &ACanvas, const QString &AText)
{
    // Without this an empty text would still get the margin of a third of the font size.
    if (AText.isEmpty())
        return 0;
    // pixelSize is -1 for a font set in points, hence the fallback. With 14 pixels and a text 40.2
    // wide the result is 41 + ceil(4.67) = 46.
    const double size = ACanvas.font().pixelSize() > 0 ? ACanvas.font().pixelSize() : ACanvas.font().pointSizeF();
    return TextWidth(ACanvas, AText) + float(std::ceil(size / 3));
}

QSizeF TextSizeWithMargin(const QPainter &ACanvas, const QString &AText)
{
    // An empty text has no width but keeps the height of one line.
    if (AText.isEmpty())
        return QSizeF(0, TextHeight(ACanvas, AText));
    // Repeats the sums of TextWidthWithMargin and TextHeight to save a second lookup, so a change
    // to either has to be made here as well.
    const QRectF laid = LaidOut(ACanvas, AText);
    const double size = ACanvas.font().pixelSize() > 0 ? ACanvas.font().pixelSize() : ACanvas.font().pointSizeF();
    return QSizeF(std::ceil(laid.width()) + std::ceil(size / 3), std::ceil(laid.height()));
}

float TextHeight(const QPainter &ACanvas, const QString &AText)
{
    const QFontMetricsF fm(ACanvas.font());
    if (AText.isEmpty())
        return float(std::ceil(fm.height()));
    return float(std::ceil(LaidOut(ACanvas, AText).height()));
}

int AlignFlags(THoriAlign AHorz, TVertAlign AVert)
{
    int f = AHorz == HaCenter ? Qt::AlignHCenter : AHorz == HaRight ? Qt::AlignRight : Qt::AlignLeft;
    f |= AVert == VaMiddle ? Qt::AlignVCenter : AVert == VaBottom ? Qt::AlignBottom : Qt::AlignTop;
    return f;
}

// Sets opacity, brush and pen without restoring them, so the caller has to save the painter's
// state. The opacity of 0.5 replaces the current one rather than multiplying it, and the pen of
// width 5 reaches outside AInner.
void DrawArrowChevron(QPainter &ACanvas, const QRectF &AInner, bool ABack, const QColor &AColor)
{
    QPainterPath p;
    if (ABack) {
        p.moveTo(AInner.topRight());
        p.lineTo(AInner.left(), AInner.center().y());
        p.lineTo(AInner.bottomRight());
    } else {
        p.moveTo(AInner.topLeft());
        p.lineTo(AInner.right(), AInner.center().y());
        p.lineTo(AInner.bottomLeft());
    }
    ACanvas.setOpacity(0.5);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(AColor, 5));
    ACanvas.drawPath(p);
}

void DrawKindText(QPainter &ACanvas, const QRectF &ARect, const QString &AText, THoriAlign AHorz, TVertAlign AVert,
                  bool AWordWrap)
{
    if (AText.isEmpty() || ARect.width() <= 0 || ARect.height() <= 0)
        return;
    int flags = AlignFlags(AHorz, AVert);
    if (AWordWrap)
        flags |= Qt::TextWordWrap;
    ACanvas.save();
    // Intersecting keeps a clip the caller has set, and restore brings it back; text larger than
    // the rectangle is cut at its edge.
    ACanvas.setClipRect(ARect, Qt::IntersectClip);
    ACanvas.drawText(ARect, flags, AText);
    ACanvas.restore();
}

quint32 ContrastTextColor(quint32 AColor)
{
    return IsLightColor(AColor) ? 0xFF000000u : 0xFFFFFFFFu;
}

float ReadFloat(pugi::xml_node AChild, float ADefault, const char *AKind)
{
    const char *t = AChild ? AChild.text().get() : "";
    if (!*t)
        return ADefault;
    // A number no float holds reads as one that is no number.
    if (const auto v = AsFiniteSingle(TryUtf8ToFloatInv(t)))
        return *v;
    LogBad(AKind, AChild);
    return ADefault;
}

bool ReadBool(pugi::xml_node AChild, bool ADefault, const char *AKind)
{
    const char *t = AChild ? AChild.text().get() : "";
    if (!*t)
        return ADefault;
    // Just these two words count, in any case; a "1" or "yes" is logged and gives the default.
    if (qstricmp(t, "True") == 0)
        return true;
    if (qstricmp(t, "False") == 0)
        return false;
    LogBad(AKind, AChild);
    return ADefault;
}

// Returns the enumerator's value, not its position. ReadEnum takes every negative result as "use
// the default", so an enumerator with a negative value could not be read through it.
int ReadEnumIndex(pugi::xml_node AChild, const QMetaEnum &AEnum, const char *AKind)
{
    const char *t = AChild ? AChild.text().get() : "";
    if (!*t)
        return -2;
    for (int i = 0; i < AEnum.keyCount(); ++i)
        if (qstricmp(t, AEnum.key(i)) == 0)
            return AEnum.value(i);
    LogBad(AKind, AChild);
    return -1;
}

QImage CataloguePicture(const TZorvComModel *AModel, int AIndex)
{
    // The tests run left to right, each guarding the next: the model, the range of the index, then
    // the entry itself, which may be null.
    if (!AModel || AIndex < 0 || AIndex >= AModel->ImageAssetData().size() || !AModel->ImageAssetData()[AIndex])
        return QImage();
    return AModel->ImageAssetData()[AIndex]->GetResourceBitmap();
}

pugi::xml_node PropertiesOf(pugi::xml_node ANode)
{
    pugi::xml_node props = ANode.child("controlProperties");
    return props ? props : ANode.append_child("controlProperties");
}

QSizeF StoredSize(const TZorvComponent &ACom)
{
    const QPointF s = ACom.CurrentPageScale();
    // Converts to the stored number and back, so the result carries the rounding of a save: a
    // stored 67 at scale 1.5 gives 100.5. A scale of 0 counts as 1 in the way back, or the size
    // would collapse to 0.
    auto stored = [](double AValue, double AScale) { return ScaledToXml(AValue, AScale) * (AScale == 0 ? 1 : AScale); };
    return QSizeF(stored(ACom.Width(), s.x()), stored(ACom.Height(), s.y()));
}

} // namespace zvkinds
