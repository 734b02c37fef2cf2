// A small HTTP server on libmicrohttpd that hands each GET to a function and sends back its
// reply: the shell around the simulated provider's API.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "api_handler.h"

namespace odds_sim {

class ApiServer {
public:
    using Handler = std::function<ApiReply(const ApiRequest&)>;

    // bind: an IPv4 address; port 0 picks a free one (see Port once started).
    ApiServer(std::string bind, std::uint16_t port, Handler handler);
    ~ApiServer();
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    bool Start(std::string& error);
    std::uint16_t Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace odds_sim
