#pragma once

#include "UIconLibDocument.h"

#include <document/UIconLibraryService.h>
#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <atomic>
#include <cassert>
#include <cstddef>
#include <new>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/**
 * One icon library archive loaded into memory: its index is read once, an
 * asset is made per icon, and an icon's picture is taken out of the archive
 * only when first asked for. Pictures are extracted and decoded in the thread
 * that asks; one lock per library guards the archive and the assets' lazily
 * filled fields.
 *
 * Bytes from outside are bounded: an archive of more than 4,000 entries or
 * more than 64 MB expanded is refused, and a picture larger than 4,096 pixels
 * a side is not decoded. Nothing is ever written under an entry's name.
 */

/** The open archive of one library. */
class TIconLoadStrategy
{
public:
    /** Reads the whole file, opens it and takes out "index.xml"; raises EHalvikError naming the
     *  file for a file that cannot be read, no archive, too large an archive or no index, and
     *  then holds nothing. */
    void SetFilename(const QString &AFileName);
    /** Parses the index taken out by SetFilename, calling AVisit per item, then frees it;
     *  raises EHalvikError naming the file for a bad index. */
    void ReadIndex(TIconLibParams &AParams, const TIconLibDocument::TItemVisitor &AVisit);
    /** The entry's bytes (name found ignoring case); raises for a missing or damaged entry. */
    QByteArray ExtractAssetStream(const QString &AID);
    void Release();
    void ReleaseDocument() { FIndex.clear(); }
    /** Guards the archive and the lazily filled fields of the library's assets. */
    QRecursiveMutex &Lock() { return FLoadCritical; }

    /** An entry name as the map keeps it: plain ASCII names as stored (compared and hashed
     *  ignoring ASCII case), any other name lower-cased in UTF-8. */
    struct TEntryKey
    {
        QByteArrayView Name;
        friend bool operator==(TEntryKey A, TEntryKey B);
        friend size_t qHash(TEntryKey AKey, size_t ASeed);
    };

private:
    QString FFileName;
    QByteArray FResBytes;
    std::unique_ptr<QBuffer> FResStream;
    std::unique_ptr<TZipFileEx> FZipFile;
    void ListEntries();
    /** The index of the entry named AKey, -1 when there is none. */
    int FindEntry(TEntryKey AKey);
    static constexpr int kScanLookups = 4;
    int FScans = 0;
    // Name ignoring case -> index, made at the first extraction without copying plain names:
    // a load reads no entry but the index.
    QHash<TEntryKey, int> FEntries;
    std::vector<QByteArray> FFoldedNames; // the keys of names that are not plain ASCII
    bool FEntriesListed = false;
    QByteArray FIndex;
    QRecursiveMutex FLoadCritical;
};

class TZorvBaseIconAsset;

/** A library's glyphs as drawn pictures, kept while the library is loaded: panels made again
 *  (a skin switch) and every grid showing a glyph draw it without parsing its SVG again. */
class TIconGlyphRasters
{
public:
    struct TKey
    {
        const void *Asset;
        int Pixels;
        quint32 Color;
        qreal Ratio;
        friend bool operator==(const TKey &A, const TKey &B)
        {
            return A.Asset == B.Asset && A.Pixels == B.Pixels && A.Color == B.Color && A.Ratio == B.Ratio;
        }
        friend size_t qHash(const TKey &AKey, size_t ASeed)
        {
            return qHashMulti(ASeed, AKey.Asset, AKey.Pixels, AKey.Color, AKey.Ratio);
        }
    };
    /** False when the picture was never drawn. */
    bool Find(const TKey &AKey, QImage &AImage) const;
    /** The picture kept for AKey: AImage, or the one another thread kept first. */
    QImage Insert(const TKey &AKey, const QImage &AImage);
    void Clear() { FImages.clear(); }
    qsizetype Count() const { return FImages.size(); }

private:
    QHash<TKey, QImage> FImages;
};

/** The library as its assets see it. */
class IIconAssetLib
{
public:
    virtual ~IIconAssetLib() = default;
    virtual QString GetLibName() const = 0;
    virtual void AddRecent(TZorvBaseIconAsset *AAsset) = 0;
    /** The bytes of the asset's archive entry; raises when it cannot be read. */
    virtual QByteArray CallLoadResource(TZorvBaseIconAsset *AAsset) = 0;
    virtual QRecursiveMutex *LoadLock() = 0;
    /** The search and shown words of the library's words record AAt. */
    virtual void MakeSearchWords(int AAt, QString &ASearchKeys, QString &ADisplaySearchKey) const = 0;
    /** The drawn glyphs the library keeps, guarded by LoadLock; null when it keeps none. */
    virtual TIconGlyphRasters *GlyphRasters() { return nullptr; }
};

/** What every icon of a library knows: its ID (the key of its group's map), its tag title,
 *  the words the search box matches and those shown, and its archive entry. */
class TZorvBaseIconAsset
{
public:
    explicit TZorvBaseIconAsset(IIconAssetLib *AIconAssetLib) : FIconAssetLib(AIconAssetLib) {}
    virtual ~TZorvBaseIconAsset() = default;
    TZorvBaseIconAsset(const TZorvBaseIconAsset &) = delete;
    TZorvBaseIconAsset &operator=(const TZorvBaseIconAsset &) = delete;

    virtual void Clear();
    /** ID and archive entry both become AValue. */
    virtual void SetID(const QString &AValue);
    /** As SetID, with the entry name as the library's index holds it (UTF-8). */
    virtual void SetEntryName(std::string_view AUtf8);
    /** The descriptive fields, not the library nor the entry. */
    virtual void Assign(const TZorvBaseIconAsset &ASource);
    /** Puts the icon at the front of its group's recent icons. */
    void AddRecent();

    const QString &ID() const { return FID; }
    QString GetLibName() const { return FIconAssetLib ? FIconAssetLib->GetLibName() : QString(); }
    IIconAssetLib *IconAssetLib() const { return FIconAssetLib; }
    const QString &ShowTags() const { return FShowTags; }
    int Priority() const { return FPriority; }
    const QString &SearchKeys() const
    {
        MakeSearchWords();
        return FSearchKeys;
    }
    const QString &DisplaySearchKey() const
    {
        MakeSearchWords();
        return FDisplaySearchKey;
    }
    /** The archive entry's name. */
    QString InternalCode() const { return FInternalCodeAt < 0 ? FInternalCode : FID.mid(FInternalCodeAt); }

    void SetDescription(const QString &AShowTags, int APriority, const QString &ASearchKeys,
                        const QString &ADisplaySearchKey);
    /** As SetDescription, the words being read from the library's record AWordsAt when first
     *  asked for: a load makes no search text. */
    void SetPendingDescription(const QString &AShowTags, int APriority, int AWordsAt);

protected:
    QString FID;
    IIconAssetLib *FIconAssetLib = nullptr;
    QString FShowTags;
    int FPriority = 0;

private:
    void MakeSearchWords() const;
    /** FInternalCode holds the entry name from now on, whatever becomes of FID. */
    void KeepEntryName();
    // Made at first use, under the library's lock, while FWordsAt names the library's record.
    mutable QString FSearchKeys;
    mutable QString FDisplaySearchKey;
    mutable std::atomic<int> FWordsAt{-1};

protected:
    QString FInternalCode;
    /** Where the entry name starts in FID when FID ends with it (a glyph's ID); -1 when
     *  FInternalCode holds it. */
    qsizetype FInternalCodeAt = -1;
};

/** A PNG icon of the classic library. */
class TZorvIconAsset : public TZorvBaseIconAsset, public IZorvIconAsset
{
public:
    using TZorvBaseIconAsset::TZorvBaseIconAsset;
    /** Decoded on first use in the calling thread; null when the entry cannot be read or decoded
     *  (tried again at the next call). */
    QImage GetBitmap() override;
    /** A PNG copy in the temporary folder, written once and kept while its file exists;
     *  empty when the picture cannot be had or written. */
    QString GetURL() override;
    void Clear() override;
    void Assign(const TZorvBaseIconAsset &ASource) override;

private:
    QImage FBitmap;
    QString FURL;
};

/** A glyph of a vector library: an SVG document. */
class TZorvSvgAsset : public TZorvBaseIconAsset, public IZorvSvgAsset
{
public:
    using TZorvBaseIconAsset::TZorvBaseIconAsset;
    /** AValue is the entry name ("E904.svg"): the code is its base name read as hexadecimal
     *  (raises EHalvikError otherwise) and the ID the library's name + "_" + AValue. */
    void SetID(const QString &AValue) override;
    void SetEntryName(std::string_view AUtf8) override;
    void Clear() override;
    void Assign(const TZorvBaseIconAsset &ASource) override;

    int Code() const { return FCode; }
    /** The document as stored, extracted on first use; empty when it cannot be read. */
    QByteArray GetContents();
    /** The document without the root's size and view box. */
    QByteArray GetSvg();
    /** The stored document in a file of the temporary folder, written once. */
    QString GetURL();
    QByteArray GetSvgData() override { return GetContents(); }
    /** The glyph drawn ASide square at the device ratio ARatio in the one colour AColor, as a
     *  font's glyph takes its label's; kept by the library once drawn. Null when it does not
     *  draw. */
    QImage GetGlyph(int ASide, quint32 AColor, qreal ARatio = 1);

private:
    QByteArray FContents;
    QByteArray FSvg;
    int FCode = 0;
    QString FURL;
};

class IIconAssetLibOwner;

/** A library's icons in one block, made in place in index order and never moved (the groups,
 *  tags and pages hold their addresses): a load makes one allocation for all of them instead
 *  of one per icon, and frees them in one. */
template<typename T>
class TIconAssetStore
{
public:
    TIconAssetStore() = default;
    TIconAssetStore(const TIconAssetStore &) = delete;
    TIconAssetStore &operator=(const TIconAssetStore &) = delete;
    ~TIconAssetStore() { Clear(); }

    /** Drops every icon and makes room for exactly ACapacity. */
    void Reset(std::size_t ACapacity)
    {
        Clear();
        if (ACapacity == 0)
            return;
        FItems = static_cast<T *>(::operator new(ACapacity * sizeof(T), std::align_val_t(alignof(T))));
        FCapacity = ACapacity;
    }
    template<typename... A>
    T &Emplace(A &&...AArgs)
    {
        assert(FCount < FCapacity);
        T *item = new (FItems + FCount) T(std::forward<A>(AArgs)...);
        ++FCount;
        return *item;
    }
    /** Removes the last icon made (one whose making failed half-way). */
    void PopBack()
    {
        assert(FCount > 0);
        FItems[--FCount].~T();
    }
    void Clear()
    {
        // The last made goes first, as a list of owned icons would free them.
        while (FCount > 0)
            PopBack();
        if (FItems)
            ::operator delete(FItems, std::align_val_t(alignof(T)));
        FItems = nullptr;
        FCapacity = 0;
    }

    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    T &operator[](std::size_t AIndex) const { return FItems[AIndex]; }
    T &front() const { return FItems[0]; }
    T *begin() const { return FItems; }
    T *end() const { return FItems + FCount; }

private:
    T *FItems = nullptr;
    std::size_t FCount = 0;
    std::size_t FCapacity = 0;
};

/** One library file and its icons, T being TZorvIconAsset or TZorvSvgAsset. */
template<typename T>
class TIconAssetLib : public IIconAssetLib
{
public:
    /** AOwner hears of recent icons; may be null. */
    explicit TIconAssetLib(IIconAssetLibOwner *AOwner = nullptr) : FOwner(AOwner) {}
    ~TIconAssetLib() override;

    /** Reads the file and makes the assets; AChinese takes the Chinese tag titles and search
     *  words. Raises (and keeps no archive) for a bad file. */
    void LoadFromFile(const QString &AFileName, bool AChinese);

    QString GetLibName() const override { return FLibName; }
    void AddRecent(TZorvBaseIconAsset *AAsset) override;
    QByteArray CallLoadResource(TZorvBaseIconAsset *AAsset) override;
    QRecursiveMutex *LoadLock() override { return FLoadStrategy ? &FLoadStrategy->Lock() : nullptr; }
    void MakeSearchWords(int AAt, QString &ASearchKeys, QString &ADisplaySearchKey) const override;
    TIconGlyphRasters *GlyphRasters() override { return &FGlyphRasters; }

    const TIconAssetStore<T> &Assets() const { return FAssetList; }
    TIconChargeType ChargeType() const { return FChargeType; }
    TIconOwnerType OwnerType() const { return FOwnerType; }
    TIconSortType SortType() const { return FSortType; }

private:
    IIconAssetLibOwner *FOwner;
    TIconAssetStore<T> FAssetList;
    QString FLibName;
    TIconChargeType FChargeType = TIconChargeType::Unknown;
    TIconOwnerType FOwnerType = TIconOwnerType::Unknown;
    TIconSortType FSortType = TIconSortType::Unknown;
    std::unique_ptr<TIconLoadStrategy> FLoadStrategy;
    /** An icon's search lists as the index holds them, kept in FWordsText until asked for. */
    struct TWords
    {
        quint32 Zn = 0, ZnSize = 0, En = 0, EnSize = 0, Spell = 0, SpellSize = 0;
    };
    std::vector<TWords> FWords;
    std::string FWordsText;
    bool FChinese = false;
    TIconGlyphRasters FGlyphRasters;
};

/** The group that loaded a library, as the library reaches it. */
class IIconAssetLibOwner
{
public:
    virtual ~IIconAssetLibOwner() = default;
    virtual void AddRecent(TZorvBaseIconAsset *AAsset) = 0;
};

extern template class TIconAssetLib<TZorvIconAsset>;
extern template class TIconAssetLib<TZorvSvgAsset>;
