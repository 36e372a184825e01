#include "UUpdateManager.h"

#include <document/UEnterpriseFileManager.h>

#include <QJsonArray>
#include <QUrl>

namespace {

QString TrimControls(const QString &AText)
{
    int b = 0, e = int(AText.size());
    while (b < e && AText[b].unicode() <= 32)
        ++b;
    while (e > b && AText[e - 1].unicode() <= 32)
        --e;
    return AText.mid(b, e - b);
}

} // namespace

QJsonObject TVersionEntity::AsJSONObject() const
{
    return QJsonObject{{QStringLiteral("Version"), Version},
                       {QStringLiteral("UpdateTime"), UpdateTime.toString(Qt::ISODate)},
                       {QStringLiteral("UpdateRecord"), UpdateRecord}};
}

void TUpdateEntity::Clear()
{
    VersionList.clear();
    Version.clear();
    Message.clear();
    DownloadURL.clear();
    DownloadWebURL.clear();
}

void TUpdateEntity::ParseWebSource(const QJsonObject &AReply)
{
    Message = AReply.value(QStringLiteral("message")).toString();
    const QJsonObject v = AReply.value(QStringLiteral("value")).toObject();
    Version = v.value(QStringLiteral("version")).toString();
    DownloadURL = v.value(QStringLiteral("downloadURL")).toString();
    DownloadWebURL = v.value(QStringLiteral("pageURL")).toString();
    IsAutoUpdate = v.value(QStringLiteral("canAutoUpdate")).toBool();
    const int stars = v.value(QStringLiteral("stars")).toInt();
    Stars = stars > 5 ? 5 : (stars <= 0 ? 1 : stars);
    MD5 = v.value(QStringLiteral("MD5")).toString();
    VersionList.clear();
    for (const QJsonValue &item : v.value(QStringLiteral("newerVersions")).toArray()) {
        const QJsonObject o = item.toObject();
        auto e = std::make_unique<TVersionEntity>();
        e->Version = o.value(QStringLiteral("version")).toString();
        e->UpdateTime = QDateTime::fromString(o.value(QStringLiteral("addTime")).toString(), Qt::ISODate);
        e->UpdateRecord = TrimControls(o.value(QStringLiteral("updateLog")).toString());
        VersionList.push_back(std::move(e));
    }
}

QJsonObject TUpdateEntity::AsJSONObject() const
{
    QJsonArray list;
    for (const auto &e : VersionList)
        list.append(e->AsJSONObject());
    return QJsonObject{{QStringLiteral("Version"), Version},     {QStringLiteral("Message"), Message},
                       {QStringLiteral("DownloadURL"), DownloadURL}, {QStringLiteral("IsAutoUpdate"), IsAutoUpdate},
                       {QStringLiteral("DownloadWebURL"), DownloadWebURL}, {QStringLiteral("Stars"), Stars},
                       {QStringLiteral("MD5"), MD5},             {QStringLiteral("VersionList"), list}};
}

QString UpdateInstallerFileName(const QString &ADownloadURL, bool AIsMinor)
{
    // The address comes from the network: only a plain last segment becomes a name.
    // The segment is cut before decoding, so an encoded "/" cannot make a path.
    const QString path = QUrl(ADownloadURL).path(QUrl::FullyEncoded);
    QString name = QUrl::fromPercentEncoding(path.section(QLatin1Char('/'), -1).toUtf8());
    if (name.contains(QLatin1Char('\\')) || !IsSafeFileNamePart(name))
        name = QStringLiteral("ZorvaneSetup.exe");
    return AIsMinor ? QStringLiteral("zh_") + name : name;
}
