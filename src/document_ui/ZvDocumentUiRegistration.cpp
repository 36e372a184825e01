/*
 * Start-up hook with an empty body, so repeated calls change nothing.
 */
#include "ZvDocumentUiRegistration.h"

void ZvRegisterDocumentUi()
{
}
