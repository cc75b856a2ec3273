// The export of 100,000 listed entries as XLSX and CSV beside the report's PDF of the same rows:
// time and peak memory, each kind measured in a process of its own (peak memory only grows).
//   build/bench/export_bench             three runs of each, medians and ratios to the PDF
//   build/bench/export_bench xlsx|csv|pdf [rows]   one run: "<ms> <peak kB> <peak kB before>"
#include "bench_support.h"
#include "statement_fixture.h"

#include "browser/statement_export.h"
#include "report/statement_printing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

constexpr int kRows = 100'000;

int runOnce(const QString& kind, int count) {
    const std::vector<browser::StatementRow> rows = bench::statementFixture(count, 365);
    const long before = bench::peakKilobytes();
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    if (kind == QStringLiteral("pdf")) {
        report::TFormImprimir form;
        report::fillStatementReport(form, QStringLiteral("0001 - 12345-6"), QDate(2024, 1, 1), QDate(2024, 12, 31),
                                    QStringLiteral("1,00"), QStringLiteral("2,00"), QStringLiteral("3,00"), true);
        report::writeReportPdf(form, report::rowsIn(rows), dir.filePath(QStringLiteral("extrato.pdf")));
    } else {
        QFile file(dir.filePath(QStringLiteral("extrato.") + kind));
        if (!file.open(QIODevice::WriteOnly)) return 1;
        browser::exportStatement(
            file, kind == QStringLiteral("csv") ? browser::ExportFormat::Csv : browser::ExportFormat::Xlsx,
            {QStringLiteral("0001 - 12345-6"), QDate(2024, 1, 1), QDate(2024, 12, 31)}, browser::statementRows(rows));
    }
    std::printf("%.1f %ld %ld\n", timer.nsecsElapsed() / 1e6, bench::peakKilobytes(), before);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1) return runOnce(args[1], args.size() > 2 ? args[2].toInt() : kRows);

    std::map<QString, std::pair<double, long>> figures;  // median ms, largest growth of the peak
    for (const QString& kind : {QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("csv")}) {
        std::vector<double> times;
        long growth = 0;
        for (int run = 0; run < 3; ++run) {
            QProcess one;
            one.start(app.applicationFilePath(), {kind, QString::number(kRows)});
            one.waitForFinished(-1);
            const QStringList out = QString::fromLatin1(one.readAllStandardOutput()).split(u' ');
            if (out.size() < 3) return 1;
            times.push_back(out[0].toDouble());
            growth = std::max(growth, out[1].toLong() - out[2].toLong());
        }
        figures[kind] = {bench::median(times), growth};
    }
    const auto& [pdfMs, pdfKb] = figures[QStringLiteral("pdf")];
    std::printf("%d rows in memory, median of three runs each, peak memory above the rows themselves\n", kRows);
    for (const QString& kind : {QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("csv")}) {
        const auto& [ms, kb] = figures[kind];
        std::printf("  %-4s %8.0f ms (%.2fx the PDF)  %7ld kB (%.2fx the PDF)\n", qPrintable(kind), ms, ms / pdfMs, kb,
                    double(kb) / double(std::max(pdfKb, 1L)));
    }
    return 0;
}
