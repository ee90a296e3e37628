#pragma once

namespace base {

// Memory the program frees (the rows of a list it reloads, a report's pages) stays with the process
// for the next load instead of going back to the system: a list of tens of thousands of rows read
// again would otherwise fault in every page afresh, which on a virtual desktop costs more than the
// reading itself. Up to `kMemoriaConservada` bytes of free memory are kept; above that the excess
// goes back. Called once, at the start of the program (and of the benchmarks that time its pages).
inline constexpr long kMemoriaConservada = 256L * 1024 * 1024;
void ConservaMemoriaLiberada();

} // namespace base
