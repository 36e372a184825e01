#pragma once

#include <QList>
#include <QRecursiveMutex>
#include <QSet>

#include <functional>

class TZorvAbstractPage;

enum TPageDataManagementWorkerMode { wmAutoManagement, wmManualManagement };

/** Receives the page that should be written back and unloaded. */
using TCleanPageDataEvent = std::function<void(TZorvAbstractPage *)>;

/** Tracks which pages hold their parsed content, oldest load first, and can
 *  ask the document to unload the oldest when more than a limit are loaded. */
class IDocumentPageDataManagement
{
public:
    virtual ~IDocumentPageDataManagement() = default;
    virtual TPageDataManagementWorkerMode GetWorkerMode() const = 0;
    virtual void SetWorkerMode(TPageDataManagementWorkerMode AWorkerMode) = 0;
    virtual int GetMaxAllowLoadPageCount() const = 0;
    virtual void SetMaxAllowLoadPageCount(int ACount) = 0;
    virtual void BeginLoadPageData() = 0;
    virtual void EndLoadPageData() = 0;
    virtual void AddLoadedPage(TZorvAbstractPage *APage) = 0;
    virtual void RemoveLoadedPage(TZorvAbstractPage *APage) = 0;
    virtual void RegisterCleanPageDataEvent(const TCleanPageDataEvent &AEvent) = 0;
};

/** Brackets BeginLoadPageData / EndLoadPageData; the end runs on failure too. */
class TPageDataBracket
{
public:
    explicit TPageDataBracket(IDocumentPageDataManagement *AManager) : FManager(AManager)
    {
        if (FManager)
            FManager->BeginLoadPageData();
    }
    ~TPageDataBracket() noexcept(false)
    {
        if (FManager)
            FManager->EndLoadPageData();
    }
    TPageDataBracket(const TPageDataBracket &) = delete;
    TPageDataBracket &operator=(const TPageDataBracket &) = delete;

private:
    IDocumentPageDataManagement *FManager;
};

class TZorvDocumentPageDataManagement : public IDocumentPageDataManagement
{
public:
    TZorvDocumentPageDataManagement() = default;
    ~TZorvDocumentPageDataManagement() override;

    TPageDataManagementWorkerMode GetWorkerMode() const override { return FWorkerMode; }
    void SetWorkerMode(TPageDataManagementWorkerMode AWorkerMode) override { FWorkerMode = AWorkerMode; }
    int GetMaxAllowLoadPageCount() const override { return FMaxAllowPageCount; }
    void SetMaxAllowLoadPageCount(int ACount) override { FMaxAllowPageCount = ACount; }
    void BeginLoadPageData() override;
    void EndLoadPageData() override;
    void AddLoadedPage(TZorvAbstractPage *APage) override;
    void RemoveLoadedPage(TZorvAbstractPage *APage) override;
    void RegisterCleanPageDataEvent(const TCleanPageDataEvent &AEvent) override { FOnCleanPageEvent = AEvent; }

    /** The tracked pages, oldest first (for the document and tests). */
    QList<TZorvAbstractPage *> LoadedPages() const;
    int CacheCounter() const { return FCacheCounter; }

private:
    void CleanUpLoadedPages();
    void ForgetAllLoadedPages();

    mutable QRecursiveMutex FLock;
    int FCacheCounter = 0;
    bool FCleaning = false; // a handler that recycles brackets again
    TPageDataManagementWorkerMode FWorkerMode = wmAutoManagement;
    int FMaxAllowPageCount = 20;
    QList<TZorvAbstractPage *> FLoadPageList; // in order of last load
    QSet<TZorvAbstractPage *> FLoadPageSet;   // the same pages, for membership
    TCleanPageDataEvent FOnCleanPageEvent;
};
