#include "USelectionTransforms.h"

#include "UUndoCommands.h"
#include "UZorvPageWorker.h"

#include <components/UZorvGroup.h>
#include <components/UZorvRepeater.h>

#include <memory>

TZorvRepeater *TransformToRepeater(TZorvPageWorker &AWorker)
{
    TZorvGroup *active = AWorker.ActiveGroup();
    if (!active)
        return nullptr;
    TZorvComponent *one = active->GetSelOneItem();
    auto *seed = qobject_cast<TZorvGroup *>(one);
    if (!seed)
        return nullptr;

    const QRectF r = active->GetAvailableComsRect({seed});
    // The group's snapshot is taken before it is moved to the cell's corner,
    // so undo puts it back exactly where it was.
    auto step = std::make_unique<TCmdArray>();
    auto removed = std::make_unique<TDeleteCmd>();
    removed->IsAutoUnGroup = false;
    removed->AddComponent(seed, ComXmlText(seed));

    // The repeater is made in the active group at the seed's rectangle: that is
    // where the designer sees the seed, also inside a nested group.
    auto *rep = qobject_cast<TZorvRepeater *>(active->CreateNewCom(QStringLiteral("Repeater"), r.topLeft(), false, QString()));
    if (!rep)
        return nullptr;
    rep->setPos(r.topLeft());
    rep->SetSize(r.size());

    const QPointF oldPos = seed->pos();
    const bool oldCanMove = seed->CanMove();
    const TComSizeModes oldModes = seed->SizeModes();
    seed->setPos(0, 0);
    seed->SetCanMove(false);
    seed->SetSizeModes({});
    try {
        rep->CreateSeed(QStringLiteral("<root>%1</root>").arg(ComXmlText(seed)), float(r.width()), float(r.height()));
    } catch (...) {
        // Take everything back before the error reaches the designer.
        seed->setPos(oldPos);
        seed->SetCanMove(oldCanMove);
        seed->SetSizeModes(oldModes);
        active->DeleteCom2(rep, false, false, false);
        throw;
    }

    const int seedIndex = int(active->Items().indexOf(seed));
    active->DeleteCom2(seed, false, false, true);
    // The repeater takes the seed's place in the drawing order.
    if (seedIndex >= 0)
        rep->DoChangeZOrder(seedIndex, false);
    active->SelNone(false);
    active->SelOneItem(rep);

    auto added = std::make_unique<TAddCmd>();
    added->IsAutoUnGroup = false;
    added->AddComponent(rep, ComXmlText(rep));
    step->AddCommand(std::move(removed));
    step->AddCommand(std::move(added));
    AWorker.UndoManager()->AddCommand(std::move(step));
    return rep;
}
