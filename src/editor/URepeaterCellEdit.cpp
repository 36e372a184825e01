#include "URepeaterCellEdit.h"

#include "UUndoCommands.h"
#include "UZorvPageWorker.h"

#include <components/UZorvRepeater.h>
#include <document/UZorvPages.h>

#include <QHash>
#include <QPointer>

#include <memory>

namespace {

/**
 * The repeater's seed before and after a repeat. Cells grown later come from
 * the seed, so undo and redo put it back with the cells they restore; the
 * repeater is named by its address, as every command names components.
 */
class TRepeaterSeedCmd : public TPageCommandBase
{
public:
    TRepeaterSeedCmd(TZorvRepeater *ARep, TZorvRepeater::TSeedState ABefore)
        : FGroupPath(ComGroupPath(ARep)), FID(ARep->ID()), FBefore(std::move(ABefore)), FAfter(ARep->SeedState())
    {
    }
    int GetContentCount() const override { return 1; }
    void Execute() override { Apply(FBefore); }
    void UnExecute() override { Apply(FAfter); }
    QString ToString() const override { return QStringLiteral("TRepeaterSeedCmd %1").arg(MakeKey(FGroupPath, FID)); }

private:
    void Apply(const TZorvRepeater::TSeedState &AState)
    {
        if (auto *rep = qobject_cast<TZorvRepeater *>(FindCom(FGroupPath, FID)))
            rep->SetSeedState(AState);
    }
    QString FGroupPath, FID;
    TZorvRepeater::TSeedState FBefore, FAfter;
};

} // namespace

TZorvRepeater *PropagateRepeaterCellEdit(TZorvPageWorker &AWorker, TZorvComponent *AEditedGroup)
{
    TZorvRepeaterChildItem *cell = TZorvRepeater::GetParentRepeaterChildItem(AEditedGroup);
    TZorvRepeater *rep = cell ? TZorvRepeater::GetParentRepeater(cell) : nullptr;
    if (!rep || !AWorker.CheckCanEdit("repeating a cell's layout"))
        return nullptr;
    RecordRepeaterLayoutChange(AWorker, rep, [&] { rep->ResetResetReset(AEditedGroup); });
    return rep;
}

void RecordRepeaterLayoutChange(TZorvPageWorker &AWorker, TZorvRepeater *ARep, const std::function<void()> &AChange)
{
    TZorvRepeater *rep = ARep;
    if (!rep)
        return;

    // The step records the geometry the repeat changes and the cells it adds:
    // the repeater itself stays (it may be the group being edited).
    struct TWas
    {
        QPointer<TZorvComponent> Com;
        QRectF Bounds;
        QVariant Geometry; // an arrow's points follow its size: kept as the other size steps keep them
    };
    QList<TZorvComponent *> before;
    rep->GetAllChildComs(before);
    QList<TWas> was;
    for (TZorvComponent *c : before)
        was.append({c, QRectF(c->X(), c->Y(), c->Width(), c->Height()), ComGeometryContent(c)});

    const TZorvRepeater::TSeedState seedBefore = rep->SeedState();
    AChange();

    auto props = std::make_unique<TPropertyCmd>();
    props->IsAutoSelected = false;
    for (const TWas &w : was) {
        TZorvComponent *c = w.Com.data();
        if (!c)
            continue;
        const QRectF now(c->X(), c->Y(), c->Width(), c->Height());
        const std::pair<const char *, std::pair<qreal, qreal>> values[] = {
            {"X", {w.Bounds.x(), now.x()}},
            {"Y", {w.Bounds.y(), now.y()}},
            {"Width", {w.Bounds.width(), now.width()}},
            {"Height", {w.Bounds.height(), now.height()}}};
        for (const auto &[name, v] : values)
            if (v.first != v.second)
                props->AddPropValue(c, QString::fromLatin1(name), v.first, v.second, false, true);
        AddGeometryContent(*props, c, w.Geometry);
    }
    QList<TZorvComponent *> added;
    for (TZorvComponent *c : rep->Items())
        if (!before.contains(c))
            added << c;

    auto step = std::make_unique<TCmdArray>();
    if (props->GetContentCount() > 0)
        step->AddCommand(std::move(props));
    if (!added.isEmpty()) {
        auto add = std::make_unique<TAddCmd>();
        add->IsAutoUnGroup = false;
        for (TZorvComponent *c : added)
            add->AddComponentXml(c, ComXmlBytes(c));
        step->AddCommand(std::move(add));
    }
    if (step->GetContentCount() == 0) {
        // Nothing to record, so the seed stays what it was: were the edited cell
        // to become the seed here, a change inside it (a caption, a colour) would
        // reach cells grown later even after that change is undone, since no step
        // takes the seed back.
        rep->SetSeedState(seedBefore);
        return;
    }
    step->AddCommand(std::make_unique<TRepeaterSeedCmd>(rep, seedBefore));
    if (AWorker.UndoManager())
        AWorker.UndoManager()->AddCommand(std::move(step));
    if (AWorker.CurrentPage())
        AWorker.CurrentPage()->SetIsModified(true);
}
