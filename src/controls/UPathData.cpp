/*
 * Turns SVG path text into a QPainterPath and scales a finished path into a rectangle. TPathReader
 * walks the text with one position that its methods share, while ParseSvgPathData keeps the
 * current point, the subpath start and the last control point between commands. Numbers without a
 * new letter repeat the previous command. Parsing ends at the first thing it cannot read, and the
 * path built up to there is returned.
 */
#include "UPathData.h"

#include <QTransform>

#include <algorithm>
#include <cctype>

namespace {

class TPathReader
{
public:
    explicit TPathReader(const QByteArray &AData) : FData(AData) {}

    void SkipSeparators()
    {
        // The uchar cast matters because the ctype functions are undefined for negative char
        // values.
        while (FPos < FData.size() && (std::isspace(uchar(FData[FPos])) || FData[FPos] == ','))
            ++FPos;
    }
    bool AtEnd()
    {
        SkipSeparators();
        return FPos >= FData.size();
    }
    /** The next character when it is a command letter, else 0 (not consumed). */
    char PeekCommand()
    {
        SkipSeparators();
        // The letter e is not taken as a command because it marks an exponent.
        if (FPos < FData.size() && std::isalpha(uchar(FData[FPos])) && FData[FPos] != 'e' && FData[FPos] != 'E')
            return FData[FPos];
        return 0;
    }
    // Has no bounds check, so call it only after PeekCommand returned a letter.
    char TakeCommand() { return FData[FPos++]; }
    /** A number starts here (sign, digit or point). */
    bool NumberAhead()
    {
        SkipSeparators();
        if (FPos >= FData.size())
            return false;
        const char c = FData[FPos];
        return std::isdigit(uchar(c)) || c == '-' || c == '+' || c == '.';
    }
    bool Number(double &AValue)
    {
        SkipSeparators();
        const int start = FPos;
        if (FPos < FData.size() && (FData[FPos] == '-' || FData[FPos] == '+'))
            ++FPos;
        bool digits = false, point = false;
        // A second point or a sign ends the number, so "1.5.5" reads as 1.5 and .5, and "10-5" as
        // 10 and -5.
        while (FPos < FData.size()) {
            const char c = FData[FPos];
            if (std::isdigit(uchar(c))) {
                digits = true;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
            ++FPos;
        }
        if (digits && FPos < FData.size() && (FData[FPos] == 'e' || FData[FPos] == 'E')) {
            // The exponent is consumed only when a digit follows it; otherwise the position stays
            // on the e.
            int p = FPos + 1;
            if (p < FData.size() && (FData[p] == '-' || FData[p] == '+'))
                ++p;
            if (p < FData.size() && std::isdigit(uchar(FData[p]))) {
                FPos = p;
                while (FPos < FData.size() && std::isdigit(uchar(FData[FPos])))
                    ++FPos;
            }
        }
        if (!digits) {
            FPos = start;
            return false;
        }
        bool ok = false;
        AValue = FData.mid(start, FPos - start).toDouble(&ok);
        return ok;
    }

private:
    QByteArray FData;
    int FPos = 0;
};

} // namespace

QPainterPath ParseSvgPathData(const QString &AData)
{
    QPainterPath path;
    TPathReader r(AData.toLatin1());
    QPointF cur, start, lastCtrl;
    char lastCmd = 0;
    char cmd = 0;
    while (!r.AtEnd()) {
        if (r.PeekCommand())
            cmd = r.TakeCommand();
        else if (!cmd || !r.NumberAhead())
            break;
        const bool rel = std::islower(uchar(cmd));
        const char up = char(std::toupper(uchar(cmd)));
        // A copy of the current point, so all pairs of a relative command count from where the
        // command began, even after cur has moved.
        const QPointF base = rel ? cur : QPointF();
        double v[6];
        auto read = [&](int n) {
            for (int i = 0; i < n; ++i)
                if (!r.Number(v[i]))
                    return false;
            return true;
        };
        bool ok = true;
        switch (up) {
        case 'Z':
            path.closeSubpath();
            cur = start;
            break;
        case 'M':
            if ((ok = read(2))) {
                cur = base + QPointF(v[0], v[1]);
                path.moveTo(cur);
                start = cur;
                cmd = rel ? 'l' : 'L'; // further pairs are lines
            }
            break;
        case 'L':
            if ((ok = read(2))) {
                cur = base + QPointF(v[0], v[1]);
                path.lineTo(cur);
            }
            break;
        case 'H':
            if ((ok = read(1))) {
                cur.setX(rel ? cur.x() + v[0] : v[0]);
                path.lineTo(cur);
            }
            break;
        case 'V':
            if ((ok = read(1))) {
                cur.setY(rel ? cur.y() + v[0] : v[0]);
                path.lineTo(cur);
            }
            break;
        case 'C':
            if ((ok = read(6))) {
                const QPointF c1 = base + QPointF(v[0], v[1]), c2 = base + QPointF(v[2], v[3]);
                cur = base + QPointF(v[4], v[5]);
                path.cubicTo(c1, c2, cur);
                lastCtrl = c2;
            }
            break;
        case 'S':
            if ((ok = read(4))) {
                // The first control point mirrors the previous one about the current point: with
                // cur (20, 20) and lastCtrl (20, 15) it is (20, 25). Without a preceding curve of
                // this kind it is the current point itself.
                const QPointF c1 = (lastCmd == 'C' || lastCmd == 'S') ? 2 * cur - lastCtrl : cur;
                const QPointF c2 = base + QPointF(v[0], v[1]);
                cur = base + QPointF(v[2], v[3]);
                path.cubicTo(c1, c2, cur);
                lastCtrl = c2;
            }
            break;
        case 'Q':
            if ((ok = read(4))) {
                const QPointF c = base + QPointF(v[0], v[1]);
                cur = base + QPointF(v[2], v[3]);
                path.quadTo(c, cur);
                lastCtrl = c;
            }
            break;
        default:
            ok = false;
        }
        if (!ok)
            break;
        lastCmd = up == 'M' ? 'L' : up;
        // Z reads no numbers, so if it stayed the current command, a number after it would repeat
        // it forever without moving the position.
        if (up == 'Z')
            cmd = 0;
    }
    return path;
}

QPainterPath FitPathIntoRect(const QPainterPath &APath, const QRectF &ARect)
{
    const QRectF b = APath.boundingRect();
    if (b.width() <= 0 && b.height() <= 0)
        return APath;
    const double sx = b.width() > 0 ? ARect.width() / b.width() : 1e9;
    const double sy = b.height() > 0 ? ARect.height() / b.height() : 1e9;
    const double s = std::min(sx, sy);
    QTransform t;
    // The calls take effect in reverse: the path's centre goes to the origin, is scaled there, and
    // then moves to the centre of ARect.
    t.translate(ARect.center().x(), ARect.center().y());
    t.scale(s, s);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(APath);
}
