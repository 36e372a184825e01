#include "USelectionTransforms.h"

#include "UUndoCommands.h"
#include "UZorvPageWorker.h"

#include <components/UZorvGroup.h>
#include <components/UZorvPopupPanel.h>
#include <components/UZorvRepeater.h>
#include <document/UZorvComXmlHelpers.h>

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

TZorvPopupPanel *TransformToPopupPanel(TZorvPageWorker &AWorker, TZorvComponent *AComponent)
{
    TZorvGroup *active = AWorker.ActiveGroup();
    TZorvGroup *root = AWorker.RootGroup();
    if (!active || !root)
        return nullptr;
    const QList<TZorvComponent *> coms = AComponent ? QList<TZorvComponent *>{AComponent} : active->SelItems();
    if (coms.isEmpty())
        return nullptr;

    const QRectF r = active->GetAvailableComsRect(coms);
    // The rectangle's corner in the root group's coordinates: popups live there.
    const QPointF p = active == root ? r.topLeft() : active->mapToItem(root, r.topLeft());
    const bool wasStopped = root->IsStopZOrdeChangedNotify();
    root->SetIsStopZOrdeChangedNotify(true);
    auto *panel = qobject_cast<TZorvPopupPanel *>(root->CreateNewCom(QStringLiteral("PopupPanel"), p, false, QString()));
    root->SetIsStopZOrdeChangedNotify(wasStopped);
    if (!panel || !panel->Content())
        return nullptr;
    panel->setPos(p);

    QString sheet = QStringLiteral("<root>");
    for (TZorvComponent *c : coms)
        sheet += ComXmlText(c);
    sheet += QStringLiteral("</root>");
    RemapControlIdsInText(sheet, 0);

    auto *content = qobject_cast<TZorvGroup *>(panel->Content());
    if (!content)
        return nullptr;
    content->SetPoisition(float(p.x()), float(p.y()));
    content->SetSize(r.size());
    QList<TZorvComponent *> copies;
    content->CreateComItemsByXMLStr(sheet, &copies, QPointF(-r.left(), -r.top()), zmForceEqualEx, false);

    if (AComponent)
        active->DeleteCom2(AComponent, true, true, true);
    else
        active->DeleteSelComs(true);

    root->SelNone(false);
    root->SelOneItem(panel);
    auto added = std::make_unique<TAddCmd>();
    added->IsUseRootGroup = true;
    added->AddComponent(panel, ComXmlText(panel));
    AWorker.UndoManager()->AddCommand(std::move(added));
    return panel;
}

TZorvPopupPanel *TransToPopupPanel(TZorvPageWorker &AWorker)
{
    TZorvGroup *active = AWorker.ActiveGroup();
    if (!active)
        return nullptr;
    const bool wasStopped = active->IsStopZOrdeChangedNotify();
    active->SetIsStopZOrdeChangedNotify(true);
    try {
        TZorvPopupPanel *panel = TransformToPopupPanel(AWorker, nullptr);
        active->SetIsStopZOrdeChangedNotify(wasStopped);
        return panel;
    } catch (...) {
        active->SetIsStopZOrdeChangedNotify(wasStopped);
        throw;
    }
}
