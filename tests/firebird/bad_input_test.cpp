// Bad input gets an fb::Error that says what went wrong: the layer's own checks name the
// parameter or field, the server's messages come through unchanged with their codes.
#include "db_fixture.h"

#include "firebird/error.h"

#include <QPoint>
#include <ibase.h>

namespace {

class BadInputTest : public DatabaseTest {
protected:
    // The error `run` raises; fails the test when it raises none.
    template <class Run>
    fb::Error errorOf(Run run) {
        try {
            run();
        } catch (const fb::Error& error) {
            return error;
        }
        ADD_FAILURE() << "no fb::Error";
        return fb::Error(QString());
    }
};

TEST_F(BadInputTest, UnknownParameterAndFieldNamesAreNamed) {
    fb::Query query(database, transaction);
    query.setSql({QStringLiteral("SELECT DOCUMENTO FROM EXTRATOS WHERE VALOR = :XVALOR")});
    const fb::Error parameter = errorOf([&] { query.setParam(QStringLiteral("XFOO"), 1); });
    EXPECT_TRUE(parameter.message().contains(QStringLiteral("Parâmetro desconhecido: XFOO")))
        << parameter.message().toStdString();
    query.open();
    const fb::Error field = errorOf([&] { query.field(QStringLiteral("HISTORICO")); });
    EXPECT_TRUE(field.message().contains(QStringLiteral("HISTORICO"))) << field.message().toStdString();
    EXPECT_THROW(query.setParam(QStringLiteral("XVALOR"), QVariant(QPoint(1, 2))), fb::Error);
}

TEST_F(BadInputTest, ANullInANotNullColumnIsAValidationError) {
    temp.exec(QStringLiteral("CREATE TABLE OBRIGATORIO (NOME VARCHAR(10) NOT NULL)"));
    transaction.restart();
    fb::Query insert(database, transaction);
    insert.setSql({QStringLiteral("INSERT INTO OBRIGATORIO (NOME) VALUES (:NOME)")});
    insert.setParam(QStringLiteral("NOME"), QVariant());
    const fb::Error error = errorOf([&] { insert.execSql(); });
    EXPECT_TRUE(error.hasCode(isc_not_valid)) << error.message().toStdString();
    EXPECT_TRUE(error.message().contains(QStringLiteral("\"OBRIGATORIO\".\"NOME\""))) << error.message().toStdString();
    EXPECT_EQ(error.className(), QStringLiteral("DatabaseError"));
}

TEST_F(BadInputTest, SqlErrorsAndAMissingFileComeWithTheServersMessage) {
    fb::Query query(database, transaction);
    query.setSql({QStringLiteral("SELECT NADA FROM EXTRATOS")});
    const fb::Error column = errorOf([&] { query.open(); });
    EXPECT_TRUE(column.hasCode(isc_dsql_field_err)) << column.message().toStdString();
    EXPECT_TRUE(column.message().contains(QStringLiteral("NADA"))) << column.message().toStdString();

    fb::Database missing;
    missing.setDatabaseName(temp.path() + QStringLiteral(".nao-existe"));
    missing.params() = temp.params();
    const fb::Error file = errorOf([&] { missing.connect(); });
    EXPECT_TRUE(file.hasCode(isc_io_error)) << file.message().toStdString();
    EXPECT_TRUE(file.message().contains(QStringLiteral(".nao-existe"))) << file.message().toStdString();
    EXPECT_FALSE(missing.connected());
}

}  // namespace
