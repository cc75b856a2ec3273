// The layout of the statement report, element by element, in millimetres.
#include "report/statement_report.h"

#include "platform/formatting.h"
#include "report/layout.h"
#include "report/paper.h"
#include "report/report.h"
#include "report/report_band.h"
#include "report/report_element.h"
#include "report/units.h"
#include "store/statement_domain.h"

namespace report {
namespace {

const QColor kBlue(0, 0, 255);

// The layout was drawn for a 195.79 mm band on Letter paper; its columns are measured against
// A4's narrower 190 mm between the margins, so that one layout fits both papers.
constexpr double kNarrowerBand = 210.0 - 2 * 10.0;
constexpr double kDesignedBand = 195.79;

// For horizontal measures only; tops and heights are used as given. The factor is 190 / 195.79,
// about 0.970: the full 195.79 becomes 190, and 66.67 becomes 64.70.
constexpr double x(double designed) { return designed * kNarrowerBand / kDesignedBand; }

Font arial(double points, bool bold = false, bool underline = false, QColor color = Qt::black) {
    return Font{QStringLiteral("Arial"), points, bold, underline, color};
}

// The band is the element's QObject parent and so owns it. The pointer returned is for setting the
// text later.
ReportElement* label(const char* name, ReportBand* band, const ElementFormat& format, const QString& text) {
    auto* element = new ReportElement(QString::fromLatin1(name), band, format);
    element->setText(text);
    return element;
}

// Keeps the function, not a text: it reads whichever row is current when it is called.
ReportElement* field(const char* name, ReportBand* band, const ElementFormat& format, std::function<QString()> value) {
    return new ReportElement(QString::fromLatin1(name), band, format, RowField{std::move(value)});
}

// An auto-width, right-aligned element whose right edge stays at `right`.
ElementFormat rightEdge(double right, double top, const Font& font, bool transparent = false) {
    // The width stays 0, which makes `left` the right edge too (left + width); the text grows to
    // the left from there.
    return {.left = x(right),
            .top = top,
            .autoWidth = true,
            .align = Align::Right,
            .font = font,
            .transparent = transparent};
}

ElementFormat autoLeft(double left, double top, const Font& font, bool transparent = false) {
    return {.left = x(left), .top = top, .autoWidth = true, .font = font, .transparent = transparent};
}

ElementFormat centredOnBand(double top, const Font& font) {
    return {
        .top = top, .autoWidth = true, .centerOnBand = true, .align = Align::Center, .font = font, .transparent = true};
}

// Left and width shrink by the same factor, so columns that do not touch in the design do not
// touch on paper: the first detail column ends at 64.82, the next starts at 66.67.
ElementFormat column(double left, double width, Align align) {
    return {.left = x(left), .width = x(width), .height = 3.97, .align = align, .font = arial(8)};
}

}  // namespace

// Builds the fixed design; account, period, balances and their band heights come later from
// fillStatementReport(). The functions passed on below capture `this` and read row_, so they give
// the values of the row last fetched through prepare() or paged().
TFormImprimir::TFormImprimir(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("FormImprimir"));
    QuickRep1 = new report::Report(QStringLiteral("QuickRep1"), this);
    QuickRep1->setTitle(QStringLiteral("Extratos"));
    // Bands span the paper between its margins, so that the title is centred on either paper.
    setPaper(report::paperSize(report::Paper::A4));

    const Font base = arial(10);
    const Font columnTitle = arial(9, true, true);
    const Font caption = arial(10, true);

    QRBand3 = new ReportBand(QStringLiteral("QRBand3"), BandKind::PageHeader, 19.05, QuickRep1);
    label("QrTitulo", QRBand3, centredOnBand(1.32, arial(14, false, false, kBlue)), QStringLiteral("EXTRATO"));
    QrPeriodo = label("QrPeriodo", QRBand3, centredOnBand(8.73, base), QString());
    QrConta = label("QrConta", QRBand3, autoLeft(1.32, 8.73, base, true), QString());
    // The blanks carry the underline across the column below.
    label("QRLabel3", QRBand3, autoLeft(1.32, 14.29, columnTitle), QStringLiteral("Documento") + QString(56, u' '));
    label("QRLabel19", QRBand3, autoLeft(66.67, 14.29, columnTitle), QStringLiteral("Histórico") + QString(50, u' '));
    label("QRLabel9", QRBand3, autoLeft(124.88, 14.29, columnTitle), QStringLiteral("A.G. Origem"));
    label("QRLabel1", QRBand3, autoLeft(152.66, 14.29, columnTitle), QStringLiteral("Valor"));
    label("QRLabel7", QRBand3, autoLeft(162.72, 14.29, columnTitle), QStringLiteral("Situação"));
    label("QRLabel6", QRBand3, autoLeft(177.80, 14.29, columnTitle), QStringLiteral("Localizado"));

    QRGroup1 = new ReportBand(QStringLiteral("QRGroup1"), BandKind::GroupHeader, 5.56, QuickRep1);
    // Entries must come ordered by date: the group ends when the key changes from one row to the
    // next, so a date that returns later would start a second group with its own subtotal.
    QRGroup1->setGroupExpression([this] { return QVariant(row_.data); });
    field("QRDBText3", QRGroup1, autoLeft(0, 0, arial(12, true, false, kBlue)),
          [this] { return platform::formatShortDate(row_.data); });
    // A date whose entries run onto the next page is headed there again, so the page reads alone.
    QRGroup1->setRepeatedOnNewPage(true);
    auto* continued = new ReportElement(QStringLiteral("QrContinuacao"), QRGroup1,
                                        autoLeft(24.0, 0.7, arial(10, false, false, kBlue), true), ContinuedMark{});
    continued->setText(QStringLiteral("(continuação)"));

    DetailBand1 = new ReportBand(QStringLiteral("DetailBand1"), BandKind::Detail, 4.50, QuickRep1);
    field("QRDBText4", DetailBand1, column(1.32, 63.50, Align::Left), [this] { return row_.documento; });
    field("QRDBText7", DetailBand1, column(66.67, 57.15, Align::Left), [this] { return row_.historico; });
    field("QRDBText10", DetailBand1, column(125.15, 17.99, Align::Left), [this] { return row_.ago; });
    // Amounts line up at their right edge, 1.59 mm in the design before the next column at 162.98.
    // The auto width lets a long one grow to the left.
    ElementFormat amount = rightEdge(161.39, 0, arial(8));
    amount.height = 3.97;
    field("QRDBText1", DetailBand1, amount, [this] { return platform::formatAmount(row_.valor); });
    field("QRDBText2", DetailBand1, column(162.98, 12.96, Align::Center), [this] { return row_.situacao; });
    field("QRDBText5", DetailBand1, column(177.80, 15.88, Align::Center), [this] { return row_.localizado; });

    // 18 units of 1/96 inch are about 4.76 mm. The height is set again, or to 0, by
    // fillStatementReport().
    QrSubTotal =
        new ReportBand(QStringLiteral("QrSubTotal"), BandKind::GroupFooter, report::mmFromPixels96(18), QuickRep1);
    QrSubTotal->setTopLine(true);
    label("QRLabel2", QrSubTotal, autoLeft(116.95, 0, caption, true), QStringLiteral("SUB-TOTAL:"));
    // Debits count against the sum and every other situation adds to it: a credit of 100 and a
    // debit of 30 on one date print 70. The sum starts anew for each date because this band is a
    // group footer.
    new ReportElement(
        QStringLiteral("QRExpr1"), QrSubTotal, rightEdge(160.60, 0, base),
        RunningSum{[this] { return row_.situacao == store::situation::kDebit ? -row_.valor : row_.valor; },
                   &platform::formatAmount});

    QrSaldos = new ReportBand(QStringLiteral("QrSaldos"), BandKind::Summary, report::mmFromPixels96(60), QuickRep1);
    QrSaldos->setTopLine(true);
    // Each caption is right-aligned against its value, so it ends just before it in any font.
    label("QRLabel5", QrSaldos, rightEdge(53.44, 1.85, caption, true), QStringLiteral("TOTAL DO CRÉDITO :"));
    QrCredito = label("QrCredito", QrSaldos, autoLeft(54.50, 1.85, base), QString());
    label("QRLabel8", QrSaldos, rightEdge(53.44, 7.14, caption, true), QStringLiteral("TOTAL DO DÉBITO :"));
    QrDebito = label("QrDebito", QrSaldos, autoLeft(54.50, 7.14, base), QString());
    label("QRLabel10", QrSaldos, rightEdge(53.44, 12.17, caption, true), QStringLiteral("TOTAL BLOQUEADO :"));
    QrBloqueado = label("QrBloqueado", QrSaldos, autoLeft(54.50, 12.17, base), QString());

    QRBand4 = new ReportBand(QStringLiteral("QRBand4"), BandKind::PageFooter, 5.29, QuickRep1);
    auto* prepared = new ReportElement(QStringLiteral("QRSysData1"), QRBand4, autoLeft(2.65, 0, base, true),
                                       SystemData{SystemValue::PreparedAt});
    prepared->setText(QStringLiteral("Data/Hora: "));
    // The right edge is 1.32 mm inside the designed band (195.79 - 194.47), the same distance as
    // the header's account line keeps on the left.
    auto* page = new ReportElement(QStringLiteral("QRSysData2"), QRBand4, rightEdge(194.47, 0, base, true),
                                   SystemData{SystemValue::PageOfPages});
    page->setText(QStringLiteral("Página: "));
}

void TFormImprimir::setPaper(QSizeF mm) { QuickRep1->setPaperSize(mm); }

// Holds a reference, so `rows` must outlive the function returned. An index past the end gives
// false and leaves `row` untouched; an empty list does so from index 0.
StatementRowsAt rowsIn(const std::vector<browser::StatementRow>& rows) {
    return [&rows](std::size_t index, RowPart, browser::StatementRow& row) {
        if (index >= rows.size()) return false;
        row = rows[index];
        return true;
    };
}

// Lays out the report in one call. Each row goes into row_, from where the fields, the group key
// and the subtotal read it.
report::PageModel TFormImprimir::prepare(const StatementRowsAt& rows, const QDateTime& preparedAt) {
    return report::layoutReport(
        *QuickRep1, [&](std::size_t index, RowPart part) { return rows(index, part, row_); }, preparedAt);
}

// The layout keeps `this` and the row source, so the form must outlive it. Layouts made from one
// form share row_: each has to fetch its row again after another has moved it.
std::unique_ptr<PagedLayout> TFormImprimir::paged(StatementRowsAt rows, const QDateTime& preparedAt) {
    return std::make_unique<PagedLayout>(
        *QuickRep1, [this, rows = std::move(rows)](std::size_t index, RowPart part) { return rows(index, part, row_); },
        preparedAt);
}

}  // namespace report
