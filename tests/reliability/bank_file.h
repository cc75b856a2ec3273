// Statement files (".bbt") written by the tests: numbered entries of one account, or lines made
// field by field.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace reliability {

inline const QString kAccountKey = QStringLiteral("0001 - 12345-6");  // AG 0001, CONTA 12345-6

struct BankLine {
    QDate data;
    QString documento;
    QString historico;
    qint64 cents = 1000;
    QString situacao = QStringLiteral("D");
    QString ago = QStringLiteral("0101");
    QString ag = QStringLiteral("0001");
    QString conta = QStringLiteral("12345-6");
};

// One line as the bank writes it: twelve fields separated by ";".
QString bankLine(const BankLine& line);

// `count` distinct entries of the account on `day`: documents 1 to count, amounts in cents
// 100 + document.
QStringList numberedLines(int count, QDate day);

// Writes the lines in Windows-1252, each ended by CR LF; returns the path.
QString writeBankFile(const QString& path, const QStringList& lines);

}  // namespace reliability
