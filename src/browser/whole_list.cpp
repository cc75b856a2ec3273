#include "browser/whole_list.h"

#include "browser/main_window_p.h"
#include "browser/stoppable_work.h"
#include "firebird/query.h"

#include <QElapsedTimer>
#include <algorithm>

namespace browser {

bool readWholeList(TFormPrincipal& window, TFormPrincipalPrivate& controls) {
    fb::Query& list = controls.Qry_Extratos;
    if (list.isOpen() && !list.allFetched()) {
        StoppableWork work(window, controls);
        work.started(std::max(controls.listedFigures.count, list.rowCount()));
        QElapsedTimer sinceBreath;
        sinceBreath.start();
        while (!list.allFetched() && list.fetchMore()) {
            if (sinceBreath.elapsed() < 50) continue;
            work.advanced(list.rowCount());
            work.breathe();
            if (work.stopRequested()) return false;
            sinceBreath.restart();
        }
    }
    controls.DS_Extratos.fetchAll();  // announces the rows read here to the grid
    return true;
}

}  // namespace browser
