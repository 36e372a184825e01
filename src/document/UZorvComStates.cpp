/*
 * Keeps a component's per-state property values as a list of heap-allocated entries, looked up by
 * property name and state type together. UpdateItem drops, overwrites or appends an entry
 * according to the incoming state's IsChecked flag, relying on DeleteItem and FindItem. DeleteItem
 * and DisposeAll free the entries they remove.
 */
#include "UZorvComStates.h"

#include <foundation/HalvikError.h>

bool TZorvComStateList::IsComponent(const QObject *com)
{
    // The component classes live above this library; the meta-object system
    // still knows their names.
    return com && com->inherits("TZorvComponent");
}

TZorvComState *TZorvComStateList::FindItem(const QString &propName, const QString &stateType) const
{
    for (TZorvComState *s : *this)
        if (s->PropName() == propName && s->StateType() == stateType)
            return s;
    return nullptr;
}

bool TZorvComStateList::ExistItem(const QString &propName) const
{
    for (TZorvComState *s : *this)
        if (s->PropName() == propName)
            return true;
    return false;
}

void TZorvComStateList::UpdateItem(const TZorvComState *sourceState)
{
    if (!IsComponent(FSourceCom))
        RaiseError(QStringLiteral("Acom must be a TZorvComponent type."));
    if (!sourceState)
        RaiseError(QStringLiteral("AState can not be nil."));
    if (!sourceState->IsChecked) {
        DeleteItem(sourceState->PropName(), sourceState->StateType());
        return;
    }
    if (TZorvComState *s = FindItem(sourceState->PropName(), sourceState->StateType())) {
        s->Value = sourceState->Value;
        s->IsChecked = sourceState->IsChecked;
        return;
    }
    // Only Value and IsChecked are carried over, here as in the update above; OldValue and
    // PropValue of the new entry stay empty.
    auto *s = new TZorvComState(sourceState->PropName(), sourceState->StateType());
    s->Value = sourceState->Value;
    s->IsChecked = sourceState->IsChecked;
    append(s);
}

void TZorvComStateList::DeleteItem(const QString &propName, const QString &stateType)
{
    // Going backwards keeps the unvisited indexes valid: removing index 2 of 4 shifts only index
    // 3, already checked.
    for (qsizetype i = size() - 1; i >= 0; --i) {
        TZorvComState *s = at(i);
        if (s->PropName() == propName && s->StateType() == stateType) {
            removeAt(i);
            delete s;
        }
    }
}

void TZorvComStateList::Load(QObject *com)
{
    if (!IsComponent(com))
        RaiseError(QStringLiteral("Acom must be a TZorvComponent type."));
}

void TZorvComStateList::DisposeAll()
{
    // Entries are freed first, because clear() drops just the pointers.
    qDeleteAll(*this);
    clear();
}
