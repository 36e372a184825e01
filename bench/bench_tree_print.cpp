// The page-tree mind map of a 1,000-page project (10 folders of 9 folders of
// 10 pages): building it from the project, laying it out and painting all of it,
// against raw QPainter drawing the same boxes, titles and connectors from
// geometry worked out beforehand, into the same picture.

#include "BenchSupport.h"

#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvProjectManager.h>
#include <export/UZorvDiagram.h>

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<TProjectManager> NewProjectManager()
{
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    CurrentProjectType = ptPersonalProject;
    auto manager = std::make_unique<TProjectManager>();
    manager->CreateNew(nullptr, nullptr, TZorvProjectParams());
    return manager;
}

/** A 1,000-page project and its mind map, and the picture both sides paint into. */
struct TTreeProject
{
    TTreeProject()
    {
        Manager = NewProjectManager();
        TZorvDocument *doc = Manager->Document();
        TZorvMainModule *main = doc->GetMainModule();
        for (TZorvAbstractNode *n : QList<TZorvAbstractNode *>(main->AllNodeItems()))
            main->RemoveNode(n, true, false);
        for (int m = 0; m < 10; ++m) {
            TZorvModule *mod = doc->AddModule(main, QStringLiteral("Module %1").arg(m));
            for (int s = 0; s < 9; ++s) {
                TZorvModule *sub = doc->AddModule(mod, QStringLiteral("Section %1.%2").arg(m).arg(s));
                for (int p = 0; p < 10; ++p)
                    doc->AddPage(sub, QStringLiteral("Page %1.%2.%3").arg(m).arg(s).arg(p));
            }
        }
        Worker = std::make_unique<TDiagramWorker>();
        Worker->SetInnerPadding(4);
        Worker->SetReadonly(true);
        Worker->SetProjectManager(Manager.get());
        Worker->SetEntryPage(main);
        Worker->BuildFromProject();
        Picture = QImage(Worker->Content()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    std::unique_ptr<TProjectManager> Manager;
    std::unique_ptr<TDiagramWorker> Worker;
    QImage Picture;
};

TTreeProject &Project()
{
    static TTreeProject p;
    return p;
}

/** What the raw side draws: one entry per box, and the connectors as paths. */
struct TRawBox
{
    QRectF Rect;
    QString Title;
    bool Line;
    double Radius;
};

void BM_TreeDiagram(benchmark::State &state)
{
    TTreeProject &p = Project();
    for (auto _ : state) {
        p.Worker->BuildFromProject();
        p.Picture.fill(Qt::transparent);
        QPainter painter(&p.Picture);
        p.Worker->Content()->PaintTo(painter, QRectF());
    }
    state.counters["pages"] = p.Worker->AllPageCount();
}
BENCHMARK(BM_TreeDiagram)->Unit(benchmark::kMillisecond);

void BM_RawPaint(benchmark::State &state)
{
    TTreeProject &p = Project();
    p.Worker->BuildFromProject();
    const TNodeStyle style;
    QList<TRawBox> boxes;
    QList<QPainterPath> links;
    QList<QRectF> dots;
    p.Worker->EnumItems(p.Worker->RootNode(), [&](TNode *N) {
        boxes.append({N->Bounds(), N->Title(), N->ShapeKind() == skBottomLine, N->ParentNode() ? 4.0 : 6.0});
        const QRectF n = N->Bounds();
        for (const auto &c : N->Items()) {
            const QRectF r = c->Bounds();
            const QPointF s(n.right() - 0.5, (N->ShapeKind() == skBottomLine ? n.bottom() : n.center().y()) - 0.5);
            const QPointF e(r.left() - 0.5, (c->ShapeKind() == skBottomLine ? r.bottom() : r.center().y()) - 0.5);
            QPainterPath path(s);
            path.lineTo(s.x() + 20, s.y());
            path.quadTo(QPointF(s.x() + 20, e.y()), QPointF(e.x() - 6, e.y()));
            path.lineTo(e);
            links.append(path);
            dots.append(QRectF(s.x() + 17, s.y() - 3, 6, 6));
        }
    });
    const QFont font = p.Worker->NodeFont();
    for (auto _ : state) {
        p.Picture.fill(Qt::transparent);
        QPainter painter(&p.Picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(p.Picture.rect(), Qt::white);
        const QPen linkPen(QColor::fromRgba(style.StrokeColor), 1);
        for (qsizetype i = 0; i < links.size(); ++i) {
            painter.setPen(linkPen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(links.at(i));
            painter.setBrush(Qt::white);
            painter.drawEllipse(dots.at(i));
        }
        painter.setFont(font);
        for (const TRawBox &b : boxes) {
            const QRectF box = b.Rect.adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(QColor::fromRgba(style.StrokeColor), 1));
            if (b.Line)
                painter.drawLine(QPointF(b.Rect.left(), box.bottom()), QPointF(b.Rect.right(), box.bottom()));
            else {
                QLinearGradient g(box.topLeft(), box.bottomLeft());
                g.setColorAt(0, QColor::fromRgba(style.Color));
                g.setColorAt(1, QColor::fromRgba(style.Color1));
                painter.setBrush(g);
                painter.drawRoundedRect(box, b.Radius, b.Radius);
            }
            painter.setPen(QColor::fromRgba(style.FontColor));
            painter.drawText(b.Rect, Qt::AlignCenter | Qt::TextSingleLine, b.Title);
        }
    }
}
BENCHMARK(BM_RawPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("tree_diagram_vs_raw_paint", "BM_TreeDiagram", "BM_RawPaint");
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
