#include "UZorvInteractiveTypes.h"

#include <QRandomGenerator>

namespace {

/** A fresh random (version 4) GUID, braced and in capitals. Every component
 *  is made with a link and an entry, each with an area of its own: asking
 *  the system for randomness per area cost more than reading the whole
 *  component from its page. The bits come from a generator per thread that
 *  the system seeds once; area IDs only tell areas apart. */
QString NewAreaID()
{
    thread_local QRandomGenerator64 gen = QRandomGenerator64::securelySeeded();
    quint64 hi = gen.generate64(), lo = gen.generate64();
    hi = (hi & ~quint64(0xF000)) | quint64(0x4000);                             // version 4
    lo = (lo & ~(quint64(0xC) << 60)) | (quint64(0x8) << 60);                   // variant 10
    static const char kHex[] = "0123456789ABCDEF";
    char out[38];
    int at = 0;
    out[at++] = '{';
    auto put = [&](quint64 v, int fromNibble, int count) {
        for (int i = 0; i < count; ++i)
            out[at++] = kHex[(v >> (4 * (fromNibble - i))) & 0xF];
    };
    put(hi, 15, 8);
    out[at++] = '-';
    put(hi, 7, 4);
    out[at++] = '-';
    put(hi, 3, 4);
    out[at++] = '-';
    put(lo, 15, 4);
    out[at++] = '-';
    put(lo, 11, 12);
    out[at++] = '}';
    return QString::fromLatin1(out, at);
}

} // namespace

TZorvLinkArea::TZorvLinkArea() : ID(NewAreaID()) {}

void TZorvLinkArea::Assign(const TZorvLinkArea &linkArea)
{
    ID = linkArea.ID;
    Shape = linkArea.Shape;
    Coords = linkArea.Coords;
    Alt = linkArea.Alt;
}

void TZorvFloatAni::Ternimate()
{
    FIsFinishByTernimate = true;
    // Qt's stop() stays silent; the interaction run time waits for finished().
    if (state() != QAbstractAnimation::Stopped)
        stop();
    emit finished();
}

QEasingCurve::Type ToInterpolationType(TAniInterpolationType type)
{
    switch (type) {
    case aiAccelerative: return QEasingCurve::InCirc;
    case aiBack: return QEasingCurve::InBack;
    case aiElastic: return QEasingCurve::InElastic;
    case aiBounce: return QEasingCurve::InBounce;
    default: return QEasingCurve::Linear;
    }
}
