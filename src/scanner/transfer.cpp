/*
 * Runs one blocking libcurl GET under the caller's limits and sorts what happened into a
 * TransferResult. A Receiving record ties the three callbacks to the limits, the stop flag and the
 * result. TakeBody appends decoded bytes until maxBody is passed, TakeHeader keeps the last
 * response's headers, and CheckStop aborts once stop is raised. After curl_easy_perform returns,
 * the outcome is chosen in a fixed order, and the body of anything not Answered is released.
 */
#include "transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace scanner {

namespace {

struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct Receiving {
    const TransferLimits* limits;
    const std::atomic<bool>* stop;
    TransferResult* result;
    bool tooLarge = false;
};

// libcurl's own size limit only stops an announced length; counting here also stops a chunked
// or compressed answer, since these are the bytes after decoding.
size_t TakeBody(char* data, size_t size, size_t count, void* user) {
    // received grows before the check, so it also counts the chunk that crossed the cap: with
    // maxBody 10 and two chunks of 8, received ends at 16 while the body keeps 8.
    auto* r = static_cast<Receiving*>(user);
    const size_t n = size * count;
    r->result->received += n;
    if (r->result->received > r->limits->maxBody) {
        r->tooLarge = true;
        return 0;  // anything short of n aborts the transfer
    }
    r->result->body.append(data, n);
    return n;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

size_t TakeHeader(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Receiving*>(user);
    const std::string_view line(data, size * count);
    // A new status line (after a redirect or a 100 Continue) starts a new set of headers.
    if (line.starts_with("HTTP/")) {
        r->result->headers.clear();
        return line.size();
    }
    const size_t colon = line.find(':');
    // Lines without a colon are skipped, such as the blank line that ends the headers. At most 100
    // names are kept, and a repeated name keeps its last value.
    if (colon == std::string_view::npos || r->result->headers.size() >= 100) return line.size();
    std::string name = Trim(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Trim also strips the CR LF that ends each header line.
    r->result->headers[name] = Trim(line.substr(colon + 1));
    return line.size();
}

int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero return makes libcurl abort the transfer. This callback runs only because
    // CURLOPT_NOPROGRESS is set to 0 below.
    return static_cast<Receiving*>(user)->stop->load() ? 1 : 0;
}

}  // namespace

TransferResult Transfer(const std::string& url, const TransferLimits& limits,
                        const std::atomic<bool>& stop) {
    TransferResult result;
    CurlHandle curl(curl_easy_init());
    if (!curl) {
        result.error = "cannot start a transfer";
        return result;
    }
    Receiving receiving{&limits, &stop, &result};
    // libcurl writes its message here during the transfer, so the buffer has to live until
    // curl_easy_perform returns.
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TakeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &receiving);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &TakeHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &receiving);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    // Stops libcurl from using signals for its timeouts, which matters when other threads share
    // the process.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.slowBytesPerSecond);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.slowFor.count()));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");  // whatever compression curl knows
    curl_easy_setopt(h, CURLOPT_USERAGENT, "corvanta-scanner");
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CheckStop);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &receiving);
    const CURLcode rc = curl_easy_perform(h);
    // status stays 0 when no response line arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);

    // Checked first, after the transfer ends, so a flag raised once the answer was complete still
    // gives Cancelled. Cuts made by stop or by the size cap are not reported as Failed, even
    // though rc is then not CURLE_OK.
    if (stop) {
        result.outcome = TransferResult::Outcome::Cancelled;
    } else if (receiving.tooLarge) {
        result.outcome = TransferResult::Outcome::TooLarge;
    } else if (rc != CURLE_OK) {
        result.outcome = TransferResult::Outcome::Failed;
        result.error = error[0] != '\0' ? std::string(error) : curl_easy_strerror(rc);
    } else {
        result.outcome = TransferResult::Outcome::Answered;
    }
    if (result.outcome != TransferResult::Outcome::Answered) {
        // An abandoned answer's bytes go at once, not when the result does.
        std::string().swap(result.body);
    }
    return result;
}

std::string Megabytes(std::size_t bytes) {
    // Exact multiples of a MiB print in MB: 64 << 20 gives "64 MB", while 1000 gives "1000 bytes".
    const std::size_t mb = bytes >> 20;
    return (mb << 20) == bytes ? std::to_string(mb) + " MB" : std::to_string(bytes) + " bytes";
}

}  // namespace scanner
