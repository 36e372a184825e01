// The icon libraries: a ".zvi2" archive loaded as both kinds of library
// folder would load it, every icon taken out and decoded; and a recent-icons
// file read, written and read again.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <assets/UIconAssetLibGroup.h>
#include <assets/UIconTags.h>
#include <foundation/HalvikError.h>

#include <QSet>

using namespace zvfuzz;

namespace {

template<typename T>
void TakeOut(T *AAsset);

template<>
void TakeOut(TZorvIconAsset *AAsset)
{
    (void)AAsset->GetBitmap();
}

template<>
void TakeOut(TZorvSvgAsset *AAsset)
{
    (void)AAsset->GetSvg();
}

/** The bytes as the one required library of a folder. */
template<typename T>
void LoadAsGroup(const QByteArray &ABytes, const QString &AName)
{
    const QString dir = Scratch(AName);
    WriteFile(dir + QStringLiteral("/lib.zvi2"), ABytes);
    TIconAssetLibGroup<T> group;
    group.SetWorkerDir(dir);
    group.SetLoadFiles({QStringLiteral("lib")});
    try {
        group.LoadLibs();
    } catch (const EZvException &) {
        Check(group.GetAllAssets().isEmpty() && group.Libs().empty(), "a failed load leaves no library");
        return;
    }
    QSet<QString> ids;
    for (T *a : group.GetAllAssets()) {
        Check(group.FindAsset(a->ID()) == a, "every icon is found by its ID");
        ids.insert(a->ID());
        TakeOut(a);
    }
    Check(ids.size() == group.GetAllAssets().size(), "icon IDs are unique");
}

} // namespace

int ZvFuzz_icon_library(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray bytes = Bytes(data, size);
    LoadAsGroup<TZorvIconAsset>(bytes, QStringLiteral("png"));
    LoadAsGroup<TZorvSvgAsset>(bytes, QStringLiteral("svg"));
    return 0;
}

int ZvFuzz_icon_recent(const uint8_t *data, size_t size)
{
    SetUp();
    const QString dir = Scratch(QStringLiteral("recent"));
    const QString file = dir + QStringLiteral("/svg_icon.xml");
    WriteFile(file, Bytes(data, size));
    const TIconRecentImp recent(file);
    QList<TIconRecentData> first;
    recent.LoadRecent(first);
    // Written to a file of its own: what the first read gave, cut at forty.
    const QString again = dir + QStringLiteral("/again.xml");
    const TIconRecentImp copy(again);
    copy.SaveRecent(first);
    QList<TIconRecentData> second;
    copy.LoadRecent(second);
    Check(second.size() <= TIconRecentImp::MaxRecent, "at most forty recent icons are written");
    Check(second == first.mid(0, TIconRecentImp::MaxRecent), "a recent-icons file reads back as it was written");
    return 0;
}
