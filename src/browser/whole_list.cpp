/*
 * Reads the list's remaining rows step by step, reporting progress after each one so that the work
 * can be stopped, and brings the grid up to date at the end.
 */
#include "browser/whole_list.h"

#include "browser/main_window_p.h"
#include "browser/stoppable_work.h"
#include "firebird/query.h"

#include <algorithm>

namespace browser {

bool readWholeList(TFormPrincipal& window, TFormPrincipalPrivate& controls) {
    fb::Query& list = controls.Qry_Extratos;
    if (list.isOpen() && !list.allFetched()) {
        // The larger figure is taken, so the total never starts below the rows already read.
        StoppableWhenLong work(window, controls, std::max(controls.listedFigures.count, list.rowCount()));
        while (!list.allFetched() && list.fetchMore())
            if (!work.advanced(list.rowCount())) return false;
    }
    controls.DS_Extratos.fetchAll();  // announces the rows read here to the grid
    return true;
}

}  // namespace browser
