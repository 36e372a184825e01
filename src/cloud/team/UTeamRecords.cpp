#include "UTeamRecords.h"

#include <QJsonValue>

#include <algorithm>
#include <array>

// ---- dispatcher ----------------------------------------------------------------------

TDispatcher::TDispatcher(QObject *AParent) : QObject(AParent) {}

TDispatcher::~TDispatcher() = default;

TDispatcher::TEntry *TDispatcher::Find(const QString &AEventType)
{
    for (TEntry &e : FEventList)
        if (e.Name.compare(AEventType, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

void TDispatcher::AddEvent(const QString &AEventType, const TNotifyEvent &AEvent)
{
    if (!AEvent)
        return;
    TEntry *entry = Find(AEventType);
    if (!entry) {
        FEventList.push_back({AEventType, {}});
        entry = &FEventList.back();
    }
    if (!entry->Handlers.contains(AEvent))
        entry->Handlers.append(AEvent);
}

void TDispatcher::RemoveEvent(const QString &AEventType, const TNotifyEvent &AEvent)
{
    if (TEntry *entry = Find(AEventType))
        entry->Handlers.removeOne(AEvent);
}

void TDispatcher::Trigger(const QString &AEventType)
{
    TEntry *entry = Find(AEventType);
    if (!entry)
        return;
    // A copy: a handler may register or remove handlers (its own row going away).
    const QList<TNotifyEvent> handlers = entry->Handlers;
    for (auto it = handlers.crbegin(); it != handlers.crend(); ++it)
        (*it)(this);
}

// ---- project record ------------------------------------------------------------------

namespace {

const std::array<QLatin1String, 6> PlatformNames{QLatin1String("MtMobile"), QLatin1String("MtPad"),
                                                 QLatin1String("MtWeb"),    QLatin1String("MtDesktop"),
                                                 QLatin1String("MtBlank"),  QLatin1String("MtCustom")};

TZorvPlatform PlatformFromName(const QString &AName)
{
    for (size_t i = 0; i < PlatformNames.size(); ++i)
        if (AName == PlatformNames[i])
            return TZorvPlatform(i);
    return MtMobile;
}

QString Str(const QJsonObject &AJson, const char *AKey)
{
    return AJson.value(QLatin1String(AKey)).toString();
}

/** An XML Schema date-time in UTC; an empty, unreadable or unwritable one gives no time. */
QDateTime UtcTime(const QString &AText)
{
    if (AText.isEmpty())
        return QDateTime();
    const QDateTime t = QDateTime::fromString(AText.trimmed(), Qt::ISODateWithMs);
    if (!t.isValid())
        return QDateTime();
    const QDateTime utc = t.toUTC();
    // A time that cannot be written back the same way is no time.
    if (utc.date().year() < 1 || utc.date().year() > 9999)
        return QDateTime();
    return utc;
}

QString UtcText(const QDateTime &ATime)
{
    return ATime.isValid() ? ATime.toUTC().toString(Qt::ISODateWithMs) : QString();
}

} // namespace

TProjectInfo::TProjectInfo(QObject *AParent) : TDispatcher(AParent) {}

TProjectInfo::~TProjectInfo() = default;

void TProjectInfo::SetShareURL(const QString &AValue)
{
    if (FURL == AValue)
        return;
    FURL = AValue;
    Trigger(TeamProjectChangeEvent);
}

void TProjectInfo::SetKey(const QString &AValue)
{
    if (FCode == AValue)
        return;
    FCode = AValue;
    Trigger(TeamProjectChangeEvent);
}

void TProjectInfo::SetPassword(const QString &AValue)
{
    if (FSharePassword == AValue)
        return;
    FSharePassword = AValue;
    Trigger(TeamProjectChangeEvent);
}

void TProjectInfo::SetIsPublished(bool AValue)
{
    if (FIsPublished == AValue)
        return;
    FIsPublished = AValue;
    Trigger(TeamProjectChangeEvent);
}

std::unique_ptr<TProjectInfo> TProjectInfo::ParseFromJSON(const QJsonObject &AJson)
{
    auto info = std::make_unique<TProjectInfo>();
    info->ID = Str(AJson, "ID");
    info->Title = Str(AJson, "Title");
    info->FCode = Str(AJson, "Key");
    info->Platform = PlatformFromName(Str(AJson, "Platform"));
    info->FSharePassword = Str(AJson, "Password");
    info->FURL = Str(AJson, "ShareURL");
    info->UpdateTime = UtcTime(Str(AJson, "UpdateTime"));
    info->FIsPublished = AJson.value(QLatin1String("Published")).toBool();
    info->IsMine = AJson.value(QLatin1String("IsMine")).toBool();
    info->Version = Str(AJson, "Version");
    info->PageVersion = Str(AJson, "PageVersion");
    return info;
}

QJsonObject TProjectInfo::ToJSON() const
{
    return QJsonObject{{QStringLiteral("ID"), ID},
                       {QStringLiteral("Title"), Title},
                       {QStringLiteral("Key"), FCode},
                       {QStringLiteral("Platform"), PlatformNames[size_t(Platform) < PlatformNames.size() ? Platform : 0]},
                       {QStringLiteral("Password"), FSharePassword},
                       {QStringLiteral("ShareURL"), FURL},
                       {QStringLiteral("UpdateTime"), UtcText(UpdateTime)},
                       {QStringLiteral("Published"), FIsPublished},
                       {QStringLiteral("IsMine"), IsMine},
                       {QStringLiteral("Version"), Version},
                       {QStringLiteral("PageVersion"), PageVersion}};
}

void ParseHistoryVersionInfo(const QJsonObject &AJson, TProjectHistoryVersionInfo &ARecord)
{
    ARecord.SyncTime = UtcTime(Str(AJson, "AddTime"));
    ARecord.DownloadURL = Str(AJson, "URL");
    ARecord.Owner = Str(AJson, "Author");
    ARecord.Comments = Str(AJson, "Message");
    const QJsonValue number = AJson.value(QLatin1String("Number"));
    const double n = number.toDouble();
    ARecord.Number = number.isDouble() && n >= 1 && n <= 2147483647.0 && n == double(int(n)) ? int(n) : 0;
}

QJsonObject HistoryVersionInfoToJSON(const TProjectHistoryVersionInfo &ARecord)
{
    return QJsonObject{{QStringLiteral("AddTime"), UtcText(ARecord.SyncTime)},
                       {QStringLiteral("URL"), ARecord.DownloadURL},
                       {QStringLiteral("Author"), ARecord.Owner},
                       {QStringLiteral("Message"), ARecord.Comments},
                       {QStringLiteral("Number"), ARecord.Number}};
}

QJsonObject MemberInfoToJSON(const TEnterpriseMemberInfo &AMember)
{
    return QJsonObject{{QStringLiteral("id"), AMember.FID},
                       {QStringLiteral("email"), AMember.FEmail},
                       {QStringLiteral("name"), AMember.FName},
                       {QStringLiteral("role"), AMember.FRole}};
}
