// Opening, loading and saving a large generated project against the raw
// libraries doing the same core work: zlib inflate/deflate and pugixml parse.

#include "BenchProject.h"
#include "BenchSupport.h"

#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <pugixml.hpp>
#include <zlib.h>

#include <memory>
#include <vector>

namespace {

using namespace zvbench;

struct TProject
{
    QByteArray Container;
    QByteArray IndexDeflated;
    QList<QByteArray> PagesDeflated;
    QList<QByteArray> Pages;
    QByteArray Index;
};

QByteArray Deflate(const QByteArray &data)
{
    z_stream s{};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(data.size()))), Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(int(s.total_out));
    deflateEnd(&s);
    return out;
}

QByteArray Inflate(const QByteArray &data, qsizetype size)
{
    z_stream s{};
    inflateInit2(&s, -15);
    QByteArray out(size, Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return out;
}

const TProject &Project()
{
    static TProject p = [] {
        TProject r;
        const QByteArray index = BenchIndexXml();
        r.Index = index;
        r.IndexDeflated = Deflate(index);

        QBuffer buf(&r.Container);
        buf.open(QIODevice::ReadWrite);
        TZipFileEx zip;
        zip.Open(&buf, zmWrite);
        for (int i = 0; i < kPages; ++i) {
            r.Pages.append(PageXml(i));
            r.PagesDeflated.append(Deflate(r.Pages.last()));
            zip.Add(r.Pages.last(), QStringLiteral("ZBX/") + PageId(i) + QStringLiteral(".zbx"));
        }
        zip.Add(index, QStringLiteral("Main.zvk"));
        zip.Add(QByteArray("\xEF\xBB\xBF<LinkSources version=\"1.02\" />"), QStringLiteral("Config/ComLinkSource.xml"));
        zip.Close();
        return r;
    }();
    return p;
}

/** Opens the benchmark project read-only, from memory, and hands it to AUse. */
template <typename F>
void OpenProjectThen(F &&AUse)
{
    QByteArray bytes = Project().Container;
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    TZorvDocument doc;
    doc.Open(&buf, omRead, QString());
    AUse(doc);
}

void BM_OpenProject(benchmark::State &state)
{
    Project();
    for (auto _ : state) {
        // Opening leaves the page tree in the index until something asks
        // for it; BM_OpenProjectAndTree below measures that first use.
        OpenProjectThen([](TZorvDocument &doc) { benchmark::DoNotOptimize(doc.ProjectParam().Title); });
    }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

void BM_OpenProjectAndTree(benchmark::State &state)
{
    Project();
    for (auto _ : state)
        OpenProjectThen([](TZorvDocument &doc) { benchmark::DoNotOptimize(doc.GetAllPageCount()); });
}
BENCHMARK(BM_OpenProjectAndTree)->Unit(benchmark::kMillisecond);

void BM_RawIndexParse(benchmark::State &state)
{
    const TProject &p = Project();
    for (auto _ : state) {
        const QByteArray xml = Inflate(p.IndexDeflated, p.Index.size());
        pugi::xml_document doc;
        doc.load_buffer(xml.constData(), size_t(xml.size()));
        benchmark::DoNotOptimize(doc.first_child());
    }
}
BENCHMARK(BM_RawIndexParse)->Unit(benchmark::kMillisecond);

// The four loading benchmarks below each load once before timing. The first
// load of a process touches ~135 MB of memory it never had, and on a virtual
// machine the time that takes swings from 10 ms to well over a second between
// identical runs; after it, the figures measure the loading code and the raw
// libraries rather than the host.
template <typename F>
void TimeLoads(benchmark::State &state, F &&loadOnce)
{
    loadOnce();
    for (auto _ : state)
        state.SetIterationTime(double(loadOnce()) / 1e9);
}

/** Opens the benchmark project; only what ALoad does is timed (ns). */
template <typename F>
qint64 OpenAndTime(F &&ALoad)
{
    qint64 ns = 0;
    OpenProjectThen([&](TZorvDocument &doc) {
        const QList<TZorvPage *> pages = doc.GetAllPages();
        // Only the loading counts: opening and the tree have their own benchmarks.
        QElapsedTimer timer;
        timer.start();
        ALoad(doc, pages);
        ns = timer.nsecsElapsed();
        benchmark::DoNotOptimize(pages.last()->IsLoaded());
    });
    return ns;
}

void BM_LoadAllPages(benchmark::State &state)
{
    TimeLoads(state, [] {
        return OpenAndTime([](TZorvDocument &, const QList<TZorvPage *> &pages) {
            for (TZorvPage *page : pages)
                page->LoadPage();
        });
    });
}
BENCHMARK(BM_LoadAllPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// For reading the figure above: the document's own way to load many pages,
// which expands and parses them on worker threads.
void BM_LoadAllPagesAtOnce(benchmark::State &state)
{
    TimeLoads(state, [] {
        return OpenAndTime([](TZorvDocument &doc, const QList<TZorvPage *> &) { doc.LoadAllPages(); });
    });
}
BENCHMARK(BM_LoadAllPagesAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_RawLoadAllPages(benchmark::State &state)
{
    const TProject &p = Project();
    TimeLoads(state, [&p] {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kPages; ++i) {
            const QByteArray xml = Inflate(p.PagesDeflated[i], p.Pages[i].size());
            pugi::xml_document doc;
            doc.load_buffer(xml.constData(), size_t(xml.size()));
            benchmark::DoNotOptimize(doc.first_child());
        }
        return timer.nsecsElapsed();
    });
}
BENCHMARK(BM_RawLoadAllPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// For reading the figure above, not a target: the same raw work, but every
// parsed page is kept until all are loaded, as a document that loads them
// must. The discarding baseline reuses one page's memory a thousand times.
void BM_RawLoadAllPagesKept(benchmark::State &state)
{
    const TProject &p = Project();
    TimeLoads(state, [&p] {
        std::vector<QByteArray> texts;
        std::vector<std::unique_ptr<pugi::xml_document>> docs;
        texts.reserve(kPages);
        docs.reserve(kPages);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kPages; ++i) {
            texts.push_back(Inflate(p.PagesDeflated[i], p.Pages[i].size()));
            docs.push_back(std::make_unique<pugi::xml_document>());
            docs.back()->load_buffer_inplace(texts.back().data(), size_t(texts.back().size()));
            benchmark::DoNotOptimize(docs.back()->first_child());
        }
        return timer.nsecsElapsed();
    });
}
BENCHMARK(BM_RawLoadAllPagesKept)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_SaveOnePage(benchmark::State &state)
{
    const TProject &p = Project();
    QByteArray bytes = p.Container;
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadWrite);
    TZorvDocument doc;
    doc.Open(&buf, omReadWrite, QString());
    TZorvPage *page = doc.GetAllPages().at(kPages / 2);
    page->LoadPage();
    for (auto _ : state) {
        page->SetIsModified(true);
        buf.seek(0);
        doc.Write(&buf, false, true);
    }
}
BENCHMARK(BM_SaveOnePage)->Unit(benchmark::kMillisecond);

void BM_RawDeflateOnePage(benchmark::State &state)
{
    const TProject &p = Project();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Deflate(p.Pages[kPages / 2]));
        benchmark::DoNotOptimize(Deflate(p.Index));
    }
}
BENCHMARK(BM_RawDeflateOnePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    QCoreApplication app(argc, argv);
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("open_vs_index_parse", "BM_OpenProject", "BM_RawIndexParse");
    reporter.PrintRatio("load_all_pages_vs_raw", "BM_LoadAllPages/iterations:3/manual_time", "BM_RawLoadAllPages/iterations:3/manual_time");
    reporter.PrintRatio("save_one_page_vs_raw", "BM_SaveOnePage", "BM_RawDeflateOnePage");
    // Informational: loading with worker threads, and the load against raw
    // work that keeps what it parsed.
    reporter.PrintRatio("load_all_pages_at_once_vs_raw", "BM_LoadAllPagesAtOnce/iterations:3/manual_time",
                        "BM_RawLoadAllPages/iterations:3/manual_time");
    // Informational: opening and building the whole page tree at once.
    reporter.PrintRatio("open_and_tree_vs_index_parse", "BM_OpenProjectAndTree", "BM_RawIndexParse");
    reporter.PrintRatio("load_all_pages_vs_raw_kept", "BM_LoadAllPages/iterations:3/manual_time",
                        "BM_RawLoadAllPagesKept/iterations:3/manual_time");
    ReleaseFactoryInstance();
    return 0;
}
