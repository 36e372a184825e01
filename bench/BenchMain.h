// The main of a benchmark program of the Qt program: the platform offscreen
// unless the caller chose one, the library's run through the ratio reporter,
// then the program's own ratio lines and the release of what the runs kept
// (before the application goes away).
#pragma once

#include "BenchSupport.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace zvbench {

template <class TAfterRuns>
int RunQtBenchmarks(int argc, char **argv, TAfterRuns AAfterRuns)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    AAfterRuns(reporter);
    std::fflush(stdout);
    benchmark::Shutdown();
    return reporter.ExitCode();
}

} // namespace zvbench
