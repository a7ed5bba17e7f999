/*
 * Resizes heap blocks, ending the program on failure.
 */
#include "text.h"

#include <cstdio>

namespace conferir {

void out_of_memory()
{
    std::fputs("conferir: a memoria acabou\n", stderr);
    std::exit(2);
}

void *regrown(void *block, std::size_t bytes)
{
    // For zero bytes realloc may return null, which would pass for exhausted memory.
    void *grown = std::realloc(block, bytes == 0 ? 1 : bytes);
    if (grown == nullptr)
        out_of_memory();
    return grown;
}

} // namespace conferir
