#pragma once

// The user libraries' routes that read what a client uploads, as a request reaches them
// once it is admitted: the routes and the fuzz target go through these.

#include "ServiceCore.h"

/** Creates the family's tables; false (with the error printed) on failure. */
bool CreateLibTables(const TServiceContext &context);

/** "/lib/upload": a new library of the caller from the ".zvl" in "file". */
QHttpServerResponse LibUploadRoute(const TServiceContext &context, const TCaller &caller);
/** "/lib/sync": the client's index ("file") against the stored one of the library "id". */
QHttpServerResponse LibSyncRoute(const TServiceContext &context, const TCaller &caller);
/** "/lib/patch": the components the last sync asked for, from the zip in "file". */
QHttpServerResponse LibPatchRoute(const TServiceContext &context, const TCaller &caller);
