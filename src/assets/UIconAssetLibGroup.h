#pragma once

#include "UIconAssetLib.h"
#include "UIconTags.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

/**
 * Every library of one kind, from one folder: the folder must hold the
 * required files (foreign files are deleted, extra ".zvi2" files whose names
 * end like a required one are loaded too); libraries are ordered (most-top,
 * then top, then the rest; system ones first within each), and one map finds
 * an icon by its exact ID. Every load replaces everything, tags included; a
 * failed load leaves the group empty. The recent icons are written when the
 * group goes.
 */
template<typename T>
class TIconAssetLibGroup : public IIconAssetLibOwner
{
public:
    /** Runs on each library right after it is read; raises to refuse it. */
    using TLibNameCheck = std::function<void(const TIconAssetLib<T> &ALib)>;
    TIconAssetLibGroup() = default;
    ~TIconAssetLibGroup() override;
    TIconAssetLibGroup(const TIconAssetLibGroup &) = delete;
    TIconAssetLibGroup &operator=(const TIconAssetLibGroup &) = delete;

    void SetWorkerDir(const QString &ADirName);
    void SetLoadFiles(const QStringList &AFiles) { FLoadFiles = AFiles; }
    void SetRecentFilename(const QString &AFilename) { FRecentFilename = AFilename; }
    /** Chinese tag titles and search words (taken at the next load). */
    void SetChinese(bool AValue) { FChinese = AValue; }

    /** Raises EHalvikError "Icon resource directory lost." (nothing deleted, nothing changed)
     *  when the folder or a required file is missing; otherwise loads every library, calling
     *  ACheck with each library right after it is read. Any later error empties the group
     *  and propagates. */
    void LoadLibs(const TLibNameCheck &ACheck = {});
    /** Null for an empty key or one no icon has (exact, case-sensitive). */
    T *FindAsset(const QString &AKey) const;
    const QList<T *> &GetAllAssets() const { return FAllAssets; }
    /** Null before the first load. */
    TIconTags *GetIconTags() const { return FIconTags.get(); }
    const std::vector<std::unique_ptr<TIconAssetLib<T>>> &Libs() const { return FLibList; }

    void AddRecent(TZorvBaseIconAsset *AAsset) override;
    /** Writes the recent icons now (the destructor does as well). */
    void SaveRecentAssets() const;

    /** False when the folder or a required file is missing; else gives in ALibraries the
     *  libraries to load (KnownLibraryFiles). Nothing in the folder is removed. */
    bool CheckLibFiles(QStringList *ALibraries = nullptr) const;
    /** AKept receives the folder's files that a required name ends (ignoring case), neither
     *  hidden nor special, by name ignoring case. Other files are left as they are. */
    void KnownLibraryFiles(QStringList *AKept = nullptr) const;

private:
    void ClearLibs();
    void SortLibs();
    void BuildAssetMap();
    void DoCreateTags();
    void LoadRecentAssets();

    std::vector<std::unique_ptr<TIconAssetLib<T>>> FLibList;
    QHash<QString, T *> FAssetMaps;
    QList<T *> FAllAssets;
    QString FWorkerDir;
    QStringList FLoadFiles;
    std::unique_ptr<TIconTags> FIconTags;
    QString FRecentFilename;
    bool FChinese = false;
};

extern template class TIconAssetLibGroup<TZorvIconAsset>;
extern template class TIconAssetLibGroup<TZorvSvgAsset>;
