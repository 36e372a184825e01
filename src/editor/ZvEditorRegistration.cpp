/*
 * The editor's start-up hook registers nothing, so repeated calls change nothing.
 */
#include "ZvEditorRegistration.h"

void ZvRegisterEditor()
{
}
