// Arranging and stepping the selection of the page worker's active group:
// align, equal spacing, common sizes, keyboard nudges, one-pixel sizing and
// text-size steps. Each records exactly one undo step (an empty one is
// dropped by the undo manager).
#pragma once

#include "components/UZorvComArrange.h"
#include "foundation/UZorvEnums.h"

class TZorvPageWorker;

void ChangeComsAlignment(TZorvPageWorker &AWorker, TComsAlignment AMode);
void SetComsEqualSpace(TZorvPageWorker &AWorker, TComsAlignment AMode);
void ChangeComsSize(TZorvPageWorker &AWorker, TComsSizeMode AMode, float AValue);
void MoveCom(TZorvPageWorker &AWorker, TPosDirection ADirection, bool IsSnapGridStep);
void SizeComByOnePixel(TZorvPageWorker &AWorker, TPosDirection ADirection);
void ChangeSelTextSize(TZorvPageWorker &AWorker, bool AIncrease);
