// The client's English for what a user meets gets a Portuguese first line; the server's own text
// follows on the next lines, unchanged.
#include "db_fixture.h"

#include "firebird/error.h"

#include <functional>

namespace {

// Provokes real failures and checks the text of each fb::Error: a Portuguese lead on the first
// line, the engine's words after it. Conflicts need two connections, so the fixture adds a second
// one, other, to the base class's database, and both work on the single entry that SetUp inserts.
// Each case is a lambda that errorOf runs, handing back the error it threw; the loop then splits
// the message and resets both transactions for the next case.
class PortugueseErrors : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        temp.exec(QStringLiteral("INSERT INTO EXTRATOS (DOCUMENTO, OBS) VALUES ('1', 'antes')"));
        transaction.restart();
        temp.connect(other);
    }

    // Only fb::Error is caught; another exception fails the test by itself. When nothing is thrown
    // the failure is recorded and an empty error returned, because FAIL() cannot be used in a
    // function that returns a value.
    static fb::Error errorOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const fb::Error& error) {
            return error;
        }
        ADD_FAILURE() << "no fb::Error";
        return fb::Error(QString());
    }

    // Updates the entry in `transaction`, leaving it open.
    void update(fb::Transaction& transaction, const QString& note) {
        fb::Query query(transaction.database(), transaction);
        query.setSql({QStringLiteral("UPDATE EXTRATOS SET OBS = :XOBS WHERE DOCUMENTO = '1'")});
        query.setParam(QStringLiteral("XOBS"), note);
        query.execSql();
    }

    fb::Database other;
};

TEST_F(PortugueseErrors, EachFailureStartsWithItsLeadAndKeepsTheServersText) {
    // Lives on the other connection and is shared by the cases, which start it themselves.
    fb::Transaction change(other);
    const struct {
        const char* name;
        std::function<void()> fail;
        QString lead;
        QString serverText;
    } cases[] = {
        {"update conflict",
         [&] {
             change.start();
             update(change, QStringLiteral("de outro"));
             change.commit();
             update(transaction, QStringLiteral("deste"));  // its snapshot is older than that commit
         },
         QStringLiteral("O registro está sendo alterado por outro usuário. Tente novamente em instantes."),
         QStringLiteral("update conflicts with concurrent update")},
        {"table reserved while another writes it",
         [&] {
             change.start();
             update(change, QStringLiteral("de outro"));
             fb::Transaction reserving(database);
             // The update above is still uncommitted, so the table cannot be reserved.
             reserving.startReserving(QStringLiteral("EXTRATOS"), 1);
         },
         QStringLiteral("Os extratos estão sendo alterados por outro usuário. Tente novamente em instantes."),
         QStringLiteral("lock")},
        {"missing file",
         [&] {
             fb::Database missing;
             missing.setDatabaseName(temp.path() + QStringLiteral(".nao-existe"));
             missing.params() = temp.params();
             missing.connect();
         },
         QStringLiteral("Não foi possível abrir o arquivo do banco de dados."), QStringLiteral("I/O error")},
        {"refused connection",
         [&] {
             fb::Database refused;
             // Host, port and path: port 1 of the local machine, where no database server is
             // expected to listen.
             refused.setDatabaseName(QStringLiteral("127.0.0.1/1:") + temp.path());
             refused.params() = temp.params();
             refused.connect();
         },
         QStringLiteral("Não foi possível conectar ao servidor de banco de dados."), QStringLiteral("127.0.0.1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fb::Error error = errorOf(c.fail);
        const QStringList lines = error.message().split(u'\n');
        EXPECT_EQ(lines.value(0), c.lead) << error.message().toStdString();
        EXPECT_TRUE(lines.mid(1).join(u'\n').contains(c.serverText)) << error.message().toStdString();
        // The reservation case leaves its update open, and the conflict case a failed statement in
        // the fixture's transaction. Without the reset the next case could meet the locks or the
        // old snapshot of the one before.
        change.forget();
        transaction.forget();
        transaction.start();
    }
}

}  // namespace
