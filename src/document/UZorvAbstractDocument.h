#pragma once

#include "UZorvDocumentImages.h"
#include "UZorvDocumentPageDataManagement.h"
#include "UZorvDocumentTreeTypes.h"

#include <foundation/HalvikError.h>
#include <platform/ZvMessaging.h>

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QIODevice;
class IDocumentDataStore;
class IObservable;
class TZorvAbstractDocument;
class TZorvAbstractPageDocument;
class TZorvPageDocument;
class TZorvMasterDocument;
class TZorvAbstractPage;
class TZorvPage;
class TZorvMasterPage;
class TZorvMainModule;
class TZorvMainMasterModule;
class TZorvComLinkSources;
class TZorvPageParam;
class TZorvProjectParam;
class TZorvPreviewParam;
class TZorvColorParams;
class TZorvEnterpriseParam;

/**
 * One node of the project tree: a page, a folder, a master page or one of the
 * two roots. A node owns its children. Nodes are QObjects so that holders of
 * node pointers can use QPointer and the destroyed() signal; observers
 * registered on Observable() also get a TZorvNodeReleaseMessage when the node
 * goes away.
 */
class TZorvAbstractNode : public QObject
{
public:
    ~TZorvAbstractNode() override;

    const QString &ID() const { return FID; }
    const QString &Title() const { return FTitle; }
    /** Grows whenever a node anywhere joins, leaves or reorders a child list, or
     *  is freed: what was learnt about a tree's shape at one value still holds
     *  while the value stays the same. */
    static quint64 ShapeGeneration() { return FShapeGeneration.load(std::memory_order_relaxed); }
    /** Ignores an empty or unchanged text; stores it trimmed of blanks and
     *  control characters, announces the change and marks the node modified. */
    virtual void SetTitle(const QString &Value);
    bool IsModified() const { return FIsModified; }
    virtual void SetIsModified(bool Value);
    const QString &RandomCode() const { return FRandomCode; }
    /** For readers restoring the stored change code. */
    void SetRandomCode(const QString &Value) { FRandomCode = Value; }
    bool IsSpecialModified() const { return FIsSpecialModified; }
    void SetIsSpecialModified(bool Value) { FIsSpecialModified = Value; }
    TNodeDataType NodeDataType() const { return FNodeDataType; }
    int Level() const;
    /** The children the user sees: in a team project the deleted ones (and
     *  everything below a deleted node) are left out. */
    const QList<TZorvAbstractNode *> &NodeItems() const;
    const QList<TZorvAbstractNode *> &AllNodeItems() const { return FNodeItems; }
    bool IsExpanded() const { return FIsExpanded; }
    void SetIsExpanded(bool Value) { FIsExpanded = Value; }
    TZorvPageStatus PageStatus() const { return FPageStatus; }
    void SetPageStatus(TZorvPageStatus Value);
    TZorvAbstractDocument *Document() const { return GetDocument(); }
    TZorvAbstractNode *ParentNode() const { return FParentNode; }

    QDateTime CreateDate() const { return FCreateDate; }
    void SetCreateDate(const QDateTime &Value) { FCreateDate = Value; }
    qint32 Author() const { return FAuthor; }
    void SetAuthor(qint32 Value) { FAuthor = Value; }
    bool IsDataModified() const { return FIsDataModified; }
    /** Also stamps ModifiedDate with now. */
    void SetIsDataModified(bool Value);
    QDateTime ModifiedDate() const { return FModifiedDate; }
    void SetModifiedDate(const QDateTime &Value) { FModifiedDate = Value; }
    bool IsDeleted() const { return FIsDeleted; }
    /** Deleting also collapses the node. */
    void SetIsDeleted(bool Value);
    bool IsFolder() const { return FIsFolder; }
    void SetIsFolder(bool Value) { FIsFolder = Value; }
    qint32 SyncVersion() const { return FSyncVersion; }
    void SetSyncVersion(qint32 Value) { FSyncVersion = Value; }
    qint32 LastEditor() const { return FLastEditor; }
    void SetLastEditor(qint32 Value) { FLastEditor = Value; }
    const TEnterprisePageLockInfo &LockEidtorInfo() const { return FLockEditor; }
    void SetLockEidtorInfo(const TEnterprisePageLockInfo &Value);
    bool IsLockRequest() const { return FIsLockRequest; }
    /** Created on first use. */
    IObservable *Observable();

    virtual TZorvAbstractDocument *GetDocument() const;
    /** Copies title, expansion and status (and, for pages, content, thumbnail
     *  and images) from ASource without notifications. */
    virtual void AssignFrom(TZorvAbstractNode *ASource);
    /** The entry name of the node inside the project container. */
    virtual QString GetPath() const = 0;
    virtual void AddNode(TZorvAbstractNode *ANode, bool AutoRename, bool IsNotify);
    virtual void InsertNode(int AIndex, TZorvAbstractNode *ANode, bool AutoRename, bool IsNotify);
    /** Synced team nodes are only flagged deleted; others are detached and,
     *  with IsNeedFree, freed and recorded for removal from the container. */
    virtual void RemoveNode(TZorvAbstractNode *ANode, bool IsNeedFree, bool IsMarkChildrenDeleted);
    /** Frees a child whatever its sync state (with its subtree, recording its
     *  pages for removal from the container): the team sync calls it once the
     *  service has accepted the deletion of a node flagged deleted. */
    void PurgeNode(TZorvAbstractNode *ANode);
    virtual QString GetTreePath(const QString &ADelimiter) const;
    /** A copy (with ADeep of the whole subtree), not yet in any child list;
     *  null when copying failed. */
    virtual TZorvAbstractNode *Clone(bool ADeep, bool IsChangeID);
    virtual QList<TZorvAbstractNode *> GetAllNodes(bool IsIncludeSelf, const TNodeDataTypes &ANodeTypes) const;

    void MoveToParent(TZorvAbstractNode *AParentNode);
    /** Makes AOrder the node's children, in that order, taking each from its old
     *  parent, without renaming or notification. A listed child left out of
     *  AOrder stays, after them, when IsKept accepts it; others are taken to
     *  be listed elsewhere (a tree writes its order back parent by parent). */
    void SetChildOrder(const QList<TZorvAbstractNode *> &AOrder, const std::function<bool(TZorvAbstractNode *)> &IsKept);
    TZorvAbstractNode *FindNodeByID(const QString &AID) const;
    bool IsExistNode(const QString &AID) const { return FindNodeByID(AID) != nullptr; }
    int GetAllNodeCount(bool IsIncludeDeleted, bool IsIncludeSelf, const TNodeDataTypes &ANodeTypes) const;
    QList<TZorvAbstractNode *> GetAllVisibleNodes(bool IsIncludeSelf) const;
    int GetAllVisibleNodeCount(bool IsIncludeSelf, const TNodeDataTypes &ANodeTypes) const;
    TZorvAbstractNode *GetFirstNode(TNodeDataType ADataType) const;
    TZorvAbstractNode *GetFirstVisibleNode(TNodeDataType ADataType) const;
    TZorvAbstractNode *GetLastNode(TNodeDataType ADataType) const;
    TZorvAbstractNode *GetPreviousNode(TNodeDataType ADataType) const;
    TZorvAbstractNode *GetNextNode(TNodeDataType ADataType) const;
    QList<TZorvAbstractNode *> GetAllParentsAndChildrenNode() const;

    /** Some child that is not deleted has exactly this title. */
    bool HasChildTitle(const QString &ATitle) const;
    /** The title ANode should get to join this node's children without a clash. */
    QString MakeUniqueTitle(const QString &ATitle) const;
    void NotifyTitleChangeUpward();
    bool IsParentDeleted() const;

    void SetDefaultLockInfo(bool IsNotified);
    void SetLockInfoIsMine();
    bool IsLockedEditor() const;
    bool CanLockCurrentPage() const;
    QString GetAllVisibleMyLockNodesID(bool IsIncludeSelf) const;
    QString GetAllVisibleNoLockNodesID(bool IsIncludeSelf) const;

protected:
    TZorvAbstractNode(TZorvAbstractNode *AParentNode, const QString &AID, TNodeDataType ADataType);
    /** A node of the same class with that parent and ID (the virtual constructor). */
    virtual TZorvAbstractNode *NewSameKind(TZorvAbstractNode *AParentNode, const QString &AID) const = 0;
    /** Team-project fields of a new node. */
    void StampNewTeamNode();
    bool CanNotify() const;
    /** Sets the flag without notification or a new change code. */
    void SetModifiedDirect(bool Value) { FIsModified = Value; }
    void DetachNode(TZorvAbstractNode *ANode, bool IsNeedFree);
    /** The item list, to reorder only: adding or removing goes through the
     *  node operations, which keep each child's listed flag. */
    QList<TZorvAbstractNode *> &MutableItems() { return FNodeItems; }
    /** Whether the node is in this node's item list, without scanning it. */
    bool IsListedChild(const TZorvAbstractNode *ANode) const
    {
        return ANode && ANode->FIsListed && ANode->FParentNode == this;
    }

    TZorvAbstractNode *FParentNode = nullptr;

private:

    std::shared_ptr<IObservable> FObservable;
    QMutex FObservableLock;
    QString FRandomCode;
    bool FIsExpanded = false;
    QList<TZorvAbstractNode *> FNodeItems;
    // True while the node is in FParentNode's FNodeItems. A node made with a
    // parent is not in its list until AddNode or InsertNode puts it there.
    bool FIsListed = false;
    TZorvPageStatus FPageStatus = psWhite;
    QDateTime FCreateDate;
    bool FIsDeleted = false;
    QDateTime FModifiedDate;
    bool FIsFolder = false;
    bool FIsDataModified = false;
    qint32 FAuthor = 0;
    qint32 FSyncVersion = 0;
    qint32 FLastEditor = 0;
    TEnterprisePageLockInfo FLockEditor;
    mutable QList<TZorvAbstractNode *> FGetNodeList;
    bool FIsLockRequest = false;
    QString FID;
    QString FTitle;
    static std::atomic<quint64> FShapeGeneration;
    static void ShapeChanged() { FShapeGeneration.fetch_add(1, std::memory_order_relaxed); }
    bool FIsModified = true;
    bool FIsSpecialModified = false;
    TNodeDataType FNodeDataType;
};

/** A page or master page: a node with content (loaded on demand from the
 *  document's data store), a thumbnail, link sources and its images. */
class TZorvAbstractPage : public TZorvAbstractNode
{
public:
    ~TZorvAbstractPage() override;

    bool IsLoaded() const { return FIsLoaded; }
    /** The content, loaded first when it is not in memory. */
    TZorvAbstractPageDocument *AbstractPageDocument();
    /** The content if it is in memory, without loading it. */
    TZorvAbstractPageDocument *LoadedPageDocument() const { return FAbstractPageDocument.get(); }
    /** True only while LoadPage hands the document a page it has just parsed
     *  from text holding no "URL" element: the document's after-load step has
     *  no image reference to rewrite then and need not walk the page. */
    bool IsJustParsedWithoutUrls() const { return FJustParsedWithoutUrls; }
    const QImage &Thumb() const { return FThumb; }
    bool HasThumb() const { return !FThumb.isNull(); }
    /** A null image drops the thumbnail; any other size is fitted into 160 x 160. */
    void SetThumb(const QImage &Value);
    const QString &ThumbCode() const { return FThumbCode; }
    void SetThumbCode(const QString &Value) { FThumbCode = Value; }
    bool IsNeedMakeThumb() const;
    TDocumentImageList &ImageList() { return FImageList; }
    TZorvComLinkSources &LinkSources() { return *FLinkSources; }
    QPointF LastPagePosition() const { return FPageLastPosition; }
    void SetLastPagePosition(const QPointF &Value) { FPageLastPosition = Value; }
    bool IsLoadToWorker() const { return FIsLoadToWorker; }
    /** The page shown in the page editor is never handed back to the store. */
    void SetIsLoadToWorker(bool Value);

    virtual std::unique_ptr<TZorvAbstractPageDocument> CreatePageDocument() const = 0;
    /** Parses the stored content. The stored copy stays in the data store until
     *  the XML has parsed, so a damaged page is reported and never lost. */
    virtual void LoadPage();
    /** The second half of loading, for loaders that parsed the stored content
     *  elsewhere (TZorvDocument::LoadPages): makes AContent the page's content
     *  and drops the stored copy. AMayHoldUrls false (the text had no "URL"
     *  element, see XmlTextMayHoldElement) spares the image-path walk. Main thread. */
    void AdoptPageDocument(std::unique_ptr<TZorvAbstractPageDocument> AContent, bool AMayHoldUrls = true);
    /** Parses stored page text into AContent, on any thread; false when the
     *  text holds no "URL" element (see AdoptPageDocument). */
    static bool ParseStoredText(TZorvAbstractPageDocument &AContent, QByteArray AText);
    /** What loading this page tells the user when its content cannot be read (the page's
     *  title, localised), and the error it raises with AReason kept as its detail. */
    QString CannotReadMessage(const std::exception &AReason) const;
    EDetailedError CannotReadError(const std::exception &AReason) const;
    /** Frees the content; it must have been written to the data store first. */
    virtual void RecyclePage();
    virtual void CreateNew();
    virtual void SaveToStream(QIODevice *AStream);
    virtual void BeforeUpdateData() {}
    virtual void AfterUpdateData() {}
    virtual QString GetThumbPath() const;

    void AssignFrom(TZorvAbstractNode *ASource) override;

protected:
    TZorvAbstractPage(TZorvAbstractNode *AParentNode, const QString &AID, TNodeDataType ADataType);

private:
    bool FIsLoaded = false;
    std::unique_ptr<TZorvAbstractPageDocument> FAbstractPageDocument;
    QImage FThumb;
    QString FThumbCode;
    std::unique_ptr<TZorvComLinkSources> FLinkSources;
    TDocumentImageList FImageList{false};
    QPointF FPageLastPosition;
    bool FIsLoadToWorker = false;
    bool FJustParsedWithoutUrls = false;
};

class TZorvPage : public TZorvAbstractPage
{
public:
    TZorvPage(TZorvAbstractNode *AParentNode, const QString &AID);

    bool IsLastOpen() const { return FIsLastOpen; }
    void SetIsLastOpen(bool Value);
    TZorvPageDocument *PageDocument();
    /** The master pages whose instances this page shows, in order of use. */
    QList<TZorvMasterPage *> GetUsingMasters();

    QString GetPath() const override;
    std::unique_ptr<TZorvAbstractPageDocument> CreatePageDocument() const override;
    void CreateNew() override;
    void AfterUpdateData() override;

protected:
    TZorvAbstractNode *NewSameKind(TZorvAbstractNode *AParentNode, const QString &AID) const override;

private:
    bool FIsLastOpen = false;
};

class TZorvMasterPage : public TZorvAbstractPage
{
public:
    TZorvMasterPage(TZorvAbstractNode *AParentNode, const QString &AID);

    /** Page ID -> number of instances of this master on that page. */
    const QHash<QString, int> &PageReferences() const { return FPageReferences; }
    void AddPageReference(const QString &APageID, int ARefCount);
    void RemovePageReference(const QString &APageID);
    QStringList ToPageReferenceArray() const { return FPageReferences.keys(); }
    void CleanupPageReferences();
    TZorvMasterDocument *MasterDocument();

    QString GetPath() const override;
    QString GetTreePath(const QString &ADelimiter) const override;
    std::unique_ptr<TZorvAbstractPageDocument> CreatePageDocument() const override;
    void CreateNew() override;
    void AssignFrom(TZorvAbstractNode *ASource) override;

protected:
    TZorvAbstractNode *NewSameKind(TZorvAbstractNode *AParentNode, const QString &AID) const override;

private:
    QHash<QString, int> FPageReferences;
};

class TZorvAbstractModule : public TZorvAbstractNode
{
protected:
    using TZorvAbstractNode::TZorvAbstractNode;
};

/** A folder. */
class TZorvModule : public TZorvAbstractModule
{
public:
    TZorvModule(TZorvAbstractNode *AParentNode, const QString &AID);
    QString GetPath() const override;
    void CreateNew();

protected:
    TZorvModule(TZorvAbstractNode *AParentNode, const QString &AID, TNodeDataType ADataType);
    TZorvAbstractNode *NewSameKind(TZorvAbstractNode *AParentNode, const QString &AID) const override;
};

/** Root of folders and pages; its title is the project title. */
class TZorvMainModule : public TZorvModule
{
public:
    explicit TZorvMainModule(TZorvAbstractDocument *ADocument);
    TZorvAbstractDocument *GetDocument() const override { return FDocument; }

protected:
    TZorvAbstractNode *NewSameKind(TZorvAbstractNode *AParentNode, const QString &AID) const override;

private:
    TZorvAbstractDocument *FDocument;
};

/** Root of the master pages, a flat list. */
class TZorvMainMasterModule : public TZorvAbstractModule
{
public:
    explicit TZorvMainMasterModule(TZorvAbstractDocument *ADocument);
    TZorvAbstractDocument *GetDocument() const override { return FDocument; }
    QString GetPath() const override;

    TAssetSortType SortType() const { return FSortType; }
    void SetSortType(TAssetSortType Value);
    void Sort();
    QList<TZorvMasterPage *> ToArray() const;

protected:
    TZorvAbstractNode *NewSameKind(TZorvAbstractNode *AParentNode, const QString &AID) const override;

private:
    TZorvAbstractDocument *FDocument;
    TAssetSortType FSortType = stSortByName;
};

/** Sent to a node's observers when the node is destroyed. */
class TZorvNodeReleaseMessage : public TMessage
{
public:
    explicit TZorvNodeReleaseMessage(TZorvAbstractNode *ANode) : Node(ANode) {}
    TZorvAbstractNode *Node;
};

// ---------------------------------------------------------------------------
// Link sources: which components on other pages link to a page.

enum TZorvComLinkType { cltPageLink, cltComLink };

struct TZorvLinkSourceQueryParameter
{
    QString SourcePageID;
    QString ComID;
};

class TZorvComLinkSource
{
public:
    explicit TZorvComLinkSource(TZorvComLinkSources *ALinkSources);

    bool IsValid() const { return !FSourcePageID.isEmpty(); }
    bool IsEqual(const TZorvComLinkSource *AComLinkSource) const;
    bool IsEqualQuery(const TZorvLinkSourceQueryParameter &AQueryParameter) const;

    const QString &SourcePageID() const { return FSourcePageID; }
    void SetSourcePageID(const QString &Value);
    const QString &ComID() const { return FComID; }
    void SetComID(const QString &Value);
    TZorvComLinkType ComLinkType() const { return FComLinkType; }
    void SetComLinkType(TZorvComLinkType Value) { FComLinkType = Value; }

private:
    TZorvComLinkSources *FLinkSources;
    QString FSourcePageID;
    QString FComID;
    TZorvComLinkType FComLinkType = cltPageLink;
};

class TZorvComLinkSources
{
public:
    explicit TZorvComLinkSources(TZorvAbstractPage *APage);
    ~TZorvComLinkSources();
    TZorvComLinkSources(const TZorvComLinkSources &) = delete;
    TZorvComLinkSources &operator=(const TZorvComLinkSources &) = delete;

    const QList<TZorvComLinkSource *> &ComLinkSources() const { return FComLinkSources; }
    TZorvAbstractPage *Page() const { return FAbstractPage; }

    TZorvComLinkSource *CreateComLinkSource();
    TZorvComLinkSource *FindComLinkSource(const TZorvLinkSourceQueryParameter &AQueryParameter) const;
    TZorvComLinkSource *FindComLinkSource(const TZorvComLinkSource *ALinkSource) const;
    TZorvComLinkSource *GetComLinkSource(const TZorvLinkSourceQueryParameter &AQueryParameter);
    void UpdateComLinkSource(TZorvComLinkSource *ALinkSource);
    void RemoveComLinkSource(TZorvComLinkSource *ALinkSource);
    void CheckAndCleanEqualLinkSource();
    void CleanAllLinkSource();
    void CleanInvalidLinkSource();
    bool HaveSourceLink() const { return !FComLinkSources.isEmpty(); }

private:
    QList<TZorvComLinkSource *> FComLinkSources;
    TZorvAbstractPage *FAbstractPage;
};

// ---------------------------------------------------------------------------
// Notifications

/** The one listener of tree changes (the project manager passes them on to
 *  the project tree). */
class IDocumentNotify
{
public:
    virtual ~IDocumentNotify() = default;
    virtual void NotfiyAddNode(TZorvAbstractNode *ANode) = 0;
    virtual void NotifyRemoveNode(TZorvAbstractNode *ANode) = 0;
    virtual void NotifyModifiedChange(TZorvAbstractNode *ANode) = 0;
    virtual void NotifyTitleChange(TZorvAbstractNode *ANode) = 0;
    virtual void NotifyNodeLockChange(TZorvAbstractNode *ANode) = 0;
};

/** Listener of format-upgrade progress while an old project is opened. */
enum TDocumentUpdateEventType { etDocumentUpgradeData, etDocumentReadData };

class IDocumentUpdateNotify
{
public:
    virtual ~IDocumentUpdateNotify() = default;
    /** IsMajorVersion: the pages are older than "3.1". */
    virtual void PrepareUpdate(bool IsMajorVersion) = 0;
    virtual void StartUpdate() = 0;
    virtual void EndUpdate() = 0;
    /** APrecent runs from 0 to 100 over the whole upgrade. */
    virtual void ProgressUpdate(TDocumentUpdateEventType AEventType, int APrecent) = 0;
};

class TZorvDocumentNotifyAdapter : public IDocumentNotify
{
public:
    explicit TZorvDocumentNotifyAdapter(TZorvAbstractDocument *ADocument) : FDocument(ADocument) {}
    void SetListener(IDocumentNotify *AListener) { FDocumentNotify = AListener; }
    IDocumentNotify *Listener() const { return FDocumentNotify; }

    void NotfiyAddNode(TZorvAbstractNode *ANode) override;
    void NotifyRemoveNode(TZorvAbstractNode *ANode) override;
    void NotifyModifiedChange(TZorvAbstractNode *ANode) override;
    void NotifyTitleChange(TZorvAbstractNode *ANode) override;
    void NotifyNodeLockChange(TZorvAbstractNode *ANode) override;

private:
    bool Active() const;
    TZorvAbstractDocument *FDocument;
    IDocumentNotify *FDocumentNotify = nullptr;
};

// ---------------------------------------------------------------------------
// Finder: walks of the tree. Every walk goes through NodeItems, so in a team
// project deleted nodes and everything below them are not entered.

class TZorvDocumentFinder
{
public:
    explicit TZorvDocumentFinder(TZorvAbstractDocument *ADocument);

    TZorvAbstractNode *GetFirstNode(TNodeDataType ADataType, const TZorvAbstractNode *AFindNode) const;
    TZorvAbstractNode *GetFirstVisibleNode(TNodeDataType ADataType, const TZorvAbstractNode *AFindNode) const;
    TZorvAbstractNode *GetLastNode(TNodeDataType ADataType, const TZorvAbstractNode *AFindNode) const;
    TZorvAbstractNode *GetPreviousNode(const TZorvAbstractNode *ANode, TNodeDataType ADataType) const;
    TZorvAbstractNode *GetNextNode(const TZorvAbstractNode *ANode, TNodeDataType ADataType) const;
    QList<TZorvAbstractNode *> GetAllNodes(const TZorvAbstractNode *ANode, bool IsIncludeDeleted, bool IsIncludeSelf,
                                           const TNodeDataTypes &ANodeTypes) const;
    int GetAllNodeCount(const TZorvAbstractNode *ANode, bool IsIncludeDeleted, bool IsIncludeSelf,
                        const TNodeDataTypes &ANodeTypes) const;
    QList<TZorvAbstractNode *> GetAllVisibleNodes(const TZorvAbstractNode *ANode, bool IsIncludeSelf) const;
    QList<TZorvAbstractNode *> GetAllVisibleNodes(const TZorvAbstractNode *ANode, bool IsIncludeSelf,
                                                  const TNodeDataTypes &ANodeTypes) const;
    int GetAllVisibleNodeCount(const TZorvAbstractNode *ANode, bool IsIncludeSelf, const TNodeDataTypes &ANodeTypes) const;
    QList<TZorvPage *> GetAllPages(const TZorvAbstractNode *ANode, bool IsIncludeSelf) const;
    int GetAllPageCount(const TZorvAbstractNode *ANode) const;

private:
    TZorvAbstractDocument *FDocument;
};

// ---------------------------------------------------------------------------
// Clone batches: collect the copies and the old-to-new page IDs, and redirect
// the page links between copies when the outermost batch closes.

class TZorvCloneNodeHubs
{
public:
    explicit TZorvCloneNodeHubs(TZorvAbstractDocument *ADocument) : FDocument(ADocument) {}

    void BeforeClone();
    void AfterClone();
    void AddCloneItem(TZorvAbstractNode *ANode);
    void RegisterNewID(const QString &AOldID, const QString &ANewID) { FIdDictionary.insert(AOldID, ANewID); }
    QString FindNewID(const QString &AOldID) const { return FIdDictionary.value(AOldID); }
    void ResetNewPageID();

    int ReferenceCount() const { return FReferenceCount; }
    int CloneItemCount() const { return int(FCloneNewItems.size()); }

private:
    TZorvAbstractDocument *FDocument;
    int FReferenceCount = 0;
    // Guarded: a copy that is freed before the batch closes must not dangle here.
    QList<QPointer<TZorvAbstractNode>> FCloneNewItems;
    QHash<QString, QString> FIdDictionary;
};

/** Opens a clone batch for its lifetime. */
class TCloneBatch
{
public:
    explicit TCloneBatch(TZorvCloneNodeHubs &AHubs) : FHubs(AHubs) { FHubs.BeforeClone(); }
    ~TCloneBatch() { FHubs.AfterClone(); }
    TCloneBatch(const TCloneBatch &) = delete;
    TCloneBatch &operator=(const TCloneBatch &) = delete;

private:
    TZorvCloneNodeHubs &FHubs;
};

/** A detached, shallow copy of a page or folder with the same ID (null for
 *  other kinds). */
TZorvAbstractNode *GetCloneNode(TZorvAbstractNode *ANode);

// ---------------------------------------------------------------------------

/**
 * Everything about an open project that is not tied to its container: the
 * parameters of the index, the tree, finder and notifications, page-data
 * management, clone batches and the IDs of removed pages. The project
 * document derives from it and supplies the data store and the two roots.
 */
/**
 * The nodes below one root by ID, as a walk of the tree in order finds them (the
 * first of equal IDs wins, IDs compared exactly). Rebuilt only when the tree's
 * shape changed and a second lookup comes at the same shape, so a run of
 * "add one node, look one up" costs no more than the walk it replaces.
 */
class TZorvNodeIdIndex
{
public:
    TZorvAbstractNode *Find(const TZorvAbstractNode *ARoot, const QString &AID);

private:
    QMutex FLock;
    const TZorvAbstractNode *FRoot = nullptr;
    quint64 FGeneration = ~quint64(0);
    bool FBuilt = false;
    int FLookups = 0;
    QHash<QString, TZorvAbstractNode *> FNodes;
};

class TZorvAbstractDocument
{
public:
    TZorvAbstractDocument();
    virtual ~TZorvAbstractDocument();
    TZorvAbstractDocument(const TZorvAbstractDocument &) = delete;
    TZorvAbstractDocument &operator=(const TZorvAbstractDocument &) = delete;

    virtual IDocumentDataStore *GetDocumentDataStore() const = 0;
    virtual TZorvMainModule *GetMainModule() const = 0;
    virtual TZorvMainMasterModule *GetMasterModule() const = 0;
    virtual void DoAfterPageLoaded(TZorvAbstractPage *APage) = 0;
    virtual void SavePageToDataStore(TZorvAbstractPage *APage) = 0;
    /** Told when a page becomes the last opened one; the project document keeps it. */
    virtual void SetLastOpenPage(TZorvPage *APage) { Q_UNUSED(APage); }

    virtual void SuspendNotification();
    virtual void RestartNotification();
    bool CanUpdate() const { return FRefUpdateCount == 0; }
    void RegisterDocumentNotify(IDocumentNotify *ADocumentNotify);
    void RegisterUpdateNotify(IDocumentUpdateNotify *AUpdateNotify) { FDocumentUpdateNotify = AUpdateNotify; }
    IDocumentUpdateNotify *UpdateNotify() const { return FDocumentUpdateNotify; }

    bool IsModified() const;
    void SetIsModified(bool Value);
    TZorvCloneNodeHubs &CloneHubs();
    TZorvDocumentNotifyAdapter &Notification();
    TZorvDocumentFinder &Finder() { return *FFinder; }
    TZorvPageParam &PageParam() const { return *FPageParam; }
    TZorvProjectParam &ProjectParam() const { return *FProjectParam; }
    TZorvColorParams &ColorParams() const { return *FColorParams; }
    TZorvPreviewParam &PreviewParam() const { return *FPreviewParam; }
    TZorvEnterpriseParam &EnterpriseParams() const { return *FEnterpriseParam; }
    TZorvMainModule *MainModule() const { return GetMainModule(); }
    TZorvMainMasterModule *MasterModule() const { return GetMasterModule(); }
    IDocumentPageDataManagement *PageDataManagement() const { return FPageDataManagement.get(); }
    /** IDs of pages removed and freed since the container was last written. */
    QStringList &RemoveItems() { return FRemoveItems; }

    TZorvAbstractNode *FindNodeByID(const QString &AID) const;
    TZorvPage *FindPageByID(const QString &AID) const;
    TZorvPage *FindAllPageByID(const QString &AID) const;
    TZorvMasterPage *FindMasterByID(const QString &AID) const;
    QList<TZorvPage *> GetAllPages() const;
    int GetAllPageCount() const;
    TZorvPage *GetFirstPage() const;
    TZorvPage *GetFirstVisiblePage() const;
    void TraverseAllNodes(const std::function<void(TZorvAbstractNode *)> &AProc, TNodeDataTypes ADataTypes) const;
    void TraverseAllPages(const std::function<void(TZorvPage *)> &AProc) const;

    TZorvPage *AddPage(TZorvAbstractNode *AParentNode, const QString &ATitle);
    TZorvModule *AddModule(TZorvAbstractNode *AParentNode, const QString &ATitle);
    TZorvMasterPage *AddMaster(const QString &ATitle);

    void RefreshMasterReferenceInPage(TZorvPage *APage);
    void RemoveMasterReferenceByRemovePageID(const QString &APageID);
    void CleanLinkPageReferenceWhenRemovePage(TZorvAbstractPage *APage);

private:
    TZorvAbstractNode *DoAddNode(TZorvAbstractNode *AParentNode, const QString &ATitle, TNodeDataType AKind);

    int FRefUpdateCount = 0;
    std::unique_ptr<TZorvDocumentFinder> FFinder;
    std::unique_ptr<TZorvDocumentNotifyAdapter> FNotifyAdapter;
    std::unique_ptr<TZorvDocumentPageDataManagement> FPageDataManagement;
    IDocumentUpdateNotify *FDocumentUpdateNotify = nullptr;
    std::unique_ptr<TZorvCloneNodeHubs> FCloneHubs;
    QStringList FRemoveItems;
    std::unique_ptr<TZorvPageParam> FPageParam;
    std::unique_ptr<TZorvProjectParam> FProjectParam;
    std::unique_ptr<TZorvPreviewParam> FPreviewParam;
    std::unique_ptr<TZorvColorParams> FColorParams;
    std::unique_ptr<TZorvEnterpriseParam> FEnterpriseParam;
    QMutex FNotifyLock;
    mutable TZorvNodeIdIndex FMainIndex;
    mutable TZorvNodeIdIndex FMasterIndex;
};
