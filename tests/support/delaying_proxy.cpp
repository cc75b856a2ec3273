// Each direction of a connection is a delay line: a thread reads chunks and stamps them with the
// time they are due, another writes each when it is due, so chunks in flight overlap as on a real
// link. Blocking sockets with TCP_NODELAY: the client's small requests must not wait for
// coalescing on top of the delay.
#include "delaying_proxy.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

void noDelay(int socket) {
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Bytes from one socket to another, each chunk `delay` late; `arrived` is told of each chunk as it
// is read.
class Direction {
public:
    Direction(int from, int to, std::chrono::microseconds delay, std::function<void()> arrived)
        : from_(from), to_(to), delay_(delay), arrived_(std::move(arrived)), reader_([this] { read(); }),
          writer_([this] { write(); }) {}
    ~Direction() {
        reader_.join();
        writer_.join();
    }

private:
    void read() {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t got = ::recv(from_, buffer.data(), buffer.size(), 0);
            const std::lock_guard lock(mutex_);
            if (got <= 0) {
                ended_ = true;
                ready_.notify_one();
                return;
            }
            arrived_();
            queue_.push_back({Clock::now() + delay_, std::vector<char>(buffer.begin(), buffer.begin() + got)});
            ready_.notify_one();
        }
    }

    void write() {
        for (;;) {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return ended_ || !queue_.empty(); });
            if (queue_.empty()) {
                ::shutdown(to_, SHUT_WR);
                return;
            }
            Chunk chunk = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            std::this_thread::sleep_until(chunk.due);
            for (size_t sent = 0; sent < chunk.bytes.size();) {
                const ssize_t wrote = ::send(to_, chunk.bytes.data() + sent, chunk.bytes.size() - sent, MSG_NOSIGNAL);
                if (wrote <= 0) {
                    ::shutdown(from_, SHUT_RDWR);
                    return;
                }
                sent += size_t(wrote);
            }
        }
    }

    struct Chunk {
        Clock::time_point due;
        std::vector<char> bytes;
    };
    const int from_, to_;
    const std::chrono::microseconds delay_;
    const std::function<void()> arrived_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Chunk> queue_;
    bool ended_ = false;
    std::thread reader_, writer_;
};

}  // namespace

struct DelayingProxy::Link {
    // A client's chunk after the server's answer is a new request; its further chunks are not.
    Link(int client, int server, std::chrono::microseconds delay, std::atomic<long>& requests)
        : sockets{client, server}, up(client, server, delay,
                                      [this, &requests] {
                                          if (answered.exchange(false)) ++requests;
                                      }),
          down(server, client, delay, [this] { answered = true; }) {}
    // Ends both directions; the sockets close once their threads are joined.
    ~Link() {
        ::shutdown(sockets.client, SHUT_RDWR);
        ::shutdown(sockets.server, SHUT_RDWR);
    }
    struct Sockets {
        int client, server;
        ~Sockets() {
            ::close(client);
            ::close(server);
        }
    } sockets;
    std::atomic<bool> answered{true};
    Direction up, down;
};

DelayingProxy::DelayingProxy(int targetPort, std::chrono::microseconds delay) : targetPort_(targetPort), delay_(delay) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the delaying proxy cannot listen");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept(); });
}

DelayingProxy::~DelayingProxy() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    const std::lock_guard lock(linksMutex_);
    links_.clear();
}

void DelayingProxy::accept() {
    for (;;) {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0 || stopping_) {
            if (client >= 0) ::close(client);
            return;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in target = loopback(targetPort_);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            ::close(client);
            if (server >= 0) ::close(server);
            continue;
        }
        noDelay(client);
        noDelay(server);
        const std::lock_guard lock(linksMutex_);
        links_.push_back(std::make_unique<Link>(client, server, delay_, requests_));
    }
}

}  // namespace testsupport
