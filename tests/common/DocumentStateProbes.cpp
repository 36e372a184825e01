// What the document library keeps for the whole process, read before and
// after every test by the state guard.
#include "StateGuard.h"

#include <document/UComDataUpdateServices.h>
#include <document/UIconLibraryService.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentEnumTexts.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPagesDesktop.h>
#include <document/UZorvPropConsts.h>

#include <typeinfo>

namespace {

// Made on first use and subscribed to language changes for good, as in the
// program: made before the first test, whichever it is.
const bool GInteractiveCommands = zvtest::AddWarmUp([] { InteractiveCommandFactory(); });
const bool GEnumTexts = zvtest::AddWarmUp([] { RegisterDocumentEnumTexts(); });
const bool GPropMap = zvtest::AddWarmUp([] { TPropMap::GetItems(); });

// Tests that open projects use the plain factory; those that need another
// put it back when they end.
const bool GFactoryClass =
    zvtest::AddWarmUp([] { TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>(); });

const bool GFactory = zvtest::AddStateProbe("the project manager factory", [] {
    const TProjectManagerFactoryClass &cls = TProjectManagerFactory::RegisteredFactoryClass();
    const TProjectManagerFactory *made = FactoryInstanceIfMade();
    return std::string("class ") + (cls ? cls.target_type().name() : "none") + ", instance " +
        (made ? typeid(*made).name() : "none");
});

const bool GInfoPanel =
    zvtest::AddStateProbe("the project info panel", [] { return zvtest::AddressText(ProjectInfoPanel()); });

const bool GUpgradeServices =
    zvtest::AddStateProbe("the page upgrade services", [] { return zvtest::AddressText(&ComDataUpdateServices()); });

const bool GIconManager =
    zvtest::AddStateProbe("the icon manager", [] { return zvtest::AddressText(IconManager()); });

} // namespace
