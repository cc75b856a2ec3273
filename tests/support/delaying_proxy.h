// A loopback TCP proxy that holds every chunk of bytes a fixed time before passing it on, each
// way: a server as far away as a LAN's switch or two, for the import's round trips. It counts the
// round trips, so a test can say how many some work takes.
#pragma once

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace testsupport {

class DelayingProxy {
public:
    // Listens on a free loopback port and forwards each connection to 127.0.0.1:`targetPort`.
    explicit DelayingProxy(int targetPort, std::chrono::microseconds delay = {});
    ~DelayingProxy();
    DelayingProxy(const DelayingProxy&) = delete;
    DelayingProxy& operator=(const DelayingProxy&) = delete;

    int port() const { return port_; }
    // Round trips so far, on all connections: each time a client sent something after the server
    // had answered it. However the bytes of one request are cut into chunks, it counts once, and
    // requests that the client defers travel with the next.
    long requests() const { return requests_; }

private:
    struct Link;
    void accept();

    const int targetPort_;
    const std::chrono::microseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<long> requests_{0};
    std::mutex linksMutex_;
    std::list<std::unique_ptr<Link>> links_;
    std::thread acceptor_;
};

}  // namespace testsupport
