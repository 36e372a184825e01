#include "ZvDocumentRegistration.h"

#include "UZorvAutoFiller.h"

void ZvRegisterDocument()
{
    TZorvAutoFillTexter::LoadTexts();
}
