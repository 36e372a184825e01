#pragma once

// The team projects' sync ("/coprojectsync/check", "merge", "push") as the routes call
// it once a request is admitted: the routes and the fuzz targets go through these. Each
// checks membership again, so a direct call refuses a stranger as the route does.

#include "ServiceCore.h"

#include <optional>

class QHttpServer;

/** The team family: its members and owners, and what its refusals say. */
const TFamily &TeamFamily();

/** Creates the tables the sync needs beside the team family's; false on failure. */
bool CreateTeamSyncTables(const TServiceContext &context);

/** Compares the uploaded index (file "file") with the project's newest revision ("id"):
 *  which pages and master pages go up, come down or are in conflict. Code 2 when
 *  nothing moves. AShareBase: the address published projects are shared under. */
QHttpServerResponse TeamSyncCheck(const TServiceContext &context, const TAccount &me, const TServiceInput &input,
                                  const QString &AShareBase);

/** Stores a revision from the patch ("file") and the change list ("diff") when
 *  "baseVersion" is still the newest and the patch holds only pages that go up; answers
 *  the capability addresses (under ABase) of the pages coming down and the new index. */
QHttpServerResponse TeamSyncMerge(const TServiceContext &context, const TAccount &me, const TServiceInput &input,
                                  const QString &ABase);

/** Makes revision "revision" of project "id" the next revision (the newest as it is when
 *  that one is chosen), refused while another member holds a page it changes; answers the
 *  capability address of its container ("URL") and its number ("revision"). */
QHttpServerResponse TeamSyncRestore(const TServiceContext &context, const TAccount &me, const TServiceInput &input,
                                    const QString &ABase);

/** Stores the project file ("file") as revision 1 of a new project of the caller's. */
QHttpServerResponse TeamSyncPush(const TServiceContext &context, const TAccount &me, const TServiceInput &input,
                                 const QString &ABase);

/** A capability address's content: what a merge or a push answered; none when unknown
 *  or expired. */
std::optional<QByteArray> TeamSyncPart(const TServiceContext &context, const QString &cap);

/** The routes of the sync: check, merge, push and the answers' capability addresses. */
void RegisterTeamSyncHandlers(QHttpServer &server, TServiceContext &context);
