#pragma once

#include "UZorvTypes.h"

#include <functional>

/**
 * A corner radius that is either absolute or a percentage of half the shorter
 * side of its component. The value is held within its bounds on every change
 * and resize; the owner hears of a clamp (the editor then shows the new value).
 */
class TRadiusObject
{
public:
    /** AShorterSide gives the owner's shorter side; AOnClamped runs after a clamp changed the value. */
    TRadiusObject(std::function<float()> AShorterSide, std::function<void()> AOnClamped = {});
    TRadiusObject(const TRadiusObject &) = delete;
    TRadiusObject &operator=(const TRadiusObject &) = delete;

    TRange *Radius() const { return FRadius.Object(); }
    float Value() const { return FRadius.Value(); }
    bool IsPercent() const { return FIsPercent; }
    /** Value and percent flag together, then verified. */
    void InitValue(float AValue, bool AIsPercent);
    void SetIsPercent(bool AValue);
    /** Copies the whole range (a null one changes nothing), then verifies. */
    void SetRadius(const TRange *ARange);
    /** The radius to draw: the value, or in percent mode that share of half the shorter side
     *  (the half rounded down). */
    float UsedRadiusValue() const;
    /** Clamps the value to 100 in percent mode, else to half the shorter side rounded down. */
    void VerifyRadius();

private:
    std::function<float()> FShorterSide;
    std::function<void()> FOnClamped;
    TRangeField FRadius{0, 0, 100000, 4};
    bool FIsPercent = false;
};
