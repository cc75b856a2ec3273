// A connected fresh embedded database with the schema, and one transaction started on it.
#pragma once

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "qstring_printer.h"
#include "temp_database.h"

#include <gtest/gtest.h>

class DatabaseTest : public testing::Test {
protected:
    explicit DatabaseTest(testsupport::Charset charset = testsupport::Charset::Win1252) : temp(charset) {}
    void SetUp() override {
        temp.connect(database);
        transaction.start();
    }

    // The one value of a one-row select run in `transaction`.
    QVariant scalar(const QString& sql) {
        fb::Query query(database, transaction);
        query.setSql({sql});
        query.open();
        EXPECT_EQ(query.rowCount(), 1) << sql.toStdString();
        return query.value(0, 0);
    }

    testsupport::TempDatabase temp;
    fb::Database database;
    fb::Transaction transaction{database};
};
