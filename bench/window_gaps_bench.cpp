// The longest gaps of the window's event loop on a million entries, measured by a 1 ms timer:
// start-up, the list of a year read ahead, a sort of it, a document searched for while it is read
// ahead, the list of an account's 200,000 entries, and an import of 200,000 lines into a copy of
// the database; beside each, whether the
// progress bar with "Parar" showed. Run it by hand (see the README); with --stacks, one run of
// each phase prints where the event loop was during each gap over 30 ms.
#include "bench_support.h"
#include "browser/main_window.h"
#include "browser/read_ahead.h"
#include "browser/statement_columns.h"
#include "firebird/query.h"
#include "gap_stacks.h"
#include "module/startup.h"
#include "scripted_dialogs.h"
#include "window_controls.h"
#include "window_watch.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using testsupport::control;

namespace {

constexpr int kRuns = 5;
constexpr int kImportLines = 200'000;
const QString kYearAccount = QStringLiteral("0001 - 12345-1");

// New entries of the year account over the two years before this one, in date order as a bank
// writes them.
void writeImportFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const QDate first(QDate::currentDate().year() - 2, 1, 1);
    for (int i = 0; i < kImportLines; ++i) {
        const QDate day = first.addDays(qint64(i) * 730 / kImportLines);
        file.write(QStringLiteral("0001;12345-1;x;%1;x;0%2;x;%3;x;NOVO %4;%5;%6\r\n")
                       .arg(day.toString(QStringLiteral("ddMMyyyy")))
                       .arg(i % 900, 3, 10, QChar(u'0'))
                       .arg(9'000'000 + i, 17, 10, QChar(u'0'))
                       .arg(i % 25)
                       .arg(1000 + i * 13 % 500000, 17, 10, QChar(u'0'))
                       .arg(i % 2 ? QStringLiteral("C") : QStringLiteral("D"))
                       .toLatin1());
    }
}

// Turns of the event loop until `done`.
void until(const std::function<bool()>& done) {
    while (!done()) QApplication::processEvents();
}

bool settled(const browser::TFormPrincipal& window) {
    return !control<QLabel>(window, "LContagem")->text().isEmpty() &&
           !control<browser::ListReadAhead>(window, "listReadAhead")->running();
}

struct Phase {
    std::vector<double> longestMs;
    int withProgress = 0;  // runs in which "Parar" showed
    std::string note;
};

class GapsRun {
public:
    GapsRun(const QString& database, std::map<std::string, Phase>& phases, bench::GapStacks* stacks)
        : database_(database), phases_(phases), stacks_(stacks) {
        host_.resize(1024, 700);
        host_.show();
        QApplication::processEvents();
    }

    void run() {
        measure("start-up, CallProc to the line's figures", [&] { openWindow(); });
        listYear();
        sortYear();
        locateDuringReadAhead();
        listWholeAccount();
    }

    // On a copy of the database: "Importar" with the scripted dialog's file, until the list is
    // shown again with its figures.
    void importFile(const QString& file) {
        openWindow();
        measure("import of 200,000 lines (Importar to the list's figures)", [&] {
            dialogs_.answerOpenFile(file);
            control<QPushButton>(*window_, "BtImportar")->click();
            until([&] { return settled(*window_); });
        });
        phases_["import of 200,000 lines (Importar to the list's figures)"].note =
            dialogs_.messageHeadlines().join(QStringLiteral(" | ")).toStdString();
    }

private:
    // As the host opens it: from its event loop.
    void openWindow() {
        QTimer::singleShot(0, [&] {
            window_.reset(module::openModuleWindow(
                {QStringLiteral("Extratos"), &host_, 1, database_, QStringLiteral("SYSDBA"), {}}));
        });
        until([&] { return window_ && settled(*window_); });
        auto* bar = control<QProgressBar>(*window_, "P1");
        QObject::connect(bar, &QProgressBar::valueChanged, window_.get(), [this] {
            if (control<QPushButton>(*window_, "BtParar")->isVisible()) pararShown_ = true;
        });
    }

    // The clerk picks the account's tab and the year, the later date first (each reruns the list).
    void listYear() {
        const int year = QDate::currentDate().year() - 2;
        measure("list of a year (the tab, then both dates), read ahead", [&] {
            auto* tabs = control<QTabBar>(*window_, "TabConta");
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == kYearAccount) tabs->setCurrentIndex(i);
            control<QDateEdit>(*window_, "Data2")->setDate(QDate(year, 12, 31));
            QApplication::processEvents();
            control<QDateEdit>(*window_, "Data1")->setDate(QDate(year, 1, 1));
            until([&] { return settled(*window_); });
        });
        phases_["list of a year (the tab, then both dates), read ahead"].note =
            QStringLiteral("%1 rows").arg(control<fb::Query>(*window_, "Qry_Extratos")->rowCount()).toStdString();
    }

    // The account's ten years, the earlier date last: 200,000 rows, as many as the read-ahead
    // keeps.
    void listWholeAccount() {
        const char* name = "list of the account's ten years (both dates), read ahead";
        measure(name, [&] {
            control<QDateEdit>(*window_, "Data2")->setDate(QDate::currentDate());
            QApplication::processEvents();
            control<QDateEdit>(*window_, "Data1")->setDate(QDate::currentDate().addYears(-11));
            until([&] { return settled(*window_); });
        });
        phases_[name].note = QStringLiteral("%1 rows; the line: %2")
                                 .arg(control<fb::Query>(*window_, "Qry_Extratos")->rowCount())
                                 .arg(control<QLabel>(*window_, "LContagem")->text())
                                 .toStdString();
    }

    void sortYear() {
        measure("a click on the title of Valor (the year sorted)", [&] {
            QHeaderView* titles = control<QTableView>(*window_, "RxDBGrid1")->horizontalHeader();
            const int amount = browser::ColValor;
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                              QPoint(titles->sectionViewportPosition(amount) + titles->sectionSize(amount) / 2,
                                     titles->height() / 2));
            until([&] { return settled(*window_); });
        });
    }

    // The list of the year again; once its first rows are painted, a document it does not hold:
    // the search reads every row the read-ahead has not.
    void locateDuringReadAhead() {
        int readBefore = 0;
        measure("locate a missing document during the read-ahead", [&] {
            window_->ApplyFilter({});
            QApplication::processEvents();
            readBefore = control<fb::Query>(*window_, "Qry_Extratos")->rowCount();
            dialogs_.answerEveryInput(QStringLiteral("99999999999"));
            control<QToolButton>(*window_, "SpeedButton2")->click();
            until([&] { return settled(*window_); });
        });
        phases_["locate a missing document during the read-ahead"].note =
            QStringLiteral("searched from row %1 of %2; said \"%3\"")
                .arg(readBefore)
                .arg(control<fb::Query>(*window_, "Qry_Extratos")->rowCount())
                .arg(dialogs_.messages.empty() ? QString() : dialogs_.messages.back().text)
                .toStdString();
    }

    void measure(const std::string& name, const std::function<void()>& work) {
        pararShown_ = false;
        gaps_.start();
        if (stacks_) stacks_->start();
        work();
        Phase& phase = phases_[name];
        phase.longestMs.push_back(gaps_.stop());
        if (stacks_) {
            stacks_->stop();
            std::printf("%s:\n%s\n", name.c_str(), qPrintable(stacks_->report()));
        }
        if (pararShown_) ++phase.withProgress;
    }

    const QString database_;
    std::map<std::string, Phase>& phases_;
    bench::GapStacks* stacks_;
    testsupport::ScriptedDialogs dialogs_;
    QWidget host_;
    std::unique_ptr<browser::TFormPrincipal> window_;
    bench::GapWatch gaps_;
    bool pararShown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const QString mode = bench::chooseServerMode();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    const QString database = bench::millionDatabase();
    std::printf("Server mode: %s\nDatabase: %s\n", qPrintable(mode), qPrintable(database));
    std::unique_ptr<bench::GapStacks> stacks;
    if (app.arguments().contains(QStringLiteral("--stacks"))) stacks = std::make_unique<bench::GapStacks>(30);
    const int runs = stacks ? 1 : kRuns;
    std::map<std::string, Phase> phases;
    for (int i = 0; i < runs; ++i) GapsRun(database, phases, stacks.get()).run();
    // Named by the process: another run of the bench may share the folder.
    const QString work = QFileInfo(database).absolutePath();
    const QString own = QString::number(QCoreApplication::applicationPid());
    const QString file = QDir(work).filePath(QStringLiteral("gaps-import-%1.bbt").arg(own));
    const QString copy = QDir(work).filePath(QStringLiteral("gaps-import-%1.fdb").arg(own));
    writeImportFile(file);
    for (int i = 0; i < runs; ++i) {
        QFile::remove(copy);
        QFile::copy(database, copy);
        GapsRun(copy, phases, stacks.get()).importFile(file);
    }
    QFile::remove(copy);
    QFile::remove(file);
    std::printf(
        "\nLongest gap of the event loop (1 ms timer), median of %d runs (min-max); target: none over 100 ms "
        "without \"Parar\"\n",
        runs);
    for (auto& [name, phase] : phases) {
        std::vector<double> gaps = phase.longestMs;
        std::sort(gaps.begin(), gaps.end());
        const bool met = gaps.back() <= 100 || phase.withProgress == int(gaps.size());
        QStringList each;
        for (const double ms : phase.longestMs) each << QString::number(ms, 'f', 1);
        std::printf("  %-58s %7.1f ms (%.1f-%.1f)  Parar in %d of %zu runs  %s  %s\n", name.c_str(),
                    bench::median(gaps), gaps.front(), gaps.back(), phase.withProgress, gaps.size(),
                    met ? "met" : "MISSED", phase.note.c_str());
        std::printf("    in the order run: %s\n", qPrintable(each.join(QStringLiteral(", "))));
    }
    return 0;
}
