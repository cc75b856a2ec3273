// A main window connected to a fresh embedded database holding a few statement entries written in
// code, with its dialogs answered by the test.
#pragma once

#include "browser/main_window.h"
#include "firebird/database.h"
#include "firebird/transaction.h"
#include "scripted_dialogs.h"
#include "stored_entries.h"
#include "temp_database.h"
#include "test_account.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace browsertest {

using testsupport::kAccount;
inline const QString kOtherAccount = QStringLiteral("0002 - 777-0");

using Entry = testsupport::StoredEntry;

// One stored row's edited columns, read on a connection of its own.
struct StoredMark {
    QVariant localizado;
    QVariant obs;
    bool operator==(const StoredMark&) const = default;
};

inline void PrintTo(const StoredMark& mark, std::ostream* out) {
    *out << '{' << (mark.localizado.isNull() ? "null" : mark.localizado.toString().toStdString()) << ", "
         << (mark.obs.isNull() ? "null" : '"' + mark.obs.toString().toStdString() + '"') << '}';
}

class StatementWindowTest : public testing::Test {
protected:
    void insert(const std::vector<Entry>& entries);  // into `db`
    // `count` entries of account 0001 from 1 March 2024, 100 a day, made server-side; entry i has
    // the document i with leading zeros and the history "H" and i in five digits.
    void insertNumberedEntries(int count);
    // Sets the period, connects the window, fills the tabs and runs the filter.
    void openWindow(QDate from, QDate to);

    // LOCALIZADO and OBS of every row of the table, ordered by account, date, history, document
    // and amount.
    std::vector<StoredMark> storedMarks();
    // The DOCUMENTO and VALOR of every row of the list, in list order (fetches all).
    QStringList listDocuments();
    std::vector<double> listAmounts();
    int currentRow() const;      // of the list's query
    int gridCurrentRow() const;  // of the grid
    // Presses "Parar" as soon as the window first answers during the work started next;
    // `barShown` says whether "Parar" was on screen by then.
    void pressStopWhenTheWindowFirstAnswers(bool& barShown);

    testsupport::ScriptedDialogs dialogs;
    testsupport::TempDatabase db;
    std::unique_ptr<browser::TFormPrincipal> window;
};

}  // namespace browsertest
