#include "ZvFoundationUiRegistration.h"

#include "UZorvHints.h"
#include "ZvWidgetAlertDisplay.h"

#include <foundation/UZorvAlert.h>

void ZvRegisterFoundationUi()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Boxes of the lower layers become real windows from here on.
    static TWidgetAlertDisplay display;
    TAlert::SetDisplay(&display);
    GetHintManager();
}
