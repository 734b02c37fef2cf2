/*
 * Wraps a libmicrohttpd daemon around a handler function. Start parses the bind address, starts
 * the daemon with OnRequest as its callback and Impl as its context, and reads back the real port
 * when 0 was asked for. OnRequest is called more than once per request. It answers only on a later
 * call, refuses methods other than GET and HEAD with 405, turns the URL and query arguments into
 * an ApiRequest, and hands the handler's ApiReply to Send. Impl owns the daemon and stops it when
 * destroyed, so the daemon's thread may call the handler until the ApiServer goes away.
 */
#include "api_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cstring>

namespace odds_sim {

struct ApiServer::Impl {
    std::string bind;
    std::uint16_t port;
    Handler handler;
    MHD_Daemon* daemon = nullptr;

    ~Impl() {
        if (daemon != nullptr) MHD_stop_daemon(daemon);
    }

    static MHD_Result AddArgument(void* cls, MHD_ValueKind, const char* key, const char* value) {
        // If an argument is repeated, the value iterated later replaces the earlier one. An
        // argument without a value maps to an empty string.
        static_cast<ApiRequest*>(cls)->query[key] = value != nullptr ? value : "";
        return MHD_YES;
    }

    static MHD_Result Send(MHD_Connection* connection, const ApiReply& reply) {
        // MUST_COPY makes libmicrohttpd copy the body, so the reply's string may go out of scope
        // once this returns. The const_cast only fits the buffer parameter's type.
        MHD_Response* r = MHD_create_response_from_buffer(
            reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
        if (r == nullptr) return MHD_NO;
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
        for (const auto& [name, value] : reply.headers) MHD_add_response_header(r, name.c_str(), value.c_str());
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), r);
        // This drops only the local reference; the queued response lives on until it has been
        // sent.
        MHD_destroy_response(r);
        return queued;
    }

    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char*, std::size_t* uploadSize, void** requestState) {
        auto* self = static_cast<Impl*>(cls);
        // Answered once the whole request is in; a body is never wanted and is dropped.
        if (*requestState == nullptr) {
            *requestState = self;
            return MHD_YES;
        }
        // Each chunk of upload data is acknowledged by zeroing uploadSize, without being read.
        if (*uploadSize != 0) {
            *uploadSize = 0;
            return MHD_YES;
        }
        // HEAD is handed to the handler just like GET.
        if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
            ApiReply refused;
            refused.status = MHD_HTTP_METHOD_NOT_ALLOWED;
            refused.body = ErrorBody("METHOD_NOT_ALLOWED", "Only GET is answered.");
            return Send(connection, refused);
        }
        ApiRequest request;
        request.path = url;
        // Only URL query arguments are gathered; request headers are not passed on.
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &AddArgument, &request);
        return Send(connection, self->handler(request));
    }
};

ApiServer::ApiServer(std::string bind, std::uint16_t port, Handler handler)
    : impl_(std::make_unique<Impl>()) {
    impl_->bind = std::move(bind);
    impl_->port = port;
    impl_->handler = std::move(handler);
}

ApiServer::~ApiServer() = default;

bool ApiServer::Start(std::string& error) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(impl_->port);
    // inet_pton returns 1 only for a valid IPv4 address; 0 or -1 both end up here.
    if (inet_pton(AF_INET, impl_->bind.c_str(), &address.sin_addr) != 1) {
        error = "not an IPv4 address: " + impl_->bind;
        return false;
    }
    // One thread is plenty for a scanner or two; slow clients are cut after 10 s of silence.
    impl_->daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO, impl_->port, nullptr, nullptr,
        &Impl::OnRequest, impl_.get(), MHD_OPTION_SOCK_ADDR, &address,
        MHD_OPTION_CONNECTION_LIMIT, 64u, MHD_OPTION_CONNECTION_TIMEOUT, 10u, MHD_OPTION_END);
    // Passing SOCK_ADDR makes the daemon listen on the bound address only. Null means it could not
    // start listening.
    if (impl_->daemon == nullptr) {
        error = "cannot listen on " + impl_->bind + ":" + std::to_string(impl_->port);
        return false;
    }
    // With port 0 the system chose the port, and this query lets Port report it. If the query
    // fails, Port keeps the number that was asked for.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
    if (info != nullptr) impl_->port = info->port;
    return true;
}

std::uint16_t ApiServer::Port() const { return impl_->port; }

}  // namespace odds_sim
