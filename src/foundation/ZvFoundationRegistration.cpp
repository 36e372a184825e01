#include "ZvFoundationRegistration.h"

#include "HalvikLogger.h"
#include "UURLHelper.h"
#include "UZorvOptionTypes.h"
#include "UZorvStrArrays.h"
#include "ZvXmlArena.h"

void ZvRegisterFoundation()
{
    // The log comes first so every later start-up step can write to it; an
    // oversized log from earlier runs goes here.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Before any document is parsed, though one parsed earlier still frees.
    ZvUseXmlArena();
    InitLogFile(GetLogFileName());
    TURLHelper::ListenToLanguageChanges();
    ZvRegisterOptionTypes();
    RegisterFoundationEnumTexts();
}
