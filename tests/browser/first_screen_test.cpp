// The list of an account comes from its own stretch of the (AG, CONTA, DATA, HISTORICO) index
// where its key tells AG and CONTA apart, and by the key's index as before where it does not: the
// same entries in the same order either way, the first screen first.
#include "qstring_printer.h"
#include "statement_window.h"

#include "browser/filter_query.h"
#include "browser/read_ahead.h"
#include "firebird/query.h"
#include "store/table_indexes.h"
#include "window_controls.h"

#include <QTabBar>

using testsupport::control;
using testsupport::march;

namespace {

constexpr char kAccountDateIndex[] = "IDX_EXTRATOS_AG_CONTA_DATA";

struct KeyCase {
    QString key;
    bool byItsOwnIndex;  // the key splits into one AG and CONTA
};

class FirstScreenTest : public browsertest::StatementWindowTest {
protected:
    void SetUp() override {
        // 300 entries of 0001 - 12345-6 over three days, each with a history of its own.
        insertNumberedEntries(300);
        using E = browsertest::Entry;
        insert({// The same key with a blank after CONTA, between and beside those entries' histories.
                E{march(1), "B1", "H00050", 1, "C", "0101", "0001", "12345-6 "},
                E{march(2), "B2", "H00150", 2, "D", "0101", "0001", "12345-6 "},
                E{march(3), "B3", "ZZZ", 3, "C", "0101", "0001", "12345-6 "},
                // Equal dates and histories: the index's own order of equal keys.
                E{march(2), "T1", "H00150", 4}, E{march(2), "T2", "H00150", 5}, E{march(2), "T3", "H00150", 6},
                // A blank after AG makes another key, two blanks before the hyphen.
                E{march(1), "A1", "H00050", 7, "C", "0101", "0001 ", "12345-6"},
                // Two pairs of AG and CONTA that make one key each.
                E{march(1), "M1", "X", 8, "C", "0101", "1 - 2", "3"},
                E{march(1), "M2", "X", 9, "C", "0101", "1", "2 - 3"},
                E{march(2), "M3", "A", 10, "C", "0101", "1", "2 - 3"},
                E{march(1), "N1", "X", 11, "C", "0101", "0001 - 12", ""},
                E{march(1), "N2", "W", 12, "C", "0101", "0001", "12 -"},
                E{march(3), "Q1", "D'AVILA", 13, "C", "0101", "00'1", "5"}});
        openWindow(march(1), march(3));
    }

    fb::Query& list() const { return *control<fb::Query>(*window, "Qry_Extratos"); }

    void selectTab(const QString& key) {
        auto* tabs = control<QTabBar>(*window, "TabConta");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == key) tabs->setCurrentIndex(i);
        ASSERT_EQ(tabs->tabText(tabs->currentIndex()), key);
    }

    static QList<QByteArray> dbKeys(fb::Query& query, bool all) {
        if (all)
            while (query.fetchMore()) {}
        const int column = query.columnIndex(QStringLiteral("DB_KEY"));
        QList<QByteArray> keys;
        for (int row = 0; row < query.rowCount(); ++row) keys << query.value(row, column).toByteArray();
        return keys;
    }

    // The list as the module read it before the index: by the key's bitmap, in the order of
    // the (DATA, HISTORICO) index.
    QList<QByteArray> listReadByTheKey(const QString& key) {
        testsupport::Session session(db);
        store::TableIndexes earlier = store::readTableIndexes(session.database);
        earlier.accountDateHistoryIndex.clear();
        const browser::ListPlan plan = browser::statementListPlan(earlier, key);
        EXPECT_FALSE(plan.plan.isEmpty());
        browser::openStatementList(session.query, {key, march(1), march(3)}, plan);
        return dbKeys(session.query, true);
    }
};

TEST_F(FirstScreenTest, ListsEveryAccountKeyWithTheSameEntriesInTheSameOrderAsByTheKey) {
    const KeyCase cases[] = {{QStringLiteral("0001 - 12345-6"), true},
                             {QStringLiteral("0001  - 12345-6"), true},
                             {QStringLiteral("00'1 - 5"), true},
                             {QStringLiteral("1 - 2 - 3"), false},
                             {QStringLiteral("0001 - 12 -"), false}};
    auto* tabs = control<QTabBar>(*window, "TabConta");
    ASSERT_EQ(tabs->count(), int(std::size(cases)));
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        selectTab(c.key);
        EXPECT_EQ(list().sql().join(u' ').contains(QLatin1String(kAccountDateIndex)), c.byItsOwnIndex);
        const QList<QByteArray> whole = listReadByTheKey(c.key);
        const QList<QByteArray> firstScreen = dbKeys(list(), false);
        EXPECT_EQ(firstScreen, whole.mid(0, browser::ListReadAhead::kFirstScreen));
        EXPECT_EQ(dbKeys(list(), true), whole);
    }
    selectTab(QStringLiteral("0001 - 12345-6"));
    EXPECT_EQ(dbKeys(list(), true).size(), 306);
}

TEST_F(FirstScreenTest, AnOlderDatabaseWithoutTheIndexListsByTheKey) {
    const QList<QByteArray> whole = listReadByTheKey(QStringLiteral("0001 - 12345-6"));
    window.reset();
    db.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(kAccountDateIndex)));
    openWindow(march(1), march(3));
    selectTab(QStringLiteral("0001 - 12345-6"));
    EXPECT_FALSE(list().sql().join(u' ').contains(QLatin1String(kAccountDateIndex)));
    EXPECT_TRUE(list().sql().join(u' ').contains(QStringLiteral("PLAN")));
    EXPECT_EQ(dbKeys(list(), true), whole);
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
