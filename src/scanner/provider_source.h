// The odds provider's API as a source: one thread asks for the sports and each sport's odds as
// the plan says, within its limits, and hands each sport's good answer on as one source
// ("api:soccer_epl"). The key is sent as the apiKey parameter and masked in everything said.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipeline.h"
#include "provider_plan.h"
#include "transfer.h"

namespace scanner {

struct ProviderOptions {
    std::string base;  // http(s)://host[:port][/prefix], no trailing slash
    std::string key;
    PlanOptions plan;
    TransferLimits limits;
};

// Called on the source's thread.
struct ProviderEvents {
    std::function<void(const std::string& source, std::shared_ptr<const Snapshot>)> snapshot;
    std::function<void(const std::string& source)> gone;      // a sport no longer polled
    std::function<void(const std::string& message)> refused;  // the key, at start: give up
};

// The source's name for a sport's answers.
std::string ProviderSourceName(const std::string& sport);

class ProviderSource {
public:
    ProviderSource(ProviderOptions options, ProviderEvents events, Log log);
    ~ProviderSource();  // stops the thread, cutting a call in progress short
    ProviderSource(const ProviderSource&) = delete;
    ProviderSource& operator=(const ProviderSource&) = delete;

    // What the provider last said remains of the quota.
    std::optional<long> CreditsRemaining() const;
    // Lines for the status page, plain UTF-8.
    std::vector<std::string> Notices() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scanner
