#pragma once

// Turning the open personal project into a team project file.

#include <QDateTime>

class QWidget;
class TProjectManager;
class TZorvDocument;

/** Makes the document a new team project of AAuthor: the team information starts afresh
 *  (no sync ID, version 0, modified, created ANow) and every node of the page and master
 *  trees, children before their parent, is stamped as new, undeleted and modified by
 *  AAuthor at sync version 0. */
void ResetTeamAttributes(TZorvDocument &ADocument, qint32 AAuthor, const QDateTime &ANow);

/**
 * The upgrade command. A project never saved gets a toast; otherwise, unless the user
 * switched the question off, he is asked (anything but Yes ends it, and only Yes stores
 * the "don't ask again" box). The personal file is saved first when modified and stays
 * as it is; the team file is written under the team folder and opened in its place.
 * AOverlayOwner is the window the wait overlay lies over (nil: none).
 */
void EnterpriseUpdateToTeamFile(TProjectManager &AManager, QWidget *AOverlayOwner);
