/*
 * Keeps the capped back and forward history: a push beyond the limit drops the oldest entry, and a
 * pop takes the newest.
 */
#include "UZorvProjectPageNavigation.h"

void TPageNavigation::RemovePage(const QString &APageID)
{
    RemoveNextPage(APageID, true);
    RemovePreviousPage(APageID, true);
}

QString TPageNavigation::Pop(QStringList &AList)
{
    if (AList.isEmpty())
        return QString();
    const QString Result = AList.last();
    // An empty entry is yielded but stays, as nothing names it to remove.
    if (!Result.isEmpty())
        AList.removeAt(AList.lastIndexOf(Result));
    return Result;
}

void TPageNavigation::Push(QStringList &AList, const QString &AID)
{
    AList.append(AID);
    if (AList.size() > MaxEntries)
        AList.removeFirst();
}

void TPageNavigation::Remove(QStringList &AList, const QString &AID, bool IsRemoveAll)
{
    // Walks from the newest end, so a removal does not shift the entries still to be tested and a
    // single removal takes the newest match.
    for (int i = int(AList.size()) - 1; i >= 0; --i) {
        if (AList.at(i) != AID)
            continue;
        AList.removeAt(i);
        if (!IsRemoveAll)
            return;
    }
}
