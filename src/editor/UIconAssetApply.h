#pragma once

#include <QList>

class TIconAssetData;
class TSvgAssetData;
class TZorvComponent;
class TZorvPageWorker;

/**
 * A library icon given to components (the icon panel's choice or drop): every
 * component that shows library icons takes it, as one undo step of their
 * "IconData" and "SvgData" values; others are left alone, as is a component
 * that refuses the value (a caption icon takes no glyph). The page counts as
 * modified and the selection frame takes the focus. False when no component
 * changed. The caller then puts the asset first among the recent icons.
 */
bool SetComsIconAsset(TZorvPageWorker &AWorker, const TIconAssetData &AValue, const QList<TZorvComponent *> &AComs);
bool SetComsIconAsset(TZorvPageWorker &AWorker, const TSvgAssetData &AValue, const QList<TZorvComponent *> &AComs);
