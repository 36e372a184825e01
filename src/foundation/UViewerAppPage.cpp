#include "UViewerAppPage.h"

#include "HalvikFileReader.h"
#include "UMessageTable.h"

#include <QFile>
#include <QResource>

namespace {

QString Paragraph(const QString &AText) { return QStringLiteral("<p>") + AText.toHtmlEscaped() + QStringLiteral("</p>\n"); }

} // namespace

QByteArray ViewerAppPageHtml(const std::function<QString(TZorvMessageID)> &AText, const QString &ALanguage)
{
    const QString title = AText(msgViewerAppPageTitle).toHtmlEscaped();
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"") + ALanguage.toHtmlEscaped() +
                   QStringLiteral("\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                                  "<title>") +
                   title +
                   QStringLiteral("</title>\n<style>body{font:16px/1.5 sans-serif;margin:24px;max-width:36em;color:#222}"
                                  "h1{font-size:20px}</style>\n</head>\n<body>\n<h1>") +
                   title + QStringLiteral("</h1>\n");
    html += Paragraph(AText(msgViewerAppPageWhat));
    html += Paragraph(AText(msgViewerAppPageHow));
    html += Paragraph(AText(msgMobilePreviewNoDownloadAppTips));
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}

QString BuiltInMessageText(bool AChinese, TZorvMessageID AID)
{
    const QString name = AChinese ? QStringLiteral(":/language/LANGUAGE_CHINESE") : QStringLiteral(":/language/LANGUAGE_ENGLISH");
    QFile file(name);
    TPropertyFileReader reader;
    if (file.open(QIODevice::ReadOnly))
        reader.LoadFromBytes(file.readAll());
    const QString key = GetMessageKey(AID);
    const QString text = reader.Values(key);
    return text.isEmpty() ? key : text;
}

QByteArray ViewerAppPageFor(const QByteArray &AAcceptLanguage)
{
    // The first tag decides; weights are not weighed: browsers list the preferred one first.
    const QByteArray first = AAcceptLanguage.split(',').value(0).split(';').value(0).trimmed().toLower();
    const bool chinese = first == "zh" || first.startsWith("zh-");
    return ViewerAppPageHtml([chinese](TZorvMessageID AID) { return BuiltInMessageText(chinese, AID); },
                             chinese ? QStringLiteral("zh-CN") : QStringLiteral("en"));
}
