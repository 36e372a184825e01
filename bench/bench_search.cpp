#include "BenchSupport.h"

#include <controls/VaskSearchEdit.h>

#include <foundation/ComSearchInterface.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

class TEntry : public ISearchData
{
public:
    explicit TEntry(const QString &text) : FText(text), FLower(SearchLowerCase(text)) {}
    QString GetMatchContent() const override { return FText; }
    QString GetDisplayName() const override { return FText; }
    QString GetKey() const override { return FText; }
    QImage GetBitmap() const override { return QImage(); }
    const QString &GetLowerMatchContent() const override { return FLower; }

private:
    QString FText;
    QString FLower;
};

class TAdapter : public ISearchDataAdapter
{
public:
    int GetCount() const override { return int(Entries.size()); }
    ISearchData *GetItem(int i) const override { return Entries[size_t(i)].get(); }
    std::vector<std::unique_ptr<TEntry>> Entries;
};

/** 100,000 entries of 30 characters, mixed case, a few of them holding the key. */
struct TData
{
    TData()
    {
        std::mt19937 rng(7);
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
        for (int i = 0; i < 100000; ++i) {
            QString s;
            s.reserve(30);
            for (int k = 0; k < 30; ++k)
                s += letters.at(int(rng() % letters.size()));
            if (i % 997 == 0)
                s.replace(10, 6, QStringLiteral("Button"));
            Adapter.Entries.push_back(std::make_unique<TEntry>(s));
            Lower << SearchLowerCase(s);
        }
    }
    TAdapter Adapter;
    QStringList Lower;
};

TData &Data()
{
    static TData data;
    return data;
}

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
