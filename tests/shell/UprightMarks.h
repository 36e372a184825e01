#pragma once

// A page that shows which way it stands (light, with a dark bar along its top edge), and how a
// picture of it, printed or exported, is read back: where it lies and whether it stands upright.

#include "../editor/PageXmlHelpers.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace zvtest {

/** The controls of a page of that size: light all over, a dark bar across its top eighth. */
inline QString UprightMarkedPage(QSize APage)
{
    const auto shape = [](const QString &AID, int AZ, int AY, int AW, int AH, quint32 AColour) {
        return pagexml::ControlWith(
            AID, QStringLiteral("Shape"), AZ, 0, AY, AW, AH,
            QStringLiteral(R"(<controlProperties><basic color="%1" borderVisible="False" isAutoSize="False" )"
                           R"(status="MsEnabled" opacity="1" isCommentCom="False" canMove="True" alias="" )"
                           R"(rotation="0"/><shapeBorderType>SbRectangle</shapeBorderType></controlProperties>)")
                .arg(AColour));
    };
    return shape(QStringLiteral("Ground"), 0, 0, APage.width(), APage.height(), 0xFFC8D0D8) +
           shape(QStringLiteral("Top"), 1, 0, APage.width(), APage.height() / 8, 0xFF203040);
}

/** Where the picture is not white. */
inline QRect Inked(const QImage &APicture)
{
    QRect r;
    for (int y = 0; y < APicture.height(); ++y)
        for (int x = 0; x < APicture.width(); ++x)
            if (qGray(APicture.pixel(x, y)) < 235)
                r |= QRect(x, y, 1, 1);
    return r;
}

/** Whether the marked page inside AInk stands upright: its darkest edge band is the top one. */
inline bool StandsUpright(const QImage &APicture, const QRect &AInk)
{
    const auto mean = [&](const QRect &ABand) {
        double sum = 0;
        int n = 0;
        for (int y = ABand.top(); y <= ABand.bottom(); ++y)
            for (int x = ABand.left(); x <= ABand.right(); ++x, ++n)
                sum += qGray(APicture.pixel(x, y));
        return n ? sum / n : 255.0;
    };
    const int bw = std::max(1, AInk.width() / 12), bh = std::max(1, AInk.height() / 12);
    const double top = mean(QRect(AInk.left(), AInk.top(), AInk.width(), bh));
    const double bottom = mean(QRect(AInk.left(), AInk.bottom() - bh + 1, AInk.width(), bh));
    const double left = mean(QRect(AInk.left(), AInk.top() + bh, bw, AInk.height() - 2 * bh));
    const double right = mean(QRect(AInk.right() - bw + 1, AInk.top() + bh, bw, AInk.height() - 2 * bh));
    return top + 40 < bottom && top + 40 < left && top + 40 < right;
}

} // namespace zvtest
