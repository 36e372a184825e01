#include "UTeamProjectRevisions.h"

#include "UZorvAbstractDocument.h"

// ---- page locks ----------------------------------------------------------------------

void ApplyTeamPageLocks(TZorvAbstractNode *AMain, const QList<TEnterprisePageLockInfo> &AList)
{
    if (!AMain)
        return;
    for (TZorvAbstractNode *n : AMain->GetAllVisibleNodes(false))
        n->SetDefaultLockInfo(true);
    for (const TEnterprisePageLockInfo &lock : AList)
        if (TZorvAbstractNode *n = AMain->FindNodeByID(lock.PageID))
            n->SetLockEidtorInfo(lock);
}
