// Memory freed by a long report given back to the system.
#pragma once

namespace report {

// What was freed goes back to the system, not only to the allocator's free lists: a long
// report's pages are many small blocks, and a thread's share stays with its arena otherwise.
void returnFreedMemory();

}  // namespace report
