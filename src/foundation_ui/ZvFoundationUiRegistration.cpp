#include "ZvFoundationUiRegistration.h"

void ZvRegisterFoundationUi()
{
}
