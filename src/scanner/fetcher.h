// Polls one HTTP(S) endpoint for a snapshot on a thread of its own. `{KEY}` in the address is
// replaced by a key handed in at start-up, which never reaches the log: the source is named by
// the address as written, with `{KEY}` still in it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <simdjson.h>

#include "pipeline.h"
#include "transfer.h"

namespace scanner {

struct FetchOptions {
    std::string urlTemplate;
    std::string key;  // replaces {KEY}
    std::chrono::milliseconds interval{10000};
    TransferLimits limits;
};

// Called on the fetcher's thread with each good answer (a 2xx status).
using OnFetched = std::function<void(const std::string& source, simdjson::padded_string body)>;

class Fetcher {
public:
    Fetcher(FetchOptions options, OnFetched onFetched, Log log);
    ~Fetcher();  // stops the thread, cutting a fetch in progress short
    Fetcher(const Fetcher&) = delete;
    Fetcher& operator=(const Fetcher&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Replaces every {KEY} in url.
std::string ExpandKey(std::string url, const std::string& key);

}  // namespace scanner
