// Small helpers the preview's units share.
#pragma once

#include <components/UZorvGroup.h>
#include <foundation/UZorvaneOptions.h>

/** The preview section of the application options. */
inline TPreviewData *PreviewOptions()
{
    return GetAppOption()->Preview();
}

/** Every component below AGroup, depth-first, a group before its children; the
 *  list is copied, so a component may change it meanwhile. */
template <typename F>
void ForEachPreviewCom(TZorvGroup *AGroup, const F &AFn)
{
    if (!AGroup)
        return;
    const QList<TZorvComponent *> items = AGroup->Items();
    for (TZorvComponent *c : items) {
        AFn(c);
        if (auto *g = qobject_cast<TZorvGroup *>(c))
            ForEachPreviewCom(g, AFn);
    }
}
