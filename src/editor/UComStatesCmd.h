#pragma once

#include "UUndoCommands.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class TZorvComponent;
class TZorvComState;
class TZorvPageWorker;

/** One stored state as a plain value (the component's list owns its states). */
struct TComStateCopy
{
    QString PropName, StateType;
    bool IsChecked = false;
    QVariant Value;
    bool operator==(const TComStateCopy &o) const
    {
        return PropName == o.PropName && StateType == o.StateType && IsChecked == o.IsChecked && Value == o.Value;
    }
};

/** The component's states in list order. */
QList<TComStateCopy> CopyComStates(TZorvComponent *ACom);

/**
 * The per-state values of components before and after one change made in the
 * inspector: undo puts every component's list back as it was, redo as after.
 */
class TComStatesCmd : public TPageCommandBase
{
public:
    /** Records @p ACom's list now as "before"; TakeAfter records it after the change. */
    void AddBefore(TZorvComponent *ACom);
    void TakeAfter();
    int GetContentCount() const override;
    void Execute() override { Apply(true); }
    void UnExecute() override { Apply(false); }
    QString ToString() const override;

private:
    void Apply(bool ABefore);
    struct TEntry
    {
        QString GroupPath, ControlID;
        QList<TComStateCopy> Before, After;
        QPointer<TZorvComponent> Com;
    };
    QList<TEntry> FEntries;
};

/**
 * The page editor's half of a per-state value from the inspector: merges
 * @p AState (checked flag and value; unchecked removes it) into the state list
 * of every component, leaving the property itself, as one undo step, and marks
 * the page modified. Refused while the page may not be edited.
 */
void AssignComStateValue(TZorvPageWorker &AWorker, const QList<TZorvComponent *> &AComList,
                         const TZorvComState &AState);
