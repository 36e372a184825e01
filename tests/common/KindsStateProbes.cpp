// What the kinds library keeps for the whole process, made before the first test by the
// state guard: the display texts of its enumerations, registered once as at start-up.
#include "StateGuard.h"

#include <kinds/ZvKindsRegistration.h>

namespace {

const bool GEnumTexts = zvtest::AddWarmUp([] { RegisterKindEnumTexts(); });

} // namespace
