#include "base/Memoria.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <cstdlib>
#include <cstring>

namespace {

void* volatile g_bloque = nullptr;

// A big block the program frees (a reloaded list's rows) is kept for the next load: it comes from
// the heap rather than a mapping of its own, and freeing it leaves it with the process, so reading
// the list again faults no page in afresh.
TEST(Memoria, UnBloqueGrandeLiberadoQuedaParaLaProximaCarga) {
    base::ConservaMemoriaLiberada();
    constexpr size_t kBloque = 48u * 1024 * 1024; // above the largest threshold for mapping a block
    const size_t mapeadoAntes = mallinfo2().hblkhd;
    g_bloque = std::malloc(kBloque);
    ASSERT_NE(g_bloque, nullptr);
    std::memset(g_bloque, 1, kBloque);
    EXPECT_LT(mallinfo2().hblkhd - mapeadoAntes, kBloque) << "the block was mapped on its own";
    std::free(g_bloque);
    g_bloque = nullptr;
    EXPECT_GE(mallinfo2().fordblks, kBloque) << "the freed block went back to the system";
}

} // namespace
