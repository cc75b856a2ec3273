// Bad input gets an fb::Error that says what went wrong: the layer's own checks name the
// parameter or field, the server's messages come through with their codes, the usual ones after a
// Portuguese first line.
#include "db_fixture.h"

#include "errors/clerk_message.h"
#include "firebird/error.h"

#include <QPoint>
#include <functional>
#include <ibase.h>

namespace {

// Gives the tests a way to look at a raised error instead of only noting that there was one. An
// exception of another type is not caught here and fails the test by itself.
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
        // An empty error lets the caller go on to its own checks; the test is already marked as
        // failed.
        return fb::Error(QString());
    }
};

// The checks come at different moments. A parameter name or value is refused by setParam, before
// the statement runs, while a field name is looked up in the open result.
TEST_F(BadInputTest, UnknownParameterAndFieldNamesAreNamed) {
    fb::Query query(database, transaction);
    query.setSql({QStringLiteral("SELECT DOCUMENTO FROM EXTRATOS WHERE VALOR = :XVALOR")});
    const fb::Error parameter = errorOf([&] { query.setParam(QStringLiteral("XFOO"), 1); });
    EXPECT_TRUE(errors::clerkMessage(parameter).contains(QStringLiteral("Parâmetro desconhecido: XFOO")))
        << errors::clerkMessage(parameter).toStdString();
    // XVALOR has no value at this point, and opening must still succeed, because an exception here
    // would end the test. The result has the single column DOCUMENTO, which makes HISTORICO
    // unknown.
    query.open();
    const fb::Error field = errorOf([&] { query.field(QStringLiteral("HISTORICO")); });
    EXPECT_TRUE(field.message().contains(QStringLiteral("HISTORICO"))) << field.message().toStdString();
    // The name is right this time, so it is the type that is refused: a point has no SQL
    // counterpart.
    EXPECT_THROW(query.setParam(QStringLiteral("XVALOR"), QVariant(QPoint(1, 2))), fb::Error);
}

TEST_F(BadInputTest, ANullInANotNullColumnIsAValidationError) {
    temp.exec(QStringLiteral("CREATE TABLE OBRIGATORIO (NOME VARCHAR(10) NOT NULL)"));
    // The fixture's transaction may have begun before the table was made; restarting it makes the
    // insert run in one that began afterwards.
    transaction.restart();
    fb::Query insert(database, transaction);
    insert.setSql({QStringLiteral("INSERT INTO OBRIGATORIO (NOME) VALUES (:NOME)")});
    insert.setParam(QStringLiteral("NOME"), QVariant());
    const fb::Error error = errorOf([&] { insert.execSql(); });
    EXPECT_TRUE(error.hasCode(isc_not_valid)) << error.message().toStdString();
    EXPECT_TRUE(error.message().contains(QStringLiteral("\"OBRIGATORIO\".\"NOME\""))) << error.message().toStdString();
    EXPECT_EQ(error.className(), QStringLiteral("DatabaseError"));
    EXPECT_EQ(error.kind(), fb::ErrorKind::Other);
    // The kind Other has no Portuguese first line, so clerkMessage returns the server's text
    // unchanged. The wording about the empty field comes from NullFieldMessage, which needs that
    // text as it is.
    EXPECT_EQ(errors::clerkMessage(error), error.message()) << "no first line of its own";
}

TEST_F(BadInputTest, SqlErrorsAndAMissingFileComeWithTheServersMessage) {
    fb::Query query(database, transaction);
    query.setSql({QStringLiteral("SELECT NADA FROM EXTRATOS")});
    // setSql stands outside errorOf and so must accept the statement; the unknown column comes to
    // light only on opening.
    const fb::Error column = errorOf([&] { query.open(); });
    EXPECT_TRUE(column.hasCode(isc_dsql_field_err)) << column.message().toStdString();
    EXPECT_TRUE(column.message().contains(QStringLiteral("NADA"))) << column.message().toStdString();

    fb::Database missing;
    missing.setDatabaseName(temp.path() + QStringLiteral(".nao-existe"));
    // The parameters are those of the existing database, so the file name is the only thing wrong
    // with this connection.
    missing.params() = temp.params();
    const fb::Error file = errorOf([&] { missing.connect(); });
    EXPECT_TRUE(file.hasCode(isc_io_error)) << file.message().toStdString();
    EXPECT_TRUE(file.message().contains(QStringLiteral(".nao-existe"))) << file.message().toStdString();
    EXPECT_FALSE(missing.connected());
}

// Each failure a user meets has its kind from the server's codes; the clerk's message puts a
// Portuguese first line before the client's English, which follows on the next lines, unchanged.
class PortugueseErrors : public BadInputTest {
protected:
    // The base comes first because it prepares the transaction and the temporary database used
    // here. The restart follows the insert so that the transaction sees the row, and the second
    // connection plays the other user.
    void SetUp() override {
        BadInputTest::SetUp();
        temp.exec(QStringLiteral("INSERT INTO EXTRATOS (DOCUMENTO, OBS) VALUES ('1', 'antes')"));
        transaction.restart();
        temp.connect(other);
    }

    // Updates the entry in `transaction`, leaving it open.
    void update(fb::Transaction& transaction, const QString& note) {
        // The connection is taken from the transaction, so the same helper serves both users.
        // Nothing is committed here; the caller decides whether the change stays open.
        fb::Query query(transaction.database(), transaction);
        query.setSql({QStringLiteral("UPDATE EXTRATOS SET OBS = :XOBS WHERE DOCUMENTO = '1'")});
        query.setParam(QStringLiteral("XOBS"), note);
        query.execSql();
    }

    fb::Database other;
};

TEST_F(PortugueseErrors, EachFailureStartsWithItsLeadAndKeepsTheServersText) {
    // Declared before the table because the functions in it capture it by reference. It belongs to
    // the second connection and is used by the first two rows.
    fb::Transaction change(other);
    const struct {
        const char* name;
        // Run by errorOf inside the loop and not while the table is built, so each failure starts
        // from the state that the previous round restored.
        std::function<void()> fail;
        QString lead;
        QString serverText;
        fb::ErrorKind kind;
        // True unless a row says otherwise; the missing permission is the only one that trying
        // again would not cure.
        bool transient = true;
    } cases[] = {
        {"update conflict",
         [&] {
             // The other user's transaction starts, writes and commits while the fixture's one,
             // begun in SetUp, is still open.
             change.start();
             update(change, QStringLiteral("de outro"));
             change.commit();
             update(transaction, QStringLiteral("deste"));  // its snapshot is older than that commit
         },
         QStringLiteral("O registro está sendo alterado por outro usuário. Tente novamente em instantes."),
         QStringLiteral("update conflicts with concurrent update"), fb::ErrorKind::ConcurrentChange},
        {"table reserved while another writes it",
         [&] {
             // Left uncommitted on purpose: the open write on EXTRATOS is what keeps the
             // reservation from being granted.
             change.start();
             update(change, QStringLiteral("de outro"));
             fb::Transaction reserving(database);
             reserving.startReserving(QStringLiteral("EXTRATOS"), 1);
         },
         QStringLiteral("Os extratos estão sendo alterados por outro usuário. Tente novamente em instantes."),
         QStringLiteral("lock"), fb::ErrorKind::Busy},
        {"missing file",
         [&] {
             fb::Database missing;
             missing.setDatabaseName(temp.path() + QStringLiteral(".nao-existe"));
             missing.params() = temp.params();
             missing.connect();
         },
         QStringLiteral("Não foi possível abrir o arquivo do banco de dados."), QStringLiteral("I/O error"),
         fb::ErrorKind::Unreachable},
        {"refused connection",
         [&] {
             fb::Database refused;
             // Host, port and path in the server's notation. Nothing is expected to listen on port
             // 1 of the local machine, so the connection is refused at once, before the file
             // matters.
             refused.setDatabaseName(QStringLiteral("127.0.0.1/1:") + temp.path());
             refused.params() = temp.params();
             refused.connect();
         },
         QStringLiteral("Não foi possível conectar ao servidor de banco de dados."), QStringLiteral("127.0.0.1"),
         fb::ErrorKind::Unreachable},
        {"a table the user was not granted",
         [&] {
             // The embedded engine takes the user's name as given and applies his grants.
             fb::Database clerk;
             clerk.setDatabaseName(temp.path());
             clerk.params() = QStringList{QStringLiteral("user_name=CAIXA"), QStringLiteral("password=")};
             clerk.connect();
             fb::Transaction read(clerk);
             read.start();
             fb::Query query(clerk, read);
             query.setSql({QStringLiteral("SELECT SALDO FROM EXTRATO_SALDOS")});
             query.open();
         },
         QStringLiteral("Sem permissão para esta operação no banco de dados."), QStringLiteral("no permission"),
         fb::ErrorKind::NoPermission, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fb::Error error = errorOf(c.fail);
        const QString message = errors::clerkMessage(error);
        // value(0) gives an empty string for an empty list, where an index would be out of range.
        // The remaining lines are joined again, since the server's text can span several.
        const QStringList lines = message.split(u'\n');
        EXPECT_EQ(lines.value(0), c.lead) << message.toStdString();
        EXPECT_TRUE(lines.mid(1).join(u'\n').contains(c.serverText)) << message.toStdString();
        EXPECT_EQ(error.kind(), c.kind) << message.toStdString();
        EXPECT_EQ(fb::isTransient(error.kind()), c.transient);
        // Run after each case, also where the other user's transaction was never started. The
        // reservation case leaves its write open, which would block later work on the table, and
        // the conflict case leaves the fixture's transaction with an outdated snapshot, so a new
        // one is started.
        change.forget();
        transaction.forget();
        transaction.start();
    }
}

}  // namespace
