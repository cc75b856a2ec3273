// The workbook is built by libxlsxwriter in a temporary file of its own (it writes to a path),
// with rows flushed as they come, then copied to the device.
#include "browser/statement_export.h"

#include "browser/statement_columns.h"
#include "platform/app_error.h"

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <array>
#include <xlsxwriter.h>

namespace browser {
namespace {

// Writes the statement to a device as CSV or as an XLSX workbook, pulling rows one at a time from
// the source until it answers false. After each row the progress callback, when given, may stop
// the export, which the result reports together with the rows taken. CSV goes out in batches as it
// is built; a workbook is finished in a temporary folder first and copied only when complete.
// Failures leave as AppError, a short write included.
void writeOrFail(QIODevice& device, const QByteArray& bytes) {
    if (device.write(bytes) != bytes.size())
        throw platform::AppError(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(device.errorString()));
}

// A spreadsheet takes a cell beginning with one of these as a formula: a history from a bank's
// file must stay text, so it gets the apostrophe that spreadsheets read as "text follows".
bool looksLikeFormula(const QString& text) {
    // Only the first character decides; the empty test must come first, as front() needs a
    // character.
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

// The apostrophe goes in before the quoting, so it ends up inside the quotes: =A;"B" becomes
// "'=A;""B""". Text without a separator, quote or line break stays unquoted.
QString csvText(const QString& text) {
    const QString safe = looksLikeFormula(text) ? u'\'' + text : text;
    if (!safe.contains(u';') && !safe.contains(u'"') && !safe.contains(u'\n') && !safe.contains(u'\r')) return safe;
    return u'"' + QString(safe).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// 1234.5 gives 1234,50, with no thousands separator. It does not pass through csvText, so a
// negative amount keeps its minus without an apostrophe and stays a number.
QString csvAmount(double value) { return QString::number(value, 'f', 2).replace(u'.', u','); }

ExportResult exportCsv(QIODevice& device, const StatementSource& rows, const ExportProgress& progress) {
    QStringList cells;
    for (const StatementColumn& column : statementColumns()) cells << csvText(column.label);
    // The three leading bytes are the UTF-8 byte order mark, by which spreadsheets recognise the
    // encoding and show the accents correctly.
    QByteArray bytes = "\xEF\xBB\xBF" + (cells.join(u';') + QStringLiteral("\r\n")).toUtf8();
    ExportResult result;
    StatementRow row;
    while (rows(row)) {
        cells = {row.data.isValid() ? row.data.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                 csvText(row.ago),
                 csvText(row.documento),
                 csvText(row.historico),
                 csvAmount(row.valor),
                 csvText(row.situacao),
                 csvText(row.localizado),
                 csvText(row.obs)};
        bytes += (cells.join(u';') + QStringLiteral("\r\n")).toUtf8();
        ++result.rows;
        // Batches of just over 65,536 bytes keep memory flat on a long list without a device write
        // for each row.
        if (bytes.size() > 1 << 16) {
            writeOrFail(device, bytes);
            bytes.clear();
        }
        // A stop drops the rows still in the batch, so the device holds an incomplete file and the
        // count may exceed what was written.
        if (progress && !progress(result.rows)) {
            result.stopped = true;
            return result;
        }
    }
    // Writes the last partial batch; for an empty list that is the title line alone.
    writeOrFail(device, bytes);
    return result;
}

[[noreturn]] void workbookFailed(lxw_error error) {
    throw platform::AppError(
        QStringLiteral("Não foi possível gravar a planilha: %1").arg(QString::fromUtf8(lxw_strerror(error))));
}

void check(lxw_error error) {
    if (error != LXW_NO_ERROR) workbookFailed(error);
}

// Closes the workbook whatever happens; libxlsxwriter has no other way to let it go.
struct WorkbookCloser {
    lxw_workbook* workbook;
    ~WorkbookCloser() {
        if (workbook) workbook_close(workbook);
    }
    lxw_error close() {
        lxw_workbook* closing = workbook;
        // Cleared before the call because workbook_close frees the workbook even when it fails;
        // the destructor must not close it again.
        workbook = nullptr;
        return workbook_close(closing);
    }
};

// Collects column widths in characters, since the rows are not kept to be measured later. Each
// starts at its title plus 2 and only grows: "Valor" gives 7, then "1.234,56" raises it to 10. The
// result is capped at 80, so one long note cannot stretch the sheet.
class WidthTracker {
public:
    WidthTracker() {
        for (int i = 0; i < ColumnCount; ++i) widths_[size_t(i)] = statementColumns()[i].label.size() + 2;
    }
    void see(int column, qsizetype characters) {
        widths_[size_t(column)] = std::max(widths_[size_t(column)], characters + 2);
    }
    double width(int column) const { return double(std::min<qsizetype>(widths_[size_t(column)], 80)); }

private:
    std::array<qsizetype, ColumnCount> widths_{};
};

constexpr int kTitleRow = 3;  // below the account, the period and an empty row

ExportResult exportXlsx(QIODevice& device, const ExportHeading& heading, const StatementSource& rows,
                        const ExportProgress& progress) {
    QTemporaryDir dir;
    if (!dir.isValid())
        throw platform::AppError(
            QStringLiteral("Não foi possível criar uma pasta temporária para a planilha: %1").arg(dir.errorString()));
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("extrato.xlsx")));
    const QByteArray tmpdir = QFile::encodeName(dir.path());
    lxw_workbook_options options{};
    // Only the current row stays in memory, so rows must be written from top to bottom: heading,
    // titles, then entries. A cell in an earlier row can no longer be written.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    // Declared after the temporary folder, so on every way out the workbook is closed before the
    // folder is removed.
    WorkbookCloser workbook{workbook_new_opt(path.constData(), &options)};
    if (!workbook.workbook) workbookFailed(LXW_ERROR_MEMORY_MALLOC_FAILED);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.workbook, "Extrato");
    lxw_format* bold = workbook_add_format(workbook.workbook);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(workbook.workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* amount = workbook_add_format(workbook.workbook);
    // Written with the file format's separators; a spreadsheet shows the user's: 1.234,56.
    format_set_num_format(amount, "#,##0.00");

    // Written explicitly as a string, a value beginning with "=" stays text here and needs no
    // apostrophe, unlike in the CSV.
    auto text = [&](int row, int column, const QString& value, lxw_format* format = nullptr) {
        check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), value.toUtf8().constData(), format));
    };
    if (!heading.accountKey.isEmpty()) text(0, 0, QStringLiteral("Conta: ") + heading.accountKey, bold);
    text(1, 0,
         QStringLiteral("De: %1 até %2")
             .arg(heading.from.toString(QStringLiteral("dd/MM/yyyy")),
                  heading.to.toString(QStringLiteral("dd/MM/yyyy"))));
    WidthTracker widths;
    for (int column = 0; column < ColumnCount; ++column)
        text(kTitleRow, column, statementColumns()[column].label, bold);
    worksheet_freeze_panes(sheet, kTitleRow + 1, 0);

    ExportResult result;
    StatementRow row;
    while (rows(row)) {
        // The count still excludes the row being written: the first entry lands on index 4, right
        // below the titles.
        const int at = kTitleRow + 1 + result.rows;
        if (row.data.isValid()) {
            lxw_datetime day{row.data.year(), uint8_t(row.data.month()), uint8_t(row.data.day()), 0, 0, 0};
            check(worksheet_write_datetime(sheet, lxw_row_t(at), ColData, &day, date));
        }
        check(worksheet_write_number(sheet, lxw_row_t(at), ColValor, row.valor, amount));
        // Measured as shown, with its separators, because the cell itself holds a bare number.
        widths.see(ColValor, shownText(row, ColValor).size());
        for (int column : {ColAgo, ColDocumento, ColHistorico, ColSituacao, ColLocalizado, ColObs}) {
            const QString value = shownText(row, column);
            if (value.isEmpty()) continue;
            text(at, column, value);
            widths.see(column, value.size());
        }
        ++result.rows;
        // A stop returns before the copy, so the device receives nothing from an unfinished
        // workbook.
        if (progress && !progress(result.rows)) {
            result.stopped = true;
            return result;
        }
    }
    widths.see(ColData, 10);
    for (int column = 0; column < ColumnCount; ++column)
        check(worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), widths.width(column), nullptr));
    // Closing is what assembles the file, so it must come before the reading below; done
    // explicitly, its error is reported, which the destructor cannot do.
    check(workbook.close());

    QFile built(QString::fromLocal8Bit(path));
    if (!built.open(QIODevice::ReadOnly))
        throw platform::AppError(
            QStringLiteral("Não foi possível ler a planilha montada: %1").arg(built.errorString()));
    while (!built.atEnd()) writeOrFail(device, built.read(1 << 16));
    return result;
}

}  // namespace

// Only the ending counts, in either case: "EXTRATO.CSV" is CSV, and any other name, even one
// without an extension, is a workbook.
ExportFormat exportFormatFor(const QString& path) {
    return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? ExportFormat::Csv : ExportFormat::Xlsx;
}

// The heading reaches the workbook only; the CSV begins directly with the column titles.
ExportResult exportStatement(QIODevice& device, ExportFormat format, const ExportHeading& heading,
                             const StatementSource& rows, const ExportProgress& progress) {
    return format == ExportFormat::Csv ? exportCsv(device, rows, progress)
                                       : exportXlsx(device, heading, rows, progress);
}

}  // namespace browser
