// Import and list benchmarks on a database of a million entries, beside Firebird's own isql
// doing the same work. Prints figures and ratios; run it by hand (see the README).
#include "browser/filter_query.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "import/statement_import.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kEntries = 1'000'000;
constexpr int kFileLines = 20'000;
constexpr int kListRuns = 7;

QString sourceDir() { return QString::fromUtf8(EXTRATOS_SOURCE_DIR); }

QString runIsql(const QString& script, const QStringList& extraArgs = {}) {
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), QStringList{QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")} + extraArgs);
    isql.waitForStarted();
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    return QString::fromUtf8(isql.readAll());
}

void createDatabase(const QString& path) {
    const QString script = QStringLiteral(
        "CREATE DATABASE '%1' DEFAULT CHARACTER SET WIN1252;\n"
        "INPUT '%2/scripts/schema.sql';\nCOMMIT;\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
        "  WHILE (i < %3) DO BEGIN\n"
        "    INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)\n"
        "    VALUES (DATE '2019-01-01' + MOD(:i, 2190), LPAD(MOD(:i, 97), 4, '0'), LPAD(:i, 17, '0'),\n"
        "            'HIST ' || MOD(:i, 40), MOD(:i * 37, 100000) / 100.0, IIF(MOD(:i, 3) = 0, 'D', IIF(MOD(:i, 7) = 0, '*', 'C')),\n"
        "            'NÃO', '0001', 'C' || MOD(:i, 8));\n"
        "    i = i + 1;\n"
        "  END\n"
        "END^\nSET TERM ; ^\nCOMMIT;\n")
                               .arg(path, sourceDir())
                               .arg(kEntries);
    runIsql(script, {QStringLiteral("-ch"), QStringLiteral("UTF8")});
}

struct FileLine {
    QString date, ago, documento, historico, valor, situacao, ag, conta;
};

std::vector<FileLine> makeLines() {
    std::vector<FileLine> lines;
    lines.reserve(kFileLines);
    for (int i = 0; i < kFileLines; ++i) {
        const QDate date = QDate(2025, 1, 1).addDays(i % 300);
        lines.push_back({date.toString(QStringLiteral("ddMMyyyy")), QStringLiteral("0%1").arg(i % 900, 3, 10, QChar(u'0')),
                         QStringLiteral("%1").arg(5'000'000 + i, 17, 10, QChar(u'0')), QStringLiteral("NOVO %1").arg(i % 25),
                         QStringLiteral("%1").arg(1000 + i * 13 % 500000, 17, 10, QChar(u'0')),
                         i % 2 ? QStringLiteral("C") : QStringLiteral("D"), QStringLiteral("0001"),
                         QStringLiteral("C%1").arg(i % 8)});
    }
    return lines;
}

void writeStatementFile(const QString& path, const std::vector<FileLine>& lines) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (const FileLine& l : lines) {
        file.write(QStringLiteral("%1;%2;x;%3;x;%4;x;%5;x;%6;%7;%8\r\n")
                       .arg(l.ag, l.conta, l.date, l.ago, l.documento, l.historico, l.valor, l.situacao)
                       .toLatin1());
    }
}

QString sqlText(const QString& value) { return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\''; }

// The same per-line work as the import (count, insert, commit) as plain isql statements.
QString isqlImportScript(const QString& database, const std::vector<FileLine>& lines) {
    QString script = QStringLiteral("CONNECT '%1';\nSET TRANSACTION;\n").arg(database);
    script.reserve(lines.size() * 700);
    for (const FileLine& l : lines) {
        const QString date = QStringLiteral("DATE '%1'").arg(QDate::fromString(l.date, QStringLiteral("ddMMyyyy")).toString(Qt::ISODate));
        const QString valor = QString::number(l.valor.toLongLong() / 100.0, 'f', 2);
        script += QStringLiteral("SELECT COUNT(*) AS QTD FROM EXTRATOS WHERE (DATA = %1) AND (AGO = %2) AND (DOCUMENTO = %3) "
                                 "AND (HISTORICO = %4) AND (SITUACAO = %5) AND (AG = %6) AND (CONTA = %7) AND (VALOR = %8);\n")
                      .arg(date, sqlText(l.ago), sqlText(l.documento), sqlText(l.historico), sqlText(l.situacao),
                           sqlText(l.ag), sqlText(l.conta), valor);
        script += QStringLiteral("INSERT INTO EXTRATOS(DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
                                 "VALUES(%1, %2, %3, %4, %5, %6, 'NAO', %7, %8);\nCOMMIT;\n")
                      .arg(date, sqlText(l.ago), sqlText(l.documento), sqlText(l.historico), valor, sqlText(l.situacao),
                           sqlText(l.ag), sqlText(l.conta));
    }
    return script;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTemporaryDir work;
    const QString original = work.filePath(QStringLiteral("bench.fdb"));
    const QString copy = work.filePath(QStringLiteral("bench-isql.fdb"));

    std::printf("Making a database of %d entries...\n", kEntries);
    QElapsedTimer timer;
    timer.start();
    createDatabase(original);
    std::printf("  made in %.1f s\n", timer.elapsed() / 1000.0);
    if (qEnvironmentVariableIntValue("EXTRATOS_BENCH_ASYNC")) {
        // Without forced writes the figures show the work of each side, not the disk's flushes.
        QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), original});
        std::printf("  forced writes off (EXTRATOS_BENCH_ASYNC)\n");
    }
    QFile::copy(original, copy);

    const std::vector<FileLine> lines = makeLines();
    const QString file = work.filePath(QStringLiteral("novo.bbt"));
    writeStatementFile(file, lines);

    fb::Database database;
    database.setDatabaseName(original);
    database.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=");
    database.connect();
    fb::Transaction insertTransaction(database), general(database), list(database);
    fb::Query insert(database, insertTransaction), generalQuery(database, general), listQuery(database, list);
    insert.setSql({QStringLiteral("INSERT INTO EXTRATOS(DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "),
                   QStringLiteral("VALUES(:XDATA, :XAGO, :XDOCUMENTO, :XHISTORICO, :XVALOR, :XSITUACAO, 'NÃO', :XAG, :XCONTA)")});
    importer::ImportTarget target{insertTransaction, insert};

    timer.restart();
    const importer::ImportResult result = importer::importStatementFile(file, target);
    const double moduleSeconds = timer.elapsed() / 1000.0;

    const QString script = isqlImportScript(copy, lines);
    timer.restart();
    runIsql(script);
    const double isqlSeconds = timer.elapsed() / 1000.0;

    std::printf("\nImport of %d lines (%d stored)\n", result.lines, result.stored);
    std::printf("  module : %8.0f lines/s\n", kFileLines / moduleSeconds);
    std::printf("  isql-fb: %8.0f lines/s\n", kFileLines / isqlSeconds);
    std::printf("  module / isql-fb speed: %.2fx (target >= 1)\n", isqlSeconds / moduleSeconds);

    browser::StatementFilter filter;
    filter.accountKey = QStringLiteral("0001 - C3");
    filter.from = QDate(2021, 1, 1);
    filter.to = QDate(2021, 12, 31);
    std::vector<double> moduleTimes;
    int fetched = 0;
    for (int run = 0; run < kListRuns; ++run) {
        timer.restart();
        browser::openStatementList(list, listQuery, filter);
        moduleTimes.push_back(timer.nsecsElapsed() / 1e6);
        fetched = listQuery.rowCount();
    }
    listQuery.last();
    const int total = listQuery.rowCount();
    listQuery.close();
    database.disconnect();

    const QString listSql = QStringLiteral(
        "SELECT FIRST 1000 * FROM EXTRATOS WHERE (AG ||' - '|| CONTA = '0001 - C3') "
        "AND (DATA BETWEEN DATE '2021-01-01' AND DATE '2021-12-31') ORDER BY DATA, HISTORICO;\n");
    std::vector<double> isqlTimes;
    QString plan;
    static const QRegularExpression elapsed(QStringLiteral("Elapsed time\\s*=\\s*([0-9.]+)"));
    for (int run = 0; run < kListRuns; ++run) {
        const QString out = runIsql(QStringLiteral("CONNECT '%1';\nSET STATS ON;\nSET PLAN ON;\n%2").arg(original, listSql));
        const auto match = elapsed.match(out);
        if (match.hasMatch()) isqlTimes.push_back(match.captured(1).toDouble() * 1000.0);
        const qsizetype at = out.indexOf(QStringLiteral("PLAN"));
        if (at >= 0) plan = out.mid(at, out.indexOf(u'\n', at) - at);
    }

    std::printf("\nList of one account over one year (%d rows; %d fetched at open)\n", total, fetched);
    std::printf("  module (open, first rows): median %.1f ms\n", median(moduleTimes));
    if (!isqlTimes.empty()) {
        std::printf("  isql-fb (first 1000 rows): median %.1f ms\n", median(isqlTimes));
        std::printf("  module / isql-fb time: %.2fx (target <= 1.2)\n", median(moduleTimes) / median(isqlTimes));
    }
    std::printf("  %s\n", qPrintable(plan));
    return 0;
}
