// The two columns an account key is made of, where the key text tells them apart.
#pragma once

#include <QString>
#include <optional>

namespace store {

struct AccountKeyParts {
    QString ag;
    QString conta;
    bool operator==(const AccountKeyParts&) const = default;
};

// The AG and CONTA of every entry whose key (AG ||' - '|| CONTA, trailing blanks ignored) equals
// `key`, for texts compared as the default collation of WIN1252 compares them (CONTA may carry
// trailing blanks beyond the part); nothing where two different pairs could make the key, or a
// CONTA of blanks.
std::optional<AccountKeyParts> accountKeyParts(const QString& key);

}  // namespace store
