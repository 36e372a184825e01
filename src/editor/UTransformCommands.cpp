/*
 * Gates each selection conversion and runs the transform behind an exception barrier.
 * Preconditions are tested before the transform is called, so a refusal has changed nothing. A
 * standard exception from the transform is logged, shown and turned into null, the same result a
 * refusal gives, so the return value alone does not tell the two apart.
 */
#include "UTransformCommands.h"

#include "USelectionTransforms.h"
#include "UZorvPageWorker.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvPopupPanel.h>
#include <components/UZorvRepeater.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <exception>

namespace {

/** The active group's selection, or empty when there is no group to act on. */
QList<TZorvComponent *> Selection(TZorvPageWorker *AWorker)
{
    TZorvGroup *g = AWorker ? AWorker->ActiveGroup() : nullptr;
    return g ? g->SelItems() : QList<TZorvComponent *>();
}

// The callable must return a pointer, since the failure path returns nullptr as its result type.
// Exceptions not derived from std::exception still reach the caller.
template <typename F>
auto Guarded(const char *AWhat, F &&AFn) -> decltype(AFn())
{
    try {
        return AFn();
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        WriteLog(QStringLiteral("%1: %2").arg(QString::fromUtf8(AWhat), text));
        TAlert::Ok(text);
    }
    return nullptr;
}

} // namespace

bool CanTransComsToPopup(const QList<TZorvComponent *> &AComs)
{
    for (const TZorvComponent *c : AComs)
        if (!TZorvFactory::CanTranstlateToPopup(c))
            return false;
    return true;
}

TZorvPopupPanel *ExecTransToPopupPanel(TZorvPageWorker *AWorker)
{
    if (!AWorker || !AWorker->CheckCanEdit("converting to a pop-up panel"))
        return nullptr;
    if (!CanTransComsToPopup(Selection(AWorker))) {
        TAlert::Ok(MessageTable[msgComTranstoPopupPanelWarning]);
        return nullptr;
    }
    return Guarded("converting to a pop-up panel", [&] { return TransToPopupPanel(*AWorker); });
}

TZorvRepeater *ExecTransToRepeater(TZorvPageWorker *AWorker)
{
    if (!AWorker || !AWorker->CheckCanEdit("converting to a repeater"))
        return nullptr;
    return Guarded("converting to a repeater", [&] { return TransformToRepeater(*AWorker); });
}

TZorvComponent *ExecTransToImage(TZorvPageWorker *AWorker)
{
    const QList<TZorvComponent *> sel = Selection(AWorker);
    // Selection yields an empty list for a null worker, so the short circuit also keeps AWorker
    // from being dereferenced when null.
    if (sel.isEmpty() || !AWorker->CheckCanEdit("converting to an image"))
        return nullptr;
    return Guarded("converting to an image", [&] { return TransToImage(*AWorker, sel.first()); });
}
