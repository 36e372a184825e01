#include "UZorvDocumentPageDataManagement.h"

#include "UZorvAbstractDocument.h"

#include <foundation/HalvikError.h>

#include <QMutexLocker>
#include <QtGlobal>

TZorvDocumentPageDataManagement::~TZorvDocumentPageDataManagement()
{
    // Destroying the manager inside an open bracket is a programming error; a
    // destructor must not throw, so it is only flagged in debug builds.
    Q_ASSERT(FCacheCounter == 0);
}

void TZorvDocumentPageDataManagement::BeginLoadPageData()
{
    QMutexLocker lock(&FLock);
    ++FCacheCounter;
}

void TZorvDocumentPageDataManagement::EndLoadPageData()
{
    QMutexLocker lock(&FLock);
    --FCacheCounter;
    if (FCacheCounter == 0)
        CleanUpLoadedPages();
}

void TZorvDocumentPageDataManagement::AddLoadedPage(TZorvAbstractPage *APage)
{
    if (!APage)
        return;
    TPageDataBracket bracket(this);
    QMutexLocker lock(&FLock);
    // Loading every page of a project adds pages one by one: the set keeps
    // the usual case, a page not tracked yet, from scanning the list.
    if (FLoadPageSet.contains(APage))
        FLoadPageList.removeOne(APage);
    else
        FLoadPageSet.insert(APage);
    FLoadPageList.append(APage);
}

void TZorvDocumentPageDataManagement::RemoveLoadedPage(TZorvAbstractPage *APage)
{
    QMutexLocker lock(&FLock);
    if (FLoadPageSet.remove(APage))
        FLoadPageList.removeOne(APage);
}

void TZorvDocumentPageDataManagement::ForgetAllLoadedPages()
{
    FLoadPageList.clear();
    FLoadPageSet.clear();
}

QList<TZorvAbstractPage *> TZorvDocumentPageDataManagement::LoadedPages() const
{
    QMutexLocker lock(&FLock);
    return FLoadPageList;
}

void TZorvDocumentPageDataManagement::CleanUpLoadedPages()
{
    if (!FOnCleanPageEvent || FWorkerMode != wmAutoManagement || FCleaning)
        return;
    CheckTrue(FMaxAllowPageCount >= 1);
    FCleaning = true;
    struct Reset { bool &f; ~Reset() { f = false; } } reset{FCleaning};
    while (FLoadPageList.size() > FMaxAllowPageCount) {
        TZorvAbstractPage *page = FLoadPageList.first();
        try {
            FOnCleanPageEvent(page);
        } catch (...) {
            ForgetAllLoadedPages();
            return;
        }
        if (page->IsLoaded()) {
            ForgetAllLoadedPages();
            return;
        }
        RemoveLoadedPage(page);
    }
}
