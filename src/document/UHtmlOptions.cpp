#include "UHtmlOptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace {

/** JSON string literal with the escapes JSON requires. */
QString JsonString(const QString &Text)
{
    // QJsonDocument escapes exactly as a JSON reader expects; wrap the value in an
    // array so the member order of the object stays ours.
    const QByteArray array = QJsonDocument(QJsonArray{Text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString JsonBool(bool Value)
{
    return Value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString ColorToCSSText(quint32 Color, bool IsRGBA)
{
    const int r = (Color >> 16) & 0xFF, g = (Color >> 8) & 0xFF, b = Color & 0xFF, a = (Color >> 24) & 0xFF;
    if (IsRGBA)
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(r).arg(g).arg(b).arg(QLocale().toString(a / 255.0, 'f', 2));
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString THtmlOptions::ToJSONString() const
{
    // Written by hand: the service reads the members in this order.
    const QList<QPair<const char *, QString>> members = {
        {"logo", JsonString(LogoURL)},
        {"background", JsonString(ColorToCSSText(BackgroundColor, false))},
        {"shell", JsonString(ShellOS)},
        {"showControlPanel", JsonBool(ShowControlPanel)},
        {"iOSGuide", JsonBool(ShowIOSGuide)},
        {"alwaysShowLinks", JsonBool(AlwayDisplayLink)},
        {"hoverShowLinks", JsonBool(DisplayLinkWhenMouseOver)},
        {"hoverShowRemarks", JsonBool(DisplayRemarkWhenMouseOver)},
        {"showComments", JsonBool(DisplayMarkupCom)},
        {"showQRCode", JsonBool(ShowQRCode)},
        {"hintLinks", JsonBool(HintLinks)},
        {"scrollRemarks", JsonBool(ScrollRemarks)},
    };
    QStringList parts;
    for (const auto &m : members)
        parts << QLatin1Char('"') + QLatin1String(m.first) + QStringLiteral("\":") + m.second;
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}
