#include "ZvKindsRegistration.h"

#include "UZorvComInputKinds.h"
#include "UZorvComTextArea.h"
#include "UZorvComTextKinds.h"
#include "UZorvStaticComs.h"

void ZvRegisterKinds()
{
    ZvRegisterTextKinds();
    ZvRegisterInputKinds();
    ZvRegisterTextAreaKind();
    ZvRegisterStaticKinds();
}
