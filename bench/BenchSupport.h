#pragma once
// Set-up shared by the benchmarks that run on the demo company: the company written into a folder,
// the data layer's connection string for it, and the best of a few timed runs. Header-only, since
// every benchmark is one program built from its own source (see CMakeLists.txt).
#include "tools/demodb/DemoGenerator.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <vector>

namespace bench {

// The best of `runs` runs of f, in milliseconds: the least disturbed by the rest of the machine.
template <typename F>
double bestOf(int runs, F&& f) {
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Milliseconds one run of f takes.
template <typename F>
double msOf(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The median of timed runs: the figure the speed goals are stated in. Runs of the two sides of a
// ratio taken in turn, so that the rest of the machine weighs on both alike.
inline double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

// Writes the demo company with `tasks` tasks into `folder`, on a fixed "today" so that every run
// measures the same rows; answers the company database's file.
inline QString demoCompany(const QString& folder, int tasks) {
    demodb::Options o;
    o.outDir = folder;
    o.tasks = tasks;
    o.today = QDate(2026, 3, 5);
    return demodb::Generate(o).companyFile;
}

// The connection string the program gives the data layer for a company file on the embedded engine.
inline QString layerConnectionString(const QString& file) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;").arg(file);
}

} // namespace bench
