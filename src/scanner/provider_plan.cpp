/*
 * Decides what to ask the odds provider next and what each answer means. Decide either picks the
 * sports-list call, due hourly or every 10 minutes while odds calls are stopped, or an odds call
 * for the sport polled longest ago. Each call is held back by the wait after a 429, the minimum
 * gap between requests, a pace that spreads each call's cost over the hour, and a sliding hour of
 * spends kept in spent_. Record passes each answer to RecordSports or RecordOdds, which update
 * credits, backoffs, exclusions and the stop, then checks the quota and the age warning. Decide
 * must come before Record for a call, since it marks the request as made and stamps the sport's
 * last poll.
 */
#include "provider_plan.h"

#include <simdjson.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace scanner {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds kHour = 1h;
constexpr std::chrono::seconds kSportsEvery = 1h;
// While odds calls are stopped, the sports call is pulled in to this interval, so a renewed quota
// is noticed within minutes.
constexpr std::chrono::seconds kSportsWhileStopped = 10min;
// NextBackoff runs 2, 4, 8, 16, 32, then stays at 60 seconds.
constexpr std::chrono::seconds kFirstBackoff = 2s;
constexpr std::chrono::seconds kLastBackoff = 60s;

// Each byte is cast to unsigned char before tolower, because a negative char value is undefined
// there.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Empty pieces are dropped, so "h2h,,totals" gives two parts, "h2h," gives one and "" gives none;
// EstimateCost counts these parts.
std::vector<std::string_view> SplitCommas(std::string_view s) {
    std::vector<std::string_view> parts;
    while (!s.empty()) {
        const size_t comma = s.find(',');
        const std::string_view part = s.substr(0, comma);
        if (!part.empty()) parts.push_back(part);
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return parts;
}

// A zero backoff means no failure since the last success, so the first failure waits 2 s and each
// further one doubles, capped at 60 s.
std::chrono::seconds NextBackoff(std::chrono::seconds current) {
    return current.count() == 0 ? kFirstBackoff : std::min(current * 2, kLastBackoff);
}

// llround rounds halves away from zero, so 12.5 credits shows as "13".
std::string Whole(double v) { return std::to_string(std::llround(v)); }

// With no whole answer, or a 2xx whose body is broken, only the shell's failure text says
// anything; otherwise the status, then " code" and ": message" when the body gave them.
std::string Described(const CallResult& r) {
    if (r.status == 0 || r.broken) return r.failure;
    std::string s = std::to_string(r.status);
    if (!r.error.code.empty()) s += " " + r.error.code;
    if (!r.error.message.empty()) s += ": " + r.error.message;
    return s;
}

bool Good(const CallResult& r) { return r.status >= 200 && r.status <= 299 && !r.broken; }

}  // namespace

// An array element that is not an object fails the whole list, while an object without a non-empty
// "key" is only skipped. Missing "group", "active" or "has_outrights" keep their defaults, so a
// sport without "active" is never chosen.
std::optional<std::vector<Sport>> ParseSports(std::string_view json) {
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    if (parser.parse(simdjson::padded_string(json)).get(doc) != simdjson::SUCCESS) return std::nullopt;
    simdjson::dom::array array;
    if (doc.get_array().get(array) != simdjson::SUCCESS) return std::nullopt;
    std::vector<Sport> sports;
    for (simdjson::dom::element item : array) {
        simdjson::dom::object o;
        if (item.get_object().get(o) != simdjson::SUCCESS) return std::nullopt;
        Sport s;
        std::string_view text;
        if (o["key"].get_string().get(text) != simdjson::SUCCESS || text.empty()) continue;
        s.key = text;
        if (o["group"].get_string().get(text) == simdjson::SUCCESS) s.group = text;
        bool flag = false;
        if (o["active"].get_bool().get(flag) == simdjson::SUCCESS) s.active = flag;
        if (o["has_outrights"].get_bool().get(flag) == simdjson::SUCCESS) s.hasOutrights = flag;
        sports.push_back(std::move(s));
    }
    return sports;
}

// Matches the wanted names against either the key or the group, ignoring case, keeps the
// provider's order, and adds a key only once even when it matches twice.
std::vector<std::string> ChooseSports(const std::vector<Sport>& sports,
                                      const std::vector<std::string>& wanted) {
    std::vector<std::string> wantedLower;
    for (const std::string& w : wanted) wantedLower.push_back(Lower(w));
    std::vector<std::string> chosen;
    for (const Sport& s : sports) {
        if (!s.active || s.hasOutrights) continue;
        const bool named = wantedLower.empty() ||
                           std::find(wantedLower.begin(), wantedLower.end(), Lower(s.key)) !=
                               wantedLower.end() ||
                           std::find(wantedLower.begin(), wantedLower.end(), Lower(s.group)) !=
                               wantedLower.end();
        if (named && std::find(chosen.begin(), chosen.end(), s.key) == chosen.end()) {
            chosen.push_back(s.key);
        }
    }
    return chosen;
}

// Any other byte becomes %XX in uppercase hex: a space gives "%20", and a comma gives "%2C" unless
// it is in alsoKeep.
std::string EscapeQueryValue(std::string_view s, std::string_view alsoKeep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || alsoKeep.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string OddsTarget(const PlanOptions& o, std::string_view sport) {
    std::string t = "/v4/sports/" + EscapeQueryValue(sport) + "/odds?";
    // Bookmakers, when given, replace the regions. Commas are kept so that each list reaches the
    // provider as a list.
    t += o.bookmakers.empty() ? "regions=" + EscapeQueryValue(o.regions, ",") : "bookmakers=" + EscapeQueryValue(o.bookmakers, ",");
    t += "&markets=" + EscapeQueryValue(o.markets, ",");
    t += "&oddsFormat=decimal&dateFormat=iso&includeLinks=true";
    return t;
}

// Regions "eu,uk" with markets "h2h,spreads,totals" give 3 × 2 = 6. Twelve bookmakers count as (12
// + 9) / 10 = 2 regions, so also 6; ten or fewer count as one.
long EstimateCost(const PlanOptions& o) {
    const long markets = static_cast<long>(SplitCommas(o.markets).size());
    if (!o.bookmakers.empty()) {
        const long books = static_cast<long>(SplitCommas(o.bookmakers).size());
        return markets * ((books + 9) / 10);
    }
    return markets * static_cast<long>(SplitCommas(o.regions).size());
}

// Reads UTF-8 by its lead byte: 1 to 4 bytes, or 0 for a byte that cannot start a character. A
// truncated sequence, or one with a bad continuation byte, gives "?" and moves on one byte.
// Control bytes and DEL become a space.
std::string Sanitise(std::string_view text, std::size_t limit) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = len > 0 && i + len <= text.size();
        for (size_t k = 1; valid && k < len; ++k) {
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        std::string_view piece = valid ? text.substr(i, len) : "?";
        if (len == 1 && (c < 0x20 || c == 0x7F)) piece = " ";
        // The cut falls between whole pieces, so no character is split. With limit 5, "abcdef"
        // gives "abcde...".
        if (out.size() + piece.size() > limit) {
            out += "...";
            break;
        }
        out += piece;
        i += valid ? len : 1;
    }
    return out;
}

// A JSON object keeps its message up to 200 bytes and its code up to 64, and either stays empty
// when the object lacks it. Any other body becomes the message, cut at 120 bytes.
ProviderError ParseProviderError(std::string_view body) {
    ProviderError e;
    simdjson::dom::parser parser;
    simdjson::dom::object o;
    if (parser.parse(simdjson::padded_string(body)).get_object().get(o) == simdjson::SUCCESS) {
        std::string_view text;
        if (o["message"].get_string().get(text) == simdjson::SUCCESS) e.message = Sanitise(text);
        if (o["error_code"].get_string().get(text) == simdjson::SUCCESS) e.code = Sanitise(text, 64);
        return e;
    }
    e.message = Sanitise(body, 120);
    return e;
}

TimePoint NextReset(TimePoint now, std::optional<TimePoint> resets) {
    using namespace std::chrono;
    // Without a known reset, the answer is midnight UTC at the start of the month after now's
    // month.
    if (!resets) {
        const year_month_day today{floor<days>(now)};
        const year_month next = year_month{today.year(), today.month()} + months{1};
        return time_point_cast<TimePoint::duration>(sys_days{next / 1});
    }
    const sys_days day0 = floor<days>(*resets);
    const auto timeOfDay = *resets - day0;
    const year_month_day first{day0};
    // The same day of each later month, or its last day when the month is shorter.
    for (int k = 0; k < 12 * 100; ++k) {
        const year_month ym = year_month{first.year(), first.month()} + months{k};
        const year_month_day end{ym / last};
        const year_month_day date{ym / std::min(first.day(), end.day())};
        const TimePoint at = time_point_cast<TimePoint::duration>(sys_days{date} + timeOfDay);
        if (at > now) return at;
    }
    // Reached only when the given reset lies more than a hundred years before now.
    return now + hours(24 * 30);
}

// options_ is declared before estimate_, so it is already filled from the moved-from argument when
// EstimateCost reads it.
ProviderPlan::ProviderPlan(PlanOptions options)
    : options_(std::move(options)), estimate_(EstimateCost(options_)) {}

long ProviderPlan::Reserve(const std::string& sport) const {
    // The estimate is what the provider charges at most, so reserving it holds the budget; a
    // sport that was charged more keeps its own.
    const auto it = state_.find(sport);
    const long seen = it != state_.end() && it->second.lastCost ? *it->second.lastCost : 0;
    // With an estimate of 6, a sport last charged 9 reserves 9, and one last charged 3 reserves 6.
    return std::max(estimate_, seen);
}

// The smallest reserve among the polled sports, excluded ones included. It is never above the
// estimate, and it is the estimate when there are no sports. Stop and resume both test the
// remaining credits against it.
long ProviderPlan::CheapestReserve() const {
    long cheapest = estimate_;
    for (const std::string& s : sports_) cheapest = std::min(cheapest, Reserve(s));
    return cheapest;
}

// Counts only spends strictly inside the last hour. Being const, it does not prune spent_; Decide
// does that.
double ProviderPlan::SpentInTheLastHour(TimePoint now) const {
    double sum = 0;
    for (const Spend& s : spent_) {
        if (s.at > now - kHour) sum += static_cast<double>(s.credits);
    }
    return sum;
}

ProviderPlan::Next ProviderPlan::Decide(TimePoint now) {
    // The wait after a 429, and the minimum gap after the last request, hold back every kind of
    // call.
    TimePoint ready = std::max(now, holdUntil_);
    if (requested_) ready = std::max(ready, lastRequest_ + options_.minGap);
    if (ready > now) return {std::nullopt, ready};
    auto take = [&](Call call) {
        lastRequest_ = now;
        requested_ = true;
        return Next{std::move(call), now};
    };
    // nextSports_ starts at the epoch, so the first call is always the sports list. Once the list
    // is due, it goes ahead of any odds call.
    if (now >= nextSports_) return take(Call{Call::Kind::Sports, {}});
    // budget_ stays empty until Budget sets it after a good sports answer, so odds calls wait for
    // that answer.
    if (stopped_ || !budget_) return {std::nullopt, nextSports_};
    if (now < paceUntil_) return {std::nullopt, std::min(paceUntil_, nextSports_)};

    // The sport polled longest ago goes next, so every sport gets its turn at the same pace.
    const std::string* head = nullptr;
    // Starting from nextSports_ keeps every wake time no later than the next sports call.
    TimePoint soonest = nextSports_;
    for (const std::string& sport : sports_) {
        const SportState& s = state_[sport];
        if (s.excluded) continue;
        // A sport never polled is eligible from its retryAt, which is the epoch until it fails, so
        // at once.
        const TimePoint eligible =
            s.polled ? std::max(s.lastPoll + options_.minInterval, s.retryAt) : s.retryAt;
        if (eligible > now) {
            soonest = std::min(soonest, eligible);
            continue;
        }
        if (head == nullptr) {
            head = &sport;
            continue;
        }
        const SportState& h = state_[*head];
        // An unpolled head is kept. Otherwise the head goes to an unpolled sport or to an older
        // lastPoll. Ties keep the earlier sport in the list.
        if (h.polled && (!s.polled || s.lastPoll < h.lastPoll)) head = &sport;
    }
    if (head == nullptr) return {std::nullopt, soonest};

    while (!spent_.empty() && spent_.front().at <= now - kHour) spent_.pop_front();
    const double need = static_cast<double>(Reserve(*head));
    // Take a budget of 60, spends of 20 made 50 minutes ago and 30 made 10 minutes ago, and a need
    // of 20. Then over is 10. The first spend brings it to -10, so the call waits 10 minutes,
    // until that spend leaves the hour.
    double over = SpentInTheLastHour(now) + need - *budget_;
    if (over > 0) {
        // Not even an empty hour would hold this call: wait for the next look at the quota.
        if (need > *budget_) return {std::nullopt, nextSports_};
        // The need fits in the budget here, so removing every spend would bring over to need minus
        // budget, at most zero, and the loop always returns.
        for (const Spend& s : spent_) {
            over -= static_cast<double>(s.credits);
            if (over <= 0) return {std::nullopt, std::min(s.at + kHour, nextSports_)};
        }
    }
    // Stamping the poll at the decision, before any answer, moves the next Decide on to the other
    // sports even while this call is still in flight.
    SportState& chosen = state_[*head];
    chosen.lastPoll = now;
    chosen.polled = true;
    return take(Call{Call::Kind::Odds, *head});
}

// A missing header keeps the previous value, so credits shown stay the last ones reported.
void ProviderPlan::TakeCredits(const CallResult& r, Outcome&) {
    if (r.remaining) remaining_ = r.remaining;
    if (r.used) used_ = r.used;
}

void ProviderPlan::Stop(std::string why, Outcome& out) {
    // Only the first reason is kept and logged; further stops while stopped say nothing.
    if (stopped_) return;
    stopped_ = std::move(why);
    out.log.push_back("provider: odds calls stopped: " + *stopped_ +
                      "; the sports call every 10 minutes tells when they can resume");
}

void ProviderPlan::Resume(std::string why, Outcome& out) {
    if (!stopped_) return;
    stopped_.reset();
    out.log.push_back("provider: odds calls resume: " + why);
}

// A fixed --credits-per-hour takes precedence. Otherwise the remaining credits are spread over the
// hours to the reset: 500 left with 250 hours to go gives 2 an hour. Hours are at least 1, so the
// last half hour gives 500 rather than 1000. With neither, any earlier budget stays.
void ProviderPlan::Budget(TimePoint now, Outcome& out) {
    const bool first = !budget_;
    if (options_.creditsPerHour) {
        budget_ = options_.creditsPerHour;
    } else if (remaining_) {
        // Spread evenly over what is left of the quota's period, worked out again at each
        // sports call so that a month's renewal or an unspent hour is taken into account.
        const TimePoint reset = NextReset(now, options_.quotaResets);
        const double hours = std::max(1.0, std::chrono::duration<double>(reset - now) / kHour);
        budget_ = static_cast<double>(*remaining_) / hours;
    } else {
        if (first) {
            out.log.push_back(
                "provider: its answers carry no x-requests-remaining; no odds calls until "
                "--credits-per-hour is given");
        }
        return;
    }
    if (first) {
        out.log.push_back("provider: a budget of " + Whole(*budget_) +
                          " credits an hour; each call counted at " + std::to_string(estimate_) +
                          " credits until its answer tells");
    }
}

// Needs both a reported balance and a known sports list. With 5 credits left and a cheapest
// reserve of 6, odds calls stop.
void ProviderPlan::CheckQuota(Outcome& out) {
    if (!remaining_ || !sportsKnown_) return;
    const long next = CheapestReserve();
    if (*remaining_ < next) {
        Stop(std::to_string(*remaining_) + " credits remain, fewer than the next call may cost (" +
                 std::to_string(next) + ")",
             out);
    }
}

void ProviderPlan::WarnAboutAge(Outcome& out) {
    const auto interval = PollInterval();
    const bool warn = sportsKnown_ && !sports_.empty() && budget_ && interval > options_.maxAge;
    if (warn && !ageWarned_) {
        out.log.push_back("provider: at this budget each sport is polled about every " +
                          std::to_string(interval.count()) + " s, longer than --max-age " +
                          std::to_string(options_.maxAge.count()) +
                          " s, so its prices age out between polls: narrow --sports or raise "
                          "--credits-per-hour");
    }
    // The flag follows the current state, so the warning is logged once each time it starts to
    // hold, and Notices shows it while it holds.
    ageWarned_ = warn;
}

// round is the cost of one pass over the sports not left out, each at its last cost or the
// estimate. Four sports at 6 credits with a budget of 48 give 3600 × 24 / 48 = 1800 s. That is
// raised to minInterval or count × minGap when larger. A zero budget gives a day, which is also
// the cap, and the result is rounded up.
std::chrono::seconds ProviderPlan::PollInterval() const {
    double round = 0;
    int count = 0;
    for (const std::string& sport : sports_) {
        const auto it = state_.find(sport);
        if (it != state_.end() && it->second.excluded) continue;
        ++count;
        round += static_cast<double>(it != state_.end() && it->second.lastCost
                                         ? *it->second.lastCost
                                         : estimate_);
    }
    double seconds = std::max(std::chrono::duration<double>(options_.minInterval).count(),
                              count * std::chrono::duration<double>(options_.minGap).count());
    if (budget_ && round > 0) {
        seconds = *budget_ > 0 ? std::max(seconds, 3600.0 * round / *budget_) : 86400.0;
    }
    return std::chrono::seconds(static_cast<long long>(std::ceil(std::min(seconds, 86400.0))));
}

ProviderPlan::Outcome ProviderPlan::Record(const Call& call, const CallResult& result,
                                           TimePoint now) {
    Outcome out = call.kind == Call::Kind::Sports ? RecordSports(result, now)
                                                  : RecordOdds(call.sport, result, now);
    // Runs after either kind of answer, so any answer that reports fewer credits than the cheapest
    // reserve stops odds calls.
    CheckQuota(out);
    if (stopped_) nextSports_ = std::min(nextSports_, now + kSportsWhileStopped);
    WarnAboutAge(out);
    return out;
}

ProviderPlan::Outcome ProviderPlan::RecordSports(const CallResult& r, TimePoint now) {
    Outcome out;
    TakeCredits(r, out);
    // A 401 other than out of credits means the key itself was refused.
    const bool refused = r.status == 401 && r.error.code != "OUT_OF_USAGE_CREDITS";
    if (Good(r)) {
        sportsBackoff_ = 0s;
        holdBackoff_ = 0s;
        std::vector<std::string> chosen = ChooseSports(r.sports, options_.sports);
        // A sport no longer chosen loses its state (last cost, backoff, exclusion) and is reported
        // in dropped.
        for (const std::string& old : sports_) {
            if (std::find(chosen.begin(), chosen.end(), old) == chosen.end()) {
                out.dropped.push_back(old);
                state_.erase(old);
            }
        }
        if (chosen != sports_ || !sportsKnown_) {
            std::string list;
            for (const std::string& s : chosen) list += (list.empty() ? "" : ", ") + s;
            out.log.push_back(chosen.empty()
                                  ? std::string("provider: no active sport without outrights "
                                                "matches --sports")
                                  : "provider: polling " + std::to_string(chosen.size()) +
                                        " sports: " + Sanitise(list, 400));
        }
        // A good sports answer gives every left-out sport another chance.
        for (auto& [key, s] : state_) s.excluded = false;
        sports_ = std::move(chosen);
        sportsKnown_ = true;
        Budget(now, out);
        // Resumes only when the balance, if known, covers the cheapest reserve, which matches the
        // CheckQuota test that Record runs next.
        if (stopped_ && !(remaining_ && *remaining_ < CheapestReserve())) {
            Resume(remaining_ ? std::to_string(*remaining_) + " credits remain"
                              : std::string("the sports call is answered again"),
                   out);
        }
        nextSports_ = now + kSportsEvery;
    } else if (refused && !sportsKnown_) {
        out.fatal = "the provider refused the key: " + Described(r);
    } else if (r.status == 401) {
        Stop(refused ? "the provider refused the key: " + Described(r)
                     : "out of credits: " + Described(r),
             out);
        nextSports_ = now + kSportsWhileStopped;
    } else if (r.status == 429) {
        // nextSports_ is left as it is, so the sports call is tried again as soon as the hold
        // ends.
        holdBackoff_ = NextBackoff(holdBackoff_);
        holdUntil_ = now + holdBackoff_;
        out.log.push_back("provider: sports call: " + Described(r) + "; every call waits " +
                          std::to_string(holdBackoff_.count()) + " s");
    } else if (r.status >= 400 && r.status <= 499 && !sportsKnown_) {
        out.fatal = "the provider refused the sports call: " + Described(r);
    } else {
        // Covers 5xx answers, answers with status 0 and broken bodies. A good answer resets this
        // backoff.
        sportsBackoff_ = NextBackoff(sportsBackoff_);
        nextSports_ = now + sportsBackoff_;
        out.log.push_back("provider: sports call failed: " + Described(r) + "; again in " +
                          std::to_string(sportsBackoff_.count()) + " s");
    }
    return out;
}

ProviderPlan::Outcome ProviderPlan::RecordOdds(const std::string& sport, const CallResult& r,
                                               TimePoint now) {
    Outcome out;
    TakeCredits(r, out);
    const auto found = state_.find(sport);
    // The sport was dropped by a sports call made meanwhile, so the answer is ignored: no credits
    // are counted and nothing is published.
    if (found == state_.end()) return out;
    SportState& s = found->second;
    // Unknown until the answer says: count what the call may have cost.
    const long credits = r.last ? *r.last : Reserve(sport);
    if (credits > 0) {
        spent_.push_back({now, credits});
        // The next odds call waits the share of the hour this one used, so the budget is
        // spread out rather than spent at the start of each hour; the sliding hour still caps it.
        if (budget_ && *budget_ > 0) {
            // With a budget of 60 and a cost of 6, the pace moves 360 s. It counts from now when
            // the old pace has passed, and it stacks when the old pace is still ahead.
            paceUntil_ = std::max(paceUntil_, now) +
                         std::chrono::duration_cast<TimePoint::duration>(
                             std::chrono::duration<double>(3600.0 * static_cast<double>(credits) /
                                                           *budget_));
        }
    }

    if (Good(r)) {
        // The last cost changes only when the header reports it, so a missing header keeps the
        // earlier one for Reserve and PollInterval.
        if (r.last) s.lastCost = r.last;
        s.backoff = 0s;
        s.retryAt = {};
        holdBackoff_ = 0s;
        out.publish = true;
    } else if (r.status == 401) {
        Stop(r.error.code == "OUT_OF_USAGE_CREDITS" ? "out of credits: " + Described(r)
                                                    : "the provider refused the key: " + Described(r),
             out);
    } else if (r.status == 429) {
        holdBackoff_ = NextBackoff(holdBackoff_);
        holdUntil_ = now + holdBackoff_;
        out.log.push_back("provider: " + sport + ": " + Described(r) + "; every call waits " +
                          std::to_string(holdBackoff_.count()) + " s");
    } else if (r.status >= 400 && r.status <= 499) {
        // Another 4xx is taken as a fault of this sport alone, so only this sport is skipped, and
        // only until the next good sports call.
        s.excluded = true;
        out.log.push_back("provider: " + sport + " left out until the next sports call: " +
                          Described(r));
    } else {
        // Each sport has its own backoff, which a good answer clears.
        s.backoff = NextBackoff(s.backoff);
        s.retryAt = now + s.backoff;
        out.log.push_back("provider: " + sport + " failed, keeping its last good snapshot: " +
                          Described(r) + "; again in " + std::to_string(s.backoff.count()) +
                          " s at the soonest");
    }
    return out;
}

std::vector<std::string> ProviderPlan::Notices(TimePoint now) const {
    std::vector<std::string> lines;
    if (!sportsKnown_) lines.push_back("Provider: waiting for the list of sports");
    // A credit that is not known yet shows as "?".
    if (remaining_ || used_) {
        std::string s = "Provider credits: " + (remaining_ ? std::to_string(*remaining_) : "?") +
                        " remaining, " + (used_ ? std::to_string(*used_) : "?") + " used; " +
                        Whole(SpentInTheLastHour(now)) + " spent in the last hour";
        if (budget_) s += " of " + Whole(*budget_) + " allowed";
        lines.push_back(s);
    }
    if (sportsKnown_) {
        lines.push_back("Provider: " + std::to_string(sports_.size()) +
                        (sports_.size() == 1 ? " sport" : " sports") + ", each polled about every " +
                        std::to_string(PollInterval().count()) + " s");
    }
    if (stopped_) lines.push_back("Provider: odds calls stopped: " + *stopped_);
    if (ageWarned_) {
        lines.push_back("Warning: each sport is polled about every " +
                        std::to_string(PollInterval().count()) + " s, longer than --max-age " +
                        std::to_string(options_.maxAge.count()) +
                        " s: its prices age out between polls. Narrow --sports or raise "
                        "--credits-per-hour.");
    }
    std::string left;
    // Lists the sports a 4xx left out, in polling order.
    for (const std::string& sport : sports_) {
        const auto it = state_.find(sport);
        if (it != state_.end() && it->second.excluded) left += (left.empty() ? "" : ", ") + sport;
    }
    if (!left.empty()) lines.push_back("Provider: left out until the next sports call: " + left);
    return lines;
}

// Not const: it moves nextCreditsLine_ on a minute, so the shell can ask after every call and
// still log this line at most once a minute.
std::optional<std::string> ProviderPlan::CreditsLine(TimePoint now) {
    if (!remaining_ || now < nextCreditsLine_) return std::nullopt;
    nextCreditsLine_ = now + std::chrono::minutes(1);
    std::string s = "provider credits: " + std::to_string(*remaining_) + " remaining, " +
                    (used_ ? std::to_string(*used_) : "?") + " used, " +
                    Whole(SpentInTheLastHour(now)) + " spent in the last hour";
    if (budget_) s += " of " + Whole(*budget_) + " allowed";
    return s;
}

}  // namespace scanner
