// What to ask the odds provider next, and when: the sports to poll, each call's query, the
// credits an hour may spend, fair turns between the sports, and what each kind of error means.
// A function of values and the times handed in: no sockets, no clock of its own.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline.h"

namespace scanner {

struct PlanOptions {
    std::vector<std::string> sports;  // sport keys or groups; empty: every one
    std::string regions = "eu,uk";
    std::string markets = "h2h,spreads,totals";
    std::string bookmakers;                 // when given, sent instead of the regions
    std::optional<double> creditsPerHour;   // empty: what remains, spread until the reset
    std::optional<TimePoint> quotaResets;   // empty: the first day of next month, UTC
    std::chrono::milliseconds minInterval{10000};  // between two polls of one sport
    std::chrono::milliseconds minGap{1000};        // between any two requests
    std::chrono::seconds maxAge{30};               // how long a price stays usable
};

struct Sport {
    std::string key;
    std::string group;
    bool active = false;
    bool hasOutrights = false;
};

// The provider's list of sports; nothing when it is not a JSON array of objects.
std::optional<std::vector<Sport>> ParseSports(std::string_view json);

// The active sports without outrights, narrowed to `wanted` keys or groups (any case).
std::vector<std::string> ChooseSports(const std::vector<Sport>& sports,
                                      const std::vector<std::string>& wanted);

// A query value with everything but letters, digits, "-._~" and the bytes of `alsoKeep`
// escaped, so a sport key, an option or the key cannot change the shape of the request.
std::string EscapeQueryValue(std::string_view s, std::string_view alsoKeep = "");

// "/v4/sports/{sport}/odds?...": the target of one sport's odds call, without the key.
std::string OddsTarget(const PlanOptions& options, std::string_view sport);
inline constexpr std::string_view kSportsTarget = "/v4/sports";

// What an odds call counts before its first answer: markets × regions, or markets × one
// region per ten bookmakers.
long EstimateCost(const PlanOptions& options);

// Control bytes out, at most `limit` bytes, cut on a character boundary.
std::string Sanitise(std::string_view text, std::size_t limit = 200);

// An error answer's `message` and `error_code`, sanitised; the start of the body when it is not
// the provider's JSON.
struct ProviderError {
    std::string message;
    std::string code;
};
ProviderError ParseProviderError(std::string_view body);

// When the quota next renews: `resets`, moved on a month at a time until it is after `now`;
// without one, the first day of the month after `now`, UTC.
TimePoint NextReset(TimePoint now, std::optional<TimePoint> resets);

struct Call {
    enum class Kind { Sports, Odds };
    Kind kind = Kind::Sports;
    std::string sport;  // odds calls
};

// What came back from a call, as the shell saw it.
struct CallResult {
    long status = 0;        // 0: no whole answer (refused, cut, out of time, too large)
    bool broken = false;    // a 2xx whose body is not what was asked for
    std::string failure;    // why there was no answer, or what was wrong with it
    std::optional<long> remaining, used, last;  // the x-requests-* headers
    ProviderError error;                         // a non-2xx answer's body
    std::vector<Sport> sports;                   // a good sports answer
};

class ProviderPlan {
public:
    explicit ProviderPlan(PlanOptions options);

    // The call to make at `now` (taken as made), or none and when to ask again.
    struct Next {
        std::optional<Call> call;
        TimePoint wakeAt{};
    };
    Next Decide(TimePoint now);

    struct Outcome {
        std::vector<std::string> log;      // plain lines, the key never among them
        std::vector<std::string> dropped;  // sports no longer polled
        bool publish = false;              // an odds call's body is good to use
        std::optional<std::string> fatal;  // the key was refused at start: give up
    };
    Outcome Record(const Call& call, const CallResult& result, TimePoint now);

    // Lines for the status page: credits, the pace, why odds calls stopped, the age warning.
    std::vector<std::string> Notices(TimePoint now) const;
    // The credits line, once a minute while they are known.
    std::optional<std::string> CreditsLine(TimePoint now);

    std::optional<long> CreditsRemaining() const { return remaining_; }
    std::optional<long> CreditsUsed() const { return used_; }
    std::optional<std::string> StoppedBecause() const { return stopped_; }
    const std::vector<std::string>& Sports() const { return sports_; }
    std::optional<double> CreditsPerHour() const { return budget_; }
    double SpentInTheLastHour(TimePoint now) const;
    // How often each sport can be polled at the budget and the last costs seen.
    std::chrono::seconds PollInterval() const;

private:
    struct SportState {
        TimePoint lastPoll{};
        bool polled = false;
        std::optional<long> lastCost;
        TimePoint retryAt{};
        std::chrono::seconds backoff{0};
        bool excluded = false;
    };
    struct Spend {
        TimePoint at;
        long credits;
    };

    long Reserve(const std::string& sport) const;
    long CheapestReserve() const;
    void TakeCredits(const CallResult& result, Outcome& out);
    void Stop(std::string why, Outcome& out);
    void Resume(std::string why, Outcome& out);
    void Budget(TimePoint now, Outcome& out);
    void CheckQuota(Outcome& out);
    void WarnAboutAge(Outcome& out);
    Outcome RecordSports(const CallResult& result, TimePoint now);
    Outcome RecordOdds(const std::string& sport, const CallResult& result, TimePoint now);

    PlanOptions options_;
    long estimate_;
    std::vector<std::string> sports_;
    std::map<std::string, SportState> state_;
    std::deque<Spend> spent_;  // odds calls of the last hour, oldest first

    bool sportsKnown_ = false;  // a sports call has answered well
    bool anySportsAnswer_ = false;
    TimePoint nextSports_{};
    std::chrono::seconds sportsBackoff_{0};
    TimePoint holdUntil_{};  // after a 429, for every call
    std::chrono::seconds holdBackoff_{0};
    TimePoint lastRequest_{};
    TimePoint paceUntil_{};  // odds calls spread over the hour, not spent in a burst
    bool requested_ = false;

    std::optional<long> remaining_, used_;
    std::optional<double> budget_;
    std::optional<std::string> stopped_;
    bool ageWarned_ = false;
    TimePoint nextCreditsLine_{};
};

}  // namespace scanner
