#pragma once

#include <benchmark/benchmark.h>
#include <foundation/ZvXmlArena.h>

#include <QByteArray>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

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

/** Whether the table may be coloured. Google Benchmark decides this from
 *  --benchmark_color (default "auto": only on a terminal) for its own reporter,
 *  never for one a program hands in, which colours always; so we decide it
 *  the same way. Reads argv as given, before benchmark::Initialize takes the
 *  flag out. */
inline bool UseColour(int argc, char **argv)
{
    const char *value = std::getenv("BENCHMARK_COLOR");
    std::string choice = value ? value : "auto";
    const std::string flag = "--benchmark_color";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == flag)
            choice = "true";
        else if (arg.rfind(flag + "=", 0) == 0)
            choice = arg.substr(flag.size() + 1);
    }
    for (char &c : choice)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (choice == "true" || choice == "yes" || choice == "1" || choice == "t" || choice == "y" || choice == "on")
        return true;
    if (choice != "auto")
        return false;
    const char *term = std::getenv("TERM");
    return isatty(fileno(stdout)) && term && *term && std::strcmp(term, "dumb") != 0;
}

/** Collects the mean real time of named runs so a program can print
 *  "ratio <name> X" lines after Google Benchmark's own table. Construct it
 *  before benchmark::Initialize, from the program's arguments. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter(int argc, char **argv)
        : ConsoleReporter(UseColour(argc, argv) ? OO_ColorTabular : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred)
                m_failed.push_back(r.benchmark_name() + ": " + r.error_message);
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
            for (const auto &[name, counter] : r.counters)
                m_counters[r.benchmark_name() + "|" + name] = counter.value;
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

    /** The ratio of two counters of one run (a benchmark that times both sides itself). */
    void PrintCounterRatio(const char *label, const std::string &run, const std::string &ours,
                           const std::string &baseline) const
    {
        const auto a = m_counters.find(run + "|" + ours), b = m_counters.find(run + "|" + baseline);
        if (a != m_counters.end() && b != m_counters.end() && a->second > 0 && b->second > 0)
            std::printf("ratio %s %.3f\n", label, a->second / b->second);
        else
            std::printf("ratio %s n/a\n", label);
    }

    /** What the program returns: a run that stopped on an error fails it, named on the error
     *  stream, so a script or CI sees the broken run and not only a ratio of "n/a". */
    int ExitCode() const
    {
        for (const std::string &f : m_failed)
            std::fprintf(stderr, "failed: %s\n", f.c_str());
        return m_failed.empty() ? 0 : 1;
    }

private:
    std::vector<std::string> m_failed;
    std::map<std::string, double> m_counters;
    std::map<std::string, double> m_times;
    std::set<std::string> m_fromMedian;
};

} // namespace zvbench
