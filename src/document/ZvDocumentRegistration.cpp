#include "ZvDocumentRegistration.h"

void ZvRegisterDocument()
{
}
