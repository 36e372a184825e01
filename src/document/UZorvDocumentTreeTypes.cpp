#include "UZorvDocumentTreeTypes.h"

#include <QUuid>

TZorvProjectType CurrentProjectType = ptPersonalProject;

QString NewGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
