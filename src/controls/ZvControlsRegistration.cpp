#include "ZvControlsRegistration.h"

#include "UAlert.h"
#include "UPromptWindows.h"

#include <foundation/UHttpUtilsEx.h>
#include <foundation/UZorvAlert.h>

void ZvRegisterControls()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // From here on the boxes are the program's own skinned dialogs (this runs
    // after the foundation's widget display was registered, and replaces it).
    static TControlsAlertDisplay display;
    TAlert::SetDisplay(&display);
    // Requests show the shared busy indicator, which lives for the whole process.
    SetBusyIndicator(std::shared_ptr<IBusyIndicator>(ProgressIndicator(), [](IBusyIndicator *) {}));
}
