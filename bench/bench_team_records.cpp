// Team records: the project list of 500 team projects from our own local service through
// the team request until the records exist, against a raw QNetworkAccessManager GET of the
// same route and a QJsonDocument parse. Each iteration runs both sides in turn, so a busy
// machine slows both alike; the ratio is that of their summed times.
// And the contributors dialog filled with 500 members (the list cleared and refilled, the
// count updated, laid out and painted as the user sees it) against a plain QListWidget
// filled with the same 500 texts and painted the same way, in turn likewise.

#include "BenchMain.h"

#include <ZvLocalService.h>
#include <cloud/team/FormEnterpriseContributors.h>
#include <cloud/team/UTeamSync.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UURLHelper.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <memory>

namespace {

using namespace zvbench;

// Two benchmarks time their two sides alternately with one QElapsedTimer and keep the sums in
// counters. World() starts the service, signs in and seeds the projects the first time it is
// called, and its Ready flag decides whether the list benchmark measures or skips. The dialog
// benchmark takes its data from Members() instead. After the run, main finds the counters by
// benchmark and counter name, prints the ratios and stops the service.
const QByteArray kSecret = QByteArrayLiteral("bench-secret-0123456789abcdefghijklmnop");
constexpr int kProjects = 500;

struct TWorld {
    std::unique_ptr<zvtest::TLocalService> Service;
    QString Token;
    // Set as the last step of World(), so it stays false when the start, the sign-in or the
    // seeding of a single project fails.
    bool Ready = false;
};

template <class TDone>
bool RunUntil(TDone ADone)
{
    // The limit is a number of turns of the event loop, not a time. The condition is tested once
    // more on return, so a result that arrives in the last turn still counts.
    for (int i = 0; i < 400000 && !ADone(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return ADone();
}

QByteArray Form(const QList<QPair<QString, QString>> &AFields)
{
    QUrlQuery q;
    // Values are percent-encoded before they go in because QUrlQuery leaves a plus sign as it is,
    // and a form decoder reads a bare plus as a space; encoded first, it travels as %2B.
    for (const auto &f : AFields)
        q.addQueryItem(f.first, QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
    return q.toString(QUrl::FullyEncoded).toUtf8();
}

TWorld &World()
{
    // Built once and kept through a pointer that is not deleted, so the service is stopped by
    // main's closing callback and not by a static destructor. A failed step returns the half-built
    // world, and later calls get that same world without another try.
    static TWorld *world = [] {
        auto *w = new TWorld;
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZORVANE_SIGN_SECRET"), QString::fromLatin1(kSecret));
        w->Service = std::make_unique<zvtest::TLocalService>(env);
        if (!w->Service->Start())
            return w;
        // The service got this secret through its environment; the client side has to sign with
        // the same one, so both are set before the first signed request, the login below.
        HttpRequestSetting().SetSigningSecret(kSecret);
        TURLHelper::ApiBase = w->Service->ApiBase();
        const QString email = QStringLiteral("team-bench@example.test");
        zvtest::FetchJson(w->Service->Api(QStringLiteral("/test/seed/user")),
                          Form({{"email", email}, {"password", "bench-pw-1"}, {"name", "bench"}}));
        w->Token = zvtest::FetchJson(w->Service->Api(QStringLiteral("/user/login")),
                                     zvtest::SignedForm({{"email", email}, {"password", "bench-pw-1"}}, kSecret))
                       .value(QStringLiteral("sid"))
                       .toString();
        if (w->Token.isEmpty())
            return w;
        SetAccessToken(w->Token);
        // The index spreads the variants: project 3 is MtPad, published, with password pw3, while
        // project 4 is MtWeb, unpublished, with an empty password.
        for (int i = 0; i < kProjects; ++i) {
            const QJsonObject r = zvtest::FetchJson(
                w->Service->Api(QStringLiteral("/test/seed/teamproject")),
                Form({{"title", QStringLiteral("Team project %1").arg(i)},
                      {"owner", email},
                      {"platform", i % 2 ? QStringLiteral("MtPad") : QStringLiteral("MtWeb")},
                      {"published", i % 3 ? QStringLiteral("0") : QStringLiteral("1")},
                      {"password", i % 3 ? QString() : QStringLiteral("pw%1").arg(i)}}));
            // A reply without a numeric code reads as -1, so a failed or empty answer ends the
            // seeding just as an error code does.
            if (r.value(QStringLiteral("code")).toInt(-1) != 0)
                return w;
        }
        w->Ready = true;
        return w;
    }();
    return *world;
}

/** The team request until its records exist; their count. */
size_t LoadThroughRequest()
{
    bool done = false;
    size_t count = 0;
    // The manager is a temporary, gone before the loop below starts to turn. Both callbacks write
    // to locals by reference, so the function has to wait here until one of them has set done. An
    // error leaves count at 0, which the caller notices because it expects 500.
    Enterprise::TSyncManager().LoadProjectInfoList(
        nullptr,
        [&](TProjectInfoList &&AList) {
            count = AList.size();
            done = true;
        },
        [&](const QString &) { done = true; });
    RunUntil([&] { return done; });
    // The request lets itself go on the next turn of the loop; not part of either side.
    return count;
}

/** The same route fetched and parsed by hand; the count of its projects. */
size_t LoadRaw(QNetworkAccessManager &ANetwork, const QString &AURL)
{
    QNetworkReply *reply = ANetwork.get(QNetworkRequest(QUrl(AURL)));
    RunUntil([&] { return reply->isFinished(); });
    // A failed request needs no branch of its own: a body that is not JSON gives an empty
    // document, the array is then empty and the count 0.
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    return size_t(doc.object().value(QStringLiteral("payload")).toArray().size());
}

void BM_TeamListRequestVsRaw(benchmark::State &state)
{
    TWorld &w = World();
    if (!w.Ready) {
        state.SkipWithError("the local service or the seeding failed");
        return;
    }
    QNetworkAccessManager network;
    // Both arguments go into one arg() call, which replaces them in a single pass, so a percent
    // sign inside the token is not taken for a placeholder.
    const QString url = w.Service->Api(QStringLiteral("/coproject/list?Token=%1&clientversion=%2").arg(w.Token, ClientVersion()));
    double ours = 0, raw = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const size_t a = LoadThroughRequest();
        ours += double(t.nsecsElapsed()) / 1e6;
        t.start();
        const size_t b = LoadRaw(network, url);
        raw += double(t.nsecsElapsed()) / 1e6;
        // A short list on either side would make that side look fast, so the benchmark is marked
        // as failed instead of reporting a time.
        if (a != size_t(kProjects) || b != size_t(kProjects)) {
            state.SkipWithError("a list did not hold every project");
            return;
        }
        // processEvents() leaves deferred deletions alone, so the replies of this round are
        // deleted here, outside both timed stretches, instead of piling up over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The counter divides the sum by the number of iterations: 600 ms over 30 rounds would show as
    // 20. Both counters are divided alike, so their ratio is still that of the sums.
    state.counters["request_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["raw_ms"] = benchmark::Counter(raw, benchmark::Counter::kAvgIterations);
}
// A fixed iteration count becomes part of the reported name, as "/iterations:30". main looks the
// result up under that full name, so the two must change together.
BENCHMARK(BM_TeamListRequestVsRaw)->Unit(benchmark::kMillisecond)->Iterations(30);

constexpr int kMembers = 500;

const QList<TEnterpriseMemberInfo> &Members()
{
    static const QList<TEnterpriseMemberInfo> members = [] {
        QList<TEnterpriseMemberInfo> list;
        for (int i = 0; i < kMembers; ++i) {
            TEnterpriseMemberInfo m;
            m.FID = 1000 + i;
            m.FName = QStringLiteral("Member %1").arg(i);
            m.FEmail = QStringLiteral("member%1@example.test").arg(i);
            // The first member is the owner and the other 499 are plain members, with IDs running
            // from 1000 to 1499.
            m.FRole = i == 0 ? QStringLiteral("owner") : QStringLiteral("member");
            list << m;
        }
        return list;
    }();
    return members;
}

/** The layout the list asked for, then one picture of what shows. */
void LayOutAndPaint(QListWidget *AList, QImage &ATarget)
{
    // Pending layout requests are delivered first, so the rows have their places before the
    // picture is taken. render() paints at once into the image, which puts the painting inside the
    // caller's timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    AList->viewport()->render(&ATarget);
}

void BM_ContributorsFillVsListWidget(benchmark::State &state)
{
    TFrm_EnterpriseContributorsDlg dialog;
    dialog.show();
    QListWidget plain;
    // The plain list gets the size of the dialog's list, so that both lay out and paint a like
    // area into the one target picture.
    plain.resize(dialog.Lst_Members->size());
    plain.show();
    QCoreApplication::processEvents();
    QImage target(dialog.Lst_Members->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const QList<TEnterpriseMemberInfo> &members = Members();
    QStringList texts;
    // The texts are worked out before the loop, so the plain side pays for filling and painting
    // its list but not for making the strings.
    for (const TEnterpriseMemberInfo &m : members)
        texts << TMemberItem::DisplayText(m);
    double ours = 0, raw = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        dialog.ShowContributors(&members);
        LayOutAndPaint(dialog.Lst_Members, target);
        ours += double(t.nsecsElapsed()) / 1e6;
        t.start();
        plain.clear();
        for (const QString &text : texts)
            plain.addItem(text);
        LayOutAndPaint(&plain, target);
        raw += double(t.nsecsElapsed()) / 1e6;
        if (dialog.Lst_Members->count() != kMembers || plain.count() != kMembers) {
            state.SkipWithError("a list did not show every member");
            return;
        }
    }
    state.counters["dialog_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["listwidget_ms"] = benchmark::Counter(raw, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ContributorsFillVsListWidget)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv, [](const RatioReporter &AReporter) {
        AReporter.PrintCounterRatio("team_list_request_vs_raw", "BM_TeamListRequestVsRaw/iterations:30", "request_ms",
                                    "raw_ms");
        AReporter.PrintCounterRatio("contributors_fill_vs_listwidget", "BM_ContributorsFillVsListWidget/iterations:40",
                                    "dialog_ms", "listwidget_ms");
        World().Service.reset();
    });
}
