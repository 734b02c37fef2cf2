// Serves the four published texts over HTTP/1.0 and 1.1 with libmicrohttpd. The texts of one
// scan are one immutable site object; Publish swaps it in whole and each request answers from
// the one it loaded, so a client gets the old texts or the new, never a mixture, and no request
// waits for a scan.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "metrics.h"
#include "pipeline.h"

namespace scanner {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    std::uint16_t port = 8080;  // 0: any free port
    unsigned threads = 2;
    unsigned connectionLimit = 1000;
    // A connection that has not finished sending its request head and receiving the answer
    // within this long after it opened (or after its previous request) is cut.
    std::chrono::seconds clientTimeout{10};
    std::size_t maxHeadBytes = 8192;
};

// Serves /777.asp, /999.txt, /user.asp?a=8 and the public / to anyone; the operator's /status
// and /metrics only to clients on the loopback address (others get 404, as for any unknown path).
// Every answered request is counted in `metrics`, which must outlive the server.
class HttpServer {
public:
    HttpServer(ServerOptions options, Metrics& metrics);
    ~HttpServer();  // stops serving; open connections are closed
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Starts listening. On failure returns false and says why in `error`.
    bool Start(std::string& error);
    std::uint16_t Port() const;

    // Publishes one scan's texts. Until the first call every path answers 503.
    void Publish(const ScanTexts& texts, TimePoint when);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scanner
