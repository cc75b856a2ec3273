// The module's error class: every failure the user may see is one of these (or derived).
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace platform {

class AppError : public std::exception {
public:
    explicit AppError(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

    const QString& message() const { return message_; }
    // Written into the error log as the kind of the failure.
    virtual QString className() const { return QStringLiteral("AppError"); }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// A text that does not convert to a date or a number.
class ConversionError : public AppError {
public:
    using AppError::AppError;
    QString className() const override { return QStringLiteral("ConversionError"); }
};

// An index outside a list (a missing field of a line, no selected tab).
class IndexError : public AppError {
public:
    using AppError::AppError;
    QString className() const override { return QStringLiteral("IndexError"); }
};

}  // namespace platform
