// What the import, start-up, list and locate benchmarks share: the engine's server mode, a
// database of a million entries made server-side once and kept, isql-fb as the reference, medians
// and ratios.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace bench {

// EXTRATOS_BENCH_MODE=super keeps the system's Super mode; otherwise (Classic, the mode in which a
// second process reads the same file) a private engine root with ServerMode = Classic. To be
// called before anything loads the engine; isql-fb started later inherits the choice.
QString chooseServerMode();

// 1,000,000 entries over 5 accounts ("000N - 12345-N", N 0 to 4) and 10 years ending today, about
// 274 a day and 300 histories, plus "0009 - 99999-9" with 60 entries a year; forced writes off.
// Stored in date order, as daily imports store them; EXTRATOS_BENCH_LAYOUT=scattered stores each
// next entry on another date, so that the rows of a period lie on many pages. Made by isql-fb on
// first use (under a minute) and kept in the temporary folder for the day.
QString millionDatabase();
bool scatteredLayout();

// EXTRATOS_BENCH_MODE=super: the benchmarks that reach a server start one of their own.
bool superServerMode();

// A private Super server (scripts/firebird-server) in `dir` for the object's lifetime.
class PrivateServer {
public:
    explicit PrivateServer(const QString& dir);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    int port() const;
    QString password() const;

private:
    QString read(const QString& name) const;
    QString dir_;
};

// isql-fb on `database` with `script` given as a file (-i: isql reads standard input one byte per
// call); its output. Wall time of the whole run in `ms` when given.
QString runIsql(const QString& database, const QString& script, double* ms = nullptr);
// The "Elapsed time" figures of a run with SET STATS ON, in milliseconds.
std::vector<double> isqlElapsedMs(const QString& output);

double median(std::vector<double> values);

// The process's peak resident size so far.
long peakKilobytes();

// "  what: 12.3 ms vs reference 45.6 ms = 0.27x (target <= 0.3x: met)"
void printRatio(const char* what, double ms, const char* reference, double referenceMs, double targetRatio);

// Runs of a figure and of its reference taken in turn: their medians with min and max beside them,
// and the median of the pairwise ratios (a busy spell weighs on both of a pair alike).
void printSpread(const char* what, const std::vector<double>& ms, const char* reference,
                 const std::vector<double>& referenceMs, double targetRatio);

}  // namespace bench
