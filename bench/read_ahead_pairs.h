// The window's list read ahead to its end, in turns with the same read-ahead of a bare list that
// no grid shows: what the grid's announcements and repaints cost beside the reading, and the
// event loop's turns meanwhile, the one that brought the line's figures apart.
#pragma once

#include <functional>

namespace browser {
class ListReadAhead;
class TFormPrincipal;
}  // namespace browser

namespace bench {

// `openWindowList` reruns the window's list, `openBareList` the bare one that `bareReadAhead`
// follows; `pairs` runs of each, printed with their medians, min and max.
void compareReadAhead(browser::TFormPrincipal& window, const std::function<void()>& openWindowList,
                      browser::ListReadAhead& bareReadAhead, const std::function<void()>& openBareList, int pairs);

}  // namespace bench
