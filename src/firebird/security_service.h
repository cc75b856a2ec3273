// The server's services manager: one user's record from its user list.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace fb {

struct UserRecord {
    QString userName;
    QString firstName;
    QString middleName;
    QString lastName;
};

class SecurityService {
public:
    SecurityService();
    ~SecurityService();  // detaches
    SecurityService(const SecurityService&) = delete;
    SecurityService& operator=(const SecurityService&) = delete;

    // "host" or "host/port"; the service manager is "<server>:service_mgr" over TCP.
    void setServerName(const QString& server);
    const QString& serverName() const { return server_; }
    // The "user_name=" and "password=" lines, as a database's parameter list.
    QStringList& params() { return params_; }

    void attach();  // throws fb::Error
    void detach();  // never throws
    bool attached() const;

    // The record of `userName` (as typed), or none when the server returns no record.
    std::optional<UserRecord> displayUser(const QString& userName);

private:
    QString server_;
    QStringList params_;
    struct State;
    State* state_ = nullptr;
};

}  // namespace fb
