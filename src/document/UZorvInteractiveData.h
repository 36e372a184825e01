#pragma once

#include "UZorvInteractiveRevision.h"
#include "UZorvInteractiveTypes.h"
#include "UZorvTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <vector>

/**
 * The interactions of one component, as a tree of plain objects:
 *
 *   TInteractiveEntries > TInteractiveEntry > TInteractiveData > TInteractiveEvent
 *     > TInteractiveBehaviour > TInteractiveTarget > TInteractiveCommand
 *     > TInteractiveCommandParam
 *
 * Every list owns its items. Nodes below the entry live in shared pointers so
 * that the editor's selection (`TInteractiveRecord`) and the run time's
 * workers can hold them weakly or keep one alive: an undo step replaces an
 * entry's data under a selection, and a command taken out of its list stays
 * valid for the worker that still plays it. Entries are QObjects, so that the
 * pointer's trigger record can watch them with a QPointer.
 *
 * Components sit in a higher layer, so the tree sees them only as guarded
 * QObject pointers (`TargetCom`, `SourceCom`, `RootSourceCom`).
 *
 * Names (event types, target IDs, command and parameter names) are compared
 * exactly, case and all.
 */

class TInteractiveEntry;
class TInteractiveData;
class TInteractiveEvent;
class TInteractiveBehaviour;
class TInteractiveTarget;
class TInteractiveCommand;
class TInteractiveCommandParam;

/** A weak reference to a node of the tree: reads as null once the node is gone. */
template <typename T>
class TWeakNode
{
public:
    TWeakNode() = default;
    TWeakNode(std::nullptr_t) {}
    TWeakNode(const std::shared_ptr<T> &node) : FNode(node) {}
    /** A node that no shared pointer owns (one made on the stack) reads as null. */
    TWeakNode(T *node)
    {
        if (node)
            FNode = node->weak_from_this();
    }
    T *get() const { return FNode.lock().get(); }
    std::shared_ptr<T> lock() const { return FNode.lock(); }
    T *operator->() const { return get(); }
    explicit operator bool() const { return !FNode.expired(); }
    bool operator==(const T *other) const { return get() == other; }
    void reset() { FNode.reset(); }

private:
    std::weak_ptr<T> FNode;
};

/** An owned, ordered list of shared nodes; items are handed out as plain
 *  pointers. Items are added, taken out and reordered only through its
 *  members, each of which takes a new change count. */
template <typename T>
class TInteractiveOwnedList
{
public:
    using TItems = std::vector<std::shared_ptr<T>>;

    TInteractiveOwnedList() = default;
    TInteractiveOwnedList(const TInteractiveOwnedList &AOther) : FItems(AOther.FItems) {}
    TInteractiveOwnedList(TInteractiveOwnedList &&AOther) noexcept : FItems(std::move(AOther.FItems))
    {
        AOther.Changed();
    }
    TInteractiveOwnedList &operator=(const TInteractiveOwnedList &AOther)
    {
        FItems = AOther.FItems;
        Changed();
        return *this;
    }
    TInteractiveOwnedList &operator=(TInteractiveOwnedList &&AOther) noexcept
    {
        FItems = std::move(AOther.FItems);
        Changed();
        AOther.Changed();
        return *this;
    }

    /** Moves on whenever an item is added, deleted, taken out or the list is
     *  replaced, and is never the same for two lists: equal to a count read
     *  earlier means the same items in the same order (their values aside). */
    quint64 ChangeCount() const { return FChange; }

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    T *Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
    T *operator[](int index) const { return Items(index); }
    T *First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    T *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    std::shared_ptr<T> Shared(int index) const { return FItems.at(static_cast<size_t>(index)); }
    int IndexOf(const T *item) const
    {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }
    /** Appends a new default item and returns it. */
    T *Add() { return Add(std::make_shared<T>()); }
    T *Add(std::shared_ptr<T> item)
    {
        FItems.push_back(std::move(item));
        Changed();
        return FItems.back().get();
    }
    /** Destroys the item (unless someone else still holds it). */
    void Delete(int index) { Extract(index); }
    /** Takes the item out of the list without destroying it. */
    std::shared_ptr<T> Extract(int index)
    {
        std::shared_ptr<T> item = FItems.at(static_cast<size_t>(index));
        FItems.erase(FItems.begin() + index);
        Changed();
        return item;
    }
    void Clear()
    {
        FItems.clear();
        Changed();
    }
    void Reserve(int n) { FItems.reserve(static_cast<size_t>(n)); }

    const TItems &Raw() const { return FItems; }
    typename TItems::const_iterator begin() const { return FItems.begin(); }
    typename TItems::const_iterator end() const { return FItems.end(); }

private:
    void Changed() { FChange = TZvInteractiveRevision::Next(); }

    TItems FItems;
    quint64 FChange = TZvInteractiveRevision::Next();
};

/** One named parameter value of a command. Its name and value are written
 *  only through its setters, which move the trees' change count. */
class TInteractiveCommandParam : public std::enable_shared_from_this<TInteractiveCommandParam>
{
public:
    const QString &ParamName() const { return FParamName; }
    /** Kept with its metatype (uchar, int, uint, qlonglong, double, bool, QString). */
    const QVariant &Value() const { return FValue; }
    void SetParamName(const QString &AName);
    /** A value set is sound: a kept unreadable stored form is dropped. */
    void SetValue(const QVariant &AValue);
    QString Description;

    /** Copies name, value and description (and a kept unreadable stored form). */
    void Assign(const TInteractiveCommandParam &Source);

    /** A stored value that did not read as its varType keeps its text and code
     *  so that saving writes it back as it came; null when the value is sound. */
    struct TStoredForm
    {
        int VarType = 0;
        bool HasValue = false;
        QString Text;
    };
    std::shared_ptr<const TStoredForm> Unreadable;

private:
    QString FParamName;
    QVariant FValue;
};

class TInteractiveCmdParamList : public TInteractiveOwnedList<TInteractiveCommandParam>
{
public:
    bool HasParam(const QString &ParamName) const { return Find(ParamName) != nullptr; }
    /** First parameter of that name, null when absent. */
    TInteractiveCommandParam *Find(const QString &ParamName) const;
};

using TCmdValueChange = std::function<void(const QString &Param, const QVariant &NewValue, const QVariant &OldValue)>;
using TCmdValueChangeBefore = std::function<void(TInteractiveCommand *Sender)>;

/** One command applied to a target ("Move", "Set Color", ...) with its parameters. */
class TInteractiveCommand : public std::enable_shared_from_this<TInteractiveCommand>
{
public:
    TInteractiveCommand() = default;
    TInteractiveCommand(const TInteractiveCommand &) = delete;
    TInteractiveCommand &operator=(const TInteractiveCommand &) = delete;

    TInteractiveCmdParamList Params;
    /** The stored name keeps the historical spelling. */
    QString Descrition;
    QString CmdName;
    bool IsChecked = false;
    TCmdValueChange OnValueChange;
    TCmdValueChangeBefore OnValueChangeBefore;
    /** Run time only. */
    QPointer<QObject> SourceCom, TargetCom, RootSourceCom;
    qint32 UsedDelay = 0;
    QList<TKeyValue> RecoveryValueArray;

    /** Copies IsChecked, CmdName, Descrition and a deep copy of the parameters;
     *  callbacks, component links, UsedDelay and recovery values stay. */
    void Assign(const TInteractiveCommand &Source);
    /** The command's title in the current language; empty for an unknown name. */
    QString GetTitle() const;
    /** Value of the first parameter of that name; for a missing "Delay" 0 (uchar),
     *  for any other missing name a null variant. */
    QVariant GetValue(const QString &AParam) const;
    /** Changes an existing parameter when the value differs (compared across
     *  kinds: uchar 200 equals 200.0), with the before and after callbacks. A
     *  name the command does not have is ignored. */
    void SetValue(const QString &AParam, const QVariant &AValue);
    /** Stores the value in the first parameter of that name, added when the
     *  command has none; a single-precision float is kept as a double (the
     *  kinds the XML knows). Fires no callback. */
    void SetOrAddParam(const QString &AParam, QVariant AValue);
    void SetAni(TAniInterpolationType AniType, qint32 Duration, bool AutoReverse, bool Loop);
    void ValueFromCurrent(bool IsFromCurrent);
    QVariant GetRecoveryValue(const QString &Key) const;
};

class TInteractiveCommandList : public TInteractiveOwnedList<TInteractiveCommand>
{
public:
    TInteractiveCommand *FindByName(const QString &ACmdName) const;
    /** Finds or appends the command (name and description set, not checked),
     *  then finds or appends its parameter (named after the command when
     *  AParamName is empty) and stores the value. Fires no callback. */
    void AssignParam(const QString &ACmdName, const QString &AParamName, const QVariant &AValue,
                     const QString &ACmdDescription = QString());
    /** SetValue on every command of that name. */
    void SetCmdParamValue(const QString &ACmdName, const QString &AParamName, const QVariant &AValue);
    /** GetValue of the first command of that name; an invalid variant when none. */
    QVariant GetCmdParamValue(const QString &ACmdName, const QString &AParamName) const;
    /** Takes the first command of that name out without destroying it: a worker
     *  holding it keeps it alive. */
    bool RemoveCmd(const QString &ACmdName);
    /** The same, handing the command over. */
    std::shared_ptr<TInteractiveCommand> TakeCmd(const QString &ACmdName);

    // Command templates: the defaults a new command starts with.
    void doCreateCommandInit(const QString &ACmdName);
    void InitVisibilityCmd();
    void InitMoveCmd();
    void InitResizeCmd();
    void InitRotateCmd();
    void InitScaleCmd();
    void InitSetColorCmd(quint32 AColor);
    void InitSetTextColorCmd(quint32 AColor);
    void InitSetTextCmd(const QString &Text);
};

/** One target component (by control ID) with its commands. */
class TInteractiveTarget : public std::enable_shared_from_this<TInteractiveTarget>
{
public:
    TInteractiveTarget() = default;
    TInteractiveTarget(const TInteractiveTarget &) = delete;
    TInteractiveTarget &operator=(const TInteractiveTarget &) = delete;

    bool IsChecked = false;
    TInteractiveCommandList CommandItems;
    TInteractiveExecuteMode ExecMode = emSequence;
    bool IsLoop = false;
    bool IsAutoRecovery = false;
    /** Run time only: alternates forward and reverse runs. */
    bool ShouldRecovery = false;
    QString TargetID;

    QObject *TargetCom() const { return FTargetCom; }
    QObject *SourceCom() const { return FSourceCom; }
    QObject *RootSourceCom() const { return FRootSourceCom; }
    /** Each also sets the link on every command of the target. */
    void SetTargetCom(QObject *Value);
    void SetSourceCom(QObject *Value);
    void SetRootSourceCom(QObject *Value);
    /** The three links at once (a start gives them together). */
    void SetLinks(QObject *ATargetCom, QObject *ASourceCom, QObject *ARootSourceCom);

    /** Deep copy into Dest (created when null): TargetID, IsChecked, ExecMode,
     *  IsAutoRecovery, IsLoop and the commands. */
    void AssignTo(std::shared_ptr<TInteractiveTarget> &Dest) const;
    void AssignTo(TInteractiveTarget &Dest) const;
    void AssignParam(const QString &ACmdName, const QString &AParamName, const QVariant &AValue,
                     const QString &ACmdDescription = QString());

private:
    QPointer<QObject> FTargetCom, FSourceCom, FRootSourceCom;
};

using TInteractiveTargetList = TInteractiveOwnedList<TInteractiveTarget>;

/** What happens on a trigger: the targets and how they run. */
class TInteractiveBehaviour : public std::enable_shared_from_this<TInteractiveBehaviour>
{
public:
    TInteractiveBehaviour() = default;
    TInteractiveBehaviour(const TInteractiveBehaviour &) = delete;
    TInteractiveBehaviour &operator=(const TInteractiveBehaviour &) = delete;

    TInteractiveTargetList TargetItems;
    QString Title;
    bool IsChecked = false;
    /** Stored, copied and written; nothing consults it. */
    bool IsWait = false;
    TInteractiveExecuteMode ExecMode = emParallel;
    bool IsLoop = false;

    /** Deep copy, IsLoop included. */
    void AssignTo(std::shared_ptr<TInteractiveBehaviour> &Dest) const;
    void AssignTo(TInteractiveBehaviour &Dest) const;
    /** Destroys every target with that ID, from the last to the first. */
    void RemoveTargetByID(const QString &TargetID);
    /** Renames every target with the old ID; always true. */
    bool ReplaceTarget(const QString &AOldTargetID, const QString &ANewTargetID);
};

using TInteractiveBehaviourList = TInteractiveOwnedList<TInteractiveBehaviour>;

/** One trigger ("atClick", ...) with its behaviours; only the first behaviour is edited and run. */
class TInteractiveEvent : public std::enable_shared_from_this<TInteractiveEvent>
{
public:
    /** With one empty behaviour. */
    TInteractiveEvent();
    TInteractiveEvent(const TInteractiveEvent &) = delete;
    TInteractiveEvent &operator=(const TInteractiveEvent &) = delete;

    TInteractiveBehaviourList BehaviourItems;
    QString EventType;
    bool IsChecked = false;

    void AssignTo(std::shared_ptr<TInteractiveEvent> &Dest) const;
    void AssignTo(TInteractiveEvent &Dest) const;
    /** Every behaviour drops its targets with that ID; behaviours left without
     *  targets are destroyed. */
    void RemoveTargetByID(const QString &TargetID);
};

class TInteractiveEventList : public TInteractiveOwnedList<TInteractiveEvent>
{
public:
    TInteractiveEvent *Find(const QString &AEventType) const;
    /** A target with that ID under an event of that type; a later match wins. */
    TInteractiveTarget *FindTarget(const QString &AEventType, const QString &ATargetID) const;
    bool ExistTargetCmdName(const QString &AEventType, const QString &ACmdName) const;
};

/** The events of one entry. */
class TInteractiveData : public std::enable_shared_from_this<TInteractiveData>
{
public:
    TInteractiveData() = default;
    TInteractiveData(const TInteractiveData &) = delete;
    TInteractiveData &operator=(const TInteractiveData &) = delete;

    TInteractiveEventList EventItems;
    QString Title;

    /** Deep copy into Dest (created when null); Dest's old events are destroyed. */
    void AssignTo(std::shared_ptr<TInteractiveData> &Dest) const;
    void AssignTo(TInteractiveData &Dest) const;
    TInteractiveEvent *GetEvent(const QString &AEventType) const { return EventItems.Find(AEventType); }
    TInteractiveTarget *FindTarget(const QString &AEventType, const QString &ATargetID) const
    {
        return EventItems.FindTarget(AEventType, ATargetID);
    }
    bool ExistTargetCmdName(const QString &AEventType, const QString &ACmdName) const
    {
        return EventItems.ExistTargetCmdName(AEventType, ACmdName);
    }
};

/** The path of the node the interaction editor shows; a node that vanished reads as null. */
struct TInteractiveRecord
{
    qint32 EntryIndex = 0;
    TWeakNode<TInteractiveEvent> Event;
    TWeakNode<TInteractiveBehaviour> Behaviour;
    TWeakNode<TInteractiveTarget> Target;
    TWeakNode<TInteractiveCommand> Command;
    TWeakNode<TInteractiveCommandParam> Param;

    void Clear() { *this = TInteractiveRecord(); }
};

/** One entry: a title, a hot spot on the component and its events. Watched
 *  through TTrackedPtr (trigger records, link bars, the target pick). */
class TInteractiveEntry : public TTrackedObject
{
public:
    /** A new area and empty data. */
    TInteractiveEntry();
    ~TInteractiveEntry();

    QString Title;
    TZorvLinkArea &Area() { return FArea; }
    const TZorvLinkArea &Area() const { return FArea; }
    /** The events, made empty on first request: most entries of a page have none. */
    TInteractiveData *Data() const { return EnsureData(); }
    std::shared_ptr<TInteractiveData> SharedData() const
    {
        EnsureData();
        return FData;
    }
    /** The events when there are any made, else null (for readers that make nothing). */
    const TInteractiveData *DataIfMade() const { return FData.get(); }

    /** At least one event and an area rectangle other than (0,0,0,0). */
    bool IsValidEntry() const;
    /** Left and top edges inside, right and bottom outside. */
    bool ContainsPoint(const QPointF &P) const;
    /** Finds or creates the event, its first behaviour and the target; raises
     *  "TargetID can not be a null string." for an empty ID. */
    TInteractiveRecord CreateNewTarget(const QString &AEventType, const QString &ATargetID, bool IsSetChecked);
    TInteractiveTarget *FindTarget(const QString &AEventType, const QString &ATargetID) const;
    bool ExistTargetCmdName(const QString &AEventType, const QString &ACmdName) const;
    /** Drops the target from every event, then behaviours left without targets,
     *  then events left without behaviours. */
    void RemoveTargetByID(const QString &TargetID);
    bool RemoveInteractiveCmd(const QString &AEventType, const QString &ATargetComID, const QString &ACmdName);
    void EditInteractiveCmdParam(const QString &AEventType, const QString &ATargetComID, const QString &ACmdName,
                                 const QString &AParamName, const QVariant &AValue);
    /** Destroys every event (title and area stay). */
    void Clear();

private:
    friend class TInteractiveEntries;
    template <typename T>
    friend T *TakeItemForRead(QList<T *> &, qsizetype);
    /** For the XML reader, which gives the area its stored ID. */
    explicit TInteractiveEntry(TZorvLinkArea::TNoID);
    /** Back to what the reader's constructor makes, for reading into this entry
     *  again; data someone else shares is left to them and replaced. */
    void ResetForRead();

    TInteractiveData *EnsureData() const
    {
        if (!FData)
            FData = std::make_shared<TInteractiveData>();
        return FData.get();
    }

    TZorvLinkArea FArea;
    mutable std::shared_ptr<TInteractiveData> FData;
};

/** All interaction entries of one component. */
class TInteractiveEntries
{
public:
    TInteractiveEntries();
    ~TInteractiveEntries();
    TInteractiveEntries(const TInteractiveEntries &) = delete;
    TInteractiveEntries &operator=(const TInteractiveEntries &) = delete;

    const QList<TInteractiveEntry *> &Items() const { return FItems; }
    int Count() const { return FItems.size(); }
    int GetCount() const { return Count(); }
    TInteractiveEntry *Items(int index) const { return FItems.at(index); }
    /** Appends a new entry and returns it. */
    TInteractiveEntry *Add();
    /** The same with an area without ID, for an entry whose ID is about to be read. */
    TInteractiveEntry *Add(TZorvLinkArea::TNoID);
    /** Destroys the entry at that index. */
    void Delete(int index);
    void Clear();

    int GetIndexByItem(const TInteractiveEntry *AEntry) const;
    TInteractiveEntry *GetEntryByMousePoint(const QPointF &MousePos) const;
    bool HasAvailableEntry() const;
    bool HasTerminateCmd(const QObject *ATargetCom) const;
    bool FindTargetID(const QString &AEventType, const QString &ATargetID) const;

    /** Replaces the element's content with the entries. ComID is the owning
     *  component's control ID. */
    void ExportXml(pugi::xml_node AXmlNode, const QString &ComID) const;
    /** Replaces all entries with those of the element. With AReuseEntries the
     *  entries there are are read into again (the same objects) instead of
     *  freed and made anew: for a new component's first read, whose default
     *  entry nothing points at yet. */
    void ImportXml(pugi::xml_node AXmlNode, const QString &ComID, bool AReuseEntries = false);

private:
    QList<TInteractiveEntry *> FItems;
};

/** An event a component offers, as the interaction editor lists it. */
class TEventReco
{
public:
    QString EventType;
    QString EventCaption;
    TEventCategory EventCategory = ecBasic;
    TWeakNode<TInteractiveTarget> LastTarget;
    TWeakNode<TInteractiveCommand> LastCommand;
    bool IsMust = false;
};

/** A state a trigger record may point at; it carries nothing itself. */
class TInteractiveState : public QObject
{
    Q_OBJECT
};

/** The varType code the XML stores for a value's kind: 11, 4, 3, 20 or 256. */
int InteractiveVarTypeOf(const QVariant &AValue);
/** Reads text as a value of that varType; false when it does not parse. Codes
 *  other than 11, 4, 3 and 20 keep the text. */
bool InteractiveValueFromText(const QString &AText, int AVarType, QVariant &AValue);
/** The value's text as the XML writes it. */
QString InteractiveValueToText(const QVariant &AValue);
