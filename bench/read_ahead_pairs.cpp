// Timed from the handler's return: the list's first screen is in the grid by then.
#include "read_ahead_pairs.h"

#include "bench_support.h"
#include "browser/main_window.h"
#include "browser/read_ahead.h"
#include "browser/statement_model.h"
#include "firebird/query.h"
#include "window_controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

using testsupport::control;

namespace {

// Times how long the window's list takes to be read to its end, run by run beside a bare list, and
// prints medians with their spread. The caller's two functions reopen the lists; the loops here
// then turn the event loop by hand, and the read-ahead and the figures' statement do their work
// inside those turns. Each turn over the window's list is timed on its own, so that the one that
// fills the figures' line can be set apart.
void printMedian(const char* what, std::vector<double> ms, const char* target) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %s: median %.1f ms (%.1f-%.1f)%s\n", what, median(ms), ms.front(), ms.back(), target);
}

}  // namespace

void compareReadAhead(browser::TFormPrincipal& window, const std::function<void()>& openWindowList,
                      browser::ListReadAhead& bareReadAhead, const std::function<void()>& openBareList, int pairs) {
    auto* model = control<browser::StatementModel>(window, "DS_Extratos");
    const auto* readAhead = control<browser::ListReadAhead>(window, "listReadAhead");
    const auto* line = control<QLabel>(window, "LContagem");
    int announced = 0;
    // The lambda counts into a local of this function, so the connection is cut before the
    // function returns; the model lives on with the window.
    const QMetaObject::Connection counting =
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++announced; });
    std::vector<double> windowMs, withoutFiguresMs, bareMs, longestReadMs, figuresTurnMs;
    for (int i = 0; i < pairs; ++i) {
        announced = 0;
        openWindowList();
        QElapsedTimer timer, turn;
        timer.start();
        double longest = 0, figuresTurn = 0;
        while (readAhead->running() || line->text().isEmpty()) {
            // The label's text is looked at before and after the turn: a turn that starts with it
            // empty and ends with it filled is the figures' turn and stays out of `longest`.
            const bool figuresDue = line->text().isEmpty();
            turn.start();
            QApplication::processEvents();
            const double ms = double(turn.nsecsElapsed()) / 1e6;
            if (figuresDue && !line->text().isEmpty()) figuresTurn = ms;
            else longest = std::max(longest, ms);
        }
        windowMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        // With 90 ms for the whole run and 30 ms for the figures' turn, 60 ms remain for the
        // reading and the grid.
        withoutFiguresMs.push_back(windowMs.back() - figuresTurn);
        longestReadMs.push_back(longest);
        figuresTurnMs.push_back(figuresTurn);
        openBareList();
        timer.start();
        while (bareReadAhead.running()) QApplication::processEvents();
        bareMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    QObject::disconnect(counting);
    std::printf("Read-ahead of the list to its %d rows (the grid holds %d; %d announcements in the last run)\n",
                control<fb::Query>(window, "Qry_Extratos")->rowCount(), model->rowCount(), announced);
    printSpread("the window's list, from the handler's return to the last row", windowMs, "a bare list without a grid",
                bareMs, 1.2);
    printSpread("the same without the turn of the line's figures", withoutFiguresMs, "a bare list without a grid",
                bareMs, 1.2);
    printMedian("its longest other turn", longestReadMs, " (target < 16 ms)");
    printMedian("the turn in which the line's figures came (one statement over the list)", figuresTurnMs, "");
    std::printf("\n");
}

}  // namespace bench
