// One bounded HTTP(S) GET: an overall deadline, a floor on the speed, a cap on the unpacked size
// of the answer, and a flag that cuts it short when the scanner stops. Shared by the fetcher and
// the provider's source.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <string>

namespace scanner {

struct TransferLimits {
    std::chrono::milliseconds total{30000};  // the whole exchange, connection included
    long slowBytesPerSecond = 1024;           // below this ...
    std::chrono::seconds slowFor{10};         // ... for this long, the transfer is cut
    std::size_t maxBody = 64u << 20;          // unpacked bytes, whatever the encoding
};

struct TransferResult {
    enum class Outcome {
        Answered,   // a status line and a whole body, whatever the status
        TooLarge,   // the unpacked body passed maxBody and was abandoned
        Failed,     // no answer, a broken one, or out of time: `error` says which
        Cancelled,  // the stop flag was raised
    };
    Outcome outcome = Outcome::Failed;
    long status = 0;
    std::string body;                            // Answered only
    std::map<std::string, std::string> headers;  // the last answer's, names in lower case
    std::string error;        // the library's words; may quote the address, so mask before logging
    std::size_t received = 0;  // unpacked body bytes taken in, kept or not
};

// Fetches url (http or https, up to 5 redirects, any compression libcurl knows).
TransferResult Transfer(const std::string& url, const TransferLimits& limits,
                        const std::atomic<bool>& stop);

// "64 MB" for a byte count, for log lines.
std::string Megabytes(std::size_t bytes);

}  // namespace scanner
