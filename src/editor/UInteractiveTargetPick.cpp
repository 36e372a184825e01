#include "UInteractiveTargetPick.h"

#include <components/UZorvComBase.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

namespace {

/** The command can take the value: it has that parameter and the value is a value. */
bool CanTakeParam(const TInteractiveCommand *ACommand, const QString &AParamName, const QVariant &AValue)
{
    return ACommand && ACommand->GetValue(AParamName).isValid() && AValue.isValid() && !AValue.isNull();
}

bool TellParamFailed(const QString &ACommandName, const QString &AParamName)
{
    WriteLog(QStringLiteral("Interaction target: the command \"%1\" cannot take \"%2\"").arg(ACommandName, AParamName));
    TAlert::Ok(FormatMsg(msgInteractionTargetParamFailed, {ACommandName, AParamName}));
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
    const QString reason = ASelCom->QueryCanSetAsInteractiveTarget(AEntry, AEventType, ACommandName, ATarget);
    if (!reason.isEmpty()) {
        TAlert::Ok(reason);
        return false;
    }
    const int entryIndex = ASelCom->InteractiveEntries().GetIndexByItem(AEntry);
    if (IsContentPanel(ATarget)) {
        if (TInteractiveTarget *found = AEntry->FindTarget(AEventType, ATarget->ID())) {
            if (TInteractiveCommand *cmd = found->CommandItems.FindByName(ACommandName)) {
                if (!AParamName.isEmpty()) {
                    if (!CanTakeParam(cmd, AParamName, AValue))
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
    // The parameter is checked on the command the target offers before anything is added.
    if (!AParamName.isEmpty() &&
        !CanTakeParam(ATarget->InteractiveCmdsSupportedView().FindByName(ACommandName), AParamName, AValue))
        return TellParamFailed(ACommandName, AParamName);
    TInteractiveRecord rec;
    ASelCom->AddInteractiveCmd(AEntry, AEventType, rec, true, ACommandName, ATarget);
    if (!AParamName.isEmpty() && rec.Command)
        rec.Command->SetValue(AParamName, AValue);
    AResult = rec;
    return true;
}
