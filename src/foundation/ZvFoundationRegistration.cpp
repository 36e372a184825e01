#include "ZvFoundationRegistration.h"

void ZvRegisterFoundation()
{
}
