// Team projects: "My team projects" showing 500 projects, rows laid out to the header's
// columns, against a plain QListWidget filled with the same texts.

#include "BenchMain.h"

#include <cloud/FormTeamProjectList.h>
#include <document/UZorvPages.h>

#include <QCoreApplication>
#include <QListWidget>

#include <memory>

namespace {

using namespace zvbench;

constexpr int kProjects = 500;

TProjectInfoList Projects()
{
    TProjectInfoList list;
    list.reserve(kProjects);
    for (int i = 0; i < kProjects; ++i) {
        auto p = std::make_unique<TProjectInfo>();
        p->ID = QStringLiteral("id-%1").arg(i);
        p->Title = QStringLiteral("Project number %1").arg(i);
        p->Platform = i % 3 == 0 ? MtMobile : MtWeb;
        p->UpdateTime = QDateTime(QDate(2026, 12, 1 + i % 28), QTime(10, i % 60));
        p->SetIsPublished(i % 2 == 0);
        p->SetShareURL(QStringLiteral("http://127.0.0.1/prototype/%1").arg(i));
        p->SetKey(p->Platform == MtMobile ? QStringLiteral("K%1").arg(i) : QString());
        p->SetPassword(i % 4 == 0 ? QStringLiteral("pw%1").arg(i) : QString());
        p->IsMine = i % 5 != 0;
        list.push_back(std::move(p));
    }
    return list;
}

/** The texts a row shows, as one line of a plain list. */
QString RowText(const TProjectInfo &p)
{
    const QStringList cells{p.Title, GetPlatformText(p.Platform), p.UpdateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                            p.IsPublished() ? p.ShareURL() : QString(), p.Key(), p.Password()};
    return cells.join(QLatin1Char('\t'));
}

void BM_TeamListFill(benchmark::State &state)
{
    TFormTeamProjectList list;
    // Shown without asking the service: the bench fills the rows itself.
    list.LoadOnShow = false;
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        list.ClearList();
        list.ShowProjects(Projects());
        QCoreApplication::processEvents(); // the layout
        list.Lst_Project->viewport()->repaint();
    }
    if (list.RowCount() != kProjects)
        state.SkipWithError("the list did not show every project");
    else if (!list.Row(0)->HasItemRender() || !list.Row(5)->HasItemRender())
        state.SkipWithError("the rows in view have no cells");
}
BENCHMARK(BM_TeamListFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlainTeamListWidgetFill(benchmark::State &state)
{
    QListWidget list;
    list.resize(1140, 520);
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const TProjectInfoList projects = Projects();
        list.clear();
        for (const std::unique_ptr<TProjectInfo> &p : projects)
            list.addItem(RowText(*p));
        list.setCurrentRow(0);
        QCoreApplication::processEvents();
        list.viewport()->repaint();
    }
}
BENCHMARK(BM_PlainTeamListWidgetFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv, [](const RatioReporter &AReporter) {
        AReporter.PrintRatio("team_list_fill_vs_listwidget", "BM_TeamListFill/min_time:1.000",
                             "BM_PlainTeamListWidgetFill/min_time:1.000");
    });
}
