// The fields the reader skips are written as "x".
#include "bank_file.h"

#include "platform/win1252.h"

#include <QFile>
#include <stdexcept>

namespace testsupport {

// Turns test entries into a bank statement file: bankLine lays out one entry, bankFileBytes
// encodes the lines and writeBankFile puts them on disk. The amount travels as cents padded with
// zeros to 17 digits, so 1000 becomes 00000000000001000. numberedLines builds its entries through
// bankLine too, so a change to the field order there reaches both.
QString bankLine(const BankLine& line) {
    const QString x = QStringLiteral("x");
    return QStringList{line.ag,
                       line.conta,
                       x,
                       line.data.toString(QStringLiteral("ddMMyyyy")),
                       x,
                       line.ago,
                       x,
                       line.documento,
                       x,
                       line.historico,
                       QString::number(line.cents).rightJustified(17, u'0'),
                       line.situacao}
        .join(u';');
}

QStringList numberedLines(int count, QDate day) {
    QStringList lines;
    // The history text repeats every seven documents, 1 and 8 both giving "TARIFA 1", so entries
    // differ by document and amount: document 8 carries 108 cents.
    for (int document = 1; document <= count; ++document)
        lines << bankLine({.documento = QString::number(document),
                           .historico = QStringLiteral("TARIFA %1").arg(document % 7),
                           .cents = 100 + document,
                           .data = day});
    return lines;
}

QByteArray bankFileBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += platform::toWin1252(line) + "\r\n";
    return bytes;
}

QString writeBankFile(const QString& path, const QStringList& lines) {
    const QByteArray bytes = bankFileBytes(lines);
    QFile file(path);
    // WriteOnly empties a file that already exists, and a short write throws just like a failed
    // open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

}  // namespace testsupport
