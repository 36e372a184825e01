#pragma once

#include "UZorvAbstractDocument.h"
#include "UZorvDocumentCompatibile.h"
#include "UZorvDocumentImages.h"
#include "UZorvPageInterface.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

enum TDocumentOpenPlatform { opDesktop, opMobile };
enum TDocumentStatus { dsNormal, dsOpening, dsSaving };

/** Folder inside the container (and inside the image cache) that holds images. */
inline constexpr char kImageFolderName[] = "0EDCD3EB-42DB-412B-9411-E5DD751EB4BA";
inline constexpr char kMainIndexEntry[] = "Main.zvk";
inline constexpr char kPreviewEntry[] = "Config/Preview.xml";
inline constexpr char kColorsEntry[] = "Config/Colors.xml";
inline constexpr char kComLinkSourceEntry[] = "Config/ComLinkSource.xml";

/**
 * The open project: the tree of pages and master pages plus everything needed
 * to read it from a project container and write it back.
 *
 * Opening keeps every page's XML serialised in the data store; a page is
 * parsed only when it is needed. Writing stores only what changed (unless a
 * complete container is asked for), replacing entries in place, so saving a
 * large project after a small edit touches little.
 *
 * The container is a zip archive reached only through the strategy; the
 * caller owns the stream that holds it. Main thread only.
 */
class TZorvDocument : public TZorvAbstractDocument
{
public:
    TZorvDocument();
    ~TZorvDocument() override;

    IDocumentDataStore *GetDocumentDataStore() const override { return FDocumentDataStore.get(); }
    /** The two roots of the tree; a tree that opening left in the index is
     *  built here, on first use. */
    TZorvMainModule *GetMainModule() const override
    {
        BuildDeferredTree();
        return FMainModule.get();
    }
    TZorvMainMasterModule *GetMasterModule() const override
    {
        BuildDeferredTree();
        return FMainMasterModule.get();
    }
    /** Opening left the page tree in the index: nothing has asked for it yet. */
    bool IsTreeDeferred() const { return FDeferredTree != nullptr; }
    /** The titles of the pages and masters the index lists but the project file holds no
     *  entry for, in tree order, found as the tree was built: they open empty. */
    QStringList PagesWithoutEntry() const { return FPagesWithoutEntry; }
    /** Puts image cache paths in place of the image keys of the loaded XML. */
    void DoAfterPageLoaded(TZorvAbstractPage *APage) override;
    /** Writes a loaded page that the editor does not show back into the data
     *  store and unloads it. */
    void SavePageToDataStore(TZorvAbstractPage *APage) override;
    /** Only one page is the last opened one. */
    void SetLastOpenPage(TZorvPage *APage) override;
    /** A project file renamed outside the program opens with its new name as title. */
    virtual void UpdateTitleFromFileName(const QString &AName);

    /** Reads the container held in AStream. With omReadWrite, old formats are
     *  upgraded in the stream at once. Failures pass on after the container
     *  was closed; the document is then to be discarded.
     *
     *  From an in-memory container (a QBuffer) the page tree is not built
     *  here: the index is checked, kept, and turned into nodes when the tree
     *  is first asked for, from the container as it was opened (changing the
     *  buffer afterwards does not change what is built). Opening a large
     *  project thus costs little more than reading its index. */
    void Open(QIODevice *AStream, TDocumentOpenMode AOpenMode, const QString &AWithoutExtensionFilename);
    /** Opens a project file read-only. An unreadable file raises
     *  EIngoreInfoError ("Failed to read file!" and the reason). */
    void Open(const QString &AFilename);
    /** Writes into the container held in AStream (an empty stream gets a new
     *  container). IsAlwaySave writes every page; IsUpdateModified clears the
     *  modified flags of what was written and removes entries of deleted pages
     *  and unused images. On failure the flags are restored and the error
     *  passes on. */
    void Write(QIODevice *AStream, bool IsAlwaySave, bool IsUpdateModified);
    /** Loads the pages of APages not loaded yet, as LoadPage would, but
     *  expands and parses their stored content on worker threads; adopting
     *  the results (images, the page-data manager) stays on this thread, in
     *  list order. A page that cannot be read stays unloaded and the others
     *  load; the error of the first such page is raised at the end. */
    void LoadPages(const QList<TZorvAbstractPage *> &APages);
    /** LoadPages for every page and master page of the project. */
    void LoadAllPages();
    /** Gives every node whose flags the last write cleared the flags it had before, and
     *  tells the listeners (the tree's marks, the window's unsaved state): a write that did
     *  not reach the file leaves the project as unsaved as it was. */
    void RestoreBeforeSaveNodeModified();
    /** Gives ANode these flags back quietly, then tells the listeners (a failed save that
     *  renamed the node for the file it meant to write). */
    void RestoreNodeFlags(TZorvAbstractNode *ANode, bool AModified, bool ASpecialModified);

    bool IsNeedUpdateIndexData() const;
    bool IsNeedUpgradePageData() const;

    // Team-project operations on a container.
    /** Stores the given pages and masters (thumbnails, images, XML) and a
     *  complete index into the container in AStream. */
    void ExtractPagesData(QIODevice *AStream, const QStringList &APageArray, const QStringList &AMasterArray);
    /** The container's index bytes; empty when absent or unreadable. */
    QByteArray EnterpriseGetMainIndexFilePath(QIODevice *AStream);
    void EnterpriseUpdateIndexData(QIODevice *AStream, QIODevice *AIndexStream);
    /** With AIsIndexFile AUpdateStream is the new index; otherwise a zip whose
     *  entries replace the container's. Then the pages of ARemovePages lose
     *  their entries. Failures are logged and ignored. */
    void EnterpriseUpdatePagesData(QIODevice *AStream, QIODevice *AUpdateStream, bool AIsIndexFile,
                                   const QStringList &ARemovePages);

    // Images: one container entry and one cache file per content.
    TDocumentImageList &ImageList() { return FImageList; }
    TImageCacheEntity *FindImageEntity(const QString &AKey) const { return FImageList.GetItems(AKey); }
    /** A new entity for a local image file, copied into the image cache. */
    TImageCacheEntity *CreateImageEntity(const QString &AFileName);
    void SaveImageEntityToZip(TImageCacheEntity *AEntity);
    void SavePageImages(TZorvAbstractPage *APage, bool IsAlwaySave);
    void CleanupUnusedImages();
    void ClearImages() { FImageList.Clear(); }

    /** The image cache folder shared by every project of this user. */
    static QString ImageCacheDir();
    /** 32 hexadecimal digits, ".", and an extension of 1-10 letters or digits. */
    static bool IsValidImageKey(const QString &AKey);
    /** The key of an image file's content: its MD5 and its extension. */
    static QString ImageKeyOfFile(const QString &AFileName);
    /** A file the user picked through the program may be copied into a project
     *  even when it lies outside the program's own folders. */
    static void AllowImageSource(const QString &AFileName);
    static bool IsAllowedImageSource(const QString &AFileName);

    TDocumentOpenMode OpenMode() const { return FOpenMode; }
    TDocumentOpenPlatform OpenPlatform() const { return FOpenPlatform; }
    void SetOpenPlatform(TDocumentOpenPlatform Value) { FOpenPlatform = Value; }
    TDocumentType DocumentType() const { return FDocumentType; }
    void SetDocumentType(TDocumentType Value) { FDocumentType = Value; }
    TDocumentStatus DocumentStatus() const { return FDocumentStatus; }

private:
    class TOperation;
    friend class TOperation;

    void SetStatus(TDocumentStatus AStatus);
    void ReadIndex();
    void StampIndexVersions();
    QStringList UpgradePageData();
    struct TDeferredTree;
    struct TTreeSource;
    void BuildDeferredTree() const
    {
        if (FDeferredTree)
            const_cast<TZorvDocument *>(this)->DoBuildDeferredTree();
    }
    void DoBuildDeferredTree();
    bool CanDeferTree(QIODevice *AStream) const;
    void ReadMainModule(pugi::xml_node ARoot, const TTreeSource &ASource);
    void ReadMasterModule(pugi::xml_node ARoot, const TTreeSource &ASource);
    void ReadPageData(TZorvAbstractPage *APage, const TTreeSource &ASource);
    void ReadConfigEntries();
    void LoadUpgradedPages(const QStringList &AIds);
    void StoreAndUnloadAllPages();
    void StorePageToDataStore(TZorvAbstractPage *APage);
    void ClearAllModified();

    void WriteModule(TZorvAbstractNode *ANode, bool IsAlwaySave, bool IsUpdateModified);
    void WritePage(TZorvAbstractPage *APage, bool IsAlwaySave, bool IsUpdateModified);
    void RemoveDeletedPages();
    void RecordModified(TZorvAbstractNode *ANode);
    void BuildAndStoreIndex();
    void WriteConfigEntries();

    void ReadImages();
    void AddImageKeyToPage(const QString &AKey, TZorvAbstractPage *APage);
    void Progress(int APhase, int ATotal, int AIndex);

    std::unique_ptr<TZorvMainModule> FMainModule;
    std::unique_ptr<TZorvMainMasterModule> FMainMasterModule;
    QByteArray FIndexText; // what FXmlDocument was parsed from, in place
    std::unique_ptr<pugi::xml_document> FXmlDocument;
    std::unique_ptr<TDeferredTree> FDeferredTree;
    QStringList FPagesWithoutEntry;
    TDocumentImageList FImageList{true};
    /** A node's flags before the write cleared them. */
    struct TPreviousFlags
    {
        QPointer<TZorvAbstractNode> Node;
        bool Modified = false;
        bool SpecialModified = false;
    };
    QList<TPreviousFlags> FPreviousModified;
    IDocumentStrategyPtr FDocumentStrategy;
    IDocumentDataStorePtr FDocumentDataStore;
    TDocumentOpenMode FOpenMode = omRead;
    TDocumentOpenPlatform FOpenPlatform = opDesktop;
    TDocumentType FDocumentType = dtNormal;
    TDocumentStatus FDocumentStatus = dsNormal;
    // The page flagged by the last SetLastOpenPage and the tree's shape then.
    QPointer<TZorvPage> FLastOpenPage;
    quint64 FLastOpenGeneration = ~quint64(0);
};
