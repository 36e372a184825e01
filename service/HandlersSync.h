#pragma once

// The personal cloud's handlers as the route calls them, once the request is read and
// its account known: the route and the fuzz target both go through these.

#include "ServiceCore.h"

/** The plain page a share address answers with: the heading, the project's title and its settings
 *  when there are any, each as one line, and that the service hosts no prototypes. */
QHttpServerResponse SharePage(const QString &heading, const QString &title, const QString &settings);

/** Creates the personal cloud's tables; false (with the error printed) on failure. */
bool CreateSyncTables(const TServiceContext &context);

/** Compares the uploaded index ("title", "index") with the project's versions and keeps
 *  it under a new id when a push or a pull follows. "basedIndex", when sent, is the index of
 *  the cloud copy the local copy derives from (the one the client last synced with): the
 *  answer has "pull" when the cloud changed since and "push" when the local copy did, both
 *  a conflict. Without it a local copy that differs from the newest version and from every
 *  version compared is a conflict too. */
QHttpServerResponse SyncPreSync(const TServiceContext &context, const TAccount &me, const TServiceInput &input);

/** Stores a version equal to the index a pre-sync kept ("title", "diff" naming its id,
 *  "message", the file "patch") when the patch holds exactly the entries the diff names
 *  with the index's MD5s; nothing is stored otherwise. A stored version ends every pre-sync
 *  session of the project, so a push or pull decided before it asks for a sync again. */
QHttpServerResponse SyncPush(const TServiceContext &context, const TAccount &me, const TServiceInput &input);
