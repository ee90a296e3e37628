#pragma once

namespace base {

// Memory the program frees (the rows of a list it reloads, a report's pages) stays with the process
// for the next load instead of going back to the system: a list of tens of thousands of rows read
// again would otherwise fault in every page afresh, which on a virtual desktop costs more than the
// reading itself. Up to `conservada` bytes of free memory are kept (`kMemoriaConservada` for the
// program); above that the excess goes back. Called once, at the start of the program (and of the
// benchmarks that time its pages, and of the demo generator with a larger figure).
inline constexpr long kMemoriaConservada = 256L * 1024 * 1024;
void ConservaMemoriaLiberada(long conservada = kMemoriaConservada);

} // namespace base
