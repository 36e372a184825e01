/*
 * Keeps the one process-wide factory for team helpers, empty until set.
 */
#include "UTeamProjectHelper.h"

namespace {

TTeamProjectHelperFactory &Factory()
{
    // Built on first call, so registration during static initialisation also works.
    static TTeamProjectHelperFactory factory;
    return factory;
}

} // namespace

TTeamProjectHelperFactory SetTeamProjectHelperFactory(TTeamProjectHelperFactory AFactory)
{
    TTeamProjectHelperFactory old = std::move(Factory());
    Factory() = std::move(AFactory);
    return old;
}

const TTeamProjectHelperFactory &TeamProjectHelperFactory() { return Factory(); }
