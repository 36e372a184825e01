#pragma once

#include <QString>
#include <QStringList>

class TZorvAbstractDocument;
class TZorvGroup;
class TZorvPageWorker;

/**
 * The question asked before a master instance is edited in place: the pages
 * (other than ACurrentPageID) that use the master, at most three tree paths
 * and then "...". ANeeded comes back false when no other page uses it.
 * ARefs are the master's page references in the project's page order.
 */
QString MasterEditPromptText(TZorvAbstractDocument *ADocument, const QStringList &ARefs,
                             const QString &ACurrentPageID, bool &ANeeded);

/** The master page's references, in the order the project lists its pages. */
QStringList MasterPageReferences(TZorvAbstractDocument *ADocument, const QString &AMasterID);

/**
 * Before a group is entered: a master instance used by other pages is only
 * entered after the user confirms (unless the option says not to ask; the
 * box's "don't prompt again" goes back into the option). Other groups: true.
 */
bool ConfirmEditMaster(TZorvPageWorker &AWorker, TZorvGroup *AGroup);

/**
 * Entering a master instance and leaving it unchanged is a look at it, not an
 * edit: NoteMasterEntered keeps what the instance holds as the designer enters
 * it, and IsMasterEditedSinceEntered tells whether it holds something else now
 * (true when it was entered by a step undone or redone, which leaves nothing to
 * compare with). Other groups: nothing noted, and false.
 */
void NoteMasterEntered(TZorvGroup *AGroup);
bool IsMasterEditedSinceEntered(TZorvGroup *AGroup);
/** What NoteMasterEntered kept goes (the instance is left). */
void ForgetMasterEntered(TZorvGroup *AGroup);

/**
 * After a master instance was left: its edited content becomes the master
 * page's (with a new thumbnail), the master page and every page using it are
 * marked modified, the page is written back and reloaded, and the instance
 * is selected again. Nothing for other groups.
 */
void UpdateMasterAfterEdit(TZorvPageWorker &AWorker, TZorvGroup *AGroup);

/**
 * A master instance whose edit ends without being left (its page is written
 * while it is edited, as when another page is shown or the project is closed
 * with a save): its content becomes the master page's, and the master page and
 * every page using it are marked modified; the page is not rebuilt and no undo
 * step is recorded. Nothing for other groups, nor for an instance that holds
 * what it held when it was entered.
 */
void WriteEditedMaster(TZorvPageWorker &AWorker, TZorvGroup *AGroup);
