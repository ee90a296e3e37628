#pragma once
// The host's price of fresh memory, printed beside every ratio. Apart from BenchSupport.h so that
// the benchmarks that do not read the company (the Excel ones) take it without the engine.
#include <QElapsedTimer>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// What the host charges for a page of memory touched for the first time, in microseconds (the
// median of five maps of 16 MiB, each page written once): it swings by an order of magnitude
// between hosts and hours, and every read or batch that takes fresh memory pays it, so each ratio
// is printed with it.
inline double costeDeFalloDePagina() {
    const size_t pagina = size_t(sysconf(_SC_PAGESIZE));
    const size_t largo = size_t(16) << 20;
    std::vector<double> us;
    for (int i = 0; i < 5; ++i) {
        void* m = mmap(nullptr, largo, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return -1;
        QElapsedTimer t;
        t.start();
        for (size_t k = 0; k < largo; k += pagina) static_cast<volatile char*>(m)[k] = 1;
        us.push_back(double(t.nsecsElapsed()) / 1e3 / double(largo / pagina));
        munmap(m, largo);
    }
    std::sort(us.begin(), us.end());
    return us[2];
}

// The pages the process has faulted in so far (the difference over a run: the fresh pages it took).
inline long paginasNuevas() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

inline void imprimeCosteDeFallo() {
    std::printf("host's cost of a fresh page: %.2f us\n", costeDeFalloDePagina());
}

} // namespace bench
