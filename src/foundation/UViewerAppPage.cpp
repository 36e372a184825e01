/*
 * Builds the viewer app's page from three message texts: ViewerAppPageFor picks language and tag
 * from the request header and hands ViewerAppPageHtml a lookup into the built-in tables.
 */
#include "UViewerAppPage.h"

#include "UWebPages.h"

QByteArray ViewerAppPageHtml(const std::function<QString(TZorvMessageID)> &AText, const QString &ALanguage)
{
    return SimpleWebPageHtml(AText(msgViewerAppPageTitle),
                             {AText(msgViewerAppPageWhat), AText(msgViewerAppPageHow),
                              AText(msgMobilePreviewNoDownloadAppTips)},
                             ALanguage);
}

QString BuiltInMessageText(bool AChinese, TZorvMessageID AID)
{
    return BuiltInLanguageText(AChinese ? QStringLiteral("Chinese") : QStringLiteral("English"), AID);
}

QByteArray ViewerAppPageFor(const QByteArray &AAcceptLanguage)
{
    // The first tag decides; weights are not weighed: browsers list the preferred one first.
    const QByteArray first = AAcceptLanguage.split(',').value(0).split(';').value(0).trimmed().toLower();
    // The dash keeps out longer tags that merely begin with "zh". "zh-TW,en;q=0.8" is cut to
    // "zh-tw" and gets the Chinese page; an empty header gets English.
    const bool chinese = first == "zh" || first.startsWith("zh-");
    return ViewerAppPageHtml([chinese](TZorvMessageID AID) { return BuiltInMessageText(chinese, AID); },
                             chinese ? QStringLiteral("zh-CN") : QStringLiteral("en"));
}
