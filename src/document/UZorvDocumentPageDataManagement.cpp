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
    FLoadPageList.removeOne(APage);
    FLoadPageList.append(APage);
}

void TZorvDocumentPageDataManagement::RemoveLoadedPage(TZorvAbstractPage *APage)
{
    QMutexLocker lock(&FLock);
    FLoadPageList.removeOne(APage);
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
            FLoadPageList.clear();
            return;
        }
        if (page->IsLoaded()) {
            FLoadPageList.clear();
            return;
        }
        FLoadPageList.removeOne(page);
    }
}
