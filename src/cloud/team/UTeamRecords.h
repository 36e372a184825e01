#pragma once

// The records of team projects as the team service lists them, and the small
// observer list through which a shown record asks its row to redraw.

#include <document/UEnterpriseTypes.h>
#include <document/UTeamProjectRevisions.h>
#include <foundation/UZorvEnums.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

/** A handler of a named event. Two handlers are the same when they name the same
 *  method of the same object, so registering one twice keeps one registration. */
class TNotifyEvent
{
public:
    TNotifyEvent() = default;

    /** A method of an object; the object must outlive its registration. */
    template <class T>
    TNotifyEvent(T *AObject, void (T::*AMethod)(QObject *Sender))
        : FObject(AObject), FProc([AObject, AMethod](QObject *Sender) { (AObject->*AMethod)(Sender); })
    {
        FCode = QByteArray(typeid(AMethod).name());
        FCode.append(reinterpret_cast<const char *>(&AMethod), int(sizeof(AMethod)));
    }

    /** A procedure identified by its object and a key chosen by the caller (any
     *  address that stands for "this procedure of that object"). */
    TNotifyEvent(const void *AObject, const void *AKey, std::function<void(QObject *Sender)> AProc)
        : FObject(AObject), FProc(std::move(AProc))
    {
        FCode = QByteArray(reinterpret_cast<const char *>(&AKey), int(sizeof(AKey)));
    }

    void operator()(QObject *Sender) const
    {
        if (FProc)
            FProc(Sender);
    }
    explicit operator bool() const { return bool(FProc); }
    /** Same object and same code. */
    bool operator==(const TNotifyEvent &AOther) const { return FObject == AOther.FObject && FCode == AOther.FCode; }

private:
    const void *FObject = nullptr;
    QByteArray FCode;
    std::function<void(QObject *Sender)> FProc;
};

/** An observer list keyed by event names. */
class IDispatcher
{
public:
    virtual ~IDispatcher() = default;
    virtual void Trigger(const QString &AEventType) = 0;
    virtual void AddEvent(const QString &AEventType, const TNotifyEvent &AEvent) = 0;
    virtual void RemoveEvent(const QString &AEventType, const TNotifyEvent &AEvent) = 0;
};

/** Handlers per event name (names compared without regard to case). Its holder owns it;
 *  it is a QObject so that a reply arriving after the record went can tell. */
class TDispatcher : public QObject, public IDispatcher
{
    Q_OBJECT
public:
    explicit TDispatcher(QObject *AParent = nullptr);
    ~TDispatcher() override;

    /** Runs the handlers of the name, the last registered first, each with this object
     *  as sender; a handler may add or remove handlers while it runs. */
    void Trigger(const QString &AEventType) override;
    /** Appends the handler unless the same one is already registered for the name. */
    void AddEvent(const QString &AEventType, const TNotifyEvent &AEvent) override;
    /** Removes the handler from the name; an unknown name or handler changes nothing. */
    void RemoveEvent(const QString &AEventType, const TNotifyEvent &AEvent) override;

private:
    struct TEntry {
        QString Name;
        QList<TNotifyEvent> Handlers;
    };
    TEntry *Find(const QString &AEventType);
    std::vector<TEntry> FEventList;
};

/** The event a project record triggers when a shown value changed. */
inline const QString TeamProjectChangeEvent = QStringLiteral("Change");

/** One team project as the team service lists it, or a local team project file that was
 *  never uploaded (empty ID, LocalPath set). ShareURL, Key, Password and IsPublished
 *  trigger "Change" when they take a different value; the others are plain values. */
class TProjectInfo : public TDispatcher
{
    Q_OBJECT
public:
    explicit TProjectInfo(QObject *AParent = nullptr);
    ~TProjectInfo() override;

    /** A new record from one object of a project list; absent keys give empty values, an
     *  unknown platform name gives MtMobile. Never raises. */
    static std::unique_ptr<TProjectInfo> ParseFromJSON(const QJsonObject &AJson);
    /** The record in the keys ParseFromJSON reads (UpdateTime as UTC with milliseconds). */
    QJsonObject ToJSON() const;

    QString Title;
    QString ID;
    TZorvPlatform Platform = MtMobile;
    QDateTime UpdateTime;
    QString Version;
    QString PageVersion;
    QString QRCodeURL;
    bool IsMine = false;
    QString LocalPath;

    QString ShareURL() const { return FURL; }
    void SetShareURL(const QString &AValue);
    QString Key() const { return FCode; }
    void SetKey(const QString &AValue);
    QString Password() const { return FSharePassword; }
    void SetPassword(const QString &AValue);
    bool IsPublished() const { return FIsPublished; }
    void SetIsPublished(bool AValue);

private:
    QString FURL;
    QString FCode;
    QString FSharePassword;
    bool FIsPublished = false;
};

/** Records of a project list; whoever holds the list owns them. */
using TProjectInfoList = std::vector<std::unique_ptr<TProjectInfo>>;

/** Fills ARecord from one object of a revision list ("AddTime", "URL", "Author",
 *  "Message"); Version is left as the caller set it. Never raises. */
void ParseHistoryVersionInfo(const QJsonObject &AJson, TProjectHistoryVersionInfo &ARecord);
/** A revision in the keys ParseHistoryVersionInfo reads. */
QJsonObject HistoryVersionInfoToJSON(const TProjectHistoryVersionInfo &ARecord);
/** A member in the keys TEnterpriseMemberInfo::CreateFrom reads. */
QJsonObject MemberInfoToJSON(const TEnterpriseMemberInfo &AMember);
