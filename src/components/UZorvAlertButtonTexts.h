#pragma once

#include <foundation/UZorvEnums.h>

#include <QString>

/** What the inspector asks of an alert kind: the caption its button of a
 *  Yes/No value shows, so its selection list reads as the alert does. A
 *  component without it lists the values' own texts. */
class IZorvAlertButtonTexts
{
public:
    virtual ~IZorvAlertButtonTexts() = default;
    virtual QString AlertButtonText(TZorvYesAndNo AValue) const = 0;
};
