#include "UZorvDocument.h"

#include "UComDataUpdate.h"
#include "UDocumentParams.h"
#include "UZorvDocumentPageDataManagement.h"
#include "UZorvDocumentReader.h"
#include "UZorvPageDocument_new.h"
#include "UZorvPageFactory.h"
#include "ZipFileEx.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>

#include <optional>
#include <foundation/ZvFileErrorText.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

QByteArray ToPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw EHalvikError(QStringLiteral("Cannot encode a page thumbnail."));
    return png;
}

bool IsPageNode(const TZorvAbstractNode *node)
{
    return node->NodeDataType() == ndtPageData || node->NodeDataType() == ndtMasterPageData;
}

/** Visits every node below ANode, deleted ones included, parents first. */
template <typename F>
void ForAllBelow(TZorvAbstractNode *ANode, F &&f)
{
    for (TZorvAbstractNode *child : ANode->AllNodeItems()) {
        f(child);
        ForAllBelow(child, f);
    }
}

} // namespace

/**
 * Brackets one operation on the container: opens it through the strategy,
 * sets the busy status, and closes it again whatever happens. A failed
 * operation still closes the container so the document can be discarded or
 * tried again.
 */
class TZorvDocument::TOperation
{
public:
    TOperation(TZorvDocument &ADoc, QIODevice *AStream, TDocumentOpenMode AMode, TDocumentStatus AStatus)
        : FDoc(ADoc)
    {
        CheckTrue(AStream != nullptr);
        FDoc.FOpenMode = AMode;
        FDoc.SetStatus(AStatus);
        try {
            FDoc.FDocumentStrategy->BeforeSave(AStream, AMode);
        } catch (...) {
            FDoc.FOpenMode = omRead;
            FDoc.SetStatus(dsNormal);
            throw;
        }
    }

    /** Writes the container's directory; only a completed operation does. */
    void Finish()
    {
        FFinished = true;
        FDoc.FDocumentStrategy->AfterSave();
        Reset();
    }

    ~TOperation()
    {
        if (FFinished)
            return;
        try {
            FDoc.FDocumentStrategy->AfterSave();
        } catch (...) {
            // Closing after a failure must not hide the failure itself.
        }
        Reset();
    }

private:
    void Reset()
    {
        FDoc.FOpenMode = omRead;
        FDoc.SetStatus(dsNormal);
    }

    TZorvDocument &FDoc;
    bool FFinished = false;
};

/** Where the tree's per-page data (stored entries, thumbnails) is read from,
 *  with the document's kind and platform as they were when it was opened. */
struct TZorvDocument::TTreeSource
{
    IDocumentStrategy *Strategy = nullptr;
    TDocumentType DocumentType = dtNormal;
    TDocumentOpenPlatform Platform = opDesktop;
    /** Built after opening: an unreadable entry costs only its page. */
    bool AfterOpen = false;
};

/** A page tree that opening left in the index. */
struct TZorvDocument::TDeferredTree
{
    // The XML points into its text: the text goes last.
    QByteArray IndexText;
    std::unique_ptr<pugi::xml_document> Index;
    /** The container as opened (never empty: an empty one does not open);
     *  empty until the opening has finished, when the tree can still be read
     *  through the open container. */
    QByteArray Container;
    TDocumentType DocumentType = dtNormal;
    TDocumentOpenPlatform Platform = opDesktop;
    TZorvProjectType ProjectType = ptPersonalProject;
};

TZorvDocument::TZorvDocument()
{
    FMainModule = std::make_unique<TZorvMainModule>(this);
    FMainMasterModule = std::make_unique<TZorvMainMasterModule>(this);
    PageParam().Version = QLatin1String(kPageFormatVersion);
    PageParam().MinAllowVersion = QLatin1String(kPageFormatVersion);
    ProjectParam().Version = QLatin1String(kProjectIndexVersion);
    ProjectParam().MinAllowVersion = QLatin1String(kProjectIndexVersion);
    ProjectParam().ID = NewGuidString();
    PreviewParam().Version = QStringLiteral("1.0");
    ColorParams().Version = QStringLiteral("1.0");
    PreviewParam().OnChange = [this](TZorvPreviewParam *) {
        if (CanUpdate())
            FMainModule->SetIsModified(true);
    };
    FDocumentStrategy = GetFactoryInstance()->CreateDocumentStrategy();
    FDocumentDataStore = GetFactoryInstance()->CreateDocumentProxy(FDocumentStrategy);
}

TZorvDocument::~TZorvDocument()
{
    PreviewParam().OnChange = nullptr;
    // Pages reach back into the document while they go; free them first.
    FMainModule.reset();
    FMainMasterModule.reset();
    FDeferredTree.reset();
    FImageList.Clear();
}

void TZorvDocument::SetStatus(TDocumentStatus AStatus)
{
    if (AStatus == dsNormal || FDocumentStatus == dsNormal)
        FDocumentStatus = AStatus;
}

bool TZorvDocument::IsNeedUpdateIndexData() const
{
    return VersionLess(ProjectParam().Version, QLatin1String(kProjectIndexVersion));
}

bool TZorvDocument::IsNeedUpgradePageData() const
{
    return VersionLess(PageParam().Version, QLatin1String(kPageFormatVersion));
}

void TZorvDocument::SetLastOpenPage(TZorvPage *APage)
{
    if (!APage || !APage->IsLastOpen())
        return;
    const quint64 generation = TZorvAbstractNode::ShapeGeneration();
    if (generation == FLastOpenGeneration) {
        // The tree holds the same nodes as at the last sweep, which left only the
        // page remembered then flagged: clearing that one clears them all.
        if (FLastOpenPage && FLastOpenPage != APage && FLastOpenPage->IsLastOpen())
            FLastOpenPage->SetIsLastOpen(false);
    } else {
        for (TZorvPage *page : GetAllPages())
            if (page != APage && page->IsLastOpen())
                page->SetIsLastOpen(false);
    }
    FLastOpenPage = APage;
    FLastOpenGeneration = generation;
}

void TZorvDocument::UpdateTitleFromFileName(const QString &AName)
{
    TZorvProjectParam &pp = ProjectParam();
    if (AName.isEmpty() || AName == pp.Title || AName == pp.Filename_2_2_8_version)
        return;
    pp.Filename_2_2_8_version.clear();
    pp.Title = AName;
    FMainModule->SetTitle(AName);
}

// ---------------------------------------------------------------------------
// Opening

void TZorvDocument::Open(const QString &AFilename)
{
    QFile file(AFilename);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw EIngoreInfoError(MessageTable[msgProjectReadFileError] + QStringLiteral("\r\n") + FileReadErrorReason(file, errno));
    // Work on a copy in memory: the user's file is never opened for writing here.
    QBuffer buffer;
    buffer.setData(file.readAll());
    if (file.error() != QFileDevice::NoError)
        throw EIngoreInfoError(MessageTable[msgProjectReadFileError] + QStringLiteral("\r\n") + FileReadErrorReason(file, errno));
    file.close();
    buffer.open(QIODevice::ReadOnly);
    Open(&buffer, omRead, QString());
}

void TZorvDocument::Open(QIODevice *AStream, TDocumentOpenMode AOpenMode, const QString &AWithoutExtensionFilename)
{
    TOperation op(*this, AStream, AOpenMode, dsOpening);
    IDocumentPageDataManagement *pdm = PageDataManagement();
    const TPageDataManagementWorkerMode oldMode = pdm->GetWorkerMode();
    pdm->SetWorkerMode(wmManualManagement);
    struct TRestore
    {
        TZorvDocument *Doc;
        IDocumentPageDataManagement *Pdm;
        TPageDataManagementWorkerMode Mode;
        ~TRestore()
        {
            Pdm->SetWorkerMode(Mode);
            if (Doc->UpdateNotify() && Doc->IsNeedUpgradePageData()) {
                try {
                    Doc->UpdateNotify()->EndUpdate();
                } catch (...) {
                }
            }
        }
    } restore{this, pdm, oldMode};
    // A failed open leaves no tree to be built from a container it gave up.
    struct TDropDeferred
    {
        std::unique_ptr<TDeferredTree> &Tree;
        bool Done = false;
        ~TDropDeferred()
        {
            if (!Done)
                Tree.reset();
        }
    } dropDeferred{FDeferredTree};

    {
        // The index XML lives only for the open.
        struct TDropIndex
        {
            std::unique_ptr<pugi::xml_document> &Xml;
            QByteArray &Text;
            ~TDropIndex()
            {
                Xml.reset();
                Text.clear(); // after the XML that points into it
            }
        } dropIndex{FXmlDocument, FIndexText};

        ReadIndex();
        if (AOpenMode == omReadWrite)
            UpgradeIndexXml(*FXmlDocument, FDocumentType, AOpenMode, AWithoutExtensionFilename, *FDocumentStrategy);

        pugi::xml_node root = FXmlDocument->document_element();
        TZorvPageParamWrapper(&PageParam(), root).ReadParams();
        TZorvProjectParamWrapper(&ProjectParam(), root).ReadParams();
        if (FDocumentType == dtNormal)
            CurrentProjectType = ProjectParam().ProjectType;

        QStringList reloadIds;
        if (AOpenMode == omReadWrite) {
            if (ProjectParam().Version != QLatin1String(kProjectIndexVersion)
                || PageParam().Version != QLatin1String(kPageFormatVersion))
                StampIndexVersions();
            reloadIds = UpgradePageData();
        }
        if (CurrentProjectType == ptTeamProject)
            TZorvEnterpriseInfoWrapper(&EnterpriseParams(), root).ReadParams();

        TZorvImagesWrapper(&FImageList, root).ReadParams();
        ReadImages();
        FMainModule->SetTitle(ProjectParam().Title);
        if (CanDeferTree(AStream)) {
            // What building the tree could raise is raised now, while opening.
            TZorvMainDataWrapper::CheckParams(root);
            auto deferred = std::make_unique<TDeferredTree>();
            deferred->Index = std::move(FXmlDocument);
            deferred->IndexText = std::move(FIndexText);
            deferred->DocumentType = FDocumentType;
            deferred->Platform = FOpenPlatform;
            deferred->ProjectType = CurrentProjectType;
            FDeferredTree = std::move(deferred);
        } else {
            const TTreeSource source{FDocumentStrategy.get(), FDocumentType, FOpenPlatform, false};
            ReadMainModule(root, source);
            ReadMasterModule(root, source);
        }
        if (CurrentProjectType == ptPersonalProject)
            UpdateTitleFromFileName(AWithoutExtensionFilename);
        FXmlDocument.reset();

        ReadConfigEntries();
        LoadUpgradedPages(reloadIds);
    }
    // A tree still in the index has no page loaded to store back.
    if (AOpenMode == omReadWrite && !FDeferredTree)
        StoreAndUnloadAllPages();

    op.Finish();
    if (FDeferredTree) {
        // Shared, not copied: a later write to the caller's buffer detaches it.
        FDeferredTree->Container = static_cast<QBuffer *>(AStream)->data();
    }
    dropDeferred.Done = true;
    ClearAllModified();
}

bool TZorvDocument::CanDeferTree(QIODevice *AStream) const
{
    // Only a container held in memory can be read again later; memory the
    // buffer does not own could be gone by then. Upgrading reports progress
    // over the tree and loads pages, so it builds the tree at once.
    const auto *buffer = qobject_cast<QBuffer *>(AStream);
    if (!buffer || IsNeedUpgradePageData())
        return false;
    QByteArray shared = buffer->data();
    return shared.data_ptr().isMutable();
}

void TZorvDocument::DoBuildDeferredTree()
{
    // Taken first: the readers below ask for the roots again.
    std::unique_ptr<TDeferredTree> deferred = std::move(FDeferredTree);

    struct TRestore
    {
        TZorvDocument *Doc;
        TZorvProjectType ProjectType;
        bool MainModified, MainSpecial, MasterModified, MasterSpecial;
        ~TRestore()
        {
            // The new nodes are as the file has them, and the roots keep
            // whatever changes were made before the tree was asked for.
            auto clear = [](TZorvAbstractNode *node) {
                node->SetIsModified(false);
                node->SetIsSpecialModified(false);
            };
            ForAllBelow(Doc->FMainModule.get(), clear);
            ForAllBelow(Doc->FMainMasterModule.get(), clear);
            Doc->FMainModule->SetIsModified(MainModified);
            Doc->FMainModule->SetIsSpecialModified(MainSpecial);
            Doc->FMainMasterModule->SetIsModified(MasterModified);
            Doc->FMainMasterModule->SetIsSpecialModified(MasterSpecial);
            if (CurrentProjectType != ProjectType)
                CurrentProjectType = ProjectType;
            Doc->RestartNotification();
        }
    };
    SuspendNotification();
    TRestore restore{this,
                     CurrentProjectType,
                     FMainModule->IsModified(),
                     FMainModule->IsSpecialModified(),
                     FMainMasterModule->IsModified(),
                     FMainMasterModule->IsSpecialModified()};
    // The tree is read as the kind of project it was opened as. Written only
    // when it differs: backup previews build trees on worker threads.
    if (CurrentProjectType != deferred->ProjectType)
        CurrentProjectType = deferred->ProjectType;

    TTreeSource source{FDocumentStrategy.get(), deferred->DocumentType, deferred->Platform, false};
    QBuffer buffer; // outlives the strategy reading it, also on failure
    IDocumentStrategyPtr snapshot;
    if (!deferred->Container.isEmpty()) {
        buffer.setData(deferred->Container);
        buffer.open(QIODevice::ReadOnly);
        snapshot = GetFactoryInstance()->CreateDocumentStrategy();
        snapshot->BeforeSave(&buffer, omRead);
        source.Strategy = snapshot.get();
        source.AfterOpen = true;
    }
    const pugi::xml_node root = deferred->Index->document_element();
    ReadMainModule(root, source);
    ReadMasterModule(root, source);
    if (snapshot)
        snapshot->AfterSave();
}

void TZorvDocument::ReadIndex()
{
    if (!FDocumentStrategy->IsExist(QLatin1String(kMainIndexEntry)))
        throw EZvException(QStringLiteral("Project Main.zvk file not exists."));
    auto xml = std::make_unique<pugi::xml_document>();
    // Parsed in place: the index of a large project is hundreds of kilobytes,
    // and its text is ours to keep for as long as the XML lives.
    FIndexText = FDocumentStrategy->GetResourceBytes(QLatin1String(kMainIndexEntry));
    LoadProjectXmlInPlace(*xml, FIndexText, QLatin1String(kMainIndexEntry));
    if (!xml->document_element())
        RaiseDamagedEntry(QLatin1String(kMainIndexEntry), QStringLiteral("\"Main.zvk\" has no root element."));
    FXmlDocument = std::move(xml);
}

void TZorvDocument::StampIndexVersions()
{
    pugi::xml_node params = FXmlDocument->document_element().child("params");
    for (const auto &[name, version] : {std::pair{"pageParam", kPageFormatVersion},
                                        std::pair{"projectParam", kProjectIndexVersion}}) {
        pugi::xml_node p = params.child(name);
        if (!p)
            p = params.append_child(name);
        for (const char *attr : {"version", "minAllowVersion"}) {
            pugi::xml_attribute a = p.attribute(attr);
            if (!a)
                a = p.append_attribute(attr);
            a.set_value(version);
        }
    }
    FDocumentStrategy->AddResourceBytes(QLatin1String(kMainIndexEntry), SaveProjectXml(*FXmlDocument));
}

QStringList TZorvDocument::UpgradePageData()
{
    if (!IsNeedUpgradePageData())
        return {};
    if (IDocumentUpdateNotify *notify = UpdateNotify()) {
        notify->PrepareUpdate(VersionLess(PageParam().Version, QStringLiteral("3.1")));
        notify->StartUpdate();
    }
    if (!VersionLess(QStringLiteral("1.5"), ProjectParam().Version))
        CleanOldPageIconData(*FDocumentStrategy);
    return UpgradeAllPageData(FDocumentStrategy.get(),
                              [this](int phase, int total, int index) { Progress(phase, total, index); });
}

void TZorvDocument::Progress(int APhase, int ATotal, int AIndex)
{
    IDocumentUpdateNotify *notify = UpdateNotify();
    if (!notify || !IsNeedUpgradePageData())
        return;
    const double percent = ATotal == 0 ? 100.0 : double(qint64(double(AIndex) / ATotal * 100));
    switch (APhase) {
    case 0:
        notify->ProgressUpdate(etDocumentUpgradeData, int(percent * 0.52));
        break;
    case 1:
        notify->ProgressUpdate(etDocumentReadData, int(52 + percent * 0.18));
        break;
    case 2:
        notify->ProgressUpdate(etDocumentReadData, int(70 + percent * 0.15));
        break;
    case 3:
        notify->ProgressUpdate(etDocumentReadData, int(85 + percent * 0.15));
        break;
    default:
        RaiseUnknownError();
    }
}

void TZorvDocument::AddImageKeyToPage(const QString &AKey, TZorvAbstractPage *APage)
{
    if (!APage || APage->ImageList().Contain(AKey))
        return;
    if (TImageCacheEntity *entity = FImageList.GetItems(AKey))
        APage->ImageList().Add(AKey, entity);
}

void TZorvDocument::ReadMainModule(pugi::xml_node ARoot, const TTreeSource &ASource)
{
    TZorvMainDataWrapper(this, ARoot)
        .ReadParams([this](const QString &key, TZorvAbstractPage *page) { AddImageKeyToPage(key, page); });

    const int total = qMax(1, FMainModule->GetAllNodeCount(true, false, TNodeDataTypes{ndtPageData}));
    int visited = 0;
    // Children last to first, as the tree is shown bottom-up while it fills.
    std::function<void(TZorvAbstractNode *)> walk = [&](TZorvAbstractNode *node) {
        const QList<TZorvAbstractNode *> children = node->AllNodeItems();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            TZorvAbstractNode *child = *it;
            if (child->IsDeleted())
                continue;
            if (auto *page = dynamic_cast<TZorvPage *>(child))
                ReadPageData(page, ASource);
            walk(child);
            ++visited;
            Progress(1, total, qMin(visited, total));
        }
    };
    walk(FMainModule.get());
    Progress(1, total, total);
}

void TZorvDocument::ReadMasterModule(pugi::xml_node ARoot, const TTreeSource &ASource)
{
    TZorvMasterDataWrapper(this, ARoot)
        .ReadParams([this](const QString &key, TZorvAbstractPage *page) { AddImageKeyToPage(key, page); });
    for (TZorvAbstractNode *node : FMainMasterModule->AllNodeItems())
        if (auto *master = dynamic_cast<TZorvMasterPage *>(node))
            ReadPageData(master, ASource);
}

void TZorvDocument::ReadPageData(TZorvAbstractPage *APage, const TTreeSource &ASource)
{
    IDocumentStrategy &strategy = *ASource.Strategy;
    if (ASource.Platform == opDesktop) {
        const QString thumbPath = APage->GetThumbPath();
        if (strategy.IsExist(thumbPath)) {
            QImage thumb;
            if (thumb.loadFromData(strategy.GetResourceBytes(thumbPath))) {
                APage->SetThumb(thumb);
                // The stored picture shows the page as stored, also when the
                // tree is built with notifications held back.
                APage->SetThumbCode(APage->RandomCode());
            }
        }
    }
    if (ASource.DocumentType != dtNormal && ASource.DocumentType != dtFragment)
        return;
    const QString path = APage->GetPath();
    try {
        // The entry stays compressed in the store until the page is needed;
        // its checksum is checked when it is first expanded.
        TZipRawEntry raw;
        if (strategy.GetRawResource(path, raw)) {
            FDocumentDataStore->AddRawEntry(APage->ID(), raw);
        } else if (strategy.IsExist(path)) {
            FDocumentDataStore->AddBytes(APage->ID(), strategy.GetResourceBytes(path));
        } else {
            APage->CreateNew();
            FPagesWithoutEntry << APage->Title();
            WriteLog(QStringLiteral("Page zip path: ") + path + QStringLiteral(" does not exist."));
        }
    } catch (const std::exception &e) {
        // Opening has succeeded by now and cannot fail any more: the page
        // stays without content, so loading it reports the damage and no
        // save writes an empty page over it.
        if (!ASource.AfterOpen)
            throw;
        WriteLog(QStringLiteral("Page zip path: ") + path + QStringLiteral(" cannot be read: ") + ExceptionMessage(e));
    }
}

void TZorvDocument::ReadConfigEntries()
{
    auto readEntry = [this](const char *name, TAbstractDocumentReader &&reader) {
        const QString entry = QLatin1String(name);
        if (!FDocumentStrategy->IsExist(entry))
            return false;
        QBuffer buffer;
        buffer.setData(FDocumentStrategy->GetResourceBytes(entry));
        buffer.open(QIODevice::ReadOnly);
        reader.ReadParams(&buffer);
        return true;
    };
    readEntry(kPreviewEntry, TZorvPreviewParamWrapper(&PreviewParam()));
    // The device shell is not kept with the preview settings: a phone or pad project made
    // for a known device shows that device's shell, as it did when it was created.
    if (const TZorvProjectParams &params = ProjectParam().Params;
        params.IsMobilePlatform() && params.FMobileType != mmtNone)
        PreviewParam().SetShellOS(params.FMobileType == mmtIOS || params.FMobileType == mmtPad ? SoIOS : SoAndroid);
    readEntry(kColorsEntry, TZorvColorParamWrapper(&ColorParams()));
    if (FDocumentType == dtNormal && FOpenPlatform == opDesktop) {
        if (!readEntry(kComLinkSourceEntry, TZorvComLinkSourceWrapper(this)))
            TZorvComLinkSourceWrapper(this).ReadParams(nullptr);
    }
}

void TZorvDocument::LoadUpgradedPages(const QStringList &AIds)
{
    int index = 0;
    for (const QString &id : AIds) {
        TZorvAbstractPage *page = FindPageByID(id);
        if (!page)
            page = FindMasterByID(id);
        if (!page) {
            WriteLog(QStringLiteral("page id = ") + id + QStringLiteral(" does not exist."));
        } else {
            page->LoadPage();
        }
        Progress(2, int(AIds.size()), ++index);
    }
}

void TZorvDocument::LoadPages(const QList<TZorvAbstractPage *> &APages)
{
    struct TJob
    {
        TZorvAbstractPage *Page = nullptr;
        TZipRawEntry Raw;
        QByteArray Bytes;
        std::unique_ptr<TZorvAbstractPageDocument> Content;
        bool MayHoldUrls = true;
        std::exception_ptr Error;
    };
    IDocumentDataStore *store = GetDocumentDataStore();
    CheckTrue(store != nullptr);
    std::vector<TJob> jobs;
    jobs.reserve(size_t(APages.size()));
    QSet<TZorvAbstractPage *> seen;
    for (TZorvAbstractPage *page : APages) {
        if (!page || page->IsLoaded() || page->GetDocument() != this || seen.contains(page))
            continue;
        seen.insert(page);
        TJob job;
        job.Page = page;
        job.Content = page->CreatePageDocument();
        // The store is read here, on this thread; workers get their own copies
        // (compressed entries share the container's memory).
        try {
            if (!store->GetRawEntry(page->ID(), job.Raw))
                job.Bytes = store->ExtractBytes(page->ID());
        } catch (...) {
            job.Error = std::current_exception();
        }
        jobs.push_back(std::move(job));
    }

    auto parse = [](TJob &job) {
        if (job.Error)
            return;
        try {
            if (job.Raw.Valid)
                TZipFileEx::ExpandRaw(job.Raw, job.Bytes);
            job.Raw = TZipRawEntry();
            job.MayHoldUrls = TZorvAbstractPage::ParseStoredText(*job.Content, std::move(job.Bytes));
        } catch (...) {
            job.Error = std::current_exception();
        }
    };
    // Expanding and parsing touch only the job; a few pages are not worth a thread.
    const unsigned threads =
        std::min<unsigned>({std::max(1u, std::thread::hardware_concurrency()), 8u, unsigned(jobs.size() / 4)});
    if (threads <= 1) {
        for (TJob &job : jobs)
            parse(job);
    } else {
        std::atomic<size_t> next{0};
        auto work = [&]() {
            for (size_t i = next++; i < jobs.size(); i = next++)
                parse(jobs[i]);
        };
        std::vector<std::thread> pool;
        pool.reserve(threads - 1);
        try {
            for (unsigned t = 1; t < threads; ++t)
                pool.emplace_back(work);
        } catch (const std::system_error &) {
            // Fewer threads than hoped: this one works too.
        }
        work();
        for (std::thread &t : pool)
            t.join();
    }

    std::optional<EDetailedError> firstError;
    for (TJob &job : jobs) {
        try {
            if (job.Error)
                std::rethrow_exception(job.Error);
            job.Page->AdoptPageDocument(std::move(job.Content), job.MayHoldUrls);
        } catch (const std::exception &e) {
            // The stored copy stays where it is, as when one page is loaded.
            WriteLog(QStringLiteral("Loading page ") + job.Page->ID() + QStringLiteral(" failed: ") + ExceptionMessage(e));
            if (!firstError)
                firstError = job.Page->CannotReadError(e);
        }
    }
    if (firstError)
        throw *firstError;
}

void TZorvDocument::LoadAllPages()
{
    QList<TZorvAbstractPage *> pages;
    TraverseAllNodes(
        [&pages](TZorvAbstractNode *node) {
            if (auto *page = dynamic_cast<TZorvAbstractPage *>(node))
                pages.append(page);
        },
        TNodeDataTypes{ndtPageData, ndtMasterPageData});
    LoadPages(pages);
}

void TZorvDocument::StorePageToDataStore(TZorvAbstractPage *APage)
{
    SavePageImages(APage, false);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    APage->SaveToStream(&buffer);
    FDocumentDataStore->AddBytes(APage->ID(), buffer.data());
    DoAfterPageLoaded(APage);
    APage->RecyclePage();
}

void TZorvDocument::StoreAndUnloadAllPages()
{
    QList<TZorvAbstractPage *> loaded;
    TraverseAllNodes(
        [&loaded](TZorvAbstractNode *node) {
            auto *page = dynamic_cast<TZorvAbstractPage *>(node);
            if (page)
                loaded.append(page);
        },
        TNodeDataTypes{ndtPageData, ndtMasterPageData});
    const int total = int(loaded.size());
    int index = 0;
    for (TZorvAbstractPage *page : loaded) {
        if (page->IsLoaded())
            StorePageToDataStore(page);
        Progress(3, total, ++index);
    }
    Progress(3, total, total);
}

void TZorvDocument::SavePageToDataStore(TZorvAbstractPage *APage)
{
    // The page the editor shows stays loaded; any other one goes back to the store.
    if (!APage || !APage->IsLoaded() || APage->IsLoadToWorker())
        return;
    StorePageToDataStore(APage);
}

void TZorvDocument::ClearAllModified()
{
    // Quietly: this is the state the file was in, not a change to announce.
    SuspendNotification();
    auto clear = [](TZorvAbstractNode *node) {
        node->SetIsModified(false);
        node->SetIsSpecialModified(false);
    };
    clear(FMainModule.get());
    ForAllBelow(FMainModule.get(), clear);
    clear(FMainMasterModule.get());
    ForAllBelow(FMainMasterModule.get(), clear);
    RestartNotification();
}

// ---------------------------------------------------------------------------
// Writing

void TZorvDocument::Write(QIODevice *AStream, bool IsAlwaySave, bool IsUpdateModified)
{
    // Before the container opens for writing: the tree may still have to be
    // read from what was opened.
    BuildDeferredTree();
    try {
        TOperation op(*this, AStream, omReadWrite, dsSaving);
        FPreviousModified.clear();
        WriteModule(FMainModule.get(), IsAlwaySave, IsUpdateModified);
        WriteModule(FMainMasterModule.get(), IsAlwaySave, IsUpdateModified);
        if (IsUpdateModified)
            CleanupUnusedImages();
        ProjectParam().Title = FMainModule->Title();
        BuildAndStoreIndex();
        WriteConfigEntries();
        op.Finish();
    } catch (...) {
        RestoreBeforeSaveNodeModified();
        throw;
    }
}

void TZorvDocument::RecordModified(TZorvAbstractNode *ANode)
{
    if (ANode->IsModified() || ANode->IsSpecialModified())
        FPreviousModified.append({QPointer<TZorvAbstractNode>(ANode), ANode->IsModified(), ANode->IsSpecialModified()});
}

void TZorvDocument::RestoreBeforeSaveNodeModified()
{
    // The flags come back quietly (no new change code, no new editing date: nothing was
    // edited); the listeners then hear of each node, so the rows show their marks again.
    const QList<TPreviousFlags> previous = std::exchange(FPreviousModified, {});
    SuspendNotification();
    for (auto it = previous.crbegin(); it != previous.crend(); ++it) {
        if (TZorvAbstractNode *node = it->Node.data()) {
            node->SetIsModified(it->Modified);
            node->SetIsSpecialModified(it->SpecialModified);
        }
    }
    RestartNotification();
    if (!CanUpdate())
        return;
    for (auto it = previous.crbegin(); it != previous.crend(); ++it)
        if (TZorvAbstractNode *node = it->Node.data())
            Notification().NotifyModifiedChange(node);
}

void TZorvDocument::RestoreNodeFlags(TZorvAbstractNode *ANode, bool AModified, bool ASpecialModified)
{
    if (!ANode)
        return;
    SuspendNotification();
    ANode->SetIsModified(AModified);
    ANode->SetIsSpecialModified(ASpecialModified);
    RestartNotification();
    if (CanUpdate())
        Notification().NotifyModifiedChange(ANode);
}

void TZorvDocument::WriteModule(TZorvAbstractNode *ANode, bool IsAlwaySave, bool IsUpdateModified)
{
    if (IsUpdateModified) {
        if (ANode == FMainModule.get())
            RemoveDeletedPages();
        RecordModified(ANode);
    }
    for (TZorvAbstractNode *child : ANode->AllNodeItems()) {
        if (child->IsDeleted())
            continue;
        // A page is written on its own flags before its sub-pages are walked:
        // the walk below clears them.
        if (IsPageNode(child) && (IsAlwaySave || child->IsModified() || child->IsSpecialModified()))
            WritePage(static_cast<TZorvAbstractPage *>(child), IsAlwaySave, IsUpdateModified);
        // A folder that is not marked modified can still hold an edited page,
        // so folders are always walked; only pages are skipped when unchanged.
        if (child->NodeDataType() == ndtModuleData || !child->AllNodeItems().isEmpty())
            WriteModule(child, IsAlwaySave, IsUpdateModified);
    }
    if (IsUpdateModified) {
        ANode->SetIsModified(false);
        ANode->SetIsSpecialModified(false);
    }
}

void TZorvDocument::WritePage(TZorvAbstractPage *APage, bool IsAlwaySave, bool IsUpdateModified)
{
    if (APage->IsDeleted())
        return;
    if (APage->HasThumb() && APage->Thumb().width() > 0 && APage->Thumb().height() > 0) {
        FDocumentStrategy->RemoveResource(APage->GetThumbPath());
        FDocumentStrategy->AddResourceBytes(APage->GetThumbPath(), ToPng(APage->Thumb()));
    }
    SavePageImages(APage, IsAlwaySave);
    TZipRawEntry raw;
    if (!APage->IsLoaded() && FDocumentDataStore->GetRawEntry(APage->ID(), raw)) {
        // Never expanded since it was read: its entry is copied as it is.
        FDocumentStrategy->AddRawResource(APage->GetPath(), raw);
    } else {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        APage->SaveToStream(&buffer);
        FDocumentStrategy->AddResourceBytes(APage->GetPath(), buffer.data());
    }
    if (APage->IsLoaded())
        DoAfterPageLoaded(APage);
    if (IsUpdateModified) {
        RecordModified(APage);
        APage->SetIsModified(false);
        APage->SetIsSpecialModified(false);
    }
}

void TZorvDocument::RemoveDeletedPages()
{
    const QStringList ids = RemoveItems();
    for (const QString &id : ids) {
        QString path = QStringLiteral("ZBX/") + id + QStringLiteral(".zbx");
        if (!FDocumentStrategy->IsExist(path))
            path = QStringLiteral("Master/") + id + QStringLiteral(".zbx");
        FDocumentStrategy->RemoveResource(QLatin1String(kThumbFolderName) + QLatin1Char('/') + id
                                          + QStringLiteral(".png"));
        FDocumentStrategy->RemoveResource(path);
        FDocumentDataStore->RemoveStream(id);
    }
    RemoveItems().clear();
}

void TZorvDocument::BuildAndStoreIndex()
{
    FXmlDocument = std::make_unique<pugi::xml_document>();
    struct TDropIndex
    {
        std::unique_ptr<pugi::xml_document> &Xml;
        ~TDropIndex() { Xml.reset(); }
    } dropIndex{FXmlDocument};

    pugi::xml_node root = FXmlDocument->append_child("project");
    root.append_attribute("version").set_value(kProjectIndexVersion);
    root.append_attribute("name").set_value(ProjectParam().Title.toUtf8().constData());
    root.append_attribute("ID").set_value(ProjectParam().ID.toUtf8().constData());
    pugi::xml_node params = root.append_child("params");
    params.append_child("pageParam");
    params.append_child("projectParam");
    params.append_child("previewParam").append_attribute("version").set_value(PreviewParam().Version.toUtf8().constData());
    params.append_child("colorParam").append_attribute("version").set_value(ColorParams().Version.toUtf8().constData());
    root.append_child("pages");
    root.append_child("masters");
    root.append_child("images");

    TZorvPageParamWrapper(&PageParam(), root).WriteParams();
    TZorvProjectParamWrapper(&ProjectParam(), root).WriteParams();
    TZorvMainDataWrapper(this, root).WriteParams();
    TZorvMasterDataWrapper(this, root).WriteParams();
    TZorvImagesWrapper(&FImageList, root).WriteParams();
    if (CurrentProjectType == ptTeamProject)
        TZorvEnterpriseInfoWrapper(&EnterpriseParams(), root).WriteParams();
    FDocumentStrategy->AddResourceBytes(QLatin1String(kMainIndexEntry), SaveProjectXml(*FXmlDocument));
}

void TZorvDocument::WriteConfigEntries()
{
    auto writeEntry = [this](const char *name, TAbstractDocumentReader &&writer) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        writer.WriteParams(&buffer);
        FDocumentStrategy->AddResourceBytes(QLatin1String(name), buffer.data());
    };
    writeEntry(kPreviewEntry, TZorvPreviewParamWrapper(&PreviewParam()));
    writeEntry(kColorsEntry, TZorvColorParamWrapper(&ColorParams()));
    try {
        writeEntry(kComLinkSourceEntry, TZorvComLinkSourceWrapper(this));
    } catch (const EIngoreInfoError &) {
        // Too many sources to be worth storing: the next open rebuilds them from the pages.
        FDocumentStrategy->RemoveResource(QLatin1String(kComLinkSourceEntry));
    }
}

// ---------------------------------------------------------------------------
// Team-project operations

void TZorvDocument::ExtractPagesData(QIODevice *AStream, const QStringList &APageArray, const QStringList &AMasterArray)
{
    TOperation op(*this, AStream, omReadWrite, dsSaving);
    auto extract = [this](TZorvAbstractPage *page) {
        if (page->HasThumb())
            FDocumentStrategy->AddResourceBytes(page->GetThumbPath(), ToPng(page->Thumb()));
        SavePageImages(page, false);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        page->SaveToStream(&buffer);
        FDocumentStrategy->AddResourceBytes(page->GetPath(), buffer.data());
        if (page->IsLoaded())
            DoAfterPageLoaded(page);
    };
    for (const QString &id : APageArray)
        if (TZorvPage *page = FindAllPageByID(id))
            extract(page);
    for (const QString &id : AMasterArray)
        if (TZorvMasterPage *master = FindMasterByID(id))
            extract(master);
    BuildAndStoreIndex();
    op.Finish();
}

QByteArray TZorvDocument::EnterpriseGetMainIndexFilePath(QIODevice *AStream)
{
    try {
        TOperation op(*this, AStream, omReadWrite, dsSaving);
        if (!FDocumentStrategy->IsExist(QLatin1String(kMainIndexEntry)))
            return {};
        QByteArray data = FDocumentStrategy->GetResourceBytes(QLatin1String(kMainIndexEntry));
        op.Finish();
        return data;
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TZorvDocument.EnterpriseGetMainIndexFilePath ") + ExceptionMessage(e));
        return {};
    }
}

void TZorvDocument::EnterpriseUpdateIndexData(QIODevice *AStream, QIODevice *AIndexStream)
{
    try {
        TOperation op(*this, AStream, omReadWrite, dsSaving);
        CheckTrue(AIndexStream != nullptr);
        AIndexStream->seek(0);
        FDocumentStrategy->AddResourceBytes(QLatin1String(kMainIndexEntry), AIndexStream->readAll());
        op.Finish();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TZorvDocument.EnterpriseUpdateIndexData ") + ExceptionMessage(e));
    }
}

void TZorvDocument::EnterpriseUpdatePagesData(QIODevice *AStream, QIODevice *AUpdateStream, bool AIsIndexFile,
                                              const QStringList &ARemovePages)
{
    try {
        TOperation op(*this, AStream, omReadWrite, dsSaving);
        CheckTrue(AUpdateStream != nullptr);
        AUpdateStream->seek(0);
        if (AIsIndexFile) {
            FDocumentStrategy->AddResourceBytes(QLatin1String(kMainIndexEntry), AUpdateStream->readAll());
        } else {
            TZipFileEx update;
            update.Open(AUpdateStream, zmRead);
            for (const QString &name : update.FileNames()) {
                QByteArray bytes;
                update.Read(name, bytes);
                FDocumentStrategy->AddResourceBytes(name, bytes);
            }
            update.Close();
        }
        for (const QString &id : ARemovePages) {
            const QString path = QStringLiteral("ZBX/") + id + QStringLiteral(".zbx");
            if (!FDocumentStrategy->IsExist(path))
                continue;
            FDocumentStrategy->RemoveResource(QLatin1String(kThumbFolderName) + QLatin1Char('/') + id
                                              + QStringLiteral(".png"));
            FDocumentStrategy->RemoveResource(path);
            FDocumentDataStore->RemoveStream(id);
        }
        op.Finish();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TZorvDocument.EnterpriseUpdatePagesData ") + ExceptionMessage(e));
    }
}
