#pragma once

#include "UEnterpriseTypes.h"
#include "UTeamProjectRevisions.h"

#include <QObject>

#include <functional>
#include <memory>

class TProjectManager;

/**
 * The team operations of one project manager: page locks, the sync that brings the
 * local team file and the service's copy into step, and publishing. The cloud layer
 * implements it; the manager makes one through the registered factory and keeps it
 * for its lifetime. Main thread only; outcomes of the service arrive later.
 */
class ITeamProjectHelper : public ITeamPageLocks
{
public:
    using TContinuation = std::function<void()>;

    /** Stores a lock list on the nodes of the open project: every lock is cleared, then
     *  (code 0 only) each lock goes to the node of its page ID; unknown pages are skipped. */
    virtual void ApplyPagesLockInfo(const QList<TEnterprisePageLockInfo> *AList, const TEnterpriseCallBackInfo &AInfo) = 0;
    /** The sync command: pushes a project without sync ID, otherwise checks and merges.
     *  AContinuation runs after a successful sync instead of the success note. */
    virtual void EnterpriseSync(QObject *AOwner, TContinuation AContinuation) = 0;
    /** Sets the sync state from a check without merging (after a team project opened). */
    virtual void EnterpriseCheckProjectSyncState() = 0;
    virtual TEnterpriseProjectSyncOperation EnterpriseGetSyncOperationState() const = 0;
    /** psNeedSync when the project changed since its last sync, else the sync state. */
    virtual TEnterpriseProjectSyncState EnterpriseNeedSync() const = 0;
    /** Publishes, syncing first when the project needs it. */
    virtual void EnterprisePublishAndSync() = 0;
    /** The close flow's continuation: a sync that ends while it is set closes instead of
     *  reloading. Empty: no close is waiting. */
    virtual void SetCloseProc(TContinuation AProc) = 0;
};

/** Makes the helper of a manager; the cloud layer registers it (ZvRegisterCloud). */
using TTeamProjectHelperFactory = std::function<std::unique_ptr<ITeamProjectHelper>(TProjectManager *AManager)>;
/** Replaces the factory; returns the previous one. Empty: managers get no helper. */
TTeamProjectHelperFactory SetTeamProjectHelperFactory(TTeamProjectHelperFactory AFactory);
const TTeamProjectHelperFactory &TeamProjectHelperFactory();
