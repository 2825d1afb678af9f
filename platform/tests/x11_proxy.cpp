/*
 * Relays one X client's connection to a local server on a thread of its own, and can stop the
 * server's messages after an event of a chosen type until the test lets them go. The constructor
 * finds the server's socket and cookie, listens on an abstract socket under a free display number
 * and starts the thread. run polls the listener, both connections and a wake pipe, and parses the
 * greeting, requests and server messages only far enough to split them into whole messages. The
 * test's calls change the hold under a mutex and poke the wake pipe so the thread acts at once;
 * the destructor stops and joins the thread before closing every descriptor.
 */
#include "platform/tests/x11_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <X11/Xauth.h>

namespace wmtest {

namespace {

// Prefix of a local display's socket path: display 5 is this followed by 5.
constexpr const char* kSocketDir = "/tmp/.X11-unix/X";
// Display numbers far above those servers take (xvfb-run counts up from 99).
constexpr int kFirstDisplay = 6000, kDisplays = 3000;
// The event code whose events, like replies, carry a length beyond their 32 bytes.
constexpr int kGenericEvent = 35;
constexpr const char kCookieName[] = "MIT-MAGIC-COOKIE-1";

// Rounds up to a multiple of 4, as the protocol pads its strings: 18 becomes 20, 16 stays 16.
size_t pad4(size_t n) {
    return (n + 3) & ~size_t{3};
}

// A unix socket address: abstract (Linux) or in the file system.
sockaddr_un addressOf(const std::string& path, bool abstract, socklen_t& length) {
    // Zero-filled, so an abstract name starts with the NUL byte that marks it and a file path ends
    // with its terminator.
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const size_t at = abstract ? 1 : 0;
    std::memcpy(a.sun_path + at, path.data(), path.size());
    // An abstract name's length counts its leading NUL but no terminator; a path's counts the
    // terminator.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() +
                                    (abstract ? 0 : 1));
    return a;
}

// Connects to the server's socket as Xlib does: the abstract name first, then the file.
int connectTo(const std::string& path) {
    for (bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        socklen_t length = 0;
        const sockaddr_un a = addressOf(path, abstract, length);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&a), length) == 0) return fd;
        close(fd);
    }
    return -1;
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Writes as much of out as the descriptor takes now; false when the peer is gone.
bool flushSome(int fd, std::string& out) {
    while (!out.empty()) {
        // Non-blocking, and MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE;
        // what is not taken stays at the front of out for the next round.
        const ssize_t n = send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // A full buffer or an interrupted call is no failure: the rest waits for the next POLLOUT.
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        out.erase(0, static_cast<size_t>(n));
    }
    return true;
}

// Appends what the descriptor has now; false when the peer closed or failed.
bool readSome(int fd, std::string& in) {
    char buf[65536];
    const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) in.append(buf, static_cast<size_t>(n));
    // A read of 0 means the peer closed; only a negative result with EAGAIN, EWOULDBLOCK or EINTR
    // counts as nothing to read yet.
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}

} // namespace

// One proxied connection. The mutex guards holdType, held, stopping and heldRequests, which the
// test's thread and the proxy thread both touch; the buffers and flags below them are touched by
// run alone.
struct X11Proxy::Impl {
    std::string name;
    std::string serverPath;
    std::string cookie; // the server's MIT-MAGIC-COOKIE-1, empty when it has none
    int listenFd = -1, clientFd = -1, serverFd = -1;
    // A pipe whose read end run polls, so that poke can wake it from another thread.
    int wake[2] = {-1, -1};
    std::thread thread;

    mutable std::mutex m;
    // The event type after which messages are held, 0 for none; held says whether they are held
    // now.
    int holdType = 0;
    bool held = false;
    bool stopping = false;
    std::set<int> heldRequests; // the major opcodes the client sent while messages waited

    // The proxy thread's own.
    std::string fromClient, toServer, fromServer, toClient;
    bool greeted = false;   // the client's greeting went on
    bool answered = false;  // the server's answer to it went on
    bool bigEndian = false; // the client's byte order

    // Reads an unsigned number of the given width in the client's byte order: the bytes 02 01 read
    // as 0x0102 from a little-endian client and 0x0201 from a big-endian one.
    uint32_t number(const std::string& s, size_t at, size_t bytes) const {
        uint32_t v = 0;
        for (size_t i = 0; i < bytes; ++i) {
            const auto b = static_cast<uint8_t>(s[at + (bigEndian ? i : bytes - 1 - i)]);
            v = v << 8 | b;
        }
        return v;
    }
    // Appends v in the same byte order, the inverse of number.
    void putNumber(std::string& s, uint32_t v, size_t bytes) const {
        for (size_t i = 0; i < bytes; ++i) {
            const size_t shift = 8 * (bigEndian ? bytes - 1 - i : i);
            s.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
    }

    // The client's greeting, once whole, goes on with the server's cookie in place of what the
    // client found for the proxy's display (nothing).
    void passGreeting() {
        // The fixed part is 12 bytes: byte order at 0, the lengths of the authorisation name and
        // data at 6 and 8.
        if (fromClient.size() < 12) return;
        // 'B' marks a big-endian client; number and putNumber follow it for the rest of the
        // connection, server messages included.
        bigEndian = fromClient[0] == 'B';
        const size_t nameLength = number(fromClient, 6, 2), dataLength = number(fromClient, 8, 2);
        // A name of 18 bytes and data of 16 take 12 + 20 + 16 = 48 bytes.
        const size_t whole = 12 + pad4(nameLength) + pad4(dataLength);
        if (fromClient.size() < whole) return;
        if (cookie.empty()) {
            toServer.append(fromClient, 0, whole);
        } else {
            // Keeps the byte order, the unused byte and the protocol version, then writes both
            // lengths, two unused bytes, and the name and cookie each padded to 4.
            std::string g = fromClient.substr(0, 6);
            putNumber(g, sizeof kCookieName - 1, 2);
            putNumber(g, static_cast<uint32_t>(cookie.size()), 2);
            g.append(2, '\0');
            g.append(kCookieName, sizeof kCookieName - 1);
            g.append(pad4(sizeof kCookieName - 1) - (sizeof kCookieName - 1), '\0');
            g.append(cookie);
            g.append(pad4(cookie.size()) - cookie.size(), '\0');
            toServer.append(g);
        }
        // Only the greeting leaves the buffer; requests sent behind it stay for passRequests.
        fromClient.erase(0, whole);
        greeted = true;
    }

    // Passes the client's whole requests on, noting which it sent while messages waited.
    void passRequests() {
        for (;;) {
            if (fromClient.size() < 4) return;
            // The length at 2 counts 4-byte units, so 3 means a 12-byte request.
            size_t whole = 4 * size_t{number(fromClient, 2, 2)};
            if (whole == 0) { // BIG-REQUESTS: the length follows in 32 bits
                if (fromClient.size() < 8) return;
                whole = 4 * size_t{number(fromClient, 4, 4)};
            }
            if (whole < 4 || fromClient.size() < whole) return;
            {
                std::lock_guard<std::mutex> g(m);
                // The first byte is the major opcode; it is noted only while messages are held,
                // for requestedWhileHolding.
                if (held) heldRequests.insert(static_cast<uint8_t>(fromClient[0]));
            }
            toServer.append(fromClient, 0, whole);
            fromClient.erase(0, whole);
        }
    }

    // The length of the server's first whole message, or 0 while it is incomplete.
    size_t nextMessage() const {
        // The first message is the answer to the greeting: 8 bytes, then the extra length at 6 in
        // 4-byte units.
        if (!answered) {
            if (fromServer.size() < 8) return 0;
            const size_t whole = 8 + 4 * size_t{number(fromServer, 6, 2)};
            return fromServer.size() >= whole ? whole : 0;
        }
        // After it, events and errors are 32 bytes; replies (type 1) and generic events add a
        // length at 4 in 4-byte units, so a reply with length 2 is 40 bytes.
        if (fromServer.size() < 32) return 0;
        const auto type = static_cast<uint8_t>(fromServer[0]);
        size_t whole = 32;
        // Masking with 0x7F drops the bit that marks an event sent by another client.
        if (type == 1 || (type & 0x7F) == kGenericEvent)
            whole += 4 * size_t{number(fromServer, 4, 4)};
        return fromServer.size() >= whole ? whole : 0;
    }

    // Passes the server's whole messages on until one of the held type went.
    void passServerMessages() {
        // Held under the lock so that letGo and holdAfter take effect between whole messages.
        std::lock_guard<std::mutex> g(m);
        while (!held) {
            const size_t whole = nextMessage();
            if (whole == 0) return;
            const int type = static_cast<uint8_t>(fromServer[0]) & 0x7F;
            toClient.append(fromServer, 0, whole);
            fromServer.erase(0, whole);
            // The message of the held type itself goes on; those after it wait in fromServer. The
            // answer to the greeting is not compared, since its first byte is no event type.
            if (answered && holdType != 0 && type == holdType) held = true;
            answered = true;
        }
    }

    void run() {
        for (;;) {
            {
                std::lock_guard<std::mutex> g(m);
                // Checked each round; the destructor sets it and pokes so that poll returns.
                if (stopping) return;
            }
            // poll skips descriptors that are -1, so the listener after accepting and the
            // connections before it are left out.
            pollfd fds[4] = {{wake[0], POLLIN, 0},
                             {listenFd, POLLIN, 0},
                             {clientFd, POLLIN, 0},
                             {serverFd, POLLIN, 0}};
            // Output is waited for only while something is pending, or poll would return at once
            // every round.
            if (!toClient.empty()) fds[2].events |= POLLOUT;
            if (!toServer.empty()) fds[3].events |= POLLOUT;
            if (poll(fds, 4, -1) < 0 && errno != EINTR) return;
            // Drains the pokes; they only end the wait.
            if (fds[0].revents & POLLIN) {
                char buf[64];
                if (read(wake[0], buf, sizeof buf) < 0) {
                }
            }
            if (fds[1].revents & POLLIN) {
                // One client only: the listener closes after the first accept and the server
                // connection opens for it; a failed accept or connect ends the thread.
                clientFd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                serverFd = clientFd >= 0 ? connectTo(serverPath) : -1;
                close(listenFd); // one client
                listenFd = -1;
                if (serverFd < 0) return;
            }
            if (clientFd < 0) continue;
            if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && !readSome(clientFd, fromClient))
                return;
            if ((fds[3].revents & (POLLIN | POLLHUP | POLLERR)) && !readSome(serverFd, fromServer))
                return;
            // The greeting goes first; requests are parsed only once it has gone on.
            if (!greeted) passGreeting();
            if (greeted) passRequests();
            passServerMessages();
            // A peer gone on either side ends the thread; the destructor still closes the
            // descriptors.
            if (!flushSome(serverFd, toServer) || !flushSome(clientFd, toClient)) return;
        }
    }

    // Writes one byte to the wake pipe so that run's poll returns and the loop checks stopping and
    // held again.
    void poke() {
        char c = 1;
        if (write(wake[1], &c, 1) < 0) {
        }
    }
};

X11Proxy::X11Proxy(const char* display) : impl_(std::make_unique<Impl>()) {
    // ":N", ":N.S" or "unix:N": a server on this machine, reached by its socket.
    const std::string d = display ? display : "";
    // Accepts ':N', ':N.S' and 'unix:N': 'unix:1.0' gives the number '1'. Anything else leaves
    // name empty and starts no thread.
    const size_t colon = d.rfind(':');
    if (colon == std::string::npos || (colon != 0 && d.compare(0, colon, "unix") != 0)) return;
    // Up to the screen's dot, or to the end when there is none.
    const std::string number = d.substr(colon + 1, d.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return;
    impl_->serverPath = kSocketDir + number;

    char host[256] = {};
    // The cookie is looked up by this host's name and the display number, for MIT-MAGIC-COOKIE-1
    // only; when none is found, cookie stays empty and the greeting passes unchanged.
    gethostname(host, sizeof host - 1);
    char* types[] = {const_cast<char*>(kCookieName)};
    const int typeLengths[] = {static_cast<int>(sizeof kCookieName - 1)};
    if (Xauth* a = XauGetBestAuthByAddr(FamilyLocal, static_cast<unsigned>(std::strlen(host)), host,
                                        static_cast<unsigned>(number.size()), number.c_str(), 1,
                                        types, typeLengths)) {
        impl_->cookie.assign(a->data, a->data_length);
        XauDisposeAuth(a);
    }

    // A display number of the proxy's own, as an abstract socket: it goes with the process.
    for (int i = 0; i < kDisplays && impl_->listenFd < 0; ++i) {
        // Starts at a number taken from the process id and wraps within the range: pid 12345 tries
        // 6345 first, then 6346.
        const int n = kFirstDisplay + (static_cast<int>(getpid()) + i) % kDisplays;
        const std::string path = kSocketDir + std::to_string(n);
        // A number whose socket file or lock file exists belongs to a server and is skipped.
        if (exists(path) || exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        socklen_t length = 0;
        const sockaddr_un a = addressOf(path, true, length);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&a), length) == 0 && listen(fd, 1) == 0) {
            impl_->listenFd = fd;
            impl_->name = ":" + std::to_string(n);
        } else {
            close(fd);
        }
    }
    // Without a listener or a wake pipe no thread starts, and name is cleared so the caller sees
    // the failure.
    if (impl_->listenFd < 0 || pipe2(impl_->wake, O_CLOEXEC) != 0) {
        impl_->name.clear();
        return;
    }
    // The thread gets the raw Impl, which lives until the destructor has joined the thread.
    Impl* raw = impl_.get();
    impl_->thread = std::thread([raw] { raw->run(); });
}

X11Proxy::~X11Proxy() {
    // The thread exists only if the constructor got that far; it may already have returned after a
    // peer closed, and join still waits for it.
    if (impl_->thread.joinable()) {
        {
            std::lock_guard<std::mutex> g(impl_->m);
            impl_->stopping = true;
        }
        impl_->poke();
        impl_->thread.join();
    }
    // Closed only after the join, so the thread never polls a closed descriptor.
    for (int fd :
         {impl_->listenFd, impl_->clientFd, impl_->serverFd, impl_->wake[0], impl_->wake[1]})
        if (fd >= 0) close(fd);
}

const std::string& X11Proxy::name() const {
    return impl_->name;
}

void X11Proxy::holdAfter(int eventType) {
    std::lock_guard<std::mutex> g(impl_->m);
    // A new hold type starts a new record of requests; it does not release messages already held.
    impl_->holdType = eventType;
    impl_->heldRequests.clear();
}

bool X11Proxy::requestedWhileHolding(int opcode) const {
    std::lock_guard<std::mutex> g(impl_->m);
    return impl_->heldRequests.count(opcode) > 0;
}

bool X11Proxy::holding() const {
    std::lock_guard<std::mutex> g(impl_->m);
    return impl_->held;
}

void X11Proxy::letGo() {
    {
        std::lock_guard<std::mutex> g(impl_->m);
        // Cleared, then poked: the thread passes the waiting messages and holds again after the
        // next event of the type.
        impl_->held = false;
    }
    impl_->poke();
}

} // namespace wmtest
