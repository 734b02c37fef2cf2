// Validators for the published texts: entity tags and HTTP dates, and the conditional-request
// rules that turn a matching If-None-Match or If-Modified-Since into 304.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace scanner {

// A strong entity tag for a body: a quoted hash of its bytes, so equal bodies share a tag
// across scans and restarts.
std::string MakeEtag(std::string_view body);

// IMF-fixdate, e.g. "Sat, 12 Dec 2026 20:45:00 GMT".
std::string FormatHttpDate(std::time_t t);

// Accepts IMF-fixdate, the obsolete RFC 850 form and asctime's; anything else gives nothing.
std::optional<std::time_t> ParseHttpDate(std::string_view text);

// True when an If-None-Match value ("*" or a comma-separated list, weak tags allowed) names etag.
bool EtagListMatches(std::string_view header, std::string_view etag);

// Whether a GET or HEAD may be answered 304. If-None-Match, when present, decides alone;
// If-Modified-Since counts only when it parses. Null means the header is absent.
bool IsNotModified(const char* ifNoneMatch, const char* ifModifiedSince, std::string_view etag,
                   std::time_t lastModified);

}  // namespace scanner
