#include "base/Memoria.h"

#include <malloc.h>

namespace base {

void ConservaMemoriaLiberada() {
    // Blocks up to the largest threshold the C library allows come from the heap, where a freed
    // block is reused; bigger ones are still mapped on their own and returned when freed. Setting
    // both thresholds also stops the library from lowering them again on its own.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, int(kMemoriaConservada));
}

} // namespace base
