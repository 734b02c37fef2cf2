// The scanner's command line.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_server.h"
#include "pipeline.h"
#include "provider_plan.h"

namespace scanner {

struct Options {
    std::string oddsDir;                      // --odds DIR
    std::string stateDir;                     // --state-dir DIR: dwell times and link names kept there
    std::vector<std::string> fetchUrls;       // --fetch URL, repeatable, {KEY} not yet replaced
    std::chrono::milliseconds fetchInterval{10000};
    std::string apiBase;                      // --api BASE, without a trailing slash
    PlanOptions provider;                     // --sports, --regions, --markets, --bookmakers, ...
    std::size_t maxBody = 64u << 20;          // --max-body MB, for --fetch and --api
    std::chrono::milliseconds interval{2000};
    ScanOptions scan;
    std::string aliasesFile;                  // --aliases FILE, re-read when it changes
    ServerOptions server;
    bool help = false;
    bool version = false;                     // --version
};

// Parses argv[1..]. Gives the options, or nothing with the reason in `error`.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);

// "+08:00", "-05:30", "+0800", "Z" or "UTC" as minutes east of UTC.
std::optional<int> ParseTzOffset(std::string_view text);

extern const char kUsage[];

}  // namespace scanner
