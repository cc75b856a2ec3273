// Locating the document of the last of 100,000 listed entries, from a list just opened (only its
// first chunk read): the search alone, and the button of the main window with its grid.
#include "browser/filter_query.h"
#include "browser/locate.h"
#include "browser/main_window.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/dialogs.h"
#include "temp_database.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kEntries = 100'000;
const QString kAccount = QStringLiteral("0001 - 12345-6");
const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 12, 31);

// One account, one period; documents 00000000000000000 to 00000000000099999 in list order.
const testsupport::TempDatabase& database() {
    static const auto db = [] {
        auto made = std::make_unique<testsupport::TempDatabase>();
        made->exec(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
            "  WHILE (i < %1) DO BEGIN\n"
            "    INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)\n"
            "    VALUES (DATE '2024-01-01' + :i * 365 / %1, LPAD(MOD(:i, 97), 4, '0'), LPAD(:i, 17, '0'),\n"
            "            'HIST ' || LPAD(:i, 6, '0'), MOD(:i * 37, 100000) / 100.0, IIF(MOD(:i, 3) = 0, 'D', 'C'),\n"
            "            'NÃO', '0001', '12345-6');\n"
            "    i = i + 1;\n"
            "  END\n"
            "END").arg(kEntries));
        return made;
    }();
    return *db;
}

const QString kLastDocument = QString::number(kEntries - 1);

void BM_FindDocumentInFreshList(benchmark::State& state) {
    fb::Database connection;
    database().connect(connection);
    fb::Transaction transaction(connection);
    fb::Query list(connection, transaction);
    const browser::StatementFilter filter{kAccount, kFrom, kTo};
    for (auto _ : state) {
        browser::openStatementList(transaction, list, filter);
        QElapsedTimer timer;
        timer.start();
        const int row = browser::findDocument(list, browser::documentKey(kLastDocument));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (row != kEntries - 1) state.SkipWithError("the last document was not found in its row");
    }
}
BENCHMARK(BM_FindDocumentInFreshList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(9)->ReportAggregatesOnly(true);

// Answers the input box with the document; the search must find it, so no message is shown.
class AnswerDocument final : public platform::Dialogs {
public:
    void showMessage(platform::MessageKind, const QString&, QWidget*) override { shown = true; }
    bool inputQuery(const QString&, const QString&, QString& value, QWidget*) override {
        value = kLastDocument;
        return true;
    }
    QString openFile(const QString&, QWidget*) override { return {}; }
    QString saveFile(const QString&, const QString&, QWidget*) override { return {}; }
    int execModal(QDialog&) override { return 0; }
    bool shown = false;
};

void BM_LocateButtonInFreshList(benchmark::State& state) {
    AnswerDocument answers;
    platform::setDialogs(&answers);
    browser::TFormPrincipal window;
    window.Data1->setDate(kFrom);
    window.Data2->setDate(kTo);
    database().connect(window.AIBZVK);
    window.FillAccounts();
    window.show();
    for (auto _ : state) {
        window.ApplyFilter({});
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        window.SpeedButton2->click();
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (answers.shown || window.Qry_Extratos->currentRow() != kEntries - 1)
            state.SkipWithError("the last document was not found in its row");
    }
    platform::setDialogs(nullptr);
}
BENCHMARK(BM_LocateButtonInFreshList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("EXTRATOS_SOURCE_DIR")) qputenv("EXTRATOS_SOURCE_DIR", EXTRATOS_SOURCE_DIR);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
