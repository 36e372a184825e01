/*
 * Platform start-up hook with an empty body: calling it does nothing.
 */
#include "ZvPlatformRegistration.h"

void ZvRegisterPlatform()
{
}
