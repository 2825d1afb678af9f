#pragma once

// A connection to the display that passes through the test: the server's messages to the client
// can be held back after an event of a kind, as a loaded machine delivers them late. For tests
// of a client's handling of events that reach it apart, which a real server only does at random.

#include <memory>
#include <string>

namespace wmtest {

class X11Proxy {
public:
    // Listens for one client on a display of its own and connects it to `display` (a local
    // display, ":N" or "unix:N"), putting the server's authorisation cookie into the client's
    // greeting. name() is empty when that cannot be done (another kind of display, no free
    // name).
    explicit X11Proxy(const char* display);
    // Ends both connections: the client must have closed its own before.
    ~X11Proxy();
    X11Proxy(const X11Proxy&) = delete;
    X11Proxy& operator=(const X11Proxy&) = delete;

    // The display name the client opens (":N").
    const std::string& name() const;
    // From now on, what the server sends after an event of this type (KeyRelease, ...) waits
    // until letGo; 0 holds nothing back.
    void holdAfter(int eventType);
    // Whether messages wait now.
    bool holding() const;
    // Sends what waits; later messages wait again after the next event of the type holdAfter
    // named.
    void letGo();
    // Whether the client sent a request of this major opcode while messages waited, since the
    // last holdAfter (GetProperty, say: the client then waits for its reply behind them).
    bool requestedWhileHolding(int opcode) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace wmtest
