// Edits inside one cell of a repeater repeated in every other cell.

#include "UZorvRepeater.h"

#include <algorithm>
#include <functional>

namespace {

/** The child of AGroup at z-order AZ (its index in the drawing order); nil when none. */
TZorvComponent *ChildAtZ(TZorvGroupBase *AGroup, int AZ)
{
    const QList<TZorvComponent *> &items = AGroup->Items();
    for (TZorvComponent *c : items)
        if (c->ZOrder() == AZ)
            return c;
    return nullptr;
}

/** The component of ACell that the chain (inside-out, as GetComZOrderChainInChild gives it) leads to. */
TZorvComponent *FollowChain(TZorvRepeaterChildItem *ACell, const QList<int> &AChain)
{
    TZorvComponent *at = ACell;
    for (auto it = AChain.crbegin(); it != AChain.crend(); ++it) {
        if (*it == -1)
            continue; // the cell itself
        auto *g = qobject_cast<TZorvGroupBase *>(at);
        if (!g)
            return nullptr;
        at = ChildAtZ(g, *it);
        if (!at)
            return nullptr;
    }
    return at;
}

} // namespace

QRectF TZorvRepeaterChildItem::RefreshLayout()
{
    const QRectF own(X(), Y(), Width(), Height());
    QList<TZorvComponent *> all;
    GetAllChildComs(all);
    if (all.isEmpty())
        return own;
    auto *parent = ParentGroup();
    QRectF r;
    for (TZorvComponent *c : all) {
        const QRectF abs = c->mapRectToScene(QRectF(0, 0, c->Width(), c->Height()));
        r = r.isNull() ? abs : r.united(abs);
    }
    // Into the parent's coordinates; the children keep their places on the page.
    const QRectF inParent = parent ? parent->mapRectFromScene(r) : r;
    const QPointF shift = inParent.topLeft() - QPointF(X(), Y());
    SetPoisition(float(inParent.x()), float(inParent.y()));
    SetSize(inParent.size());
    for (TZorvComponent *c : Items())
        c->SetPoisition(float(c->X() - shift.x()), float(c->Y() - shift.y()));
    return inParent;
}

QList<QList<int>> TZorvRepeater::GetMultiComZOrderChainInChild(const QList<TZorvComponent *> &ASourceComList)
{
    QList<QList<int>> chains;
    for (TZorvComponent *c : ASourceComList)
        chains << GetComZOrderChainInChild(c);
    return chains;
}

QList<TZorvComponent *> TZorvRepeater::GetMirrorPartners(TZorvComponent *APart)
{
    QList<TZorvComponent *> partners;
    TZorvRepeaterChildItem *own = GetParentRepeaterChildItem(APart);
    TZorvRepeater *rep = own ? GetParentRepeater(own) : nullptr;
    if (!rep)
        return partners;
    const QList<int> chain = GetComZOrderChainInChild(APart);
    for (TZorvComponent *c : rep->Items()) {
        auto *cell = qobject_cast<TZorvRepeaterChildItem *>(c);
        if (!cell || cell == own)
            continue;
        TZorvComponent *p = FollowChain(cell, chain);
        if (p && p != APart)
            partners << p;
    }
    return partners;
}

void TZorvRepeater::ResetResetReset(TZorvComponent *AEditedGroup)
{
    TZorvRepeaterChildItem *seed = GetParentRepeaterChildItem(AEditedGroup);
    if (!seed || GetParentRepeater(seed) != this)
        return;
    FSeedXML = CellSheet(seed);
    std::function<void(TZorvGroupBase *)> mirror = [&](TZorvGroupBase *AGroup) {
        for (TZorvComponent *c : AGroup->Items()) {
            for (TZorvComponent *p : GetMirrorPartners(c)) {
                p->SetPoisition(c->X(), c->Y());
                // A part sized to its text keeps its measured size: any other would last
                // only until the page is next read.
                if (!p->IsAutoSize())
                    p->SetSize(QSizeF(c->Width(), c->Height()));
            }
            if (auto *g = qobject_cast<TZorvGroupBase *>(c))
                mirror(g);
        }
    };
    mirror(seed);
    ResetLayout(TComSizeModes{SmHori, SmVert}, seed->Width(), seed->Height(), -1, -1);
    BuildItems(false);
}
