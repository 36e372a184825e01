/*
 * Loads the icon libraries of one folder and joins them into one exact-ID lookup, one ordered icon
 * list and one set of tags. LoadLibs drives it: check the files, drop the old load, read each
 * library, sort, map, then build the tags, which in turn bring back the recent icons. The
 * libraries own the icons, while the map, the list and the tags hold plain pointers into them, so
 * those must go before the libraries do.
 */
#include "UIconAssetLibGroup.h"

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cassert>

template<typename T>
TIconAssetLibGroup<T>::~TIconAssetLibGroup()
{
    // Must come first: it reads IDs and library names through the tags' pointers to icons that the
    // lines below free.
    SaveRecentAssets();
    FIconTags.reset();
    FAssetMaps.clear();
    FAllAssets.clear();
    while (!FLibList.empty())
        FLibList.pop_back();
}

template<typename T>
void TIconAssetLibGroup<T>::SetWorkerDir(const QString &ADirName)
{
    assert(!ADirName.isEmpty());
    FWorkerDir = ADirName;
}

template<typename T>
void TIconAssetLibGroup<T>::LoadLibs(const TLibNameCheck &ACheck)
{
    QStringList files;
    // Checked before ClearLibs, so a missing folder or file leaves the previous load in place.
    if (!CheckLibFiles(&files))
        throw EHalvikError(MessageTable[msgAssetIconDirectoryNotExist]);
    ClearLibs();
    try {
        for (const QString &name : files) {
            auto lib = std::make_unique<TIconAssetLib<T>>(this);
            lib->LoadFromFile(FWorkerDir + QLatin1Char('/') + name, FChinese);
            // The library is not in FLibList yet; if ACheck raises, the unique_ptr frees it and
            // the handler below drops those already added.
            if (ACheck)
                ACheck(*lib);
            FLibList.push_back(std::move(lib));
        }
        SortLibs();
        BuildAssetMap();
        DoCreateTags();
    } catch (...) {
        ClearLibs();
        throw;
    }
}

template<typename T>
bool TIconAssetLibGroup<T>::CheckLibFiles(QStringList *ALibraries) const
{
    if (FWorkerDir.isEmpty() || !QDir(FWorkerDir).exists())
        return false;
    for (const QString &name : FLoadFiles)
        if (!QFile::exists(FWorkerDir + QLatin1Char('/') + name + QStringLiteral(".zvi2")))
            return false;
    KnownLibraryFiles(ALibraries);
    return true;
}

template<typename T>
void TIconAssetLibGroup<T>::KnownLibraryFiles(QStringList *AKept) const
{
    // The libraries are the known files that are neither hidden nor special, by name ignoring
    // case (every known name ends ".zvi2"). Anything else in the folder is not loaded and not
    // removed: the folder may hold what someone else put there.
    const QDir dir(FWorkerDir);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase)) {
        const QString name = file.fileName();
        const bool known = std::any_of(FLoadFiles.cbegin(), FLoadFiles.cend(), [&](const QString &n) {
            // A suffix match: with "Base" required, "base.zvi2" and "MyBase.zvi2" are taken,
            // "Base2.zvi2" is not.
            return name.endsWith(n + QStringLiteral(".zvi2"), Qt::CaseInsensitive);
        });
        if (known && AKept && !file.isHidden() && file.isFile())
            AKept->append(name);
    }
}

template<typename T>
void TIconAssetLibGroup<T>::ClearLibs()
{
    FAssetMaps.clear();
    FAllAssets.clear();
    FIconTags.reset();
    while (!FLibList.empty())
        FLibList.pop_back();
}

template<typename T>
void TIconAssetLibGroup<T>::SortLibs()
{
    // Moves the matches in front of the rest from index from on, keeping the order within both
    // parts, and returns how many matched.
    auto toFront = [this](auto pred, std::ptrdiff_t from) {
        std::stable_partition(FLibList.begin() + from, FLibList.end(), [&](const auto &l) { return pred(*l); });
        return std::count_if(FLibList.begin() + from, FLibList.end(), [&](const auto &l) { return pred(*l); });
    };
    // The weakest criterion runs first, as later stable passes keep its order among equals. System
    // A, top B, most-top C and system top D become A D B C, then C A D B, then C D B A; the last
    // pass starts at 1, past C.
    toFront([](const TIconAssetLib<T> &l) { return l.OwnerType() == TIconOwnerType::CtSystem; }, 0);
    const auto mostTop = toFront([](const TIconAssetLib<T> &l) { return l.SortType() == TIconSortType::StMostTop; }, 0);
    toFront([](const TIconAssetLib<T> &l) { return l.SortType() == TIconSortType::StTop; }, mostTop);
}

template<typename T>
void TIconAssetLibGroup<T>::BuildAssetMap()
{
    FAssetMaps.clear();
    FAllAssets.clear();
    qsizetype count = 0;
    for (const auto &lib : FLibList)
        count += qsizetype(lib->Assets().size());
    FAssetMaps.reserve(count);
    FAllAssets.reserve(count);
    for (const auto &lib : FLibList) {
        for (T &asset : lib->Assets()) {
            // One look-up per icon; a doubled ID fails the whole load, which empties the map.
            T *&slot = FAssetMaps[asset.ID()];
            // A new key starts with a null pointer, so a non-null slot means the ID was met
            // before.
            if (slot)
                throw EHalvikError(FormatMsg(msgAssetIconInTwoLibraries, {asset.ID()}));
            slot = &asset;
            FAllAssets.append(&asset);
        }
    }
}

template<typename T>
void TIconAssetLibGroup<T>::DoCreateTags()
{
    QList<TZorvBaseIconAsset *> all;
    all.reserve(FAllAssets.size());
    for (T *a : FAllAssets)
        all.append(a);
    // FIconTags is set before LoadTags runs, because the callback's LoadRecentAssets returns at
    // once while it is null.
    FIconTags = std::make_unique<TIconTags>();
    FIconTags->LoadTags(all, [this] { LoadRecentAssets(); });
}

template<typename T>
void TIconAssetLibGroup<T>::LoadRecentAssets()
{
    if (!FIconTags || FRecentFilename.isEmpty())
        return;
    QList<TIconRecentData> list;
    TIconRecentImp(FRecentFilename).LoadRecent(list);
    // IDs that no loaded icon has are skipped; appending keeps the order of the file.
    for (const TIconRecentData &d : list)
        if (T *asset = FindAsset(d.ID))
            FIconTags->GetRecent()->List.append(asset);
}

template<typename T>
void TIconAssetLibGroup<T>::SaveRecentAssets() const
{
    // After a failed load there are no tags, so the saved list is not overwritten with an empty
    // one.
    if (!FIconTags || FRecentFilename.isEmpty())
        return;
    QList<TIconRecentData> list;
    for (TZorvBaseIconAsset *a : FIconTags->GetRecent()->List)
        list.append({a->ID(), a->GetLibName()});
    TIconRecentImp(FRecentFilename).SaveRecent(list);
}

template<typename T>
T *TIconAssetLibGroup<T>::FindAsset(const QString &AKey) const
{
    if (AKey.isEmpty())
        return nullptr;
    return FAssetMaps.value(AKey, nullptr);
}

template<typename T>
void TIconAssetLibGroup<T>::AddRecent(TZorvBaseIconAsset *AAsset)
{
    if (FIconTags && AAsset)
        FIconTags->AddRecent(AAsset);
}

// The member bodies are visible only here, so a group of another icon type needs its own line to
// link.
template class TIconAssetLibGroup<TZorvIconAsset>;
template class TIconAssetLibGroup<TZorvSvgAsset>;
