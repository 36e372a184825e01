/*
 * Sorts icons into tags by title and keeps the recently used ones in a small XML file. Loading
 * fills one tag with every icon and one tag per title, orders the latter, and then lists them
 * behind the two fixed tags. The recent file stores pairs of ID and library name, and saving
 * merges the new list with what the file already holds.
 */
#include "UIconTags.h"

#include "UIconAssetLib.h"

#include <foundation/UMessageTable.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pugixml.hpp>

#include <algorithm>
#include <cassert>
#include <string>

TIconTagSource *TIconTags::GetCurrent()
{
    // Null stands for "nothing chosen", the state LoadTags restores, and falls back to the tag of
    // all icons.
    if (!FCurrentTag)
        FCurrentTag = &FAllTag;
    return FCurrentTag;
}

void TIconTags::SetCurrent(TIconTagSource *ACurrent)
{
    // Null or a tag that is not shown leaves the current choice as it is.
    if (ACurrent && FShowTags.contains(ACurrent))
        FCurrentTag = ACurrent;
}

void TIconTags::LoadTags(const QList<TZorvBaseIconAsset *> &AAssets, const std::function<void()> &AProc)
{
    FCurrentTag = nullptr;
    // The lists are added to, not cleared, so a second call extends the tags of the first.
    FAllTag.List.reserve(FAllTag.List.size() + AAssets.size());
    TIconTagSource *last = nullptr;
    for (TZorvBaseIconAsset *asset : AAssets) {
        FAllTag.List.append(asset);
        // Icons come group by group: the previous icon's tag is nearly always this one's.
        if (last && last->Title == asset->ShowTags()) {
            last->List.append(asset);
            last->Priority = std::max(last->Priority, asset->Priority());
            continue;
        }
        // Needed when a title comes back after another one, as in A, B, A.
        auto it = std::find_if(FMaps.begin(), FMaps.end(),
                               [&](const auto &t) { return t->Title == asset->ShowTags(); });
        TIconTagSource *tag = nullptr;
        if (it == FMaps.end()) {
            // Each tag has its own allocation, so the pointers in last and FShowTags survive
            // growth and sorting of FMaps.
            FMaps.push_back(std::make_unique<TIconTagSource>());
            tag = FMaps.back().get();
            tag->Title = asset->ShowTags();
            // Starting from the first icon keeps the tag's default out of the maximum; icons of 2,
            // 5 and 3 give 5.
            tag->Priority = asset->Priority();
        } else {
            tag = it->get();
        }
        tag->List.append(asset);
        tag->Priority = std::max(tag->Priority, asset->Priority());
        last = tag;
    }
    // Higher priority comes first. Equal ones go by title in code unit order, so "Zoo" precedes
    // "apple".
    std::stable_sort(FMaps.begin(), FMaps.end(), [](const auto &l, const auto &r) {
        if (l->Priority != r->Priority)
            return l->Priority > r->Priority;
        return QStringView(l->Title).compare(QStringView(r->Title), Qt::CaseSensitive) < 0;
    });
    // Runs on the sorted tags, while FShowTags still holds the earlier list.
    if (AProc)
        AProc();
    FShowTags = {&FAllTag, &FRecentTag};
    for (const auto &t : FMaps)
        FShowTags.append(t.get());
    FAllTag.Title = MessageTable[msgAll];
    FRecentTag.Title = MessageTable[msgRecent];
    FOtherTag.Title = MessageTable[msgOthers];
}

void TIconTags::AddRecent(TZorvBaseIconAsset *AAsset)
{
    // Removing first keeps an icon from appearing twice: adding C to A, B, C gives C, A, B.
    FRecentTag.List.removeAll(AAsset);
    FRecentTag.List.prepend(AAsset);
}

// ---------------------------------------------------------------------------

namespace {

// Appends to AList, and leaves it untouched when it returns false.
bool ReadRecentFile(const QString &AFilename, QList<TIconRecentData> &AList)
{
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(1024 * 1024);
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())) || !doc.document_element())
        return false;
    for (pugi::xml_node n : doc.document_element().children()) {
        if (n.type() != pugi::node_element)
            continue;
        AList.append({QString::fromUtf8(n.attribute("ID").value()), QString::fromUtf8(n.attribute("libName").value())});
    }
    return true;
}

} // namespace

TIconRecentImp::TIconRecentImp(const QString &AFilename) : FFilename(AFilename)
{
    assert(!AFilename.isEmpty());
}

void TIconRecentImp::LoadRecent(QList<TIconRecentData> &AList) const
{
    // No file leaves the caller's list alone, whereas an unreadable one empties it.
    if (!QFileInfo::exists(FFilename))
        return;
    AList.clear();
    if (!ReadRecentFile(FFilename, AList))
        AList.clear();
}

void TIconRecentImp::SaveRecent(const QList<TIconRecentData> &AList) const
{
    QList<TIconRecentData> list = AList;
    QList<TIconRecentData> inFile;
    if (QFileInfo::exists(FFilename))
        ReadRecentFile(FFilename, inFile);
    // The new entries stay in front: A, B saved over a file of B, C gives A, B, C. The cut to
    // MaxRecent below then drops from the end, where the file's entries are.
    for (const TIconRecentData &d : inFile)
        if (!list.contains(d))
            list.append(d);
    if (list.size() > MaxRecent)
        list.resize(MaxRecent);
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("Assets");
    for (const TIconRecentData &d : list) {
        pugi::xml_node n = root.append_child("Asset");
        // pugixml copies the value, so the temporary string may end with the statement.
        n.append_attribute("libName") = d.LibName.toStdString().c_str();
        n.append_attribute("ID") = d.ID.toStdString().c_str();
    }
    struct TWriter : pugi::xml_writer
    {
        std::string Out;
        void write(const void *AData, size_t ASize) override { Out.append(static_cast<const char *>(AData), ASize); }
    } w;
    doc.save(w, "  ", pugi::format_indent, pugi::encoding_utf8);
    // A save that fails keeps the old file rather than losing every recent icon.
    QDir().mkpath(QFileInfo(FFilename).absolutePath());
    // QSaveFile creates no folders, hence the path made first. It writes to a temporary file that
    // replaces the target only on commit().
    QSaveFile out(FFilename);
    if (out.open(QIODevice::WriteOnly) && out.write(w.Out.data(), qint64(w.Out.size())) == qint64(w.Out.size()))
        out.commit();
    else
        out.cancelWriting();
}
