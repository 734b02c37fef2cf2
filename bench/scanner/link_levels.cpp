// Rewrites an odds snapshot with links at all three levels, as the provider's API gives them
// with includeLinks=true: the bookmaker's page for the event, each market's page and each
// outcome's bet slip. A few are null or missing, as in real answers, so the parse also takes
// its fallbacks. Any link already in the input is replaced.
//   link_levels IN OUT
#include <cstdio>
#include <string>
#include <string_view>

#include <simdjson.h>

namespace {

namespace dom = simdjson::dom;

void AppendString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

class Writer {
public:
    std::string out;

    // Every value as it was, with links put in on the way.
    void Value(dom::element e) {
        switch (e.type()) {
            case dom::element_type::ARRAY: {
                out += '[';
                bool first = true;
                for (dom::element item : dom::array(e)) {
                    if (!first) out += ',';
                    first = false;
                    Value(item);
                }
                out += ']';
                break;
            }
            case dom::element_type::OBJECT: Object(dom::object(e)); break;
            case dom::element_type::STRING: AppendString(out, std::string_view(e)); break;
            case dom::element_type::INT64: out += std::to_string(int64_t(e)); break;
            case dom::element_type::UINT64: out += std::to_string(uint64_t(e)); break;
            case dom::element_type::DOUBLE: {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.15g", double(e));
                out += buf;
                break;
            }
            case dom::element_type::BOOL: out += bool(e) ? "true" : "false"; break;
            case dom::element_type::NULL_VALUE: out += "null"; break;
        }
    }

private:
    // The event, bookmaker and market being written: the links are made of them.
    std::string event_, book_, market_;
    unsigned long count_ = 0;

    void Object(dom::object o) {
        std::string_view id, key, name;
        bool outcome = false, market = false, bookmaker = false;
        for (auto [k, v] : o) {
            if (k == "id") id = std::string_view(v);
            if (k == "key") key = std::string_view(v);
            if (k == "name") name = std::string_view(v);
            if (k == "price") outcome = true;
            if (k == "outcomes") market = true;
            if (k == "markets") bookmaker = true;
        }
        if (!id.empty()) event_ = id;
        if (bookmaker) book_ = key;
        if (market) market_ = key;
        out += '{';
        bool first = true;
        for (auto [k, v] : o) {
            if (k == "link") continue;
            if (!first) out += ',';
            first = false;
            // The bookmaker's and the market's links come before their arrays, as the provider
            // writes them.
            if (k == "markets" || k == "outcomes") {
                if (const std::string link = Link(bookmaker ? "" : market_, ""); !link.empty())
                    out += "\"link\":" + link + ",";
            }
            AppendString(out, k);
            out += ':';
            Value(v);
        }
        if (outcome) {
            std::string slip = market_ + "&sel=";
            slip += name;
            for (char& c : slip)
                if (c == ' ') c = '+';
            if (const std::string link = Link(market_, slip); !link.empty()) out += ",\"link\":" + link;
        }
        out += '}';
    }

    // The JSON of a link for the bookmaker (no market), a market, or an outcome (a slip): one in
    // thirteen is null and one in seventeen left out (""), as the provider has none for it.
    std::string Link(const std::string& market, const std::string& slip) {
        ++count_;
        if (count_ % 17 == 0) return "";
        if (count_ % 13 == 0) return "null";
        std::string link = "https://www." + book_ + ".example/event/" + event_;
        if (!market.empty()) link += "/" + market;
        if (!slip.empty()) link = "https://www." + book_ + ".example/betslip?event=" + event_ + "&market=" + slip;
        std::string json;
        AppendString(json, link);
        return json;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: link_levels IN OUT\n");
        return 2;
    }
    dom::parser parser;
    dom::element root;
    if (const auto error = parser.load(argv[1]).get(root)) {
        std::fprintf(stderr, "link_levels: %s: %s\n", argv[1], simdjson::error_message(error));
        return 1;
    }
    Writer w;
    w.Value(root);
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(w.out.data(), 1, w.out.size(), f) != w.out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "link_levels: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
