#include "ZvComponentsRegistration.h"

#include "UZorvComFactory.h"

#include <document/UZorvComXmlHelpers.h>

#include <QFont>

void ZvRegisterComponents()
{
    GlobalFactory();
    RegisterInvisualInteractiveComQuery(&TZorvFactory::IsInvisualInteractiveCom);
    // The sketch style names a handwriting face that is not installed here; draw it with a free one.
    QFont::insertSubstitution(QStringLiteral("Segoe Print"), QStringLiteral("Comic Neue"));
}
