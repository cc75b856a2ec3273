// The private engine root follows the private test server's (scripts/firebird-server): the
// system's engine files linked, a real copy of the character set library, a configuration of its
// own.
#include "bench_support.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {
namespace {

// Sets up what the benchmarks run on and reports their figures. chooseServerMode() puts its choice
// into environment variables, which isql-fb inherits, so it has to run before runIsql() or
// millionDatabase(). Generated files live in one work folder per user, where a finished database
// is found again by its name. Times pass through median() into the printed ratios, while
// PrivateServer hands start and stop to a script and reads the port and password from files.
const QString kEngineFiles = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

// The user id in the name keeps two users of one temporary folder out of each other's files.
QString workFolder() {
    const QString folder = QDir::temp().filePath(QStringLiteral("extratos-bench-%1").arg(getuid()));
    QDir().mkpath(folder);
    return folder;
}

// Can be called on a root that already exists: links and copies already there stay, and
// firebird.conf is written again.
void makeClassicRoot(const QString& root) {
    QDir dir(root);
    dir.mkpath(QStringLiteral("lock"));
    dir.mkpath(QStringLiteral("intl"));
    for (const char* entry : {"plugins", "lib", "UDF", "firebird.msg", "plugins.conf"}) {
        const QString link = dir.filePath(QLatin1String(entry));
        // Tests for the link itself, since exists() would follow it and answer false when the
        // target is gone.
        if (!QFileInfo(link).isSymLink()) QFile::link(kEngineFiles + u'/' + QLatin1String(entry), link);
    }
    for (const char* file : {"intl/libfbintl.so", "intl/fbintl.conf"})
        if (!QFile::exists(dir.filePath(QLatin1String(file))))
            QFile::copy(kEngineFiles + u'/' + QLatin1String(file), dir.filePath(QLatin1String(file)));
    QFile conf(dir.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write firebird.conf");
    conf.write("ServerMode = Classic\n");
    // Opening for writing is enough to create the file; it stays empty, so the root has no
    // database aliases.
    QFile(dir.filePath(QStringLiteral("databases.conf"))).open(QIODevice::WriteOnly);
}

}  // namespace

// Returns a label for the report; the effect is in the process environment, which child processes
// receive too.
QString chooseServerMode() {
    if (superServerMode()) {
        // FIREBIRD stays unset here, so the system's configuration applies and just the lock files
        // move to a folder this user can write.
        const QString lock = QDir(workFolder()).filePath(QStringLiteral("super-lock"));
        QDir().mkpath(lock);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
        return QStringLiteral("Super (embedded, system configuration)");
    }
    const QString root = QDir(workFolder()).filePath(QStringLiteral("classic-root"));
    makeClassicRoot(root);
    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(root + QStringLiteral("/lock")));
    return QStringLiteral("Classic (embedded, private root %1)").arg(root);
}

// An empty `database` leaves the connection to the script, as with CREATE DATABASE. SQL errors do
// not throw: they come back in the returned text.
QString runIsql(const QString& database, const QString& script, double* ms) {
    QTemporaryFile file(QDir(workFolder()).filePath(QStringLiteral("script-XXXXXX.sql")));
    if (!file.open()) throw std::runtime_error("cannot write an isql script");
    file.write(script.toUtf8());
    // Closing flushes the script to disk before isql reads it; the file is removed when `file`
    // goes out of scope, after isql has ended.
    file.close();
    QProcess isql;
    // Errors have to arrive in the returned text, because millionDatabase() takes any output as
    // failure.
    isql.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-q"),   QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
                     QStringLiteral("UTF8"), QStringLiteral("-i"),    file.fileName()};
    if (!database.isEmpty()) args.prepend(database);
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), args);
    // No time limit: filling the million rows can outlast the default 30 seconds.
    isql.waitForFinished(-1);
    if (ms) *ms = double(timer.nsecsElapsed()) / 1e6;
    return QString::fromUtf8(isql.readAll());
}

// isql prints seconds, so "Elapsed time = 0.125 sec" gives 125.0; the figures keep the order of
// the output.
std::vector<double> isqlElapsedMs(const QString& output) {
    static const QRegularExpression elapsed(QStringLiteral("Elapsed time\\s*=\\s*([0-9.]+)"));
    std::vector<double> times;
    for (auto it = elapsed.globalMatch(output); it.hasNext();)
        times.push_back(it.next().captured(1).toDouble() * 1000.0);
    return times;
}

bool scatteredLayout() {
    return qEnvironmentVariable("EXTRATOS_BENCH_LAYOUT").compare(QLatin1String("scattered"), Qt::CaseInsensitive) == 0;
}

// The file name is the cache key: layout, day and schema hash, as in
// million-by-date-20240315-1a2b3c4d.fdb. Throws when the schema cannot be read or isql reports
// anything.
QString millionDatabase() {
    const QString layout = scatteredLayout() ? QStringLiteral("scattered") : QStringLiteral("by-date");
    // The rows are dated back from CURRENT_DATE, so a file made yesterday would end a day early.
    const QString today = QDate::currentDate().toString(u"yyyyMMdd");
    const QString schema = QDir(QString::fromUtf8(EXTRATOS_SOURCE_DIR)).filePath(QStringLiteral("scripts/schema.sql"));
    // One database per day and schema: trees with another schema (other branches, run beside
    // this one) keep theirs.
    QFile schemaFile(schema);
    if (!schemaFile.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read scripts/schema.sql");
    const QString schemaHash =
        QString::fromLatin1(QCryptographicHash::hash(schemaFile.readAll(), QCryptographicHash::Sha1).toHex().left(8));
    const QString path =
        QDir(workFolder()).filePath(QStringLiteral("million-%1-%2-%3.fdb").arg(layout, today, schemaHash));
    if (QFile::exists(path)) return path;
    // Removes this layout's files of other days. Today's files with another schema hash share the
    // prefix and stay, and the other layout's do not match the pattern.
    for (const QString& old : QDir(workFolder()).entryList({QStringLiteral("million-%1-*.fdb").arg(layout)}))
        if (!old.startsWith(QStringLiteral("million-%1-%2").arg(layout, today)))
            QFile::remove(QDir(workFolder()).filePath(old));
    std::printf("Making %s (1,000,000 entries, once a day)...\n", qPrintable(path));
    // Shows the message before the long wait, even when output is buffered.
    std::fflush(stdout);
    // Made under another name and renamed when complete, so a broken run leaves nothing to reuse.
    const QString part = path + QStringLiteral(".part");
    // CREATE DATABASE refuses a file that exists, such as one left by an interrupted run.
    QFile::remove(part);
    // Forced writes off before the million rows go in.
    QString made =
        runIsql({}, QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET WIN1252;\nINPUT '%2';\nCOMMIT;\n")
                        .arg(part, schema));
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-write"),
                                        QStringLiteral("async"), part});
    gfix.waitForFinished(-1);
    // By date, :i / 274 is an integer division: rows 0 to 273 fall on day 0 and row 999999 on day
    // 3649, today. Scattered, 7919 shares no factor with 3650, so 3650 successive rows take 3650
    // different days: 0, 619, 1238 and so on. Rows of one day are then 3650 apart, a multiple of
    // 5, and MOD(:i, 5) would give them one account; with :i / 7, rows 0, 3650 and 7300 get
    // accounts 0, 1 and 2.
    made += runIsql(
        part,
        QStringLiteral(
            "SET TERM ^ ;\n"
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
            "  WHILE (i < 1000000) DO BEGIN\n"
            "    INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)\n"
            "    VALUES (CURRENT_DATE - 3649 + %1, LPAD(MOD(:i, 97), 4, '0'), LPAD(:i, 17, '0'),\n"
            "            'HISTORICO ' || LPAD(MOD(:i * 7, 300), 3, '0'), MOD(:i * 37, 100000) / 100.0,\n"
            "            IIF(MOD(:i, 3) = 0, 'D', IIF(MOD(:i, 7) = 0, '*', 'C')), 'NÃO', '000' || MOD(%2, 5), '12345-' || MOD(%2, 5));\n"
            "    i = i + 1;\n"
            "  END\n"
            "  i = 0;\n"
            "  WHILE (i < 600) DO BEGIN\n"
            "    INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)\n"
            "    VALUES (CURRENT_DATE - 3649 + :i * 6, '0001', LPAD(:i, 17, '0'), 'PEQUENA ' || MOD(:i, 10), 1, 'C', 'NÃO',\n"
            "            '0009', '99999-9');\n"
            "    i = i + 1;\n"
            "  END\n"
            "END^\nSET TERM ; ^\nCOMMIT;\n"
            // The indexes were made on an empty table: their selectivity as a database in use has it.
            "SET STATISTICS INDEX IDX_EXTRATOS_CONTA;\nSET STATISTICS INDEX IDX_EXTRATOS_DATA;\n"
            "SET STATISTICS INDEX IDX_EXTRATOS_HISTORICO;\nSET STATISTICS INDEX IDX_EXTRATOS_DATA_HISTORICO;\n"
            "SET STATISTICS INDEX IDX_EXTRATOS_AG_CONTA_DATA;\nCOMMIT;\n")
            // Scattered, the entries of a date are every 3650th: their account comes from :i / 7.
            .arg(scatteredLayout() ? QStringLiteral("MOD(:i * 7919, 3650)") : QStringLiteral(":i / 274"),
                 scatteredLayout() ? QStringLiteral(":i / 7") : QStringLiteral(":i")));
    // With -q a successful script prints nothing, so any text is an error. The rename comes last,
    // which is why finding `path` above is proof of a complete database.
    if (!made.trimmed().isEmpty() || !QFile::rename(part, path))
        throw std::runtime_error(("isql-fb did not make the database: " + made).toStdString());
    return path;
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark, so the cost of a step is the
// difference between two readings.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 4, 10 gives 3. No
// values give 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// 12 ms against 48 ms prints 0.250x. A reference of 0 gives ratio 0 in place of a division by
// zero.
void printRatio(const char* what, double ms, const char* reference, double referenceMs, double targetRatio) {
    const double ratio = referenceMs > 0 ? ms / referenceMs : 0;
    std::printf("  %-44s %9.1f ms vs %-34s %9.1f ms = %6.3fx (target <= %.2fx: %s)\n", what, ms, reference, referenceMs,
                ratio, targetRatio, ratio <= targetRatio ? "met" : "MISSED");
    std::fflush(stdout);
}

// Run i is divided by reference run i, and runs without a partner are left out of the ratios. The
// result can differ from the ratio of the medians: 10 and 30 ms against 20 and 40 ms give 0.5 and
// 0.75, so 0.625x, not 20/30.
void printSpread(const char* what, const std::vector<double>& ms, const char* reference,
                 const std::vector<double>& referenceMs, double targetRatio) {
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(ms.size(), referenceMs.size()); ++i)
        if (referenceMs[i] > 0) ratios.push_back(ms[i] / referenceMs[i]);
    const auto spread = [](const std::vector<double>& values) {
        // For an empty list both iterators are end(), so they may be dereferenced only after the
        // empty() test.
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return values.empty() ? std::string("-")
                              : QString::asprintf("%.1f ms (%.1f-%.1f)", median(values), *low, *high).toStdString();
    };
    const double ratio = median(ratios);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("  %s: %s\n    vs %s: %s\n    = %.3fx (pairs %.3f-%.3fx; target <= %.2fx: %s)\n", what,
                spread(ms).c_str(), reference, spread(referenceMs).c_str(), ratio, ratios.empty() ? 0 : *low,
                ratios.empty() ? 0 : *high, targetRatio, ratio <= targetRatio ? "met" : "MISSED");
    std::fflush(stdout);
}

bool superServerMode() {
    return qEnvironmentVariable("EXTRATOS_BENCH_MODE").compare(QLatin1String("super"), Qt::CaseInsensitive) == 0;
}

namespace {
QString serverScript() { return QString::fromUtf8(EXTRATOS_SOURCE_DIR) + QStringLiteral("/scripts/firebird-server"); }
}  // namespace

// execute() waits for the script and returns a negative number when it cannot run or crashes, so
// the one test covers those too. After a throw here the destructor does not run.
PrivateServer::PrivateServer(const QString& dir) : dir_(dir) {
    if (QProcess::execute(serverScript(), {QStringLiteral("start"), dir_}) != 0)
        throw std::runtime_error("the private server did not start");
}

// The exit code is ignored: a destructor must not throw.
PrivateServer::~PrivateServer() { QProcess::execute(serverScript(), {QStringLiteral("stop"), dir_}); }

int PrivateServer::port() const { return read(QStringLiteral("port")).toInt(); }

QString PrivateServer::password() const { return read(QStringLiteral("sysdba.password")); }

// Trimming drops the newline at the end of the file. An unreadable file gives an empty string,
// which port() turns into 0.
QString PrivateServer::read(const QString& name) const {
    QFile file(QDir(dir_).filePath(name));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).trimmed();
}

}  // namespace bench
