/*
 * Finds the texts that contain a key, by scanning an adapter's entries or through an index that
 * Build fills and Find reads. Characters are compared exactly, so key and texts must both be
 * folded beforehand, as SearchLowerCase does.
 */
#include "ComSearchInterface.h"

QString SearchLowerCase(const QString &AText)
{
    QString r = AText;
    // data() detaches the copy, so the loop can write in place without touching AText.
    char16_t *p = reinterpret_cast<char16_t *>(r.data());
    for (qsizetype i = 0, n = r.size(); i < n; ++i)
        if (p[i] >= u'A' && p[i] <= u'Z')
            p[i] = char16_t(p[i] + 32);
    return r;
}

QList<ISearchData *> ISearchDataAdapter::FindEntries(const QString &ALowerKey) const
{
    QList<ISearchData *> found;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        ISearchData *entry = GetItem(i);
        if (entry && entry->GetLowerMatchContent().contains(ALowerKey))
            found << entry;
    }
    return found;
}

// ---------------------------------------------------------------------------

void TSearchTextIndex::Build(const QList<QString> &ATexts)
{
    Clear();
    FTexts = ATexts;
    FRuns.reserve(FTexts.size() * 4);
    for (int i = 0; i < int(FTexts.size()); ++i) {
        const QString &text = FTexts.at(i);
        const QChar *p = text.constData();
        for (qsizetype at = 0, last = text.size() - 3; at <= last; ++at) {
            // Texts come in ascending order, so checking the last position is enough to list a
            // text once, even for "aaaa", which holds "aaa" twice.
            std::vector<int> &texts = FRuns[Run(p + at)];
            if (texts.empty() || texts.back() != i)
                texts.push_back(i);
        }
    }
    FBuilt = true;
}

void TSearchTextIndex::Clear()
{
    FTexts.clear();
    FRuns.clear();
    FBuilt = false;
}

QList<int> TSearchTextIndex::Find(QStringView AKey) const
{
    QList<int> found;
    const int count = int(FTexts.size());
    if (AKey.size() < 3) {
        for (int i = 0; i < count; ++i)
            if (QStringView(FTexts.at(i)).contains(AKey))
                found << i;
        return found;
    }
    // The rarest run of the key names every text that can hold it.
    const std::vector<int> *fewest = nullptr;
    for (qsizetype at = 0, last = AKey.size() - 3; at <= last; ++at) {
        const auto it = FRuns.constFind(Run(AKey.data() + at));
        // A run found in no text rules out the whole key.
        if (it == FRuns.cend())
            return found;
        if (!fewest || it->size() < fewest->size())
            fewest = &*it;
    }
    found.reserve(qsizetype(fewest->size()));
    // A three-character key is its own run and needs no check. A longer one does: "abcxbcd" holds
    // both runs of "abcd" but not the key.
    for (const int i : *fewest)
        if (AKey.size() == 3 || QStringView(FTexts.at(i)).contains(AKey))
            found << i;
    return found;
}
