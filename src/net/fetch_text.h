#pragma once
// The one way the program reads from a server: GET a URL and take the body as text.
#include <chrono>
#include <string_view>

#include "text/text.h"

// How long a fetch may take. Each blocking step is bounded by its own limit and by the time left
// before the whole exchange's deadline, so a server that trickles its answer a byte at a time
// cannot hold a fetch longer than `total`.
struct FetchLimits {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds send{5000};
    std::chrono::milliseconds receive{5000};  // the longest wait for the next bytes
    std::chrono::milliseconds total{15000};   // the whole exchange, redirects included
    int maxRedirects = 10;                    // a redirect loop costs at most maxRedirects + 1 requests
};

// Blocks the calling thread until the body has been read or the attempt has failed. Any failure,
// a body cut short, one beyond MaxBodyBytes, a passed deadline or one redirect too many included,
// gives the empty text. The status is not examined: an error page's body is returned like any
// other. Safe to call from several threads.
Text FetchText(std::string_view url, const FetchLimits& limits = {});

// Larger bodies are refused rather than held in memory.
inline constexpr long long MaxBodyBytes = 64LL * 1024 * 1024;
// Never reserved before body bytes arrive, whatever length the server announces.
inline constexpr long long InitialBodyReserve = 1024 * 1024;
