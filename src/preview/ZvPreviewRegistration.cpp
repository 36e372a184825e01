#include "ZvPreviewRegistration.h"

#include "UTextInputManager.h"

void ZvRegisterPreview()
{
    // The typing manager is made on first use and freed when the program ends.
}
