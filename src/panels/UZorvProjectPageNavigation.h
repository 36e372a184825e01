#pragma once

#include <QString>
#include <QStringList>

/**
 * The back and forward history of the pages opened in a page tree, as a
 * browser keeps it: two stacks of page IDs, newest last, 50 entries each.
 * Entries are not unique and are compared exactly (letter case counts).
 */
class TPageNavigation
{
public:
    static constexpr int MaxEntries = 50;

    bool CanNext() const { return !FNextPageList.isEmpty(); }
    bool CanPrevious() const { return !FPreviousPageList.isEmpty(); }

    /** Pops the forward stack; empty when it is empty. */
    QString GetNextPageID() { return Pop(FNextPageList); }
    /** Pops the back stack; empty when it is empty. */
    QString GetPreviousPageID() { return Pop(FPreviousPageList); }
    void SetLastOpenPage(const QString &ALastOpenPageID) { Push(FPreviousPageList, ALastOpenPageID); }
    void SetNextOpenPage(const QString &ANextOpenPageID) { Push(FNextPageList, ANextOpenPageID); }
    /** The newest occurrence of the ID, or every one. */
    void RemoveNextPage(const QString &APageID, bool IsRemoveAll) { Remove(FNextPageList, APageID, IsRemoveAll); }
    void RemovePreviousPage(const QString &APageID, bool IsRemoveAll) { Remove(FPreviousPageList, APageID, IsRemoveAll); }
    /** The ID leaves both stacks. */
    void RemovePage(const QString &APageID);

    const QStringList &NextPages() const { return FNextPageList; }
    const QStringList &PreviousPages() const { return FPreviousPageList; }

private:
    static QString Pop(QStringList &AList);
    static void Push(QStringList &AList, const QString &AID);
    static void Remove(QStringList &AList, const QString &AID, bool IsRemoveAll);

    QStringList FNextPageList;
    QStringList FPreviousPageList;
};
