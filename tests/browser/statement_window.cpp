// Writes and reads the fixtures with the module's own database layer.
#include "statement_window.h"

#include "firebird/query.h"
#include "window_controls.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using testsupport::control;

namespace browsertest {

void StatementWindowTest::insert(const std::vector<Entry>& entries) { testsupport::insertEntries(db, entries); }

void StatementWindowTest::insertNumberedEntries(int count) {
    // One server-side block instead of a round trip for each row. Integer division gives the day:
    // entry 250 falls 250 / 100 = 2 days after the first, on 3 March, with history H00250. Five
    // digits keep histories distinct and in order up to 100,000 entries.
    db.exec(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
            "  WHILE (i < %1) DO BEGIN\n"
            "    INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)\n"
            "    VALUES (DATE '2024-03-01' + :i / 100, '0101', LPAD(:i, 17, '0'), 'H' || LPAD(:i, 5, '0'), 1, 'C', 'NÃO',\n"
            "            '0001', '12345-6');\n"
            "    i = i + 1;\n"
            "  END\n"
            "END")
            .arg(count));
}

// The steps depend on each other: the filter takes the period from the date fields, the account
// tabs are read through the connection, and the filter runs last. A second call replaces the
// window.
void StatementWindowTest::openWindow(QDate from, QDate to) {
    window = std::make_unique<browser::TFormPrincipal>();
    control<QDateEdit>(*window, "Data1")->setDate(from);
    control<QDateEdit>(*window, "Data2")->setDate(to);
    db.connect(testsupport::windowDatabase(*window));
    window->FillAccounts();
    window->ApplyFilter({});
}

std::vector<StoredMark> StatementWindowTest::storedMarks() {
    // A separate connection sees only committed rows, so work the window left uncommitted does not
    // show up here. The full ordering lets tests address a row by its index.
    testsupport::Session session(db);
    fb::Query& query = session.query;
    query.setSql(
        {QStringLiteral("SELECT LOCALIZADO, OBS FROM EXTRATOS ORDER BY AG, CONTA, DATA, HISTORICO, DOCUMENTO, VALOR")});
    query.open();
    std::vector<StoredMark> marks;
    for (bool more = query.first(); more; more = query.next())
        marks.push_back({query.value(query.currentRow(), 0), query.value(query.currentRow(), 1)});
    return marks;
}

QStringList StatementWindowTest::listDocuments() {
    fb::Query& list = *control<fb::Query>(*window, "Qry_Extratos");
    // Reads the rest first, as rowCount() covers only the rows fetched so far. Calling this
    // therefore ends the list's partly read state.
    while (list.fetchMore()) {}
    const int column = list.columnIndex(QStringLiteral("DOCUMENTO"));
    QStringList documents;
    for (int row = 0; row < list.rowCount(); ++row) documents << list.value(row, column).toString();
    return documents;
}

std::vector<double> StatementWindowTest::listAmounts() {
    fb::Query& list = *control<fb::Query>(*window, "Qry_Extratos");
    while (list.fetchMore()) {}
    const int column = list.columnIndex(QStringLiteral("VALOR"));
    std::vector<double> amounts;
    for (int row = 0; row < list.rowCount(); ++row) amounts.push_back(list.value(row, column).toDouble());
    return amounts;
}

int StatementWindowTest::currentRow() const { return control<fb::Query>(*window, "Qry_Extratos")->currentRow(); }

// Gives -1 when the grid has no current cell.
int StatementWindowTest::gridCurrentRow() const {
    return control<QTableView>(*window, "RxDBGrid1")->currentIndex().row();
}

void StatementWindowTest::pressStopWhenTheWindowFirstAnswers(bool& barShown) {
    // A zero timer fires when events are next processed, so call this right before the work to be
    // stopped, and keep `barShown` alive until then. With the window as context, the timer is
    // dropped if the window goes first.
    QTimer::singleShot(0, window.get(), [this, &barShown] {
        // isHidden() looks at the button's own state; isVisible() would be false whenever the
        // window itself is not shown.
        barShown = !control<QPushButton>(*window, "BtParar")->isHidden();
        control<QPushButton>(*window, "BtParar")->click();
    });
}

}  // namespace browsertest
