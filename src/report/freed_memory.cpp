// glibc's allocator keeps freed blocks for reuse; malloc_trim hands whole free pages back.
#include "report/freed_memory.h"

#include <malloc.h>

namespace report {

void returnFreedMemory() { malloc_trim(0); }

}  // namespace report
