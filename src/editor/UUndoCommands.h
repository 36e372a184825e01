#pragma once

#include "UUndo.h"

#include <foundation/UZorvEnums.h>

#include <QByteArray>
#include <QSizeF>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>

class TZorvComponent;
class TZorvGroup;
class TZorvPageWorker;

/** Compressed snapshot helpers: UTF-16LE text in a zlib stream (RFC 1950). */
QByteArray CompressUndoText(const QString &AText);
QString DecompressUndoText(const QByteArray &AData);
/** A component's snapshot (`TComEntry::Source`): its element as UTF-8, byte for byte as written. */
QByteArray DecompressUndoSnapshot(const QByteArray &AData);

/** The base of the commands that act on the page worker's components. */
class TPageCommandBase : public TCommandBase
{
public:
    /** Only the page worker can replay these commands. */
    void SetPageWorker(IUndoHost *Worker) override;
    TZorvPageWorker *PageWorker() const;
    /** The component at GroupPath|ControlID, nil when it is gone. */
    TZorvComponent *FindCom(const QString &AGroupPath, const QString &AControlID) const;
};

/** One component a command names: its address and, for additions and deletions, its snapshot. */
struct TComEntry
{
    QString CtrlName;
    QString GroupPath;
    QString ControlID;
    QByteArray Source;
    int ZOrder = 0;
};

/** Commands holding a list of components, kept in ascending stored z-order. */
class TComponentCommandBase : public TPageCommandBase
{
public:
    /** With AContent (the component's element as XML text) a snapshot is kept. */
    void AddComponent(TZorvComponent *ACom, const QString &AContent);
    /** The same with the element as written (`ComXmlBytes`): what a page stores that is not
     *  UTF-8 comes back as it was. */
    virtual void AddComponentXml(TZorvComponent *ACom, const QByteArray &AContent);
    int GetContentCount() const override { return int(FList.size()); }
    int Count() const { return GetContentCount(); }
    const QList<TComEntry> &Entries() const { return FList; }
    QString ToString() const override;

protected:
    QList<TComEntry> FList;
};

/** Added components: undo deletes them, redo re-creates them from their snapshots. */
class TAddCmd : public TComponentCommandBase
{
public:
    void Execute() override { DeleteThem(); }
    void UnExecute() override { CreateThem(); }
    bool IsUseRootGroup = false;
    bool IsAutoUnGroup = true;

protected:
    void DeleteThem();
    void CreateThem();
};

/** Deleted components: undo re-creates them, redo deletes them again. */
class TDeleteCmd : public TAddCmd
{
public:
    void Execute() override { CreateThem(); }
    void UnExecute() override { DeleteThem(); }
};

/** Old and new property values per component. */
class TPropertyCmd : public TPageCommandBase
{
public:
    struct TPropEntry
    {
        QString CtrlName;
        QString PropName;
        QVariant Value;
        QVariant OldValue;
        bool IsCompress = false;
    };

    void AddPropValue(TZorvComponent *ACom, const QString &APropName, const QVariant &AOldValue,
                      const QVariant &ANewValue, bool IsCompress, bool IsCompareEqual);
    int GetContentCount() const override { return int(FKeys.size()); }
    bool HasContent() const override;
    void Execute() override { ApplyValues(true); }
    void UnExecute() override { ApplyValues(false); }
    QString ToString() const override;
    bool IsAutoSelected = true;

private:
    void ApplyValues(bool AIsUndo);
    QStringList FKeys; // recording order
    QHash<QString, QList<TPropEntry>> FPropContent;
};

/**
 * A z-order change of one group: the group's whole child order before and
 * after, by control ID, so undo and redo each put back one exact order.
 */
class TOrderCmd : public TPageCommandBase
{
public:
    TOrderCmd(QString AGroupPath, QStringList ABefore, QStringList AAfter)
        : FGroupPath(std::move(AGroupPath)), FBefore(std::move(ABefore)), FAfter(std::move(AAfter)) {}
    int GetContentCount() const override { return FBefore == FAfter ? 0 : 1; }
    void Execute() override { Apply(FBefore); }
    void UnExecute() override { Apply(FAfter); }
    QString ToString() const override;

private:
    void Apply(const QStringList &AOrder);
    QString FGroupPath;
    QStringList FBefore, FAfter;
};

/** Locking or unlocking components (LtLock: the designer locked them). */
class TLockCmd : public TComponentCommandBase
{
public:
    explicit TLockCmd(TLockType AType, bool ASizeLock = false) : LockType(AType), FSizeLock(ASizeLock) {}
    void Execute() override { ApplyLock(true); }
    void UnExecute() override { ApplyLock(false); }
    TLockType LockType;

private:
    void ApplyLock(bool IsUndo);
    bool FSizeLock;
};

class TInteractiveData;

/**
 * One edit of a component's interaction entry: the entry's data before and
 * after. The entry is found by its index among the component's entries
 * (titles repeat, so a title would name the wrong one).
 */
class TInteractiveCmd : public TPageCommandBase
{
public:
    /** Copies AOldData and the entry's current data; AEntryIndex is the entry's index in ACom. */
    TInteractiveCmd(TZorvComponent *ACom, const TInteractiveData &AOldData, int AEntryIndex);
    ~TInteractiveCmd() override;
    bool HasContent() const override { return true; }
    int GetContentCount() const override { return 1; }
    void Execute() override { ApplyData(*FOldData); }
    void UnExecute() override { ApplyData(*FNewData); }
    QString ToString() const override;

private:
    void ApplyData(const TInteractiveData &AData);
    /** Remembers what the interaction editor showed (entry, event, target, command) by names. */
    void SaveLastSelection(TZorvComponent *ACom);
    /** Points the component's last interaction record at the same nodes of the applied data. */
    void RestoreLastSelection(TZorvComponent *ACom);
    std::shared_ptr<TInteractiveData> FOldData, FNewData;
    QString FComID;
    int FEntryIndex;
    int FLastEntryIndex = 0;
    QString FLastEventType, FLastTargetID, FLastCmdName;
};

/**
 * The whole geometry of a component whose size follows other data (an arrow's
 * points), as the text of its property; null for other components. Setting
 * width and height back does not give such a component its points back, so a
 * geometry step records this text too, last, and undo and redo end on it.
 */
QVariant ComGeometryContent(TZorvComponent *ACom);
/** Adds the geometry text (AOld: ComGeometryContent before the change) when it changed. */
void AddGeometryContent(TPropertyCmd &ACmd, TZorvComponent *ACom, const QVariant &AOld);

/** The group path of a component ("" for a child of the page root). */
QString ComGroupPath(TZorvComponent *ACom);
/** The component's element as XML text, as a snapshot records it. */
QString ComXmlText(TZorvComponent *ACom);
/** The component's element as it writes it, byte for byte. */
QByteArray ComXmlBytes(TZorvComponent *ACom);
/** AGroup's children AIDs give way to the components of AElements (`ComXmlBytes` of
 *  each, read with their own IDs), then the children take AOrder; returns those made. */
QList<TZorvComponent *> ReplaceChildrenByXmlBytes(TZorvGroup *AGroup, const QStringList &AIDs,
                                                  const QByteArray &AElements, const QStringList &AOrder);

/** Recording helpers; each swallows (and logs) a failure to build or record its step. */
void AddComsAddUndoCommand(TZorvPageWorker *AWorker, const QList<TZorvComponent *> &AComs);
void AddComsDeleteUndoCommand(TZorvPageWorker *AWorker, const QList<TZorvComponent *> &AComs);
void AddComsLockUndoCommand(TZorvPageWorker *AWorker, const QList<TZorvComponent *> &AComs, TLockType AType);
