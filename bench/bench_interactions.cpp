// Reading and writing the interaction and page-link subtrees of a large page
// through the model, against pugixml parsing and printing the same bytes.

#include "BenchSupport.h"

#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>

#include <foundation/UXmlNodeHelper.h>

#include <QCoreApplication>

#include <pugixml.hpp>

#include <string>

namespace {

constexpr int kComponents = 2000;

/** An entry: two events with one target each (two targets), three commands
 *  per target, six parameters (every stored kind) per command. */
void FillEntry(TInteractiveEntry &entry, int com, int index)
{
    entry.Title = QStringLiteral("Entry %1 of component %2").arg(index).arg(com);
    entry.Area().Coords = QRectF(QPointF(0, 0), QPointF(120.5, 40));
    const char *events[] = {"atClick", "atDoubleClick"};
    const char *commands[] = {"Move", "Set Color", "Rotate"};
    for (int t = 0; t < 2; ++t) {
        const char *eventType = events[t];
        {
            const QString targetId = QStringLiteral("C%1").arg((com + t + 1) % kComponents);
            TInteractiveTarget *target =
                entry.CreateNewTarget(QString::fromLatin1(eventType), targetId, true).Target.get();
            for (const char *name : commands) {
                const QString cmd = QString::fromLatin1(name);
                target->AssignParam(cmd, QStringLiteral("AniInterpolation"), QVariant::fromValue<uchar>(1));
                target->AssignParam(cmd, QStringLiteral("AniDuration"), QVariant::fromValue<qint32>(200 + com));
                target->AssignParam(cmd, QStringLiteral("AniAutoReverse"), false);
                target->AssignParam(cmd, QStringLiteral("FromValue"), QVariant::fromValue<quint32>(0xFF41C7D6u));
                target->AssignParam(cmd, QStringLiteral("Ratio"), 0.25 * t);
                target->AssignParam(cmd, QStringLiteral("Text"), QStringLiteral("Welcome back"));
                target->CommandItems.FindByName(cmd)->IsChecked = true;
            }
        }
    }
}

QByteArray MakePage()
{
    pugi::xml_document doc;
    pugi::xml_node controls = doc.append_child("zizaze").append_child("controls");
    for (int c = 0; c < kComponents; ++c) {
        const QString id = QStringLiteral("C%1").arg(c);
        pugi::xml_node control = controls.append_child("control");
        control.append_attribute("controlID") = id.toUtf8().constData();
        pugi::xml_node props = control.append_child("controlProperties");
        TInteractiveEntries entries;
        for (int e = 0; e < 3; ++e)
            FillEntry(*entries.Add(), c, e);
        entries.ExportXml(props.append_child("interactiveData"), id);
        TZorvLinks links;
        for (int l = 0; l < 2; ++l) {
            TZorvLink *link = links.Add();
            link->SetTargetPageID(l == 0 ? QStringLiteral("{0A1B2C3D-0000-4000-8000-000000000001}")
                                         : QStringLiteral("command:back"));
            link->Title = QStringLiteral("Go to page %1").arg(l);
            link->Area().Coords = QRectF(QPointF(0, 20.0 * l), QPointF(120, 20.0 * l + 20));
        }
        links.SetAnimate(AmPushLeft);
        links.ExportToXML(props.append_child("links"));
    }
    return XmlSaveToBytes(doc);
}

struct TStringWriter : pugi::xml_writer
{
    std::string Data;
    void write(const void *data, size_t size) override { Data.append(static_cast<const char *>(data), size); }
};

const QByteArray &Page()
{
    static const QByteArray page = MakePage();
    return page;
}

std::string Print(const pugi::xml_document &doc)
{
    TStringWriter w;
    w.Data.reserve(static_cast<size_t>(Page().size()) + 4096);
    doc.save(w, "\t", pugi::format_indent, pugi::encoding_utf8);
    return std::move(w.Data);
}

void BM_InteractionXmlThroughModel(benchmark::State &state)
{
    const QByteArray &page = Page();
    size_t bytes = 0;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(page.constData(), static_cast<size_t>(page.size()));
        for (pugi::xml_node control : doc.child("zizaze").child("controls").children("control")) {
            const QString id = QString::fromUtf8(control.attribute("controlID").value());
            pugi::xml_node props = control.child("controlProperties");
            TInteractiveEntries entries;
            entries.ImportXml(props.child("interactiveData"), id);
            TZorvLinks links;
            links.ImportFromXML(props.child("links"));
            entries.ExportXml(props.child("interactiveData"), id);
            links.ExportToXML(props.child("links"));
        }
        const std::string out = Print(doc);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    if (bytes != static_cast<size_t>(page.size()))
        state.SkipWithError("the model did not write the page back unchanged");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.size());
}
BENCHMARK(BM_InteractionXmlThroughModel)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_ImportOnly(benchmark::State &state)
{
    const QByteArray &page = Page();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(page.constData(), static_cast<size_t>(page.size()));
        for (pugi::xml_node control : doc.child("zizaze").child("controls").children("control")) {
            const QString id = QString::fromUtf8(control.attribute("controlID").value());
            pugi::xml_node props = control.child("controlProperties");
            TInteractiveEntries entries;
            entries.ImportXml(props.child("interactiveData"), id);
            TZorvLinks links;
            links.ImportFromXML(props.child("links"));
        }
        const std::string out = Print(doc);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ImportOnly)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_RawParseAndPrint(benchmark::State &state)
{
    const QByteArray &page = Page();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(page.constData(), static_cast<size_t>(page.size()));
        const std::string out = Print(doc);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.size());
}
BENCHMARK(BM_RawParseAndPrint)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    QCoreApplication app(argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("interaction_xml_vs_raw", "BM_InteractionXmlThroughModel/min_warmup_time:0.500",
                        "BM_RawParseAndPrint/min_warmup_time:0.500");
    // Informational: reading alone (parse, read into the model, print).
    reporter.PrintRatio("interaction_read_vs_raw", "BM_ImportOnly/min_warmup_time:0.500",
                        "BM_RawParseAndPrint/min_warmup_time:0.500");
    return 0;
}
