// Statement files (".bbt") written by the tests: lines made field by field, numbered entries of
// one account, written as the bank writes them.
#pragma once

#include "test_account.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace testsupport {

inline const QDate kBankLineDay(2024, 3, 12);

// One line of a bank file; the defaults make an ordinary debit of kAccount on kBankLineDay.
struct BankLine {
    QString documento = QStringLiteral("1");
    QString historico = QStringLiteral("TARIFA");
    qint64 cents = 1000;
    QString situacao = QStringLiteral("D");
    QDate data = kBankLineDay;
    QString ago = QStringLiteral("0101");
    QString ag = kAccountAg;
    QString conta = kAccountConta;
};

// One line as the bank writes it: twelve fields separated by ";".
QString bankLine(const BankLine& line);

// `count` distinct entries of the account on `day`: documents 1 to count, amounts in cents
// 100 + document.
QStringList numberedLines(int count, QDate day);

// The lines in Windows-1252, each ended by CR LF.
QByteArray bankFileBytes(const QStringList& lines);

// Writes bankFileBytes(lines) to `path`; returns the path.
QString writeBankFile(const QString& path, const QStringList& lines);

}  // namespace testsupport
