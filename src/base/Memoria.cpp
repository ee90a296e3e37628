#include "base/Memoria.h"

#include <malloc.h>

namespace base {

void ConservaMemoriaLiberada(long conservada) {
    // Every block comes from the heap, where a freed block is reused by the next load: a list's
    // cells of 50,000 rows are one block of tens of megabytes, which the C library would otherwise
    // map on its own, give back when freed and fault in again on the next load. The library still
    // maps a block when the heap cannot grow. Setting the trim threshold also stops the library
    // from lowering it on its own.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, int(conservada));
}

} // namespace base
