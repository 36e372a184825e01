#pragma once

#include "UZorvComStates.h"
#include "UZorvTypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

/** Enumeration values a property editor hides, for one property (and one child property). */
struct TPropHiddenEnumRecord
{
    QString PropName;
    QString ChildPropName;
    QList<qint32> Ids;
};

/**
 * One row of the property inspector. The editor and title controls belong to
 * the inspector (they are widgets, which this library does not know); the row
 * only points at them. The per-state value is owned by the row.
 */
class TZorvPropObject
{
public:
    explicit TZorvPropObject(const QString &propName) : FPropName(propName) {}

    qint32 SortIndex = 0;
    QObject *PropControl = nullptr;
    bool Visible = true;
    bool Enabled = false;
    TPropHiddenEnumRecord PropHiddenEnumRecord;
    bool IsSupportState = false;
    QString CategoryID;
    QString Title;
    std::unique_ptr<TZorvComState> State;
    QVariant Value;
    QObject *TitleControl = nullptr;
    float WidthValue = 0;
    const TPropMapEntry *Entry = nullptr;

    const QString &PropName() const { return FPropName; }

    /** Applies only when the entry's name begins with this row's property name:
     *  the child name is the first (length - row name length - 1) characters
     *  of the entry's name (empty when that is not positive) and the ids
     *  replace the earlier list. A non-integer id raises and changes nothing. */
    void SetPropHiddenEnumEntry(const THiddenEnumEntry &hiddenEntry);

private:
    QString FPropName;
};
