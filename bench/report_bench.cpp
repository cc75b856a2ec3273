// Statement report of 10,000 entries over 60 dates: layout alone, and layout plus PDF painting.
#include "statement_fixture.h"

#include "report/page_painter.h"
#include "report/statement_printing.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using browser::StatementRow;
using browser::statementRows;
using report::TFormImprimir;

std::vector<StatementRow> statement(int count, int days) { return bench::statementFixture(count, days); }

TFormImprimir& openReport() {
    static TFormImprimir form;
    fillStatementReport(form, "0001 - 12345-6", QDate(2024, 1, 1), QDate(2024, 2, 29), "1.000,00", "2.000,00", "300,00",
                        true);
    return form;
}

void BM_Layout(benchmark::State& state) {
    const auto rows = statement(10000, 60);
    TFormImprimir& form = openReport();
    std::size_t pages = 0;
    for (auto _ : state) pages = form.prepare(statementRows(rows)).pages.size();
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);

void BM_LayoutAndPdf(benchmark::State& state) {
    const auto rows = statement(10000, 60);
    TFormImprimir& form = openReport();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("extrato.pdf"));
    for (auto _ : state) writeReportPdf(form, statementRows(rows), path);
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_LayoutAndPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
