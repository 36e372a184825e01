/*
 * Gives a library icon to a list of components and records the result as one undo command. The two
 * public overloads differ only in the setter they hand to Apply, which checks that editing is
 * allowed, reads the icon values around each set, and tells the page worker once at the end.
 */
#include "UIconAssetApply.h"

#include "UUndoCommands.h"
#include "UUndo.h"
#include "UZorvPageWorker.h"
#include "UZorvSelectFrame.h"

#include <components/UZorvComBase.h>
#include <document/UZorvIconAssetData.h>
#include <document/UZorvPageDocument_new.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>

#include <functional>
#include <memory>

namespace {

const QStringList &IconValueNames()
{
    static const QStringList names{QStringLiteral("IconData"), QStringLiteral("SvgData")};
    return names;
}

bool Apply(TZorvPageWorker &AWorker, const QList<TZorvComponent *> &AComs,
           const std::function<void(IComIconAsset &)> &ASet)
{
    if (!AWorker.CurrentPage() || !AWorker.CheckCanEdit("setting an icon"))
        return false;
    auto cmd = std::make_unique<TPropertyCmd>();
    for (TZorvComponent *c : AComs) {
        auto *icon = dynamic_cast<IComIconAsset *>(c);
        if (!icon)
            continue;
        // Both values are read whichever setter runs, so undo also covers a setter that changes
        // the other one.
        QList<QVariant> before;
        for (const QString &name : IconValueNames())
            before << c->GetComponentPropValue(name);
        try {
            ASet(*icon);
        } catch (const EZvException &e) {
            WriteLog(QStringLiteral("SetComsIconAsset: %1 keeps its icon (%2)").arg(c->TypeID(), e.Message()));
            continue;
        }
        // A value that was invalid beforehand is not recorded, so a component that has only one of
        // the two adds only that one.
        for (int i = 0; i < IconValueNames().size(); ++i)
            if (before[i].isValid())
                cmd->AddPropValue(c, IconValueNames()[i], before[i], c->GetComponentPropValue(IconValueNames()[i]), false,
                                  true);
        c->update();
    }
    // When nothing was recorded, the page's modified state stays as it was and no one is notified.
    if (!cmd->HasContent())
        return false;
    AWorker.UndoManager()->AddCommand(std::move(cmd));
    AWorker.CurrentPage()->SetIsModified(true);
    AWorker.NotifyPropertiesChange(nullptr, IconValueNames(), true);
    AWorker.RefreshSelectFrame();
    return true;
}

} // namespace

bool SetComsIconAsset(TZorvPageWorker &AWorker, const TIconAssetData &AValue, const QList<TZorvComponent *> &AComs)
{
    return Apply(AWorker, AComs, [&AValue](IComIconAsset &ACom) { ACom.SetIconData(&AValue); });
}

bool SetComsIconAsset(TZorvPageWorker &AWorker, const TSvgAssetData &AValue, const QList<TZorvComponent *> &AComs)
{
    return Apply(AWorker, AComs, [&AValue](IComIconAsset &ACom) { ACom.SetSvgData(&AValue); });
}
