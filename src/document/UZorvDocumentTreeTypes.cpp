/*
 * Holds the program-wide project type, which starts out as personal.
 */
#include "UZorvDocumentTreeTypes.h"

TZorvProjectType CurrentProjectType = ptPersonalProject;
