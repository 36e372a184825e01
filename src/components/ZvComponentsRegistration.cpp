#include "ZvComponentsRegistration.h"

void ZvRegisterComponents()
{
}
