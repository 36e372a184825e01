#pragma once

#include "UZorvIconAssetData.h"

#include <QString>

/**
 * The icon kinds publish their icon values as the undo forms ("ID#URL",
 * "FontName#code#URL") under "IconData" and "SvgData", so one recorded
 * property change puts an icon back. An empty value clears only an icon of
 * its own sort: an icon value and a glyph value are written one after the
 * other, and the second must not clear what the first just set.
 */
namespace zv_icon_undo {

inline QString IconValue(const TIconAssetData &AData)
{
    return AData.ToValue().toString();
}

inline QString SvgValue(const TSvgAssetData &AData)
{
    return AData.ToValue().toString();
}

inline void ApplyIconValue(IComIconAsset &ACom, const TIconAssetData &ACurrent, const QString &AValue)
{
    TIconAssetData d;
    d.ParseValue(AValue);
    if (!d.IsEmpty())
        ACom.SetIconData(&d);
    else if (!ACurrent.IsEmpty())
        ACom.SetIconData(nullptr);
}

inline void ApplySvgValue(IComIconAsset &ACom, const TSvgAssetData &ACurrent, const QString &AValue)
{
    TSvgAssetData d;
    d.ParseValue(AValue);
    if (!d.IsEmpty())
        ACom.SetSvgData(&d);
    else if (!ACurrent.IsEmpty())
        ACom.SetSvgData(nullptr);
}

} // namespace zv_icon_undo
