// The credential lines of a parameter list ("user_name=...", "password=...").
#pragma once

#include "platform/secrets.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace fb {

// The value of the first `name=` line (name compared ignoring case); none when there is no line.
std::optional<QString> findParam(const QStringList& params, const QString& name);

// Puts the two credentials into a parameter block through `insert(tag, utf8)`, as UTF-8 (the
// block carries the UTF-8 marker). A line that is present is always sent, also when empty: a
// missing tag would let the client fall back to the ISC_USER / ISC_PASSWORD environment variables.
// The copies made on the way are overwritten before they are freed.
template <class Insert>
void insertCredentials(const QStringList& params, unsigned char userTag, unsigned char passwordTag, Insert insert) {
    const auto send = [&](unsigned char tag, std::optional<QString> value) {
        if (!value) return;
        QByteArray utf8 = value->toUtf8();
        insert(tag, utf8.constData());
        platform::wipeSecret(utf8);
        platform::wipeSecret(*value);
    };
    send(userTag, findParam(params, QStringLiteral("user_name")));
    send(passwordTag, findParam(params, QStringLiteral("password")));
}

}  // namespace fb
