/*
 * Times a case-insensitive search over 100,000 strings in two ways: through the search edit and
 * its adapter, and by a plain substring scan. Both read the same entries, built on first use; the
 * scan gets copies lowered beforehand, while the edit works from the adapter's items. The main
 * function runs both and prints their ratio.
 */
#include "BenchSupport.h"

#include <controls/VaskSearchEdit.h>

#include <foundation/ComSearchInterface.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

/** 100,000 entries of 30 characters, mixed case, a few of them holding the key. */
struct TData
{
    TData()
    {
        // The fixed seed gives the same entries on every run, so results can be compared.
        std::mt19937 rng(7);
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
        for (int i = 0; i < 100000; ++i) {
            QString s;
            s.reserve(30);
            for (int k = 0; k < 30; ++k)
                s += letters.at(int(rng() % letters.size()));
            // Entries 0, 997, 1994 and so on up to 99,700 get the word, 101 in all. Six characters
            // replace six, so the length stays 30.
            if (i % 997 == 0)
                s.replace(10, 6, QStringLiteral("Button"));
            Adapter.Add(std::make_unique<TSearchDataItem>(s));
            Lower << SearchLowerCase(s);
        }
    }
    TSearchDataList Adapter;
    QStringList Lower;
};

TData &Data()
{
    static TData data;
    return data;
}

// Upper case, while the entries hold "Button": only a search that ignores case finds them.
const QString Key = QStringLiteral("BUTTON");

void BM_SearchEdit(benchmark::State &state)
{
    TVaskSearchEdit edit;
    edit.SetAdapter(&Data().Adapter);
    edit.setText(Key);
    for (auto _ : state) {
        edit.DoSearch();
        benchmark::DoNotOptimize(edit.SearchResults().size());
    }
}
BENCHMARK(BM_SearchEdit);

void BM_PlainScan(benchmark::State &state)
{
    const QStringList &lower = Data().Lower;
    for (auto _ : state) {
        // The key is lowered inside the loop, so its cost counts as part of each search.
        const QString key = SearchLowerCase(Key.trimmed());
        QList<int> hits;
        for (int i = 0; i < lower.size(); ++i)
            if (lower.at(i).contains(key))
                hits << i;
        benchmark::DoNotOptimize(hits.size());
    }
}
BENCHMARK(BM_PlainScan);

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("search_vs_scan", "BM_SearchEdit", "BM_PlainScan");
    benchmark::Shutdown();
    return 0;
}
