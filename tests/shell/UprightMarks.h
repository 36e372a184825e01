#pragma once

// A page that shows which way it stands (light, with a dark bar along its top edge), and how a
// picture of it, printed or exported, is read back: where it lies and whether it stands upright.

#include "../editor/PageXmlHelpers.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace zvtest {

/** The controls of a page of that size: light green all over, a red bar across its top eighth. */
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
    return shape(QStringLiteral("Ground"), 0, 0, APage.width(), APage.height(), 0xFFA8E0A0) +
           shape(QStringLiteral("Top"), 1, 0, APage.width(), APage.height() / 8, 0xFFE02020);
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

/** Where the page's red bar and its green ground lie in a picture of it (empty when not found). */
inline void FindMarks(const QImage &APicture, QRect &ABar, QRect &AGround)
{
    ABar = AGround = QRect();
    for (int y = 0; y < APicture.height(); ++y)
        for (int x = 0; x < APicture.width(); ++x) {
            const QRgb c = APicture.pixel(x, y);
            if (qRed(c) > 170 && qGreen(c) < 100 && qBlue(c) < 100)
                ABar |= QRect(x, y, 1, 1);
            else if (std::abs(qRed(c) - 0xA8) < 16 && std::abs(qGreen(c) - 0xE0) < 16 && std::abs(qBlue(c) - 0xA0) < 16)
                AGround |= QRect(x, y, 1, 1);
        }
}

/** The marked page's rectangle in the picture: its bar and its ground. */
inline QRect MarkedPage(const QImage &APicture)
{
    QRect bar, ground;
    FindMarks(APicture, bar, ground);
    return bar | ground;
}

/** Whether the marked page stands upright in the picture: its bar lies along the top of its ground. */
inline bool StandsUpright(const QImage &APicture)
{
    QRect bar, ground;
    FindMarks(APicture, bar, ground);
    if (bar.isEmpty() || ground.isEmpty())
        return false;
    const int slack = std::max(2, ground.width() / 25);
    return bar.bottom() <= ground.top() + 1 && std::abs(bar.left() - ground.left()) <= slack &&
           std::abs(bar.right() - ground.right()) <= slack && bar.height() < ground.height();
}

} // namespace zvtest
