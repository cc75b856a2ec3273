// The values of an OFX statement as banks write them: amounts and dates.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace ofx {

// What keeps a text from being an amount.
enum class AmountProblem { None, NotANumber, TooManyDecimals, Ambiguous, TooLarge };

struct AmountReading {
    double value = 0;
    AmountProblem problem = AmountProblem::None;
};

// A sign, digits, and a point or a comma as the decimal mark with at most two decimals ("-35.9",
// "1200,00", ",75"). Where both marks appear the last one is the decimal mark and the other
// separates groups of three digits ("1.234,56", "1,234.56"); a mark repeated without the other
// ("1.234.567") could be either and is refused. At most 13 digits before the mark, so that every
// cent is kept exactly.
AmountReading readAmount(QStringView text);

// The bank's balance may also carry the currency: "R$ 5.326,43", "-R$ 10,00", "R$ -10,00".
AmountReading readBalanceAmount(QStringView text);

// "valor (TRNAMT) inválido "x"", "... com mais de duas casas decimais", for a refusal.
QString amountProblemText(const QString& field, const QString& text, AmountProblem problem);

// "20240312", "20240312100000", "20240312100000.000[-3:BRT]": the first eight digits are the date
// in the zone the bank wrote it in.
std::optional<QDate> readDate(const QString& value);

}  // namespace ofx
