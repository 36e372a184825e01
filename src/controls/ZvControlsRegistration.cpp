#include "ZvControlsRegistration.h"

void ZvRegisterControls()
{
}
