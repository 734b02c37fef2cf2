// The provider's API over the simulated market, as a function of the request: which paths it
// answers, what each call costs, the quota it counts down, its error bodies, and the failures a
// test asks for. No sockets and no clock: the server hands in each request and the time.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "market.h"

namespace odds_sim {

struct ApiRequest {
    std::string path;
    std::map<std::string, std::string> query;  // decoded
};

struct ApiReply {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string summary;  // one line for the log: path, status, cost, credits left; never the key
};

// A failure on cue: requests numbered first..last (counting every request from 1), every
// /v4/sports request, or every odds request of one sport, answer with status and error code.
struct Cue {
    long first = 0, last = 0;
    std::string sport;  // "" when by number; "sports" for the sports list
    int status = 0;
    std::string code;  // the error_code; "broken" for a 200 whose body stops half-way
};

// Reads WHICH:WHAT, where WHICH is N, N-M, N- (from N on), "sports" or a sport key, and WHAT an
// HTTP status (401, 422, 429, 500, 502, 503...), one of the provider's error codes, or "broken".
bool ParseCue(const std::string& text, Cue& cue, std::string& error);

struct ApiOptions {
    std::string key;                // the one accepted apiKey; empty: any key that is given
    long long credits = 100000;     // the quota at start
    long long creditsPeriodSeconds = 0;  // when above 0: the quota starts afresh this often
    std::vector<Cue> cues;
};

class ApiHandler {
public:
    ApiHandler(ApiOptions options, std::time_t start);

    ApiReply Handle(const ApiRequest& request, const Market& market, std::time_t now);

    long long Remaining() const { return remaining_; }
    long long Used() const { return used_; }

private:
    ApiReply Sports(const ApiRequest& request) const;
    ApiReply Odds(const ApiRequest& request, const std::string& sport, const Market& market, std::time_t now);
    const Cue* CueFor(long number, const std::string& sport) const;
    void Finish(ApiReply& reply, const std::string& path, long long cost) const;

    ApiOptions options_;
    std::time_t periodStart_;
    long requests_ = 0;
    long long remaining_, used_ = 0;
};

// The provider's error body for an error code, and the status it goes with (0 if unknown).
int StatusOfCode(const std::string& code);
std::string ErrorBody(const std::string& code, const std::string& message);

}  // namespace odds_sim
