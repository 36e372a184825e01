// The abstract document itself, its notify adapter, link sources and clone batches.

#include "UZorvAbstractDocument.h"

#include "UDocumentParams.h"
#include "UZorvPageDocument_new.h"
#include "UZorvTypes.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>

#include <QMutexLocker>

namespace {

// Reads the global project type on each call, so the deleted-node filtering in the lookups below
// follows the current project type instead of a value cached in the document.
bool IsTeam()
{
    return CurrentProjectType == ptTeamProject;
}

/** The default title of a new node in the active language; the English word
 *  while no language is loaded, so that a node never goes without a title. */
QString DefaultTitle(TNodeDataType kind)
{
    TZorvMessageID id;
    QString fallback;
    switch (kind) {
    case ndtPageData:
        id = msgPage;
        fallback = QStringLiteral("Page");
        break;
    case ndtModuleData:
        id = msgModule;
        fallback = QStringLiteral("Folder");
        break;
    case ndtMasterPageData:
        id = msgMaster;
        fallback = QStringLiteral("Master");
        break;
    default:
        // A kind without a default title raises here, so the code below never reads id unset.
        RaiseUnknownError();
    }
    const QString text = MessageTable[id];
    // The condition groups as (no text or blank text) ? fallback : text. A table entry holding
    // only spaces therefore also yields "Page", "Folder" or "Master".
    return !MessageTable.HasText(id) || text.trimmed().isEmpty() ? fallback : text;
}

} // namespace

// ===========================================================================
// TZorvAbstractDocument

TZorvAbstractDocument::TZorvAbstractDocument()
    : FFinder(std::make_unique<TZorvDocumentFinder>(this)),
      FPageDataManagement(std::make_unique<TZorvDocumentPageDataManagement>()),
      FPageParam(std::make_unique<TZorvPageParam>()),
      FProjectParam(std::make_unique<TZorvProjectParam>()),
      FPreviewParam(std::make_unique<TZorvPreviewParam>()),
      FColorParams(std::make_unique<TZorvColorParams>()),
      FEnterpriseParam(std::make_unique<TZorvEnterpriseParam>())
{
    FPageDataManagement->SetWorkerMode(wmManualManagement);
    // The callback captures a raw this. The manager is owned by this document and must not call it
    // once the document is gone.
    FPageDataManagement->RegisterCleanPageDataEvent([this](TZorvAbstractPage *APage) { SavePageToDataStore(APage); });
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
TZorvAbstractDocument::~TZorvAbstractDocument() = default;

// Suspensions nest by counting: two calls need two RestartNotification calls before the count is
// back at zero. Each caller must pair them on its error paths too, as DoAddNode does.
void TZorvAbstractDocument::SuspendNotification()
{
    ++FRefUpdateCount;
}

void TZorvAbstractDocument::RestartNotification()
{
    // An unmatched restart is ignored. Without the test the count would fall to -1, and the next
    // suspension would only bring it back to 0, which reads as not suspended.
    if (FRefUpdateCount > 0)
        --FRefUpdateCount;
}

void TZorvAbstractDocument::RegisterDocumentNotify(IDocumentNotify *ADocumentNotify)
{
    Notification().SetListener(ADocumentNotify);
}

// The adapter is built on first use. The lock covers only its creation and the reading of the
// pointer, not what the caller then does with the returned reference.
TZorvDocumentNotifyAdapter &TZorvAbstractDocument::Notification()
{
    QMutexLocker lock(&FNotifyLock);
    if (!FNotifyAdapter)
        FNotifyAdapter = std::make_unique<TZorvDocumentNotifyAdapter>(this);
    return *FNotifyAdapter;
}

// The same hub is handed out each time, so nested clone operations on one document share one
// reference count and one ID dictionary.
TZorvCloneNodeHubs &TZorvAbstractDocument::CloneHubs()
{
    if (!FCloneHubs)
        FCloneHubs = std::make_unique<TZorvCloneNodeHubs>(this);
    return *FCloneHubs;
}

// A module that does not exist counts as unmodified, so this can be asked before either tree is
// set.
bool TZorvAbstractDocument::IsModified() const
{
    return (MainModule() && MainModule()->IsModified()) || (MasterModule() && MasterModule()->IsModified());
}

void TZorvAbstractDocument::SetIsModified(bool Value)
{
    if (MainModule())
        MainModule()->SetIsModified(Value);
}

// Looks an ID up through a hash that is valid for one root and one shape generation. The hash
// holds raw node pointers, so it relies on the generation changing whenever nodes are added,
// removed or destroyed. The lock is held for the whole call, including the tree walk, so nothing
// called from here may come back into the same index.
TZorvAbstractNode *TZorvNodeIdIndex::Find(const TZorvAbstractNode *ARoot, const QString &AID)
{
    if (!ARoot)
        return nullptr;
    QMutexLocker lock(&FLock);
    const quint64 generation = TZorvAbstractNode::ShapeGeneration();
    // The generation is asked of the node class, not of a tree, so the root has to be compared as
    // well. A change in either one drops the hash and restarts the lookup count.
    if (ARoot != FRoot || generation != FGeneration) {
        FRoot = ARoot;
        FGeneration = generation;
        FBuilt = false;
        FLookups = 0;
        FNodes.clear();
    }
    if (!FBuilt) {
        // The first lookup after a change walks the tree directly, and the second builds the hash.
        // Code that alternates one change with one lookup thus never pays for a rebuild that would
        // be thrown away at once.
        if (++FLookups < 2)
            return ARoot->FindNodeByID(AID);
        // Visits each node before its children and keeps the first one met for an ID, so with
        // duplicate IDs the earlier node in tree order wins. It is a std::function because a
        // lambda held in auto could not call itself by name here.
        std::function<void(const QList<TZorvAbstractNode *> &)> add = [&](const QList<TZorvAbstractNode *> &AItems) {
            for (TZorvAbstractNode *n : AItems) {
                if (!FNodes.contains(n->ID()))
                    FNodes.insert(n->ID(), n);
                if (!n->AllNodeItems().isEmpty())
                    add(n->AllNodeItems());
            }
        };
        add(ARoot->AllNodeItems());
        FBuilt = true;
    }
    // An unknown ID gives a null pointer, the default value of the pointer type.
    return FNodes.value(AID);
}

// The main tree is asked first, so an ID present in both trees resolves to the node there. Nodes
// marked deleted are returned too; the typed lookups below filter them in team projects.
TZorvAbstractNode *TZorvAbstractDocument::FindNodeByID(const QString &AID) const
{
    if (TZorvAbstractNode *n = FMainIndex.Find(MainModule(), AID))
        return n;
    return FMasterIndex.Find(MasterModule(), AID);
}

TZorvPage *TZorvAbstractDocument::FindAllPageByID(const QString &AID) const
{
    if (!MainModule())
        return nullptr;
    TZorvAbstractNode *n = FMainIndex.Find(MainModule(), AID);
    // The kind is tested before the static_cast, so the ID of a folder gives null and is not
    // miscast to a page.
    return n && n->NodeDataType() == ndtPageData ? static_cast<TZorvPage *>(n) : nullptr;
}

// In a team project a removed page can stay in the tree with a deleted mark, on itself or on a
// parent. Such a page is hidden here, while FindAllPageByID still returns it.
TZorvPage *TZorvAbstractDocument::FindPageByID(const QString &AID) const
{
    TZorvPage *page = FindAllPageByID(AID);
    if (page && IsTeam() && (page->IsDeleted() || page->IsParentDeleted()))
        return nullptr;
    return page;
}

TZorvMasterPage *TZorvAbstractDocument::FindMasterByID(const QString &AID) const
{
    if (!MasterModule())
        return nullptr;
    TZorvAbstractNode *n = FMasterIndex.Find(MasterModule(), AID);
    if (!n || n->NodeDataType() != ndtMasterPageData)
        return nullptr;
    if (IsTeam() && (n->IsDeleted() || n->IsParentDeleted()))
        return nullptr;
    return static_cast<TZorvMasterPage *>(n);
}

// Creates, titles and attaches a node, then announces it. On any exception the node is detached
// and deleted before the error is passed on, so the caller gets either an attached node or no
// node. Pages and folders go under a page, a folder or the main module, and masters directly under
// the master module.
TZorvAbstractNode *TZorvAbstractDocument::DoAddNode(TZorvAbstractNode *AParentNode, const QString &ATitle,
                                                    TNodeDataType AKind)
{
    CheckTrue(AParentNode != nullptr);
    switch (AKind) {
    case ndtPageData:
    case ndtModuleData:
        CheckTrue(AParentNode->NodeDataType() == ndtPageData || AParentNode->NodeDataType() == ndtModuleData
                  || AParentNode->NodeDataType() == ndtMainModuleData);
        break;
    case ndtMasterPageData:
        CheckTrue(AParentNode->NodeDataType() == ndtMasterModuleData);
        break;
    default:
        RaiseUnknownError();
    }
    const QString title = ATitle.isEmpty() ? DefaultTitle(AKind) : ATitle;
    const QString id = NewGuidString();

    TZorvAbstractNode *node = nullptr;
    try {
        if (AKind == ndtPageData) {
            auto *page = new TZorvPage(AParentNode, id);
            // Stored before CreateNew runs, so that the outer catch can delete the object if
            // CreateNew throws. If the constructor itself throws, node is still null and the
            // language frees the memory.
            node = page;
            page->CreateNew();
        } else if (AKind == ndtModuleData) {
            auto *module = new TZorvModule(AParentNode, id);
            node = module;
            module->CreateNew();
        } else {
            auto *master = new TZorvMasterPage(AParentNode, id);
            node = master;
            master->CreateNew();
        }
        // Title and folder flag are set in silence, because the node is not yet in the tree and a
        // listener should not hear of it before the add notification.
        SuspendNotification();
        try {
            node->SetTitle(title);
            node->SetIsFolder(AKind == ndtModuleData);
        } catch (...) {
            RestartNotification();
            throw;
        }
        RestartNotification();
        AParentNode->AddNode(node, true, true);
        Notification().NotfiyAddNode(node);
    } catch (...) {
        if (node) {
            // The failure may come before or after AddNode, so the node is taken out of the parent
            // first; deleting it alone could leave the parent with a dangling pointer.
            AParentNode->RemoveNode(node, false, false);
            delete node;
        }
        throw;
    }
    return node;
}

TZorvPage *TZorvAbstractDocument::AddPage(TZorvAbstractNode *AParentNode, const QString &ATitle)
{
    return static_cast<TZorvPage *>(DoAddNode(AParentNode, ATitle, ndtPageData));
}

TZorvModule *TZorvAbstractDocument::AddModule(TZorvAbstractNode *AParentNode, const QString &ATitle)
{
    return static_cast<TZorvModule *>(DoAddNode(AParentNode, ATitle, ndtModuleData));
}

// Without a master module the parent is null and DoAddNode raises.
TZorvMasterPage *TZorvAbstractDocument::AddMaster(const QString &ATitle)
{
    return static_cast<TZorvMasterPage *>(DoAddNode(MasterModule(), ATitle, ndtMasterPageData));
}

// Brings the per-master use counts in line with the page content, in two passes: first update the
// masters the page uses, then drop the page from those it no longer uses. If the page holds master
// A twice while the masters record A:1 and B:1, A becomes 2 and B loses its entry.
void TZorvAbstractDocument::RefreshMasterReferenceInPage(TZorvPage *APage)
{
    CheckTrue(APage != nullptr);
    const QHash<QString, int> refs = APage->PageDocument()->GetMasterReference();
    for (auto it = refs.cbegin(); it != refs.cend(); ++it) {
        // Loading an instance makes the master it names when the project lacks it; an ID
        // that stays unknown stands in an element the page does not read as an instance
        // (another kind's, or data a kind keeps). Raising here would stop every write of
        // the page, so it could never be saved again.
        TZorvMasterPage *master = FindMasterByID(it.key());
        if (!master)
            continue;
        auto existing = master->PageReferences().constFind(APage->ID());
        // Written only when the entry is missing or the count differs, so refreshing an unchanged
        // page leaves the masters untouched.
        if (existing == master->PageReferences().cend() || existing.value() != it.value())
            master->AddPageReference(APage->ID(), it.value());
    }
    if (!MasterModule())
        return;
    // The loop runs over a local copy of the list, so it does not depend on the module's own list
    // staying unchanged meanwhile.
    const QList<TZorvAbstractNode *> masters = MasterModule()->NodeItems();
    for (TZorvAbstractNode *n : masters) {
        auto *master = dynamic_cast<TZorvMasterPage *>(n);
        if (master && master->PageReferences().contains(APage->ID()) && !refs.contains(master->ID()))
            master->RemovePageReference(APage->ID());
    }
}

void TZorvAbstractDocument::RemoveMasterReferenceByRemovePageID(const QString &APageID)
{
    if (!MasterModule())
        return;
    const QList<TZorvAbstractNode *> masters = MasterModule()->NodeItems();
    for (TZorvAbstractNode *n : masters)
        if (auto *master = dynamic_cast<TZorvMasterPage *>(n))
            master->RemovePageReference(APageID);
}

// Blanks links in other pages that point at the page being removed. The link sources tell only
// which pages to look at; what gets changed is decided by the targetPageID found in their content.
// Call it while APage and its link sources still exist.
void TZorvAbstractDocument::CleanLinkPageReferenceWhenRemovePage(TZorvAbstractPage *APage)
{
    if (!APage || !APage->LinkSources().HaveSourceLink())
        return;
    const QString removedID = APage->ID();
    const QList<TZorvComLinkSource *> sources = APage->LinkSources().ComLinkSources();
    for (TZorvComLinkSource *ls : sources) {
        // Masters hold links too; their links to a removed page are cleared alike.
        auto *source = dynamic_cast<TZorvAbstractPage *>(FindNodeByID(ls->SourcePageID()));
        // A source that no longer exists has nothing to clear, and the page's links to itself go
        // away with it.
        if (!source || source == APage)
            continue;
        bool changed = false;
        TZorvAbstractPageDocument *sourceContent = source->AbstractPageDocument();
        sourceContent->TraversalAllLink([&](const QString &, pugi::xml_node link) {
            if (XmlGetAttrStr(link, "targetPageID") == removedID) {
                // NoteXmlChange comes before the first write and once per source visit. When
                // several entries name the same source page, the first visit clears all its links
                // and later visits change nothing.
                if (!changed)
                    sourceContent->NoteXmlChange();
                XmlSetAttrStr(link, "targetPageID", QString());
                changed = true;
            }
        });
        if (changed)
            source->SetIsModified(true);
    }
}

// ===========================================================================
// TZorvDocumentNotifyAdapter

bool TZorvDocumentNotifyAdapter::Active() const
{
    return FDocumentNotify && FDocument->CanUpdate();
}

void TZorvDocumentNotifyAdapter::NotfiyAddNode(TZorvAbstractNode *ANode)
{
    if (Active())
        FDocumentNotify->NotfiyAddNode(ANode);
}

void TZorvDocumentNotifyAdapter::NotifyRemoveNode(TZorvAbstractNode *ANode)
{
    if (Active())
        FDocumentNotify->NotifyRemoveNode(ANode);
}

void TZorvDocumentNotifyAdapter::NotifyModifiedChange(TZorvAbstractNode *ANode)
{
    if (Active())
        FDocumentNotify->NotifyModifiedChange(ANode);
}

void TZorvDocumentNotifyAdapter::NotifyTitleChange(TZorvAbstractNode *ANode)
{
    if (Active())
        FDocumentNotify->NotifyTitleChange(ANode);
}

void TZorvDocumentNotifyAdapter::NotifyNodeLockChange(TZorvAbstractNode *ANode)
{
    if (Active())
        FDocumentNotify->NotifyNodeLockChange(ANode);
}

// ===========================================================================
// Link sources

TZorvComLinkSource::TZorvComLinkSource(TZorvComLinkSources *ALinkSources) : FLinkSources(ALinkSources)
{
    CheckTrue(ALinkSources != nullptr);
}

// Two entries are equal when both source page and component match, so two components on one page
// linking to the same target give two separate entries.
bool TZorvComLinkSource::IsEqual(const TZorvComLinkSource *AComLinkSource) const
{
    return AComLinkSource && FSourcePageID == AComLinkSource->FSourcePageID && FComID == AComLinkSource->FComID;
}

bool TZorvComLinkSource::IsEqualQuery(const TZorvLinkSourceQueryParameter &AQueryParameter) const
{
    return FSourcePageID == AQueryParameter.SourcePageID && FComID == AQueryParameter.ComID;
}

void TZorvComLinkSource::SetSourcePageID(const QString &Value)
{
    FSourcePageID = Value;
    FLinkSources->UpdateComLinkSource(this);
}

void TZorvComLinkSource::SetComID(const QString &Value)
{
    FComID = Value;
    FLinkSources->UpdateComLinkSource(this);
}

TZorvComLinkSources::TZorvComLinkSources(TZorvAbstractPage *APage) : FAbstractPage(APage)
{
    CheckTrue(APage != nullptr);
}

TZorvComLinkSources::~TZorvComLinkSources()
{
    qDeleteAll(FComLinkSources);
}

// The list owns the entry from here on. It starts without values, and the caller fills in both
// IDs.
TZorvComLinkSource *TZorvComLinkSources::CreateComLinkSource()
{
    auto *entry = new TZorvComLinkSource(this);
    FComLinkSources.append(entry);
    return entry;
}

TZorvComLinkSource *TZorvComLinkSources::FindComLinkSource(const TZorvLinkSourceQueryParameter &AQueryParameter) const
{
    for (TZorvComLinkSource *e : FComLinkSources)
        if (e->IsEqualQuery(AQueryParameter))
            return e;
    return nullptr;
}

// A null or invalid entry matches nothing, so entries not yet filled in are not taken for
// duplicates of each other.
TZorvComLinkSource *TZorvComLinkSources::FindComLinkSource(const TZorvComLinkSource *ALinkSource) const
{
    if (!ALinkSource || !ALinkSource->IsValid())
        return nullptr;
    for (TZorvComLinkSource *e : FComLinkSources)
        if (e->IsEqual(ALinkSource))
            return e;
    return nullptr;
}

// A newly created entry does not take over the query values: the caller must set the component ID
// and the source page ID itself, as ResetNewPageID does.
TZorvComLinkSource *TZorvComLinkSources::GetComLinkSource(const TZorvLinkSourceQueryParameter &AQueryParameter)
{
    if (TZorvComLinkSource *e = FindComLinkSource(AQueryParameter))
        return e;
    return CreateComLinkSource();
}

void TZorvComLinkSources::UpdateComLinkSource(TZorvComLinkSource *ALinkSource)
{
    if (!FindComLinkSource(ALinkSource))
        FAbstractPage->SetIsModified(true);
}

// Deletes the entry only if it was in this list, so a foreign pointer is left alone. The caller's
// pointer is dangling after a successful removal.
void TZorvComLinkSources::RemoveComLinkSource(TZorvComLinkSource *ALinkSource)
{
    if (!ALinkSource || !FComLinkSources.removeOne(ALinkSource))
        return;
    delete ALinkSource;
    FAbstractPage->SetIsModified(true);
}

// Keeps the earliest of equal entries. With A, B, A the index i = 2 matches j = 0, and the last A
// is removed, leaving A, B.
void TZorvComLinkSources::CheckAndCleanEqualLinkSource()
{
    // Going from the end means that removing entry i shifts only entries already checked.
    for (qsizetype i = FComLinkSources.size() - 1; i >= 1; --i) {
        TZorvComLinkSource *later = FComLinkSources.at(i);
        for (qsizetype j = 0; j < i; ++j) {
            if (FComLinkSources.at(j)->IsEqual(later)) {
                FComLinkSources.removeAt(i);
                delete later;
                FAbstractPage->SetIsModified(true);
                // The entry is deleted now, so it must not be compared again.
                break;
            }
        }
    }
}

// Empties the list without marking the page modified, unlike the single removal.
void TZorvComLinkSources::CleanAllLinkSource()
{
    qDeleteAll(FComLinkSources);
    FComLinkSources.clear();
}

void TZorvComLinkSources::CleanInvalidLinkSource()
{
    TZorvAbstractPageDocument *content = FAbstractPage->AbstractPageDocument();
    const QSet<QString> ids = content ? content->GetAllComIds() : QSet<QString>();
    for (qsizetype i = FComLinkSources.size() - 1; i >= 0; --i) {
        TZorvComLinkSource *e = FComLinkSources.at(i);
        if (!ids.contains(e->ComID()))
            RemoveComLinkSource(e);
    }
}

// ===========================================================================
// TZorvCloneNodeHubs

void TZorvCloneNodeHubs::BeforeClone()
{
    if (FReferenceCount == 0) {
        FCloneNewItems.clear();
        FIdDictionary.clear();
    }
    ++FReferenceCount;
}

void TZorvCloneNodeHubs::AfterClone()
{
    if (FReferenceCount <= 0)
        return; // an unmatched close must not run the redirection twice
    // Links are redirected only when the outermost batch closes, since a copied page may link to
    // one copied later in the same batch. Lowering the count first leaves it at zero even if the
    // redirection throws, so the next batch starts fresh.
    --FReferenceCount;
    if (FReferenceCount == 0) {
        try {
            ResetNewPageID();
        } catch (...) {
            FCloneNewItems.clear();
            FIdDictionary.clear();
            throw;
        }
        FCloneNewItems.clear();
        FIdDictionary.clear();
    }
}

void TZorvCloneNodeHubs::AddCloneItem(TZorvAbstractNode *ANode)
{
    CheckTrue(ANode != nullptr);
    // Other node kinds are skipped, as the redirection works on page content.
    if (ANode->NodeDataType() != ndtPageData && ANode->NodeDataType() != ndtMasterPageData)
        return;
    for (const QPointer<TZorvAbstractNode> &p : std::as_const(FCloneNewItems))
        if (p == ANode)
            return;
    // Held as a QPointer, which turns null if the copy is destroyed before the batch closes;
    // ResetNewPageID then skips it.
    FCloneNewItems.append(QPointer<TZorvAbstractNode>(ANode));
}

// Points links between copied pages at the copies. If P1 and P2 were copied as C1 and C2, the link
// to P2 inside C1 becomes a link to C2, while a link to an uncopied P9 keeps its target. In both
// cases C1 is then entered as a link source of the target.
void TZorvCloneNodeHubs::ResetNewPageID()
{
    const QList<QPointer<TZorvAbstractNode>> items = FCloneNewItems;
    for (const QPointer<TZorvAbstractNode> &p : items) {
        auto *copy = dynamic_cast<TZorvAbstractPage *>(p.data());
        if (!copy)
            continue;
        TZorvAbstractPageDocument *content = copy->AbstractPageDocument();
        if (!content)
            continue;
        content->TraversalAllLink([&](const QString &AComID, pugi::xml_node ALink) {
            QString targetID = XmlGetAttrStr(ALink, "targetPageID");
            // An empty result means the target has no new ID in this batch, so the link text stays
            // as it is.
            if (const QString newID = FindNewID(targetID); !newID.isEmpty()) {
                content->NoteXmlChange();
                XmlSetAttrStr(ALink, "targetPageID", newID);
                targetID = newID;
            }
            if (targetID.isEmpty())
                return;
            // Pages are tried before masters. A target found as neither, including one marked
            // deleted in a team project, keeps its link but gets no source entry.
            TZorvAbstractPage *target = FDocument->FindPageByID(targetID);
            if (!target)
                target = FDocument->FindMasterByID(targetID);
            if (!target)
                return;
            // A link of the copy to a page outside the batch is the copy's too: the
            // page's removal must find it, as it finds the original's.
            TZorvComLinkSource *entry = target->LinkSources().GetComLinkSource({copy->ID(), AComID});
            // The entry may be an existing match or a blank new one, so both IDs are set in either
            // case.
            entry->SetComID(AComID);
            entry->SetSourcePageID(copy->ID());
        });
    }
}
