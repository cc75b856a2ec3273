// The statement table's vocabulary: situation codes, located marks, the account key and the
// columns that identify an entry.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <array>

namespace store {

// SITUACAO: whether the amount (always without sign) adds or subtracts.
namespace situation {
inline constexpr QStringView kCredit = u"C";
inline constexpr QStringView kDebit = u"D";
inline constexpr QStringView kBlocked = u"*";  // a deposit not yet released
}  // namespace situation

// LOCALIZADO: whether the user has matched the entry with a document. New entries start unmatched.
namespace located {
inline constexpr QStringView kYes = u"SIM";
inline constexpr QStringView kNo = u"NÃO";
}  // namespace located

// The account key as the statements write it: the caption of an account tab and the account
// condition of every per-account statement.
inline constexpr const char* kAccountKeySql = "AG ||' - '|| CONTA";
// The same key of a branch and an account read from elsewhere (a statement file).
inline QString accountKeyOf(const QString& ag, const QString& conta) { return ag + QStringLiteral(" - ") + conta; }

// The table has no key the module uses: an entry is these five values (within its account).
inline constexpr std::array<const char*, 5> kEntryIdentityColumns = {"DATA", "AGO", "DOCUMENTO", "HISTORICO",
                                                                     "SITUACAO"};

// Values of the five identifying columns, in their order; a null value matches no row.
struct EntryIdentity {
    QVariant data;  // QDate
    QVariant ago;   // QString, as are the rest
    QVariant documento;
    QVariant historico;
    QVariant situacao;
};

}  // namespace store
