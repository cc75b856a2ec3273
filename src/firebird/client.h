// Private helpers over the Firebird object interface: the master, a status that throws fb::Error,
// and owners that release or dispose interfaces.
#pragma once

#include "firebird/error.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <memory>

namespace fb::client {

Firebird::IMaster* master();
Firebird::IUtil* util();

// The status vector turned into the one exception of this layer.
Error errorFrom(Firebird::IStatus* status);

// Every call through this status throws fb::Error on failure.
class Status : public Firebird::BaseStatusWrapper<Status> {
public:
    Status() : BaseStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    static void checkException(Status* status) {
        if (status->dirty && (status->getState() & Firebird::IStatus::STATE_ERRORS)) throw errorFrom(status->status);
    }
};

struct Releaser {
    void operator()(Firebird::IReferenceCounted* object) const { object->release(); }
};
struct Disposer {
    void operator()(Firebird::IDisposable* object) const { object->dispose(); }
};

// Owns one reference; commit, close, detach and free release it themselves on success, so the
// owner gives it up (ref.release()) right after such a call.
template <class T>
using Ref = std::unique_ptr<T, Releaser>;
template <class T>
using Owned = std::unique_ptr<T, Disposer>;

// The attachment's character set, WIN1252, as the server numbers it.
constexpr unsigned kWin1252CharSet = 53;
constexpr unsigned kOctetsCharSet = 1;

}  // namespace fb::client
