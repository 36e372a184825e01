// What the preview shows besides the components themselves: link areas,
// link areas under the pointer only, and the designer's comment components.

#include "UZorvPageWorker.h"

#include <components/UZorvGroup.h>

namespace {

void RepaintTree(TZorvGroup *AGroup)
{
    for (TZorvComponent *C : AGroup->Items()) {
        C->update();
        if (auto *G = qobject_cast<TZorvGroup *>(C))
            RepaintTree(G);
    }
}

} // namespace

void TZorvPageWorker::SetIsDisplayLinkArea(bool AValue)
{
    FIsDisplayLinkArea = AValue;
    if (!FRootGroup)
        return;
    if (FIsPreview)
        RepaintTree(FRootGroup);
    FRootGroup->SetLinkAreaOpacity(AValue ? 0.3f : 0.0f);
}

void TZorvPageWorker::SetIsDisplayLinkAreaWhenHover(bool AValue)
{
    FIsDisplayLinkAreaWhenHover = AValue;
    if (FRootGroup && FIsPreview)
        RepaintTree(FRootGroup);
}

void TZorvPageWorker::SetIsDisplayCommentComs(bool AValue)
{
    if (!FRootGroup)
        return;
    for (TZorvComponent *C : FRootGroup->Items())
        if (C->IsCommentCom())
            C->setVisible(AValue);
    viewport()->update();
}
