#include "UInteractiveTargetPick.h"

#include <components/UZorvComBase.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

namespace {

/** The command has the parameter: the panel index a panel (or a panel's child) is picked with
 *  belongs to the commands that switch the panel, not to moving or colouring it. */
bool HasParam(const TInteractiveCommand *ACommand, const QString &AParamName)
{
    return ACommand && !AParamName.isEmpty() && ACommand->GetValue(AParamName).isValid();
}

bool IsValue(const QVariant &AValue)
{
    return AValue.isValid() && !AValue.isNull();
}

bool TellParamFailed(const QString &ACommandName, const QString &AParamName)
{
    WriteLog(QStringLiteral("Interaction target: the command \"%1\" cannot take \"%2\"").arg(ACommandName, AParamName));
    // The designer's words: the command's title, the panel picked (the one value a pick passes).
    TAlert::Ok(FormatMsg(msgInteractionTargetParamFailed, {GetInteractiveCommandTitle(ACommandName)}));
    return false;
}

bool IsContentPanel(const TZorvComponent *ACom)
{
    return ACom->inherits("TZorvContentPanel") || ACom->TypeID() == QLatin1String("ContentPanel");
}

} // namespace

bool ApplyInteractiveTargetChoice(TZorvComponent *ASelCom, TInteractiveEntry *AEntry, TZorvComponent *ATarget,
                                  const QString &AEventType, const QString &ACommandName, const QString &AParamName,
                                  const QVariant &AValue, TInteractiveRecord &AResult)
{
    if (!ASelCom || !AEntry || !ATarget || ACommandName.isEmpty())
        return false;
    // No event, no interaction: an event without a type would hold the command where nothing runs it.
    if (AEventType.isEmpty()) {
        TAlert::Ok(MessageTable[msgInteractionNotSuportAsTarget]);
        return false;
    }
    const QString reason = ASelCom->QueryCanSetAsInteractiveTarget(AEntry, AEventType, ACommandName, ATarget);
    if (!reason.isEmpty()) {
        TAlert::Ok(reason);
        return false;
    }
    const int entryIndex = ASelCom->InteractiveEntries().GetIndexByItem(AEntry);
    if (IsContentPanel(ATarget)) {
        if (TInteractiveTarget *found = AEntry->FindTarget(AEventType, ATarget->ID())) {
            if (TInteractiveCommand *cmd = found->CommandItems.FindByName(ACommandName)) {
                if (HasParam(cmd, AParamName)) {
                    if (!IsValue(AValue))
                        return TellParamFailed(ACommandName, AParamName);
                    cmd->SetValue(AParamName, AValue);
                }
                AResult.EntryIndex = entryIndex;
                AResult.Event = AEntry->Data() ? AEntry->Data()->GetEvent(AEventType) : nullptr;
                AResult.Target = found;
                AResult.Command = cmd;
                found->SetTargetCom(ATarget);
                return true;
            }
        }
    }
    // The parameter is checked on the command the target offers before anything is added; a
    // command without it (a move or a colour of a panel) is added as any other target's.
    const bool takesParam = HasParam(ATarget->InteractiveCmdsSupportedView().FindByName(ACommandName), AParamName);
    if (takesParam && !IsValue(AValue))
        return TellParamFailed(ACommandName, AParamName);
    TInteractiveRecord rec;
    ASelCom->AddInteractiveCmd(AEntry, AEventType, rec, true, ACommandName, ATarget);
    if (takesParam && rec.Command)
        rec.Command->SetValue(AParamName, AValue);
    AResult = rec;
    return true;
}
