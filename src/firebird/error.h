// Every Firebird failure becomes this one exception: the server's formatted message, unchanged,
// and its status vector's error codes.
#pragma once

#include "platform/app_error.h"

#include <QString>
#include <vector>

namespace fb {

class Error : public platform::AppError {
public:
    Error(QString message, std::vector<long> codes = {})
        : AppError(std::move(message)), codes_(std::move(codes)) {}

    QString className() const override { return QStringLiteral("DatabaseError"); }
    // The isc_* codes of the status vector, in order (e.g. isc_deadlock, isc_not_valid).
    const std::vector<long>& codes() const { return codes_; }
    bool hasCode(long code) const;

private:
    std::vector<long> codes_;
};

// A bound value refused before anything was sent: too long for its parameter, or holding
// characters the attachment cannot carry.
class RefusedValue : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("RefusedValue"); }
};

}  // namespace fb
