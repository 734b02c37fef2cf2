/*
 * Implements the scripted server. The constructor binds a listener to a free loopback port and
 * starts Run on its own thread. Run accepts one connection at a time and picks that connection's
 * behaviour by count under lock_. Serve then reads the request head, records it and plays the
 * behaviour. The script is shared so that Replace can swap it while a connection still uses the
 * old one. Every wait and send checks stopping_, so the destructor's join is not held up by a long
 * scripted pause.
 */
#include "scripted_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <string_view>

namespace testing_support {

Behaviour Respond(std::string bytes) { return Behaviour{std::move(bytes)}; }

// Each header passed in must end with CRLF; the blank line that ends the head is added here.
Behaviour Http(int status, std::string headers, std::string body) {
    return Respond("HTTP/1.0 " + std::to_string(status) + " Scripted\r\n" + headers +
                   "Connection: close\r\n\r\n" + body);
}

Behaviour Http(int status, std::string body) {
    // The header is built before the body is moved into the call: the order in which
    // arguments are evaluated is unspecified.
    std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return Http(status, std::move(length), std::move(body));
}

Behaviour ResetAfter(std::string bytes) {
    Behaviour b = Respond(std::move(bytes));
    b.reset = true;
    return b;
}

Behaviour NeverAnswer() {
    Behaviour b;
    b.hang = true;
    return b;
}

Behaviour Slowly(std::string bytes, int pauseMs) {
    Behaviour b = Respond(std::move(bytes));
    b.pauseMs = pauseMs;
    return b;
}

// Serve sends the head in one go, then each body byte followed by a pause; a 3-byte body takes
// three pauses.
Behaviour TrickleBody(std::string head, std::string body, int pauseMs) {
    Behaviour b = Slowly(head + body, pauseMs);
    b.slowFrom = head.size();
    return b;
}

Behaviour Redirect(std::string location) {
    return Http(302, "Location: " + location + "\r\nContent-Length: 0\r\n", "");
}

ScriptedServer::ScriptedServer(std::vector<Behaviour> script)
    : script_(std::make_shared<const std::vector<Behaviour>>(std::move(script))) {
    WSADATA data;
    // This is balanced by WSACleanup in the destructor, which runs even when setup below fails.
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    address.sin_port = 0;
    int size = sizeof address;
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(s, 8) != 0 || getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (s != INVALID_SOCKET) closesocket(s);
        // On failure listener_ keeps its all-ones value, so Listening() is false, Port() stays 0
        // and no thread runs.
        return;
    }
    listener_ = s;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

ScriptedServer::~ScriptedServer() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    // The listener is closed only after the join, so Run never selects on a closed socket.
    if (Listening()) closesocket(listener_);
    WSACleanup();
}

std::string ScriptedServer::Url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

void ScriptedServer::Replace(std::vector<Behaviour> script) {
    auto replacement = std::make_shared<const std::vector<Behaviour>>(std::move(script));
    std::lock_guard<std::mutex> guard(lock_);
    // Under the lock, Run sees either the old script with its count or the new one counted from
    // its start.
    script_.swap(replacement);
    served_ = 0;
}  // the old script goes here unless a connection still holds it

std::vector<std::string> ScriptedServer::Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

// Short waits so that a stop request is seen promptly.
bool ScriptedServer::Wait(std::uintptr_t socket, int ms) const {
    // GetTickCount64, not <chrono>: its C++20 unit names do not survive the GBK literal charset.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
    // It polls in 20 ms steps and checks the deadline after each step, so even ms 0 waits one
    // step; the first select argument is ignored on Windows.
    while (!stopping_) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(static_cast<SOCKET>(socket), &readable);
        timeval step{0, 20000};
        // A listening socket turns readable when a connection is waiting, so the same wait serves
        // accept.
        if (select(0, &readable, nullptr, nullptr, &step) > 0) return true;
        if (GetTickCount64() >= deadline) return false;
    }
    return false;
}

void ScriptedServer::Run() {
    while (!stopping_) {
        // A timeout just loops back so that stopping_ is rechecked.
        if (!Wait(listener_, 1000)) continue;
        SOCKET connection = accept(static_cast<SOCKET>(listener_), nullptr, nullptr);
        if (connection == INVALID_SOCKET) continue;
        std::shared_ptr<const std::vector<Behaviour>> script;
        std::size_t index = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            script = script_;
            // The count keeps rising while the index stays at the last entry; with two behaviours,
            // connections 1, 2 and 3 get entries 0, 1 and 1.
            index = std::min(served_++, script->size() - 1);
        }
        // Connections are served one after another on this thread; later ones wait in the backlog
        // of 8.
        Serve(connection, (*script)[index]);
        closesocket(connection);
    }
}

void ScriptedServer::Serve(std::uintptr_t connection, const Behaviour& behaviour) {
    SOCKET s = static_cast<SOCKET>(connection);
    std::string request;
    char buffer[4096];
    // Only the head is read, up to its blank line; a client silent for 5 s ends the read with what
    // has arrived.
    while (request.find("\r\n\r\n") == std::string::npos && Wait(s, 5000)) {
        int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, n);
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A request is recorded even when partial or empty, so Requests() counts every connection.
        requests_.push_back(request);
    }
    auto sendAll = [&](std::string_view bytes) {
        while (!bytes.empty() && !stopping_) {
            int n = send(s, bytes.data(), static_cast<int>(bytes.size()), 0);
            if (n <= 0) return false;
            bytes.remove_prefix(n);
        }
        // This is false once stopping, so the rest of the behaviour is skipped.
        return !stopping_;
    };
    auto pause = [&] {
        if (behaviour.pauseMs > 0) Wait(s, behaviour.pauseMs);  // also ends early if the client goes
    };
    bool ok = true;
    if (behaviour.pauseMs > 0) {
        // With the default slowFrom of 0, every byte is paced, as Slowly requires.
        const std::size_t atOnce = std::min(behaviour.slowFrom, behaviour.bytes.size());
        ok = sendAll(std::string_view(behaviour.bytes).substr(0, atOnce));
        for (std::size_t i = atOnce; ok && i < behaviour.bytes.size(); ++i) {
            ok = sendAll(std::string_view(behaviour.bytes).substr(i, 1));
            pause();
        }
    } else {
        ok = sendAll(behaviour.bytes);
    }
    const std::string piece(65536, 'x');
    // Filler goes in 64 KB pieces, each followed by the pause when pauseMs is set.
    for (std::size_t left = behaviour.fillerBytes; ok && left > 0;) {
        std::size_t n = std::min(left, piece.size());
        ok = sendAll(std::string_view(piece).substr(0, n));
        left -= n;
        pause();
    }
    if (behaviour.hang) {
        // Until stopped, or until the client gives up and closes.
        while (!stopping_) {
            // Anything the client sends is read and dropped; a recv of zero or less means it
            // closed, which ends the hang.
            if (Wait(s, 1000) && recv(s, buffer, sizeof buffer, 0) <= 0) break;
        }
    }
    if (behaviour.reset) {
        // Lingering on with a zero timeout makes the closesocket in Run send a reset instead of a
        // normal close.
        linger hard{1, 0};
        setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
    } else {
        // Otherwise only the send side is closed, so the client reads end-of-stream before Run
        // closes the socket.
        shutdown(s, SD_SEND);
    }
}

}  // namespace testing_support
