/*
 * Keeps a corner radius inside its limit: the setters store the new value or mode first and then
 * run one shared check, which caps the number and calls the owner back.
 */
#include "UZorvRadiusObject.h"

#include <algorithm>
#include <cmath>

TRadiusObject::TRadiusObject(std::function<float()> AShorterSide, std::function<void()> AOnClamped)
    : FShorterSide(std::move(AShorterSide)), FOnClamped(std::move(AOnClamped))
{
}

void TRadiusObject::InitValue(float AValue, bool AIsPercent)
{
    FRadius.SetValue(AValue);
    FIsPercent = AIsPercent;
    VerifyRadius();
}

void TRadiusObject::SetIsPercent(bool AValue)
{
    // The number is reinterpreted, not converted: 80 percent on a 43-wide side becomes 21 once the
    // mode is absolute.
    FIsPercent = AValue;
    VerifyRadius();
}

void TRadiusObject::SetRadius(const TRange *ARange)
{
    if (!ARange)
        return;
    FRadius.CopyFrom(ARange);
    VerifyRadius();
}

float TRadiusObject::UsedRadiusValue() const
{
    if (!FIsPercent)
        return FRadius.Value();
    // The largest radius is a whole number; its share is not rounded again, so 50 % of a
    // 43-wide side is 10.5.
    const float largest = std::floor((FShorterSide ? FShorterSide() : 0) / 2);
    return FRadius.Value() / 100 * largest;
}

void TRadiusObject::VerifyRadius()
{
    const float limit = FIsPercent ? 100.f : std::floor((FShorterSide ? FShorterSide() : 0) / 2);
    // A side below zero gives a negative limit, which leaves the value alone.
    if (FRadius.Value() > limit && limit >= 0) {
        FRadius.SetValue(limit);
        if (FOnClamped)
            FOnClamped();
    }
}
