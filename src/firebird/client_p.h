// Private helpers over the Firebird object interface: the master, a status that throws fb::Error,
// and owners that release or dispose interfaces.
#pragma once

#include "firebird/character_sets.h"
#include "firebird/error.h"

#include <csignal>
#include <firebird/Interface.h>
#include <ibase.h>
#include <memory>

namespace fb::client {

Firebird::IMaster* master();
Firebird::IUtil* util();
// The master interface, with the client's own shutdown on SIGINT and SIGTERM refused
// (client_shutdown.cpp); master() calls it once, before anything else reaches the client.
Firebird::IMaster* startClient();

// Around an attach: the client installs its SIGINT and SIGTERM handler on its first entry; the
// process's own handling of them (a handler, or the default) is put back.
class KeptSignalHandlers {
public:
    KeptSignalHandlers();
    ~KeptSignalHandlers();
    KeptSignalHandlers(const KeptSignalHandlers&) = delete;
    KeptSignalHandlers& operator=(const KeptSignalHandlers&) = delete;

private:
    struct sigaction kept_[2];
};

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

// Overwrites a parameter block holding credentials when it goes out of scope: the builder frees
// its buffer without clearing it. Declared after the builder's owner, so it runs first.
class WipedBlock {
public:
    explicit WipedBlock(Firebird::IXpbBuilder& block) : block_(block) {}
    ~WipedBlock() {
        try {
            Status status;
            auto* bytes = const_cast<unsigned char*>(block_.getBuffer(&status));
            volatile unsigned char* at = bytes;
            for (unsigned i = 0, n = block_.getBufferLength(&status); i < n; ++i) at[i] = 0;
        } catch (const Error&) {
            // A builder that cannot report its buffer holds nothing to wipe.
        }
    }
    WipedBlock(const WipedBlock&) = delete;
    WipedBlock& operator=(const WipedBlock&) = delete;

private:
    Firebird::IXpbBuilder& block_;
};

}  // namespace fb::client
