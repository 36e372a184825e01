#include "ZvComponentsRegistration.h"

#include "UZorvComFactory.h"

#include <document/UZorvComXmlHelpers.h>

void ZvRegisterComponents()
{
    GlobalFactory();
    RegisterInvisualInteractiveComQuery(&TZorvFactory::IsInvisualInteractiveCom);
}
