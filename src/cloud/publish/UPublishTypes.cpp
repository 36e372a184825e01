/*
 * Turns a publish reply into the record the alert takes, and copies the preview options into the
 * HTML options. The overload for bytes parses the JSON and passes its object to the other
 * overload, which reads each value as text and fills the record through MakePublishParam.
 */
#include "UPublishTypes.h"

#include <document/UHtmlOptions.h>
#include <foundation/UZorvaneOptions.h>

#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>

void MakePublishParam(const QString &AID, const QString &AKey, const QString &AURL, TPublishProjectParam &AParam,
                      TZorvPlatform APlatform, const QString &APassword, const QString &AShareURL)
{
    AParam.ID = AID;
    AParam.Key = AKey;
    AParam.URL = AURL;
    AParam.Platform = APlatform;
    AParam.Password = APassword;
    AParam.ShareURL = AShareURL;
    AParam.IsTeamProject = false;
}

namespace {

// A missing key or a JSON null gives an empty string, 12 gives "12" and true gives "true".
QString TextOf(const QJsonObject &AReply, const char *AKey)
{
    const QJsonValue v = AReply.value(QLatin1String(AKey));
    // Objects and arrays are no text; a number or a Boolean reads as what it says.
    return v.isString() || v.isDouble() || v.isBool() ? v.toVariant().toString() : QString();
}

} // namespace

TPublishProjectParam ReadPublishReply(const QJsonObject &AReply, const QString &AID, TZorvPlatform APlatform)
{
    TPublishProjectParam param;
    MakePublishParam(AID, TextOf(AReply, "Key"), TextOf(AReply, "URL"), param, APlatform, TextOf(AReply, "Password"),
                     TextOf(AReply, "ShareURL"));
    return param;
}

bool ReadPublishReply(const QByteArray &AReply, const QString &AID, TZorvPlatform APlatform,
                      TPublishProjectParam &AParam)
{
    const QJsonDocument doc = QJsonDocument::fromJson(AReply);
    // Without a JSON object an empty one is read, so AParam is still overwritten: its four texts
    // become empty, while ID and Platform take the arguments.
    AParam = ReadPublishReply(doc.isObject() ? doc.object() : QJsonObject(), AID, APlatform);
    return doc.isObject();
}

void ReadPreviewHtmlOptions(THtmlOptions &AOptions)
{
    const TPreviewData *pre = GetAppOption()->Preview();
    AOptions.BackgroundColor = pre->PreviewBackgroundColor;
    AOptions.AlwayDisplayLink = pre->IsPreviewDisplayLinkArea;
    AOptions.DisplayLinkWhenMouseOver = pre->IsPreviewLinkAreaWhenHover;
    AOptions.DisplayRemarkWhenMouseOver = pre->IsPreviewDisplayRemark;
    AOptions.DisplayMarkupCom = pre->IsPreviewDisplayCommentComs;
    AOptions.HintLinks = pre->IsHintLinksWhenClick;
    AOptions.ScrollRemarks = pre->IsScrollComments;
}
