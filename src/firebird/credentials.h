// The credential lines of a parameter list ("user_name=...", "password=...").
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace fb {

// The value of the first `name=` line (name compared ignoring case); none when there is no line.
std::optional<QString> findParam(const QStringList& params, const QString& name);

// Puts the two credentials into a parameter block through `insert(tag, bytes)`. A line that is
// present is always sent, also when empty: a missing tag would let the client fall back to the
// ISC_USER / ISC_PASSWORD environment variables.
template <class Insert>
void insertCredentials(const QStringList& params, unsigned char userTag, unsigned char passwordTag, Insert insert) {
    if (const auto user = findParam(params, QStringLiteral("user_name"))) insert(userTag, *user);
    if (const auto password = findParam(params, QStringLiteral("password"))) insert(passwordTag, *password);
}

}  // namespace fb
