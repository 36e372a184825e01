#include "ZvDocumentRegistration.h"

#include "UZorvAutoFiller.h"
#include "UZorvDocumentEnumTexts.h"
#include "UZorvInteractiveCommandFactory.h"

void ZvRegisterDocument()
{
    TZorvAutoFillTexter::LoadTexts();
    // Listens for the language from now on, so command titles follow every switch.
    InteractiveCommandFactory();
    RegisterDocumentEnumTexts();
}
