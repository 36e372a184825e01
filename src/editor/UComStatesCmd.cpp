/*
 * Changes one state value on many components and packs the change into a single undo step.
 * AssignComStateValue copies each component's states, updates them, copies them again and hands
 * the command over only if some list differs. The copies are plain values, so they outlive the
 * state objects that Apply disposes of before it builds new ones.
 */
#include "UComStatesCmd.h"

#include "UZorvPageWorker.h"

#include <components/UZorvComBase.h>
#include <document/UZorvAbstractDocument.h>
#include <foundation/HalvikLogger.h>

QList<TComStateCopy> CopyComStates(TZorvComponent *ACom)
{
    QList<TComStateCopy> out;
    for (const TZorvComState *s : std::as_const(ACom->States()))
        out.append({s->PropName(), s->StateType(), s->IsChecked, s->Value});
    return out;
}

void TComStatesCmd::AddBefore(TZorvComponent *ACom)
{
    // The pointer serves only TakeAfter; Apply finds the component again by group path and ID.
    FEntries.append({ACom->GetGroupPathToRootGroup(), ACom->ID(), CopyComStates(ACom), {}, ACom});
}

void TComStatesCmd::TakeAfter()
{
    for (TEntry &e : FEntries)
        if (e.Com)
            e.After = CopyComStates(e.Com);
}

int TComStatesCmd::GetContentCount() const
{
    int n = 0;
    // An entry counts only if its list changed: of three components where one already held the
    // value, the result is 2.
    for (const TEntry &e : FEntries)
        n += e.Before == e.After ? 0 : 1;
    return n;
}

void TComStatesCmd::Apply(bool ABefore)
{
    for (const TEntry &e : std::as_const(FEntries)) {
        TZorvComponent *c = FindCom(e.GroupPath, e.ControlID);
        if (!c)
            continue;
        c->States().DisposeAll();
        for (const TComStateCopy &s : ABefore ? e.Before : e.After) {
            auto *state = new TZorvComState(s.PropName, s.StateType);
            state->IsChecked = s.IsChecked;
            state->Value = s.Value;
            c->States().append(state);
        }
        c->update();
    }
}

QString TComStatesCmd::ToString() const
{
    return QStringLiteral("TComStatesCmd [%1 components]").arg(FEntries.size());
}

void AssignComStateValue(TZorvPageWorker &AWorker, const QList<TZorvComponent *> &AComList,
                         const TZorvComState &AState)
{
    if (AComList.isEmpty() || !AWorker.CheckCanEdit("assigning a state value"))
        return;
    auto cmd = std::make_unique<TComStatesCmd>();
    for (TZorvComponent *c : AComList) {
        if (!c)
            continue;
        cmd->AddBefore(c);
        try {
            c->States().UpdateItem(&AState);
        } catch (const std::exception &e) {
            // A failed update is logged and the loop goes on with the next component.
            WriteLog(QStringLiteral("AssignComStateValue: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    // The second copy has to follow the updates and precede the count, which compares it with the
    // first.
    cmd->TakeAfter();
    if (cmd->GetContentCount() == 0)
        return;
    AWorker.UndoManager()->AddCommand(std::move(cmd));
    if (AWorker.CurrentPage())
        AWorker.CurrentPage()->SetIsModified(true);
    AWorker.ContentChanged(CcComProperyChanged);
}
