// Upgrading old pages against the raw cost of reading them: 200 generated pages
// of format "2.1" go through the whole chain to "4.6"; the baseline parses the
// same pages with pugixml and walks every tree once per step of the chain.
#include "BenchSupport.h"

#include <document/UComDataUpdate.h>
#include <document/UComDataUpdateServices.h>

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kPages = 200;
constexpr int kControlsPerPage = 60;

const char *const kKinds[] = {"Button", "Label", "Shape", "Canvas", "TextInput", "CheckBoxGroup",
                              "RadioButtonGroup", "Image", "List", "Tree", "ProgressBar", "Panel"};

QByteArray OldControl(int page, int i)
{
    const char *kind = kKinds[(page + i) % (sizeof(kKinds) / sizeof(kKinds[0]))];
    QByteArray c;
    c += "<control controlID=\"" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1()
         + "\" controlTypeID=\"" + kind + "\" caption=\"Item " + QByteArray::number(i) + "\" x=\""
         + QByteArray::number(i * 3) + "\" y=\"" + QByteArray::number(i * 7) + "\" w=\"120\" h=\"40\">";
    c += "<controlProperties>";
    c += "<text>Text of item " + QByteArray::number(i) + "\nsecond line</text>";
    c += "<textColor>255</textColor><textAlpha>0.8</textAlpha><textSize>14</textSize>";
    c += "<textFontFamily>Arial</textFontFamily><textStyles bold=\"fsBold\"/>";
    c += "<backgroundColor>16777215</backgroundColor><backgroundAlpha>1</backgroundAlpha>";
    c += "<borderColor>4473924</borderColor><borderAlpha>1</borderAlpha><opacity>1</opacity>";
    c += "<links animate=\"" + QByteArray::number(i % 7) + "\"><link targetPageID=\"P" + QByteArray::number(i)
         + "\"/></links>";
    c += "<interactiveData><entry title=\"On click\"><events title=\"Show\"><event eventType=\"atClick\"/>"
         "</events></entry></interactiveData>";
    if (std::strcmp(kind, "Panel") == 0) {
        c += "<groupChildrenDescriptors>";
        for (int k = 0; k < 3; ++k)
            c += "<control controlID=\"" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1()
                 + "\" controlTypeID=\"Label\" w=\"20\" h=\"10\"><controlProperties><text>inner</text>"
                   "</controlProperties></control>";
        c += "</groupChildrenDescriptors>";
    }
    c += "</controlProperties></control>";
    return c;
}

const std::vector<QByteArray> &Pages()
{
    static const std::vector<QByteArray> pages = [] {
        std::vector<QByteArray> out;
        for (int p = 0; p < kPages; ++p) {
            QByteArray page = "<zizaze version=\"2.1\" platform=\"MtMobile\"><param/><controls>";
            for (int i = 0; i < kControlsPerPage; ++i)
                page += OldControl(p, i);
            page += "</controls></zizaze>";
            out.push_back(page);
        }
        return out;
    }();
    return pages;
}

/** Same IDs every time and nothing outside the page, so both sides do DOM work only. */
class TBenchServices final : public IComDataUpdateServices
{
public:
    QString NewGuidString() override { return QStringLiteral("00000000-0000-0000-0000-%1").arg(++m_count, 12, 10, QLatin1Char('0')); }
    bool IsChineseLocale() override { return false; }
    QString UnknownText() override { return QStringLiteral("Unknown"); }
    quint32 OldPageWorkerBackground() override { return 0xFFFAFAFAu; }
    QString TempDir() override { return QString(); }
    QByteArray HelpButtonPicture() override { return {}; }
    IIconManager *Icons() override { return nullptr; }
    void Log(const QString &) override {}

private:
    qint64 m_count = 0;
};

void BM_UpgradeChain(benchmark::State &state)
{
    TBenchServices services;
    for (auto _ : state) {
        for (const QByteArray &page : Pages()) {
            pugi::xml_document doc;
            doc.load_buffer(page.constData(), static_cast<size_t>(page.size()));
            pugi::xml_node root = doc.document_element();
            UpgradePageXml(QString::fromUtf8(root.attribute("version").value()), root,
                           PlatformOrdinalFromName(QString::fromUtf8(root.attribute("platform").value())), &services);
            benchmark::DoNotOptimize(root.first_child());
        }
    }
}

/** Visits every node once and looks at its name, as a step's query must. */
size_t WalkTree(pugi::xml_node node)
{
    size_t controls = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (std::strcmp(c.name(), "control") == 0)
            ++controls;
        controls += WalkTree(c);
    }
    return controls;
}

void BM_ParseWalk(benchmark::State &state)
{
    const size_t steps = PageUpgradeSteps().size();
    for (auto _ : state) {
        for (const QByteArray &page : Pages()) {
            pugi::xml_document doc;
            doc.load_buffer(page.constData(), static_cast<size_t>(page.size()));
            size_t total = 0;
            for (size_t s = 0; s < steps; ++s)
                total += WalkTree(doc);
            benchmark::DoNotOptimize(total);
        }
    }
}

BENCHMARK(BM_UpgradeChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseWalk)->Unit(benchmark::kMillisecond);

} // namespace

/** One page through one workload: parse, then the chain (0) or the walks (1). */
void RunOnePage(const QByteArray &page, int which, TBenchServices &services)
{
    pugi::xml_document doc;
    doc.load_buffer(page.constData(), static_cast<size_t>(page.size()));
    pugi::xml_node root = doc.document_element();
    if (which == 0) {
        UpgradePageXml(QString::fromUtf8(root.attribute("version").value()), root,
                       PlatformOrdinalFromName(QString::fromUtf8(root.attribute("platform").value())), &services);
        benchmark::DoNotOptimize(root.first_child());
    } else {
        size_t total = 0;
        for (size_t s = 0; s < PageUpgradeSteps().size(); ++s)
            total += WalkTree(doc);
        benchmark::DoNotOptimize(total);
    }
}

/** Both workloads page by page, the two timed one right after the other
 *  (which goes first alternates), for several rounds; each page keeps its best
 *  time per workload. A page takes a millisecond or two, so a burst of load
 *  from other programs spoils single samples that a later round replaces,
 *  and whatever load remains falls on both workloads alike. */
double BestRatio(int rounds)
{
    TBenchServices services;
    const std::vector<QByteArray> &pages = Pages();
    std::vector<double> best[2] = {std::vector<double>(pages.size(), 1e300), std::vector<double>(pages.size(), 1e300)};
    for (int r = 0; r < rounds; ++r) {
        for (size_t p = 0; p < pages.size(); ++p) {
            for (int k = 0; k < 2; ++k) {
                const int which = (k + r + static_cast<int>(p)) % 2;
                const auto start = std::chrono::steady_clock::now();
                RunOnePage(pages[p], which, services);
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                best[which][p] = std::min(best[which][p], seconds);
            }
        }
    }
    double sum[2] = {0, 0};
    for (int which = 0; which < 2; ++which)
        for (double t : best[which])
            sum[which] += t;
    return sum[0] / sum[1];
}

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    Pages();
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The table above shows both workloads; the ratio comes from interleaved
    // pages, which a busy machine disturbs far less.
    std::printf("ratio upgrade_vs_parse_walk %.3f\n", BestRatio(9));
    benchmark::Shutdown();
    return 0;
}
