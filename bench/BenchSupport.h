#pragma once

#include <benchmark/benchmark.h>
#include <foundation/ZvXmlArena.h>

#include <QByteArray>

#include <cstdio>
#include <map>
#include <set>
#include <string>

// Every program calls ZvUseXmlArena() first, as the application's start-up
// does, so parsed XML lives in the memory it has in the application.

namespace zvbench {

/** Bytes that do not compress, like the pictures of a project; the same for
 *  the same seed, so runs compare. */
inline QByteArray NoiseBytes(int size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = seed * 2246822519u + 3;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x);
    }
    return out;
}

/** Collects the mean real time of named runs so a program can print
 *  "ratio <name> X" lines after Google Benchmark's own table. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            // With --benchmark_repetitions the median of the repetitions is
            // taken: it resists the noise of a shared machine.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                m_times[r.run_name.str()] = r.GetAdjustedRealTime();
                m_fromMedian.insert(r.run_name.str());
                continue;
            }
            if (r.run_type != Run::RT_Iteration || r.iterations == 0)
                continue;
            if (!m_fromMedian.count(r.benchmark_name()))
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }

    double Time(const std::string &name) const
    {
        auto it = m_times.find(name);
        return it == m_times.end() ? 0.0 : it->second;
    }

    void PrintRatio(const char *label, const std::string &ours, const std::string &baseline) const
    {
        const double a = Time(ours), b = Time(baseline);
        if (a > 0 && b > 0)
            std::printf("ratio %s %.3f\n", label, a / b);
        else
            std::printf("ratio %s n/a\n", label);
    }

private:
    std::map<std::string, double> m_times;
    std::set<std::string> m_fromMedian;
};

} // namespace zvbench
