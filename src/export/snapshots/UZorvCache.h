// The page snapshot cache: the last picture of every page on disk, with what
// it was made with, handed out again while the page has not changed.
#pragma once

#include <editor/UPageExport.h>

#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace pugi {
class xml_node;
}

class TZorvPage;
class TZorvPageCache;
class TZorvComCache;
class TZorvCacheManager;

/** What picture of a page is wanted; the ID and the page's random code are its key. */
class TZorvPageCacheQueryParameter
{
public:
    explicit TZorvPageCacheQueryParameter(const QString &APageID);
    /** The page's ID and random code, the shell Android in wireframe. */
    static std::unique_ptr<TZorvPageCacheQueryParameter> Create(TZorvPage *APage);
    virtual ~TZorvPageCacheQueryParameter() = default;

    /** Raises on a node that is no page entry. */
    virtual void LoadFromXmlNode(const pugi::xml_node &ANode);
    virtual void SaveToXmlNode(pugi::xml_node ANode) const;
    /** The picture's parameters, its shell included; not the ID or key. */
    virtual void Assign(const TZorvPageCacheQueryParameter &AQuery);
    /** Same page, same code and the same picture (component data aside); a picture with the
     *  device's shell only for the same shell. */
    virtual bool IsEqualQuery(const TZorvPageCacheQueryParameter &AQuery) const;

    QString FPageID;
    QString FKey;
    bool FTransparent = false;
    bool FOnlyContent = false;
    double FScale = 1.0;
    bool FIncludeBorder = false;
    bool FIncludeOverBoundsCom = false;
    bool FIncludeOverBoundsCommentCom = false;
    bool FIncludeComment = false;
    bool FIncludeComData = false;
    bool FIsExportHtml = false;
    bool FIsEffectiveArea = false;
    QMarginsF FMargin;
    TShellDrawMode FShellDrawMode = SmWireframe;
    TShellOS FShellOS = SoAndroid;
    /** False for an entry stored without its shell: its picture answers only for content alone. */
    bool FShellKnown = true;
    /** How pages were painted when the picture was made ("painter" of the entry, 0 when absent).
     *  Only pictures of the painting of this program answer: one from an earlier painting (a
     *  hidden component's editor mark in it, a tall web page cut short) is painted again. */
    int FPainter = CachePainter;
    static constexpr int CachePainter = 2;
};

/** One component entry of a page entry. */
class TZorvComCache
{
public:
    explicit TZorvComCache(TZorvPageCache *APageCache) : FPageCache(APageCache) {}
    virtual ~TZorvComCache() = default;
    /** The picture: the one held, else its file; null when neither. */
    virtual QImage GetSnapBitmap();
    QImage GetBitmap();
    /** Holds the picture and writes it to its file; a failed write leaves no file. */
    void SetBitmap(const QImage &ABitmap);
    void AddLinksXml(const QString &AXml) { FLinksXml = AXml; }

    TZorvPageCache *FPageCache;
    QString FComBmpID;
    QRectF FBoundsRect;
    QString FComID;
    int FZOrder = 0;
    QString FRemarkText;
    QString FExternalURL;
    bool FIsCommentCom = false;
    bool FIsOverBoundsComment = false;
    QString FLinksXml;
    QImage FBitmap;
};

/** A component entry that renders its picture through the cache's adapter when it has none. */
class TZorvComCacheAdapter : public TZorvComCache
{
public:
    using TZorvComCache::TZorvComCache;
    QImage GetSnapBitmap() override;
};

/** One cached picture. */
class TZorvPageCache : public TZorvPageCacheQueryParameter
{
public:
    explicit TZorvPageCache(const QString &APageID) : TZorvPageCacheQueryParameter(APageID) {}

    void LoadFromXmlNode(const pugi::xml_node &ANode) override;
    void SaveToXmlNode(pugi::xml_node ANode) const override;
    /** Also needs the picture file. */
    bool IsEqualQuery(const TZorvPageCacheQueryParameter &AQuery) const override;

    /** The picture, read from its file on first use. */
    QImage GetBitmap();
    /** A copy of the picture; null on error. */
    QImage GetSnapBitmap();
    /** The PNG bytes; empty on error. */
    QByteArray GetResourceStream();
    /** Writes the picture to the file (format by extension) through a temporary file. */
    bool CopyFileTo(const QString &AFileName);
    /** Holds the picture and replaces its file; raises when the file cannot be written. */
    void SetBitmap(const QImage &ABitmap);
    void SetBitmapOffset(QPointF AOffset) { FBitmapOffsetRelativeContent = AOffset; }
    void SetTitle(const QString &ATitle) { FTitle = ATitle; }
    TZorvComCache *AddComCache(const QString &AComID);
    void ClearComData();
    void Update() { ClearComData(); }

    /** The entry file: false when missing; an unreadable one is deleted. */
    bool LoadCacheXml();
    /** Raises when it cannot be written. */
    void SaveCacheXml() const;

    QString PictureFile() const;
    QString EntryFile() const;

    /** The cache folder its files lie in and the manager that made it. */
    QString FFolder;
    TZorvCacheManager *FManager = nullptr;
    QString FTitle;
    QPointF FBitmapOffsetRelativeContent;
    std::vector<std::unique_ptr<TZorvComCache>> FComCacheItems;
    QImage FBitmap;
    double FActualScale = 1.0;
};

/** How the cache finds and renders the pages of the open project. */
class ICacheAdapter
{
public:
    virtual ~ICacheAdapter() = default;
    virtual TZorvPage *GetPage(const QString &APageID) = 0;
    /** A new entry, stored in the cache; null when nothing could be rendered. */
    virtual std::unique_ptr<TZorvPageCache> SnapPageBitmap(const TZorvPageCacheQueryParameter &AQuery) = 0;
    /** The entry's picture, held by the entry; null when its component is gone. */
    virtual QImage SnapComBitmap(TZorvComCache &AComCache) = 0;
    /** Shows the page on the editor the way pictures are made (through the project tree when
     *  there is one), so what follows the tree follows; false when it cannot. */
    virtual bool OpenPage(TZorvPage *) { return false; }

    /** The cache it renders for (set when the cache takes it). */
    TZorvCacheManager *Manager = nullptr;
};

/** The cache of the process; see ZorvCacheManager. */
class TZorvCacheManager
{
public:
    /** AFolder: the cache folder (the data folder's "cache" when empty). The size
     *  check starts at once on its own thread; the first find, add, load or save waits for it
     *  (what it emptied is then forgotten as well). */
    explicit TZorvCacheManager(const QString &AFolder = QString(), qint64 ASizeLimit = 314572800);
    ~TZorvCacheManager();

    /** A new entry the caller owns, or null; on a miss with ASnapBitmap the adapter renders one. */
    std::unique_ptr<TZorvPageCache> FindPageCache(TZorvPageCacheQueryParameter &AQuery, bool ASnapBitmap);
    /** Stores a rendered entry; false for null or when its entry file cannot be written. */
    bool AddCache(TZorvPageCache *APageCache);
    /** A new entry of the registered class for the page, keyed by its random code. */
    std::unique_ptr<TZorvPageCache> CreatePageCache(TZorvPage *APage) const;
    void Load();
    void Save();
    void Clear() { FDictImage.clear(); FOrder.clear(); }

    const QString &Folder() const { return FFolder; }
    const QString &Version() const { return FVersion; }
    int Count() const { return int(FDictImage.size()); }
    /** The pages with entries, in the index's order. */
    const QStringList &PageIDs() const { return FOrder; }
    const TZorvPageCacheQueryParameter *Entry(const QString &APageID) const;
    ICacheAdapter *CacheAdapter() const { return FCacheAdapter.get(); }
    void SetCacheAdapter(std::shared_ptr<ICacheAdapter> AAdapter)
    {
        FCacheAdapter = std::move(AAdapter);
        if (FCacheAdapter)
            FCacheAdapter->Manager = this;
    }
    /** Waits for the size check (tests). */
    void WaitForSizeCheck();

    using TPageCacheFactory = std::function<std::unique_ptr<TZorvPageCache>(const QString &)>;
    using TComCacheFactory = std::function<std::unique_ptr<TZorvComCache>(TZorvPageCache *)>;
    static void RegisterPageCacheClass(TPageCacheFactory AFactory);
    static void RegisterComCacheClass(TComCacheFactory AFactory);
    static std::unique_ptr<TZorvComCache> NewComCache(TZorvPageCache *APageCache);

private:
    void Put(const TZorvPageCacheQueryParameter &AEntry);
    void DoLoad();
    QString FFolder;
    QHash<QString, std::shared_ptr<TZorvPageCacheQueryParameter>> FDictImage;
    QStringList FOrder;
    QString FVersion;
    std::shared_ptr<ICacheAdapter> FCacheAdapter;
    std::future<bool> FSizeCheck;
};

/** The process's cache, created on first use in the data folder's "cache". */
TZorvCacheManager &ZorvCacheManager();

class TZorvPageWorker;
/** After a job pictured other pages on the editor: the page the user had open comes back
 *  through the cache's adapter, as the others were opened, else straight on the editor. */
void ShowPageAgain(TZorvCacheManager &ACache, TZorvPageWorker &AWorker, TZorvPage *APage);
/** Creates the process's cache in AFolder (a test's scratch folder); false when one exists already. */
bool CreateZorvCacheManager(const QString &AFolder);
/** Saves and frees the process's cache (at exit); false when there was none. */
bool ReleaseZorvCacheManager();
/** Whether the process's cache exists. */
bool HasZorvCacheManager();
