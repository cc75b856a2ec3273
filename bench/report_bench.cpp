// The statement report of 100,000 listed entries beside Qt alone painting the same rows page by
// page: the time to the preview's first page, the PDF, the memory while the preview is open and
// once it closed, and the longest gap of the event loop (a 1 ms timer) during each. Every run is
// a process of its own (memory figures do not carry over); five module runs and five reference
// runs, in turns.
//   build/bench/report_bench                     the table: medians, min and max, ratios
//   build/bench/report_bench module|reference DB one run on the database file DB
#include "bench_support.h"
#include "window_watch.h"

#include "browser/filter_query.h"
#include "firebird/client_shutdown.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/formatting.h"
#include "report/freed_memory.h"
#include "report/listed_rows.h"
#include "report/page_painter.h"
#include "report/preview_pages.h"
#include "report/report_preview.h"
#include "report/statement_printing.h"
#include "temp_database.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

// Measures the statement report in child processes and sums the runs up in one table. The parent
// builds a temporary database, then starts itself alternately as `module` and as `reference`; a
// child loads the whole list, warms Qt up, takes a memory baseline, times preview and PDF, and
// writes one line of seven numbers to its standard output. The parent parses that line back into
// Figures, so print and runChild must agree on the order of the fields. Runs keep their order,
// which lets the table divide each module run by the reference run that followed it.
constexpr int kEntries = 100'055;
constexpr int kRuns = 5;
// Has to match the AG and CONTA that makeDatabase inserts, '0001' and '12345-6', or the list comes
// up empty.
const QString kAccount = QStringLiteral("0001 - 12345-6");
const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 12, 31);

// The database file: one account, a year of about 274 entries a day, so that most days run over
// a page break.
QString makeDatabase(testsupport::TempDatabase& db) {
    // The day comes from an integer division: i * 365 / 100055 is 0 for i up to 274 and 364 for
    // the last entry, so the dates run from 1 January to 30 December 2024, a leap year, and lie
    // inside kFrom to kTo.
    db.exec(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
            "  WHILE (i < %1) DO BEGIN\n"
            "    INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA, OBS)\n"
            "    VALUES (DATE '2024-01-01' + :i * 365 / %1, LPAD(MOD(:i, 97), 4, '0'), LPAD(:i, 17, '0'),\n"
            "            'PAGAMENTO A FORNECEDOR ' || MOD(:i, 97), MOD(:i * 37, 100000) / 100.0,\n"
            "            IIF(MOD(:i, 4) = 0, 'D', IIF(MOD(:i, 4) = 1, '*', 'C')), IIF(MOD(:i, 5) = 0, 'SIM', 'NÃO'),\n"
            "            '0001', '12345-6', IIF(MOD(:i, 7) = 0, 'conferido com o razão', NULL));\n"
            "    i = i + 1;\n"
            "  END\n"
            "END")
            .arg(kEntries));
    return db.path();
}

// Resident size now, in kB.
long residentKilobytes() {
    // The second field of statm counts resident pages, so 25,000 pages of 4 kB give 100,000 kB.
    // Where the file can't be opened the result is 0, and the differences taken from it come out
    // as 0 too.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The list as the window holds it once read ahead.
struct List {
    // The transaction and the query are bound to the connection as members before it is connected
    // here. All rows are fetched in the constructor, so they are part of the memory baseline, and
    // no later timing includes reading them from the engine.
    explicit List(const QString& path) {
        connection.setDatabaseName(path);
        connection.params() = QStringList{QStringLiteral("user_name=SYSDBA")};
        connection.connect();
        browser::openStatementList(list, {kAccount, kFrom, kTo});
        while (list.fetchMore()) {}
    }
    fb::Database connection;
    fb::Transaction transaction{connection};
    fb::Query list{connection, transaction};
};

// The fields stand in the order in which print writes them and runChild reads them back. They
// start at zero, and a failed run hands them on that way.
struct Figures {
    double firstPageMs = 0;
    double previewGapMs = 0;
    double pdfMs = 0;
    double pdfGapMs = 0;
    long previewKb = 0;  // resident size above that before the preview, at its largest
    long afterKb = 0;    // and once it closed
    int pages = 0;
};

void print(const Figures& f) {
    std::printf("%.1f %.1f %.1f %.1f %ld %ld %d\n", f.firstPageMs, f.previewGapMs, f.pdfMs, f.pdfGapMs, f.previewKb,
                f.afterKb, f.pages);
}

// The module: the preview as "Imprimir" opens it, until its first page is painted; leafing through
// a page in fifty; "Salvar PDF"; closing it.
// A small report first, so that what Qt loads once for good (fonts, styles, plug-ins) is not
// counted as held by the preview.
void warmUpModule(fb::Query& list) {
    // The row source stops at index 200 to match the count of 200 given to the preview, whatever
    // the length of the list. The form and the preview are gone when the function returns, before
    // the memory baseline is taken.
    report::TFormImprimir form;
    const report::StatementRowsAt all = report::listedRows(list);
    report::ReportPreview preview(form.paged([&](std::size_t index, report::RowPart part, browser::StatementRow& row) {
        return index < 200 && all(index, part, row);
    }),
                                  200, form.pdfFileName, nullptr);
    preview.dialog().show();
    while (!preview.prepared()) QApplication::processEvents();
    preview.pages().grab();
    QTemporaryDir dir;
    preview.savePdf(dir.filePath(QStringLiteral("small.pdf")));
    preview.dialog().hide();
}

Figures runModule(const QString& path) {
    List rows(path);
    Figures f;
    QTemporaryDir dir;
    bench::GapWatch gaps;
    warmUpModule(rows.list);
    QApplication::processEvents();
    // The same two steps, an event loop turn and this call, precede the baseline and the reading
    // after the preview, so that both are taken in the same state.
    report::returnFreedMemory();
    const long before = residentKilobytes();
    long largest = before;
    {
        report::TFormImprimir form;
        report::fillStatementReport(form, kAccount, kFrom, kTo, QStringLiteral("1.000,00"), QStringLiteral("2.000,00"),
                                    QStringLiteral("300,00"), true);
        QElapsedTimer timer;
        timer.start();
        gaps.start();
        // rowCount is the full length here because List has fetched to the end. The preview draws
        // its rows through the form and the query, so both are declared before it and outlive it.
        report::ReportPreview preview(form.paged(report::listedRows(rows.list)), std::size_t(rows.list.rowCount()),
                                      form.pdfFileName, nullptr);
        preview.dialog().resize(1366, 768);
        preview.dialog().show();
        while (!preview.prepared()) QApplication::processEvents();
        // Painted as the screen paints it.
        preview.pages().grab(QRect(0, 0, preview.pages().width(), preview.pages().pageSize().height()));
        f.firstPageMs = double(timer.nsecsElapsed()) / 1e6;
        f.pages = int(preview.pages().pageCount());
        // Leafing stops at pages 0, 50, 100 and so on, and the resident size is sampled after each
        // stop; a peak between two samples goes unseen.
        for (int page = 0; page < f.pages; page += 50) {
            preview.pages().grab(QRect(0, preview.pages().pageTop(std::size_t(page)), preview.pages().width(), 200));
            QApplication::processEvents();
            largest = std::max(largest, residentKilobytes());
        }
        f.previewGapMs = gaps.stop();
        timer.start();
        gaps.start();
        preview.savePdf(dir.filePath(QStringLiteral("extrato.pdf")));
        f.pdfGapMs = gaps.stop();
        f.pdfMs = double(timer.nsecsElapsed()) / 1e6;
        preview.dialog().hide();
    }
    // As "Imprimir" does once its preview closed.
    QApplication::processEvents();
    report::returnFreedMemory();
    f.previewKb = largest - before;
    f.afterKb = residentKilobytes() - before;
    return f;
}

// Qt alone: the same texts of each row (and the page titles, date headings, subtotals and page
// footers) drawn with QPainter::drawText page by page, into Qt's preview and into a PDF file.
struct ReferencePainter {
    explicit ReferencePainter(fb::Query& list) : list(list) {
        // paint addresses the columns by their place in this list: 0 is the date, 4 the value, 5
        // the situation. A new name in the middle would shift those behind it.
        for (const char* name : {"DATA", "DOCUMENTO", "HISTORICO", "AGO", "VALOR", "SITUACAO", "LOCALIZADO"})
            columns.push_back(list.columnIndex(QString::fromLatin1(name)));
    }
    void paint(QPagedPaintDevice& device) {
        QPainter p(&device);
        const double mm = device.logicalDpiY() / 25.4;
        QFont title(QStringLiteral("Arial"), 14), base(QStringLiteral("Arial"), 10), small(QStringLiteral("Arial"), 8),
            heading(QStringLiteral("Arial"), 12);
        heading.setBold(true);
        const double top = 10 * mm, bottom = (297 - 10 - 5.3) * mm;
        const int count = list.rowCount();
        // The pages are painted in one pass, so the total is not known when the first footer is
        // drawn; 100,055 rows give a guess of 2,002.
        const int pagesGuess = count / 50 + 1;
        int page = 0;
        // Starting at the bottom makes the first date heading open page 1.
        double y = bottom;
        QDate day;
        double subtotal = 0;
        auto footer = [&] {
            p.setFont(base);
            p.drawText(QPointF(12 * mm, bottom + 4 * mm), QStringLiteral("Data/Hora: 25/12/2026 10:00:00"));
            p.drawText(QPointF(170 * mm, bottom + 4 * mm),
                       QStringLiteral("Página: %1 de %2").arg(page).arg(pagesGuess));
        };
        // The footer belongs to the page being left, so it is drawn before the device moves on and
        // before `page` is raised. On return y is at 29 mm, which leaves room for 56 rows of 4.5
        // mm above the bottom at 281.7 mm.
        auto newPage = [&] {
            if (page > 0) {
                footer();
                device.newPage();
            }
            ++page;
            p.setFont(title);
            p.drawText(QPointF(95 * mm, top + 6 * mm), QStringLiteral("EXTRATO"));
            p.setFont(base);
            p.drawText(QPointF(80 * mm, top + 12 * mm), QStringLiteral("De: 01/01/2024 até 31/12/2024"));
            y = top + 19 * mm;
        };
        for (int row = 0; row < count; ++row) {
            const QDate date = list.peekValue(row, columns[0]).toDate();
            // `day` starts out invalid, so the first row gets a heading with no subtotal before
            // it.
            if (date != day) {
                if (day.isValid()) {
                    p.setFont(base);
                    p.drawText(QPointF(125 * mm, y + 4 * mm), QStringLiteral("SUB-TOTAL:"));
                    p.drawText(QPointF(150 * mm, y + 4 * mm), platform::formatAmount(subtotal));
                    y += 4.8 * mm;
                }
                // About the height of a heading (5.6 mm) and one row (4.5 mm), so that a heading
                // takes a row with it onto the new page.
                if (y + 10 * mm > bottom) newPage();
                day = date;
                subtotal = 0;
                p.setFont(heading);
                p.drawText(QPointF(10 * mm, y + 5 * mm), platform::formatShortDate(date));
                y += 5.6 * mm;
            }
            if (y + 4.5 * mm > bottom) newPage();
            // Set after the possible page change, because newPage leaves another font selected.
            p.setFont(small);
            const double baseline = y + 3.5 * mm;
            p.drawText(QPointF(11 * mm, baseline), list.peekValue(row, columns[1]).toString());
            p.drawText(QPointF(75 * mm, baseline), list.peekValue(row, columns[2]).toString());
            p.drawText(QPointF(131 * mm, baseline), list.peekValue(row, columns[3]).toString());
            const double value = list.peekValue(row, columns[4]).toDouble();
            p.drawText(QPointF(150 * mm, baseline), platform::formatAmount(value));
            const QString situation = list.peekValue(row, columns[5]).toString();
            p.drawText(QPointF(172 * mm, baseline), situation);
            p.drawText(QPointF(185 * mm, baseline), list.peekValue(row, columns[6]).toString());
            // Rows marked D count against the day: 100.00 marked C and 30.00 marked D make 70.00;
            // the mark * is added like C.
            subtotal += situation == QStringLiteral("D") ? -value : value;
            y += 4.5 * mm;
        }
        footer();
        pages = page;
    }
    fb::Query& list;
    std::vector<int> columns;
    int pages = 0;
};

Figures runReference(const QString& path) {
    List rows(path);
    Figures f;
    QTemporaryDir dir;
    bench::GapWatch gaps;
    {
        // The same warming up as the module's.
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [](QPrinter* target) {
            QPainter p(target);
            p.drawText(QPointF(100, 100), QStringLiteral("EXTRATO"));
        });
        preview.show();
        preview.updatePreview();
        preview.grab();
    }
    QApplication::processEvents();
    report::returnFreedMemory();
    const long before = residentKilobytes();
    long largest = before;
    {
        ReferencePainter painter(rows.list);
        QElapsedTimer timer;
        timer.start();
        gaps.start();
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                         [&](QPrinter* target) { painter.paint(*target); });
        preview.resize(1366, 768);
        preview.show();
        // Qt's preview has the whole document painted before it can show a page, so this
        // first-page time contains the drawing of every row.
        preview.updatePreview();
        preview.grab();
        f.firstPageMs = double(timer.nsecsElapsed()) / 1e6;
        f.pages = preview.pageCount();
        // setCurrentPage counts from 1, so these are the same pages as the module's 0, 50, 100.
        for (int page = 1; page <= f.pages; page += 50) {
            preview.setCurrentPage(page);
            QApplication::processEvents();
            largest = std::max(largest, residentKilobytes());
        }
        f.previewGapMs = gaps.stop();
        preview.hide();
    }
    QApplication::processEvents();
    report::returnFreedMemory();
    f.afterKb = residentKilobytes() - before;
    f.previewKb = largest - before;
    {
        QElapsedTimer timer;
        timer.start();
        gaps.start();
        QPdfWriter writer(dir.filePath(QStringLiteral("referencia.pdf")));
        writer.setPageSize(QPageSize(QPageSize::A4));
        ReferencePainter painter(rows.list);
        painter.paint(writer);
        f.pdfGapMs = gaps.stop();
        f.pdfMs = double(timer.nsecsElapsed()) / 1e6;
    }
    return f;
}

Figures runChild(const QString& self, const QString& kind, const QString& db) {
    QProcess child;
    child.start(self, {kind, db});
    // Without a time limit, and blocking, so the parent does no work of its own while a child is
    // measured.
    child.waitForFinished(-1);
    const QStringList out = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(u' ');
    Figures f;
    // A crashed or failed child shows by too few fields, not by its exit code. Its zeros stay in
    // the table's medians.
    if (out.size() < 7) {
        std::fprintf(stderr, "%s run failed: %s\n", qPrintable(kind), child.readAllStandardError().constData());
        return f;
    }
    f = {out[0].toDouble(), out[1].toDouble(), out[2].toDouble(), out[3].toDouble(),
         out[4].toLong(),   out[5].toLong(),   out[6].toInt()};
    return f;
}

template <class Get>
std::vector<double> column(const std::vector<Figures>& runs, Get get) {
    std::vector<double> values;
    for (const Figures& f : runs) values.push_back(double(get(f)));
    return values;
}

void line(const char* what, const std::vector<double>& module, const std::vector<double>& reference, const char* unit,
          const char* target) {
    // Sorts a copy: the originals must keep their run order for the ratios below.
    auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::make_tuple(bench::median(v), v.front(), v.back());
    };
    const auto [m, mMin, mMax] = spread(module);
    const auto [r, rMin, rMax] = spread(reference);
    std::vector<double> ratios;
    // Ratios are taken pair by pair before the median: 10, 30, 20 against 20, 10, 40 gives 0.5, 3
    // and 0.5, so 0.50x, though both medians are 20. A zero reference, as after a failed run,
    // gives 0 instead of a division by zero.
    for (std::size_t i = 0; i < module.size(); ++i) ratios.push_back(reference[i] != 0 ? module[i] / reference[i] : 0);
    const auto [q, qMin, qMax] = spread(ratios);
    std::printf("| %s | %.0f %s (%.0f-%.0f) | %.0f %s (%.0f-%.0f) | %.2fx (pairs %.2f-%.2fx) | %s |\n", what, m, unit,
                mMin, mMax, r, unit, rMin, rMax, q, qMin, qMax, target);
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, since it picks the platform plug-in then; the children
    // inherit it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("EXTRATOS_SOURCE_DIR")) qputenv("EXTRATOS_SOURCE_DIR", EXTRATOS_SOURCE_DIR);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2) {
        const Figures f = args[1] == QStringLiteral("module") ? runModule(args[2]) : runReference(args[2]);
        fb::shutdownClient();
        print(f);
        return 0;
    }
    std::vector<Figures> module, reference;
    {
        // The database has to stay until the last child has finished, so it lives for the whole
        // block.
        testsupport::TempDatabase db;
        const QString path = makeDatabase(db);
        for (int run = 0; run < kRuns; ++run) {
            module.push_back(runChild(app.applicationFilePath(), QStringLiteral("module"), path));
            reference.push_back(runChild(app.applicationFilePath(), QStringLiteral("reference"), path));
        }
        fb::shutdownClient();
    }
    std::printf("%d entries, %d pages (the reference: %d); medians of %d runs in turns, min-max\n\n", kEntries,
                module.front().pages, reference.front().pages, kRuns);
    // The targets are texts for the reader; nothing compares them with the figures, and the exit
    // code is 0 either way.
    std::printf("| What | module | Qt alone | ratio | target |\n|---|---|---|---|---|\n");
    line("preview, until its first page is painted", column(module, [](auto& f) { return f.firstPageMs; }),
         column(reference, [](auto& f) { return f.firstPageMs; }), "ms", "<= 1000 ms");
    line("PDF of every page", column(module, [](auto& f) { return f.pdfMs; }),
         column(reference, [](auto& f) { return f.pdfMs; }), "ms", "<= 0.6x");
    line("memory while the preview is open (resident, above that before)",
         column(module, [](auto& f) { return f.previewKb / 1024.0; }),
         column(reference, [](auto& f) { return f.previewKb / 1024.0; }), "MB", "<= 1x");
    line("memory once the preview closed", column(module, [](auto& f) { return f.afterKb / 1024.0; }),
         column(reference, [](auto& f) { return f.afterKb / 1024.0; }), "MB", "back to 0");
    line("longest gap of the event loop, preview opened and leafed through",
         column(module, [](auto& f) { return f.previewGapMs; }),
         column(reference, [](auto& f) { return f.previewGapMs; }), "ms", "<= 100 ms or a bar with Parar");
    line("longest gap of the event loop, PDF", column(module, [](auto& f) { return f.pdfGapMs; }),
         column(reference, [](auto& f) { return f.pdfGapMs; }), "ms", "<= 100 ms or a bar with Parar");
    return 0;
}
