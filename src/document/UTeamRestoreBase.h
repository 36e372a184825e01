#pragma once

// What a team project restored from a backup is to the team sync.

#include <QByteArray>

/**
 * A team project file written over by one of its own backups: the sync must keep what
 * was restored. The backup's team attributes tell the revision the project stood at
 * when it was made; kept as they are, the next sync would bring the service's newer
 * versions of its unchanged pages over the restored ones. So the restored container is
 * given the team state of the file it replaces (the sync ID and the revision the file
 * last synced from, page by page), and each page or master page that the restore
 * changes against that file (its content, title, parent or place), or that the file
 * had changed itself, counts as a change of the user's: the next sync uploads it, and
 * asks (mine or theirs) where another member changed the same page meanwhile. A page
 * the backup does not hold is not removed at the service: it comes back at the next
 * sync. A page only the backup holds goes up as a new one.
 *
 * ARestored is the container to be written (a backup's project, its property entry
 * left as it is), ACurrent the bytes of the file it replaces. ARestored comes back
 * unchanged unless both are the same team project and the file has a sync ID. Raises
 * when ARestored cannot be read or written.
 */
QByteArray RebaseRestoredTeamProject(const QByteArray &ARestored, const QByteArray &ACurrent);
