#pragma once

// The personal cloud's handlers as the route calls them, once the request is read and
// its account known: the route and the fuzz target both go through these.

#include "ServiceCore.h"

/** A title as one line of plain text: control and line-breaking characters as \uXXXX. */
QString EscapedLine(const QString &text);

/** Creates the personal cloud's tables; false (with the error printed) on failure. */
bool CreateSyncTables(const TServiceContext &context);

/** Compares the uploaded index ("title", "index") with the project's versions and keeps
 *  it under a new id when a push or a pull follows. */
QHttpServerResponse SyncPreSync(const TServiceContext &context, const TAccount &me, const TServiceInput &input);

/** Stores a version equal to the index a pre-sync kept ("title", "diff" naming its id,
 *  "message", the file "patch") when the patch holds exactly the entries the diff names
 *  with the index's MD5s; nothing is stored otherwise. */
QHttpServerResponse SyncPush(const TServiceContext &context, const TAccount &me, const TServiceInput &input);
