// A fact about a database's schema read once per attachment: read again only after a
// reconnection, which may reach a database whose schema an administrator has changed.
#pragma once

#include "firebird/database.h"

namespace store {

template <class T, T (*Read)(fb::Database&)>
class PerAttachment {
public:
    const T& of(fb::Database& database) {
        if (database.attachment() != attachment_) {
            value_ = Read(database);
            attachment_ = database.attachment();
        }
        return value_;
    }

private:
    const void* attachment_ = nullptr;
    T value_{};
};

}  // namespace store
