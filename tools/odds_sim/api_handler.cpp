/*
 * Simulates an odds provider's HTTP API. Handle routes a GET path to either a sports list or one
 * sport's odds, checks the api key, charges credits against a quota that refills each period, and
 * passes every reply through Finish for quota headers and a one-line log summary. Cues built by
 * ParseCue force chosen requests, by number, range or sport, to fail with an error code, a bare
 * status, an HTML gateway page, or a body cut in half. KindOf, StatusOfCode and Error all read one
 * table of codes, statuses and default messages. The request counter, period start and remaining
 * and used credits persist from one Handle call to the next.
 */
#include "api_handler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace odds_sim {

namespace {

// One row per error code the sim can answer with: its status and the message used when the caller
// gives none.
struct ErrorKind {
    const char* code;
    int status;
    const char* message;
};

const ErrorKind kErrors[] = {
    {"MISSING_KEY", 401, "API key is missing. Send it as the apiKey query parameter."},
    {"INVALID_KEY", 401, "API key is not valid."},
    {"DEACTIVATED_KEY", 401, "API key has been deactivated."},
    {"OUT_OF_USAGE_CREDITS", 401, "Usage quota has been reached."},
    {"EXCEEDED_FREQ_LIMIT", 429, "Requests are too frequent. Space them out over a few seconds."},
    {"INVALID_MARKET", 422, "Markets not supported by this sport."},
    {"INVALID_REGION", 422, "Invalid regions."},
    {"MISSING_REGION", 422, "Missing regions or bookmakers."},
    {"INVALID_ODDS_FORMAT", 422, "Only decimal odds are offered here."},
    {"INVALID_DATE_FORMAT", 422, "Only iso dates are offered here."},
    {"UNKNOWN_SPORT", 404, "Unknown sport."},
    {"NOT_FOUND", 404, "Not found."},
    {"INTERNAL_ERROR", 500, "Internal error."},
};

// Linear search by exact code. An unknown code gives nullptr, which Error turns into status 500
// and StatusOfCode into 0.
const ErrorKind* KindOf(const std::string& code) {
    for (const ErrorKind& k : kErrors) {
        if (code == k.code) return &k;
    }
    return nullptr;
}

// The first code that goes with a status, for a cue given by status alone.
const char* CodeOfStatus(int status) {
    switch (status) {
        case 401: return "INVALID_KEY";
        case 404: return "UNKNOWN_SPORT";
        case 422: return "INVALID_MARKET";
        case 429: return "EXCEEDED_FREQ_LIMIT";
        case 500: return "INTERNAL_ERROR";
        // An empty code is how Handle knows to answer with GatewayFailure; a cue of 3:502, say,
        // gives status 502 and code "", and so an HTML page.
        default: return "";  // a gateway's failure: no JSON at all
    }
}

std::string JsonEscaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Splits on commas, keeping the order and dropping empty items and later duplicates: "us,,uk,us"
// gives {"us","uk"} and "" gives nothing. The loop runs while start <= size, so the item after the
// last comma is still taken.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string item = text.substr(start, comma - start);
        if (!item.empty() && std::find(items.begin(), items.end(), item) == items.end()) {
            items.push_back(std::move(item));
        }
        // When no comma is left, comma equals size and start becomes size + 1, which ends the
        // loop.
        start = comma + 1;
    }
    return items;
}

// The message is the given one, else the table's, else "Error."; a code missing from the table is
// still written to the body, with status 500.
ApiReply Error(const std::string& code, const std::string& message = "") {
    ApiReply reply;
    const ErrorKind* kind = KindOf(code);
    reply.status = kind != nullptr ? kind->status : 500;
    reply.body = ErrorBody(code, !message.empty() ? message : kind != nullptr ? kind->message : "Error.");
    return reply;
}

// What a proxy in front of the provider answers when the provider is down: HTML, not JSON.
ApiReply GatewayFailure(int status) {
    ApiReply reply;
    reply.status = status;
    reply.contentType = "text/html";
    reply.body = "<html><head><title>" + std::to_string(status) +
                 "</title></head><body><h1>Service unavailable</h1></body></html>\n";
    return reply;
}

// Digits only, so a sign or a space fails, and the value must be positive, so "0" is rejected too.
bool ParseNumber(const std::string& text, long& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return value > 0;
}

}  // namespace

int StatusOfCode(const std::string& code) {
    const ErrorKind* kind = KindOf(code);
    return kind != nullptr ? kind->status : 0;
}

std::string ErrorBody(const std::string& code, const std::string& message) {
    return "{\"message\":\"" + JsonEscaped(message) + "\",\"error_code\":\"" + JsonEscaped(code) +
           "\",\"details_url\":\"https://odds-api.example/errors#" + JsonEscaped(code) + "\"}";
}

bool ParseCue(const std::string& text, Cue& cue, std::string& error) {
    // The rightmost colon splits the text, so WHAT never holds a colon. A colon at either end
    // fails because both halves are needed.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        error = "a cue is WHICH:WHAT, e.g. 3:429 or basketball_nba:422: " + text;
        return false;
    }
    const std::string which = text.substr(0, colon), what = text.substr(colon + 1);
    cue = Cue{};
    const std::size_t dash = which.find('-');
    // A WHICH that starts with a digit is a request number ("3"), a range ("3-5") or an open range
    // ("3-"). Anything else is a sport key, with "sports" standing for the sports list.
    if (std::isdigit(static_cast<unsigned char>(which[0]))) {
        const std::string from = which.substr(0, dash);
        // Without a dash the range is a single request: "3" gives first = last = 3.
        const std::string to = dash == std::string::npos ? from : which.substr(dash + 1);
        if (!ParseNumber(from, cue.first)) {
            error = "not a request number: " + which;
            return false;
        }
        if (to.empty()) cue.last = -1;  // and every request after
        else if (!ParseNumber(to, cue.last) || cue.last < cue.first) {
            error = "not a range of request numbers: " + which;
            return false;
        }
    } else {
        cue.sport = which;
    }
    long status = 0;
    // "broken" keeps status 200 and tells Handle to answer normally and then cut the body short.
    if (what == "broken") {
        cue.status = 200;
        cue.code = what;
    } else if (ParseNumber(what, status) && status >= 400 && status <= 599) {
        cue.status = static_cast<int>(status);
        cue.code = CodeOfStatus(cue.status);
    } else if (const int s = StatusOfCode(what); s != 0) {
        cue.status = s;
        cue.code = what;
    } else {
        error = "not an error status or code: " + what;
        return false;
    }
    return true;
}

ApiHandler::ApiHandler(ApiOptions options, std::time_t start)
    : options_(std::move(options)), periodStart_(start), remaining_(options_.credits) {}

// The first matching cue wins, in the order given. A sport cue matches on the sport alone,
// whatever the number, and a number cue ignores the sport.
const Cue* ApiHandler::CueFor(long number, const std::string& sport) const {
    for (const Cue& c : options_.cues) {
        if (!c.sport.empty() ? c.sport == sport
                             : number >= c.first && (c.last < 0 || number <= c.last)) {
            return &c;
        }
    }
    return nullptr;
}

ApiReply ApiHandler::Handle(const ApiRequest& request, const Market& market, std::time_t now) {
    // Every request takes the next number, even one answered NOT_FOUND.
    const long number = ++requests_;
    if (options_.creditsPeriodSeconds > 0 && now - periodStart_ >= options_.creditsPeriodSeconds) {
        // The period start moves on by whole periods only. With start 0, period 60 and now 150 it
        // becomes 120, so the next refill comes at 180 and not at 210.
        periodStart_ = now - (now - periodStart_) % options_.creditsPeriodSeconds;
        remaining_ = options_.credits;
        used_ = 0;
    }
    // /v4/sports, or /v4/sports/{sport}/odds; a trailing slash is forgiven, as the provider does.
    std::string path = request.path;
    // The size check keeps a lone "/" as it is.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string prefix = "/v4/sports";
    std::string sport;
    bool isOdds = false;
    if (path != prefix) {
        const std::string suffix = "/odds";
        // The length check rejects an empty sport: "/v4/sports/odds" has 15 characters, which is
        // not more than 10 + 1 + 5, so it is not found. A sport holding slashes, as in
        // /v4/sports/a/b/odds, gives "a/b".
        if (!path.starts_with(prefix + "/") || !path.ends_with(suffix) ||
            path.size() <= prefix.size() + 1 + suffix.size()) {
            ApiReply reply = Error("NOT_FOUND");
            // An unknown path skips the cues and the key checks and costs nothing.
            Finish(reply, request.path, 0);
            return reply;
        }
        sport = path.substr(prefix.size() + 1, path.size() - prefix.size() - 1 - suffix.size());
        isOdds = true;
    }

    ApiReply reply;
    long long cost = 0;
    const auto key = request.query.find("apiKey");
    // The sports list is cued under the name "sports".
    const Cue* cue = CueFor(number, isOdds ? sport : "sports");
    const bool broken = cue != nullptr && cue->code == "broken";
    // A cue comes before the key checks, so it fires even with no key. A broken cue lets the
    // request go on as usual.
    if (cue != nullptr && !broken) {
        reply = cue->code.empty() ? GatewayFailure(cue->status) : Error(cue->code);
        reply.summary = " (on cue)";
    } else if (key == request.query.end() || key->second.empty()) {
        reply = Error("MISSING_KEY");
    } else if (!options_.key.empty() && key->second != options_.key) {
        reply = Error("INVALID_KEY");
    } else if (!isOdds) {
        reply = Sports(request);
    } else {
        const long long before = remaining_;
        reply = Odds(request, sport, market, now);
        // The cost is whatever Odds took from remaining_, which is 0 when it answered with an
        // error.
        cost = before - remaining_;
    }
    // Only a successful answer is cut, to half its bytes (1000 become 500), and its cost stays
    // charged.
    if (broken && reply.status == 200) {  // the answer stops half-way, its cost already counted
        reply.body.resize(reply.body.size() / 2);
        reply.summary = " (cut short on cue)";
    }
    Finish(reply, request.path, cost);
    return reply;
}

void ApiHandler::Finish(ApiReply& reply, const std::string& path, long long cost) const {
    // A gateway's failure page never reached the provider, so it tells nothing of the quota.
    if (reply.contentType.starts_with("application/json")) {
        reply.headers = {{"x-requests-remaining", std::to_string(remaining_)},
                         {"x-requests-used", std::to_string(used_)},
                         {"x-requests-last", std::to_string(cost)}};
    }
    std::string code;
    if (reply.status != 200) {
        // The code in the summary is read back from the body; 14 is the length of the
        // "error_code":" text searched for.
        const std::size_t at = reply.body.find("\"error_code\":\"");
        if (at != std::string::npos) {
            code = " " + reply.body.substr(at + 14, reply.body.find('"', at + 14) - at - 14);
        }
    }
    // The path is the sim's own text up to the sport, which the log shows as it came.
    reply.summary = "GET " + path + " " + std::to_string(reply.status) + code + ", cost " +
                    std::to_string(cost) + ", " + std::to_string(remaining_) + " left" + reply.summary;
}

ApiReply ApiHandler::Sports(const ApiRequest& request) const {
    const auto all = request.query.find("all");
    // Only the exact value "true" lists inactive sports too.
    const bool everything = all != request.query.end() && all->second == "true";
    ApiReply reply;
    reply.body = "[";
    for (const ListedSport& s : Market::ListedSports()) {
        if (!s.active && !everything) continue;
        // Every entry after the first gets a comma; the body is longer than "[" once one has been
        // written.
        if (reply.body.size() > 1) reply.body += ',';
        reply.body += "{\"key\":\"" + s.key + "\",\"group\":\"" + s.group + "\",\"title\":\"" + s.title +
                      "\",\"description\":\"" + s.description + "\",\"active\":" +
                      (s.active ? "true" : "false") + ",\"has_outrights\":" +
                      (s.hasOutrights ? "true" : "false") + "}";
    }
    reply.body += ']';
    return reply;
}

ApiReply ApiHandler::Odds(const ApiRequest& request, const std::string& sport, const Market& market,
                          std::time_t now) {
    const auto param = [&](const char* name) {
        const auto it = request.query.find(name);
        return it == request.query.end() ? std::string() : it->second;
    };
    const std::vector<ListedSport> sports = Market::ListedSports();
    const auto listed = std::find_if(sports.begin(), sports.end(),
                                     [&](const ListedSport& s) { return s.key == sport; });
    // Checked before any query parameter, so an unknown sport hides every other mistake in the
    // request.
    if (listed == sports.end()) return Error("UNKNOWN_SPORT", "Unknown sport: " + sport);

    OddsQuery query;
    query.sportKey = sport;
    query.bookmakers = SplitList(param("bookmakers"));
    // Bookmakers take precedence; regions are read and checked only when no bookmaker is named.
    if (query.bookmakers.empty()) {
        query.regions = SplitList(param("regions"));
        if (query.regions.empty()) return Error("MISSING_REGION");
        for (const std::string& r : query.regions) {
            if (!market.IsRegion(r)) return Error("INVALID_REGION", "Invalid region: " + r);
        }
    }
    const std::string markets = param("markets");
    // With no markets parameter the default is h2h alone.
    query.markets = SplitList(markets.empty() ? "h2h" : markets);
    for (const std::string& m : query.markets) {
        // A sport with outrights accepts only "outrights", and any other sport accepts only h2h,
        // spreads and totals. So the default h2h fails for an outright sport.
        const bool known = listed->hasOutrights ? m == "outrights" : m == "h2h" || m == "spreads" || m == "totals";
        if (!known) return Error("INVALID_MARKET", "Markets not supported by this sport: " + m);
    }
    if (const std::string f = param("oddsFormat"); !f.empty() && f != "decimal") return Error("INVALID_ODDS_FORMAT");
    if (const std::string f = param("dateFormat"); !f.empty() && f != "iso") return Error("INVALID_DATE_FORMAT");
    query.links = param("includeLinks") == "true";

    ApiReply reply;
    int marketsInAnswer = 0;
    // An outright or inactive sport answers [] and leaves marketsInAnswer at 0, so it costs
    // nothing.
    reply.body = listed->hasOutrights || !listed->active ? "[]" : market.OddsJson(query, now, marketsInAnswer);
    // Markets in the answer times regions asked for, or per ten bookmakers asked for; an empty
    // answer costs nothing.
    const long long per = query.bookmakers.empty()
                              ? static_cast<long long>(query.regions.size())
                              : static_cast<long long>((query.bookmakers.size() + 9) / 10);
    // For example, 3 markets with regions us,uk cost 3 × 2 = 6. With 12 bookmakers the factor is
    // (12 + 9) / 10 = 2, so 6 as well.
    const long long cost = marketsInAnswer * per;
    // When the credits fall short nothing is charged and the answer is replaced by the error. A
    // cost of 0 passes even with no credits left.
    if (cost > remaining_) return Error("OUT_OF_USAGE_CREDITS");
    remaining_ -= cost;
    used_ += cost;
    return reply;
}

}  // namespace odds_sim
