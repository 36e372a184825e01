#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TZorvBaseIconAsset;

/** One tag of the icon panel and its icons (not owned), in the order they were added. */
struct TIconTagSource
{
    QString Title;
    int Priority = 0;
    QList<TZorvBaseIconAsset *> List;
};

/**
 * The tags of one library group: "All", "Recent" and one per group title,
 * sorted by priority (highest first), then by title in code-unit order.
 */
class TIconTags
{
public:
    TIconTagSource *GetAll() { return &FAllTag; }
    TIconTagSource *GetRecent() { return &FRecentTag; }
    TIconTagSource *GetOther() { return &FOtherTag; }
    /** All, Recent, then the group tags. */
    const QList<TIconTagSource *> &GetTags() const { return FShowTags; }
    /** The shown tag the panel lists; the all tag until another is chosen. */
    TIconTagSource *GetCurrent();
    /** Only a shown tag is taken. */
    void SetCurrent(TIconTagSource *ACurrent);
    /** Builds the tags from the group's icons once, on a fresh set; AProc (may be empty) runs
     *  after the group tags are sorted, to fill the recent tag. */
    void LoadTags(const QList<TZorvBaseIconAsset *> &AAssets, const std::function<void()> &AProc);
    /** Moves (or puts) the icon to the front of the recent tag; no limit in memory. */
    void AddRecent(TZorvBaseIconAsset *AAsset);

private:
    TIconTagSource FAllTag, FRecentTag, FOtherTag;
    TIconTagSource *FCurrentTag = nullptr;
    std::vector<std::unique_ptr<TIconTagSource>> FMaps;
    QList<TIconTagSource *> FShowTags;
};

/** One recent icon as its file keeps it. */
struct TIconRecentData
{
    QString ID;
    QString LibName;
    bool operator==(const TIconRecentData &o) const { return ID == o.ID && LibName == o.LibName; }
};

/**
 * A group's recent-icons file: root "Assets", one "Asset" (attributes
 * "libName", "ID") per icon, newest first, at most 40.
 */
class TIconRecentImp
{
public:
    static constexpr int MaxRecent = 40;
    explicit TIconRecentImp(const QString &AFilename);
    /** A missing file leaves AList alone; an unreadable one gives an empty list. */
    void LoadRecent(QList<TIconRecentData> &AList) const;
    /** AList, then the file's entries it does not hold, cut at 40. A file that cannot be
     *  written keeps its old content. Never raises. */
    void SaveRecent(const QList<TIconRecentData> &AList) const;

private:
    QString FFilename;
};
