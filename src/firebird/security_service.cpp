// The services manager's display-user action and the parsing of its tagged answer.
#include "firebird/security_service.h"

#include "firebird/client_p.h"
#include "firebird/credentials_p.h"
#include "firebird/database.h"

#include <vector>

namespace fb {

using namespace client;

struct SecurityService::State {
    Ref<Firebird::IProvider> provider;
    Ref<Firebird::IService> service;
};

namespace {

Error malformed() { return Error(Fault::MalformedUserServiceReply); }

// Reads the items of one isc_info_svc_get_users block.
class UsersReader {
public:
    UsersReader(const unsigned char* data, size_t size) : at_(data), end_(data + size) {}

    std::vector<UserRecord> read() {
        std::vector<UserRecord> users;
        while (at_ < end_) {
            const unsigned char tag = *at_++;
            switch (tag) {
            case isc_spb_sec_username:
                users.emplace_back();
                users.back().userName = text();
                break;
            case isc_spb_sec_firstname:
                current(users).firstName = text();
                break;
            case isc_spb_sec_middlename:
                current(users).middleName = text();
                break;
            case isc_spb_sec_lastname:
                current(users).lastName = text();
                break;
            case isc_spb_sec_groupname:
                text();
                break;
            case isc_spb_sec_userid:
            case isc_spb_sec_groupid:
            case isc_spb_sec_admin:
                take(4);
                break;
            default:
                throw malformed();
            }
        }
        return users;
    }

private:
    static UserRecord& current(std::vector<UserRecord>& users) {
        if (users.empty()) throw malformed();
        return users.back();
    }
    const unsigned char* take(size_t count) {
        if (size_t(end_ - at_) < count) throw malformed();
        const unsigned char* start = at_;
        at_ += count;
        return start;
    }
    // The security database keeps names in Unicode; the services manager sends them as UTF-8.
    QString text() {
        const unsigned length = unsigned(isc_portable_integer(take(2), 2));
        return QString::fromUtf8(reinterpret_cast<const char*>(take(length)), length);
    }

    const unsigned char* at_;
    const unsigned char* end_;
};

// The users' items of one query answer, appended to `stream`; false when the answer had none,
// which ends the list.
bool appendAnswer(const std::vector<unsigned char>& answer, QByteArray& stream) {
    bool more = false;
    size_t at = 0;
    while (at < answer.size() && answer[at] != isc_info_end) {
        const unsigned char tag = answer[at++];
        if (tag == isc_info_truncated) throw Error(Fault::UserListTooLarge);
        if (tag != isc_info_svc_get_users || answer.size() - at < 2) throw malformed();
        const size_t length = size_t(isc_portable_integer(&answer[at], 2));
        at += 2;
        if (answer.size() - at < length) throw malformed();
        stream.append(reinterpret_cast<const char*>(&answer[at]), qsizetype(length));
        more = more || length > 0;
        at += length;
    }
    return more;
}

}  // namespace

SecurityService::SecurityService() = default;

SecurityService::~SecurityService() { detach(); }

void SecurityService::setServerName(const QString& server) { server_ = server; }

void SecurityService::attach() {
    if (attached()) return;
    // Over TCP only: an empty server would reach the local embedded manager, which trusts any name.
    if (server_.isEmpty()) throw Error(Fault::UserServiceWithoutServer);
    Status status;
    Ref<Firebird::IProvider> provider(master()->getDispatcher());
    Owned<Firebird::IXpbBuilder> spb(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0));
    // All strings, here and in the requests, are UTF-8; the marker tells the client so.
    spb->insertTag(&status, isc_spb_utf8_filename);
    insertCredentials(params_, isc_spb_user_name, isc_spb_password,
                      [&](unsigned char tag, const char* utf8) { spb->insertString(&status, tag, utf8); });
    const WipedBlock wiped(*spb);
    spb->insertInt(&status, isc_spb_connect_timeout, Database::kConnectTimeoutSeconds);
    const QByteArray name = (server_ + QStringLiteral(":service_mgr")).toUtf8();
    const KeptSignalHandlers signalHandlers;
    Ref<Firebird::IService> service(provider->attachServiceManager(
        &status, name.constData(), spb->getBufferLength(&status), spb->getBuffer(&status)));
    state_ = new State{std::move(provider), std::move(service)};
}

void SecurityService::detach() {
    if (!state_) return;
    std::unique_ptr<State> state(std::exchange(state_, nullptr));
    try {
        Status status;
        state->service->detach(&status);
        state->service.release();
    } catch (const Error&) {
        // The connection to the server is gone; releasing the handle is all that is left.
    }
}

bool SecurityService::attached() const { return state_ != nullptr; }

std::optional<UserRecord> SecurityService::displayUser(const QString& userName) {
    if (!attached()) throw Error(Fault::UserServiceNotAttached);
    Status status;
    Owned<Firebird::IXpbBuilder> request(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::SPB_START, nullptr, 0));
    request->insertTag(&status, isc_action_svc_display_user);
    request->insertString(&status, isc_spb_sec_username, userName.toUtf8().constData());
    state_->service->start(&status, request->getBufferLength(&status), request->getBuffer(&status));

    // The server sends the list in pieces, one per query, an item possibly split between two.
    const unsigned char items[] = {isc_info_svc_get_users};
    std::vector<unsigned char> answer(65536 + 16);
    QByteArray stream;
    do {
        std::fill(answer.begin(), answer.end(), 0);
        state_->service->query(&status, 0, nullptr, sizeof items, items, unsigned(answer.size()), answer.data());
    } while (appendAnswer(answer, stream));
    const std::vector<UserRecord> users =
        UsersReader(reinterpret_cast<const unsigned char*>(stream.constData()), size_t(stream.size())).read();
    if (users.empty()) return std::nullopt;
    return users.front();
}

}  // namespace fb
