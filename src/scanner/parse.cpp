// ParseSnapshot: one forward pass of simdjson's on-demand parser over the file's bytes. Strings
// are read as views into the parser's buffer and copied only when kept; bookmaker keys and
// titles are stored once per snapshot.
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <unordered_map>

#include "scanner/names.h"
#include "scanner/pipeline.h"
#include "scanner/snapshot.h"
#include "scanner/timestamp.h"

namespace scanner {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// Wrong types and unreadable numbers leave the parser where it was: the value is skipped and the
// event or market that held it is dropped. Any other error means the text is not JSON.
bool IsFatal(error_code e) {
    switch (e) {
        case simdjson::SUCCESS:
        case simdjson::INCORRECT_TYPE:
        case simdjson::NUMBER_ERROR:
        case simdjson::NUMBER_OUT_OF_RANGE:
        case simdjson::STRING_ERROR:
            return false;
        default:
            return true;
    }
}

// Prices are decimal odds: above 1, and below anything a bookmaker offers.
constexpr double MaxPrice = 10000;
constexpr double MaxPoint = 10000;
// A file with many bad events logs this many of them, then one line with the rest's count.
constexpr int MaxLoggedEvents = 20;

struct RawOutcome {
    std::string_view name;
    std::string_view link;
    double price = 0;
    double point = 0;
    bool hasPrice = false;
    bool hasPoint = false;
};

struct RawMarket {
    std::uint32_t book = 0;  // index into the event's bookmaker drafts
    int kind = -1;           // a Market, or -1 for a market the scan does not use
    Millis updated = 0;
    bool hasUpdated = false;
    const char* fault = nullptr;
    std::string_view link;
    std::uint32_t firstOutcome = 0;
    std::uint32_t outcomeCount = 0;
};

struct RawBookmaker {
    std::uint16_t index = 0;
    Millis updated = 0;
    bool hasUpdated = false;
    std::string_view link;
    const char* fault = nullptr;
};

struct EventDraft {
    std::string_view id, sportKey, sportTitle, home, away;
    Millis commence = 0;
    bool hasCommence = false;
    const char* fault = nullptr;  // the event is skipped
};

// Whether s holds a backslash, eight bytes at a time: this runs for every name in the file. The
// text lies inside the parser's padded buffer, so whole words past its end can be read; their
// bytes are masked off.
bool HasBackslash(std::string_view s) {
    if constexpr (std::endian::native != std::endian::little) {
        return s.find('\\') != std::string_view::npos;
    } else {
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t highs = 0x8080808080808080u;
        const auto hits = [&](std::size_t at) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + at, sizeof w);
            w ^= ones * '\\';  // a backslash becomes a zero byte
            return (w - ones) & ~w & highs;
        };
        std::size_t at = 0;
        for (; at + 8 <= s.size(); at += 8)
            if (hits(at)) return true;
        const std::size_t rest = s.size() - at;
        return rest > 0 && (hits(at) & ((std::uint64_t{1} << (rest * 8)) - 1)) != 0;
    }
}

// A string value as a view of the input itself: most texts hold no escape, and copying every
// outcome name and time into the parser's buffer would cost as much memory as the snapshot.
// Escaped strings still go through the parser. Wrong types come back as INCORRECT_TYPE.
error_code StringView(od::value& v, std::string_view& out) {
    std::string_view token = v.raw_json_token();
    if (token.empty() || token.front() != '"') return simdjson::INCORRECT_TYPE;
    while (token.size() > 1 && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    if (token.size() >= 2 && token.back() == '"') {
        const std::string_view inner = token.substr(1, token.size() - 2);
        if (!HasBackslash(inner)) {
            out = inner;
            return simdjson::SUCCESS;
        }
    }
    return v.get_string().get(out);
}

// The outcome's keys told apart by a fixed-size compare: this loop runs for every price. The
// raw key ends with its quote, and the padding after the text makes the few bytes safe to read.
enum class OutcomeKey { Name, Price, Point, Link, Other };
OutcomeKey Classify(od::raw_json_string k) {
    const char* r = k.raw();
    if (std::memcmp(r, "name\"", 5) == 0) return OutcomeKey::Name;
    if (std::memcmp(r, "price\"", 6) == 0) return OutcomeKey::Price;
    if (std::memcmp(r, "point\"", 6) == 0) return OutcomeKey::Point;
    if (std::memcmp(r, "link\"", 5) == 0) return OutcomeKey::Link;
    return OutcomeKey::Other;
}

// Whether a link from the input can be handed to a browser: an http or https address whose host
// is a plain name or address (no user part, no blank, nothing the link map would have to
// escape), with no control byte or backslash anywhere, which the program refuses to start (the
// link map percent-encodes what else it must).
bool IsWebAddress(std::string_view url) {
    const auto startsNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            const char c = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] - 'A' + 'a') : url[i];
            if (c != prefix[i]) return false;
        }
        return true;
    };
    std::size_t host;
    if (startsNoCase("http://")) host = 7;
    else if (startsNoCase("https://")) host = 8;
    else return false;
    std::size_t end = host;
    for (; end < url.size(); ++end) {
        const char c = url[end];
        if (c == '/' || c == '?' || c == '#') break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == ':';
        if (!plain) return false;
    }
    if (end == host || url[host] == ':' || url[host] == '.') return false;
    // The rest eight bytes at a time: every outcome of a snapshot has a link.
    std::size_t at = end;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t highs = 0x8080808080808080u;
        for (; at + 8 <= url.size(); at += 8) {
            std::uint64_t w;
            std::memcpy(&w, url.data() + at, sizeof w);
            const std::uint64_t slash = w ^ (ones * '\\');  // a backslash becomes a zero byte
            if ((((w - ones * 0x20) & ~w) | ((slash - ones) & ~slash)) & highs) break;  // one is here
        }
    }
    for (; at < url.size(); ++at) {
        const auto c = static_cast<unsigned char>(url[at]);
        if (c < 0x20 || c == '\\') return false;
    }
    return true;
}

// Printable ASCII of an input text, cut short, for a log line.
std::string LogText(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 60)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out;
}

class Parser {
public:
    Parser(Snapshot& snapshot, std::string_view source, const Log& log)
        : s_(snapshot), source_(source), log_(log) {}

    // False when the text is not a snapshot at all.
    bool Run(const simdjson::padded_string& json, std::string& why);
    void Finish();

private:
    error_code ParseEvent(od::value v, EventDraft& e);
    error_code ParseBookmakers(od::value v, EventDraft& e);
    error_code ParseBookmaker(od::object o, EventDraft& e);
    error_code ParseMarkets(od::value v, std::uint32_t book, EventDraft& e);
    error_code ParseMarket(od::object o, std::uint32_t book, EventDraft& e);
    error_code ParseOutcomes(od::value v, RawMarket& m);
    void BuildQuotes(const EventDraft& e, const char*& fault, int& skippedMarkets);
    void Skip(const EventDraft& e, std::size_t index, const char* fault, int markets);

    // Reads a string; a wrong type records the fault instead.
    error_code Text(od::value v, std::string_view& out, const char*& fault, const char* what,
                    std::size_t limit = MaxNameBytes);
    error_code Time(od::value v, Millis& out, bool& has, const char*& fault, const char* what);
    std::uint16_t BookmakerIndex(std::string_view key);

    Snapshot& s_;
    std::string_view source_;
    const Log& log_;
    std::unordered_map<std::string_view, std::uint16_t> bookIndex_;
    std::vector<RawBookmaker> books_;
    std::vector<RawMarket> markets_;
    std::vector<RawOutcome> outcomes_;
    std::vector<std::uint8_t> side_;
    std::vector<std::uint32_t> pairs_;  // per quote of the market being built: its two outcomes
    std::vector<std::string_view> bookKeys_, bookTitles_;
    std::size_t lastBook_ = static_cast<std::size_t>(-1);  // the index BookmakerIndex gave last
    int logged_ = 0;
    int unlogged_ = 0;
    char lastTime_[40] = {};
    std::size_t lastTimeSize_ = 0;
    Millis lastTimeValue_ = 0;
};

error_code Parser::Text(od::value v, std::string_view& out, const char*& fault, const char* what,
                        std::size_t limit) {
    std::string_view t;
    const error_code e = StringView(v, t);
    if (e != simdjson::SUCCESS) {
        if (!fault) fault = what;
        return IsFatal(e) ? e : simdjson::SUCCESS;
    }
    if (t.size() > limit) {
        if (!fault) fault = "a text too long";
        return simdjson::SUCCESS;
    }
    out = t;
    return simdjson::SUCCESS;
}

error_code Parser::Time(od::value v, Millis& out, bool& has, const char*& fault, const char* what) {
    std::string_view t;
    const error_code e = StringView(v, t);
    if (e != simdjson::SUCCESS) {
        if (!fault) fault = what;
        return IsFatal(e) ? e : simdjson::SUCCESS;
    }
    // A snapshot repeats the same few times thousands of times.
    if (t.size() <= sizeof lastTime_ && t == std::string_view(lastTime_, lastTimeSize_)) {
        out = lastTimeValue_;
        has = true;
    } else if (const auto ms = ParseTimestamp(t)) {
        out = *ms;
        has = true;
        if (t.size() <= sizeof lastTime_) {
            std::memcpy(lastTime_, t.data(), t.size());
            lastTimeSize_ = t.size();
            lastTimeValue_ = *ms;
        }
    } else if (!fault) {
        fault = what;
    }
    return simdjson::SUCCESS;
}

bool Parser::Run(const simdjson::padded_string& json, std::string& why) {
    thread_local od::parser parser;
    od::document doc;
    od::array events;
    error_code e = parser.iterate(json).get(doc);
    if (!e) e = doc.get_array().get(events);
    // Reserved, not touched: pages of the guess that are never filled take no memory.
    s_.quotes.reserve(json.size() / 48);
    s_.events.reserve(json.size() / 512);
    std::size_t index = 0;
    if (!e) {
        for (auto item : events) {
            od::value v;
            e = item.get(v);
            if (e) break;
            EventDraft draft;
            books_.clear();
            markets_.clear();
            outcomes_.clear();
            e = ParseEvent(v, draft);
            if (e) break;
            const char* fault = draft.fault;
            int skippedMarkets = 0;
            if (!fault && draft.sportKey.empty()) fault = "no sport_key";
            if (!fault && draft.home.empty()) fault = "no home_team";
            if (!fault && draft.away.empty()) fault = "no away_team";
            if (!fault && !draft.hasCommence) fault = "no commence_time";
            if (!fault) BuildQuotes(draft, fault, skippedMarkets);
            if (fault) Skip(draft, index, fault, skippedMarkets);
            ++index;
        }
    }
    // The array must be the whole text.
    if (!e && doc.current_location().error() != simdjson::OUT_OF_BOUNDS) e = simdjson::TRAILING_CONTENT;
    if (e) {
        why = simdjson::error_message(e);
        return false;
    }
    return true;
}

error_code Parser::ParseEvent(od::value v, EventDraft& d) {
    od::object o;
    error_code e = v.get_object().get(o);
    if (e) {
        d.fault = "not an object";
        return IsFatal(e) ? e : simdjson::SUCCESS;
    }
    for (auto field : o) {
        od::raw_json_string key;
        if ((e = field.key().get(key))) return e;
        od::value value = field.value();
        // The id only names the event in the log, and the title has the key to stand in for it:
        // neither in another type costs the event.
        const char* ignored = nullptr;
        if (key == "id") e = Text(value, d.id, ignored, "");
        else if (key == "sport_key") e = Text(value, d.sportKey, d.fault, "sport_key not a text");
        else if (key == "sport_title") e = Text(value, d.sportTitle, ignored, "");
        else if (key == "home_team") e = Text(value, d.home, d.fault, "home_team not a text");
        else if (key == "away_team") e = Text(value, d.away, d.fault, "away_team not a text");
        else if (key == "commence_time") e = Time(value, d.commence, d.hasCommence, d.fault, "commence_time not a time");
        else if (key == "bookmakers") e = ParseBookmakers(value, d);
        if (e) return e;
    }
    return simdjson::SUCCESS;
}

error_code Parser::ParseBookmakers(od::value v, EventDraft& d) {
    od::array a;
    error_code e = v.get_array().get(a);
    if (e) {
        if (!d.fault) d.fault = "bookmakers not an array";
        return IsFatal(e) ? e : simdjson::SUCCESS;
    }
    for (auto item : a) {
        od::value bv;
        if ((e = item.get(bv))) return e;
        od::object o;
        if ((e = bv.get_object().get(o))) {
            if (IsFatal(e)) return e;
            continue;  // not a bookmaker: nothing of it is used
        }
        if ((e = ParseBookmaker(o, d))) return e;
    }
    return simdjson::SUCCESS;
}

error_code Parser::ParseBookmaker(od::object o, EventDraft& d) {
    const auto book = static_cast<std::uint32_t>(books_.size());
    books_.push_back({});
    const std::size_t firstMarket = markets_.size();
    std::string_view key, title;
    const char* fault = nullptr;
    error_code e;
    for (auto field : o) {
        od::raw_json_string k;
        if ((e = field.key().get(k))) return e;
        od::value value = field.value();
        // Only the key is the bookmaker's own: a bad title or time leaves the key and the
        // markets' own times to stand in.
        const char* ignored = nullptr;
        if (k == "key") e = Text(value, key, fault, "bookmaker key not a text");
        else if (k == "title") e = Text(value, title, ignored, "");
        else if (k == "last_update") {
            RawBookmaker& b = books_[book];
            e = Time(value, b.updated, b.hasUpdated, ignored, "");
        } else if (k == "link") {
            std::string_view link;
            const char* linkFault = nullptr;
            e = Text(value, link, linkFault, "", MaxLinkBytes);
            books_[book].link = link;  // a bad link only means the home page is used
        } else if (k == "markets") e = ParseMarkets(value, book, d);
        if (e) return e;
    }
    RawBookmaker& b = books_[book];
    if (key.empty() && !fault) fault = "a bookmaker without key";
    b.fault = fault;
    if (!fault) {
        b.index = BookmakerIndex(key);
        if (bookTitles_[b.index].empty() && !title.empty()) bookTitles_[b.index] = s_.strings.Store(title);
    }
    for (std::size_t m = firstMarket; m < markets_.size(); ++m) {
        RawMarket& rm = markets_[m];
        if (fault && !rm.fault) rm.fault = fault;
        if (!rm.hasUpdated && b.hasUpdated) {
            rm.updated = b.updated;
            rm.hasUpdated = true;
        }
    }
    return simdjson::SUCCESS;
}

std::uint16_t Parser::BookmakerIndex(std::string_view key) {
    // Events list their bookmakers in much the same order: try the one after the last first.
    const std::size_t next = lastBook_ + 1;
    if (next < bookKeys_.size() && bookKeys_[next] == key) return static_cast<std::uint16_t>(lastBook_ = next);
    if (const auto it = bookIndex_.find(key); it != bookIndex_.end()) {
        lastBook_ = it->second;
        return it->second;
    }
    // More bookmakers than that in one file is not an odds feed; they share the last slot.
    if (bookKeys_.size() >= 0xFFFF) return 0xFFFE;
    const std::string_view stored = s_.strings.Store(key);
    const auto index = static_cast<std::uint16_t>(bookKeys_.size());
    lastBook_ = index;
    bookKeys_.push_back(stored);
    bookTitles_.push_back({});
    bookIndex_.emplace(stored, index);
    return index;
}

error_code Parser::ParseMarkets(od::value v, std::uint32_t book, EventDraft& d) {
    od::array a;
    error_code e = v.get_array().get(a);
    if (e) {
        if (!d.fault) d.fault = "markets not an array";
        return IsFatal(e) ? e : simdjson::SUCCESS;
    }
    for (auto item : a) {
        od::value mv;
        if ((e = item.get(mv))) return e;
        od::object o;
        if ((e = mv.get_object().get(o))) {
            if (IsFatal(e)) return e;
            continue;
        }
        if ((e = ParseMarket(o, book, d))) return e;
    }
    return simdjson::SUCCESS;
}

error_code Parser::ParseMarket(od::object o, std::uint32_t book, EventDraft&) {
    RawMarket m;
    m.book = book;
    m.firstOutcome = static_cast<std::uint32_t>(outcomes_.size());
    error_code e;
    for (auto field : o) {
        od::raw_json_string k;
        if ((e = field.key().get(k))) return e;
        od::value value = field.value();
        if (k == "key") {
            std::string_view key;
            const char* fault = nullptr;
            e = Text(value, key, fault, "market key not a text");
            if (key == "h2h") m.kind = static_cast<int>(Market::H2h);
            else if (key == "spreads") m.kind = static_cast<int>(Market::Spreads);
            else if (key == "totals") m.kind = static_cast<int>(Market::Totals);
        } else if (k == "last_update") {
            e = Time(value, m.updated, m.hasUpdated, m.fault, "market last_update not a time");
        } else if (k == "outcomes") {
            e = ParseOutcomes(value, m);
        } else if (k == "link") {
            const char* ignored = nullptr;  // a bad link only means a less specific one is used
            e = Text(value, m.link, ignored, "", MaxLinkBytes);
        }
        if (e) return e;
    }
    m.outcomeCount = static_cast<std::uint32_t>(outcomes_.size()) - m.firstOutcome;
    if (m.kind >= 0) markets_.push_back(m);
    else outcomes_.resize(m.firstOutcome);
    return simdjson::SUCCESS;
}

// Written out like ParseBookmakers and ParseMarkets: one walk shared by the three through a
// template and a lambda made the whole parse about 8 % slower.
error_code Parser::ParseOutcomes(od::value v, RawMarket& m) {
    od::array a;
    error_code e = v.get_array().get(a);
    if (e) {
        if (!m.fault) m.fault = "outcomes not an array";
        return IsFatal(e) ? e : simdjson::SUCCESS;
    }
    for (auto item : a) {
        od::value ov;
        if ((e = item.get(ov))) return e;
        od::object o;
        if ((e = ov.get_object().get(o))) {
            if (!m.fault) m.fault = "an outcome not an object";
            if (IsFatal(e)) return e;
            continue;
        }
        RawOutcome out;
        for (auto field : o) {
            od::raw_json_string k;
            if ((e = field.key().get(k))) return e;
            od::value value = field.value();
            const OutcomeKey which = Classify(k);
            if (which == OutcomeKey::Name) {
                e = Text(value, out.name, m.fault, "outcome name not a text");
            } else if (which == OutcomeKey::Link) {
                const char* ignored = nullptr;
                e = Text(value, out.link, ignored, "", MaxLinkBytes);
            } else if (which != OutcomeKey::Other) {
                double x = 0;
                e = value.get_double().get(x);
                const bool price = which == OutcomeKey::Price;
                if (e || !std::isfinite(x)) {
                    if (!m.fault) m.fault = price ? "price not a number" : "point not a number";
                } else if (price) {
                    out.price = x;
                    out.hasPrice = true;
                    if ((x <= 1 || x > MaxPrice) && !m.fault) m.fault = "price not decimal odds above 1";
                } else {
                    out.point = x;
                    out.hasPoint = true;
                    if (std::fabs(x) > MaxPoint && !m.fault) m.fault = "point out of range";
                }
                if (IsFatal(e)) return e;
                e = simdjson::SUCCESS;
            }
            if (e) return e;
        }
        if (!out.hasPrice && !m.fault) m.fault = "an outcome without price";
        outcomes_.push_back(out);
    }
    return simdjson::SUCCESS;
}

void Parser::BuildQuotes(const EventDraft& d, const char*& fault, int& skipped) {
    Event ev;
    ev.id = s_.strings.Store(d.id);
    ev.sportKey = s_.strings.Store(d.sportKey);
    ev.sportTitle = s_.strings.Store(d.sportTitle);
    ev.home = s_.strings.Store(d.home);
    ev.away = s_.strings.Store(d.away);
    ev.commence = d.commence;
    ev.firstQuote = static_cast<std::uint32_t>(s_.quotes.size());

    // Each bookmaker's link stored once per event: its index, or NoLink once found unusable.
    constexpr std::uint32_t Unread = 0, NoLink = 0xFFFFFFFF;
    std::vector<std::uint32_t> bookLinks(books_.size(), Unread);
    const auto store = [&](std::string_view link) {
        s_.links.push_back(s_.strings.Store(link));
        return static_cast<std::uint32_t>(s_.links.size() - 1);
    };
    for (const RawMarket& m : markets_) {
        const char* why = m.fault;
        if (!why && !m.hasUpdated) why = "a market without last_update";
        const auto market = static_cast<Market>(m.kind);
        const RawOutcome* o = outcomes_.data() + m.firstOutcome;
        const std::uint32_t n = m.outcomeCount;
        const std::size_t before = s_.quotes.size();
        const RawBookmaker& b = books_[m.book];
        Quote q;
        q.bookmaker = b.index;
        q.market = market;
        q.updated = m.updated;
        pairs_.clear();
        const auto add = [&](double line, std::uint32_t i, std::uint32_t j) {
            q.line = line == 0 ? 0 : line;  // one zero, so -0 and 0 are the same line
            q.priceA = o[i].price;
            q.priceB = o[j].price;
            s_.quotes.push_back(q);
            pairs_.push_back(i);
            pairs_.push_back(j);
        };
        // Each outcome's side once: 0 home or Over, 1 away or Under, 2 neither. An h2h market
        // with a draw is never paired, so its names are not compared at all.
        const bool paired = !why && (market != Market::H2h || n == 2);
        side_.resize(n);
        for (std::uint32_t i = 0; i < n && paired; ++i) {
            const bool twoTeams = market != Market::Totals;
            side_[i] = SameName(o[i].name, twoTeams ? d.home : "Over")    ? 0
                       : SameName(o[i].name, twoTeams ? d.away : "Under") ? 1
                                                                          : 2;
        }
        const auto isHome = [&](std::uint32_t i) { return side_[i] == 0; };
        const auto isAway = [&](std::uint32_t i) { return side_[i] == 1; };
        if (!why && market == Market::H2h) {
            // Two outcomes only: a market with a draw is not a two-way line and simply not used.
            if (n == 2) {
                if (isHome(0) && isAway(1)) add(0, 0, 1);
                else if (isAway(0) && isHome(1)) add(0, 1, 0);
                else why = "h2h outcomes are not the two teams";
            }
        } else if (!why) {
            const bool spreads = market == Market::Spreads;
            for (std::uint32_t i = 0; i < n && !why; ++i) {
                if (!o[i].hasPoint) why = "an outcome without point";
                else if (side_[i] == 2)
                    why = spreads ? "spreads outcome is neither team" : "totals outcome is neither Over nor Under";
            }
            for (std::uint32_t i = 0; i < n && !why; ++i) {
                if (!isHome(i)) continue;
                const double other = spreads ? -o[i].point : o[i].point;
                for (std::uint32_t j = 0; j < n; ++j) {
                    if (j == i || o[j].point != other || !isAway(j)) continue;
                    add(o[i].point, i, j);
                    break;
                }
            }
        }
        if (why) {
            s_.quotes.resize(before);
            if (!fault) fault = why;
            ++skipped;
            continue;
        }
        // Each side links to the most specific address it has: the outcome's bet slip, the
        // market, the bookmaker's page for the event. Only the links of kept lines are stored.
        if (s_.quotes.size() == before) continue;
        std::uint32_t marketLink = Unread;
        const auto sideLink = [&](const RawOutcome& out, std::uint32_t& link, LinkLevel& level) {
            if (!out.link.empty() && IsWebAddress(out.link)) {
                link = store(out.link);
                level = LinkLevel::Outcome;
                return;
            }
            if (marketLink == Unread) marketLink = IsWebAddress(m.link) ? store(m.link) : NoLink;
            if (marketLink != NoLink) {
                link = marketLink;
                level = LinkLevel::Market;
                return;
            }
            std::uint32_t& bookLink = bookLinks[m.book];
            if (bookLink == Unread) bookLink = IsWebAddress(b.link) ? store(b.link) : NoLink;
            if (bookLink != NoLink) {
                link = bookLink;
                level = LinkLevel::Bookmaker;
            }
        };
        for (std::size_t k = before; k < s_.quotes.size(); ++k) {
            Quote& added = s_.quotes[k];
            sideLink(o[pairs_[2 * (k - before)]], added.linkA, added.levelA);
            sideLink(o[pairs_[2 * (k - before) + 1]], added.linkB, added.levelB);
        }
    }
    ev.quoteCount = static_cast<std::uint32_t>(s_.quotes.size()) - ev.firstQuote;
    s_.events.push_back(ev);
}

void Parser::Skip(const EventDraft& d, std::size_t index, const char* fault, int markets) {
    if (logged_ >= MaxLoggedEvents) {
        ++unlogged_;
        return;
    }
    ++logged_;
    std::string line = "odds " + LogText(source_) + ": event ";
    if (d.id.empty()) {
        // Appended in two steps: "#" + std::to_string(...) trips a false -Wrestrict in GCC 12.
        line += '#';
        line += std::to_string(index);
    } else {
        line += LogText(d.id);
    }
    if (markets > 0)
        line += ": " + std::to_string(markets) + (markets == 1 ? " market" : " markets") + " skipped, ";
    else
        line += " skipped: ";
    line += fault;
    log_(line);
}

void Parser::Finish() {
    if (unlogged_ > 0) log_("odds " + LogText(source_) + ": " + std::to_string(unlogged_) + " more events with faults");
    s_.bookmakers.reserve(bookKeys_.size());
    for (std::size_t i = 0; i < bookKeys_.size(); ++i) s_.bookmakers.push_back({bookKeys_[i], bookTitles_[i]});
}

}  // namespace

std::shared_ptr<const Snapshot> ParseSnapshot(const simdjson::padded_string& json,
                                              std::string_view sourceName, const Log& log) {
    try {
        const std::shared_ptr<Snapshot> snapshot = NewSnapshot();
        Parser parser(*snapshot, sourceName, log);
        std::string why;
        if (!parser.Run(json, why)) {
            log("odds " + LogText(sourceName) + ": not a snapshot, skipped: " + why);
            return nullptr;
        }
        parser.Finish();
        return snapshot;
    } catch (const std::exception& e) {
        log("odds " + LogText(sourceName) + ": not read: " + e.what());
        return nullptr;
    }
}

}  // namespace scanner
