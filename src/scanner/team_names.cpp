#include "scanner/team_names.h"

#include <algorithm>
#include <array>
#include <memory>

#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace scanner {
namespace {

// "München" -> "munchen", "Ø" -> "o", "ß" -> "ss". Other scripts pass through, case-folded.
std::string ToAscii(std::string_view utf8) {
    thread_local std::unique_ptr<icu::Transliterator> latin = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    if (!latin) return std::string(utf8);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    latin->transliterate(u);
    u.foldCase();
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool In(std::string_view w, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

bool AllDigits(std::string_view w) {
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Words that say what kind of club it is rather than which one, and linking words.
bool ClubWord(std::string_view w) {
    return In(w, {"fc", "cf", "afc", "sc", "sv", "ac", "cd", "fk", "sk", "club", "calcio", "ssc", "ss", "us", "as",
                  "rc", "rcd", "sd", "ud", "ca", "cr", "se", "bc", "acf", "cfc", "vfb", "vfl", "tsg", "fsv", "bsc",
                  "kv", "krc", "rsc", "jk", "bk", "if", "ik", "ff", "nk", "hnk", "gnk", "ogc", "losc", "sl", "cp",
                  "pfc", "ofk", "sco", "aj", "hc", "fr", "futbol", "football", "futebol", "olympique", "rb", "bv", "balompie", "baloncesto", "basket", "basketball", "de", "del", "da", "do", "di", "des", "of", "the", "and"});
}

// Common short forms, spelt out. "man" only stands for Manchester before another word.
std::string_view Expand(std::string_view w, bool last) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> table{{
        {"utd", "united"}, {"st", "saint"}, {"ste", "sainte"}, {"nottm", "nottingham"}, {"sheff", "sheffield"},
        {"wed", "wednesday"}, {"ath", "athletic"}, {"atl", "atletico"}, {"dep", "deportivo"},
        {"intl", "international"}, {"mgladbach", "monchengladbach"}, {"gladbach", "monchengladbach"},
        {"spvgg", "spielvereinigung"}, {"bor", "borussia"}, {"wand", "wanderers"}, {"brom", "bromwich"},
        {"usa", "united states"},
    }};
    if (w == "man" && !last) return "manchester";
    for (const auto& [abbr, full] : table)
        if (w == abbr) return full;
    return w;
}

bool WomenWord(std::string_view w, bool last) {
    if (last && (w == "w" || w == "f")) return true;
    return In(w, {"women", "womens", "woman", "ladies", "lady", "femenino", "femenina", "feminine", "feminin",
                  "femminile", "feminino", "frauen", "damen", "wfc"});
}

// "u21", or empty when the word is not an age limit.
std::string AgeLimit(std::string_view w) {
    if (w.size() >= 2 && w.size() <= 3 && (w[0] == 'u' || w[0] == 'o') && AllDigits(w.substr(1)))
        return "u" + std::string(w.substr(1));
    return {};
}

bool YouthWord(std::string_view w) {
    return In(w, {"youth", "junior", "juniors", "juvenil", "juveniles", "primavera", "academy", "jugend"});
}

bool ReserveWord(std::string_view w, bool last) {
    if (last && w == "b") return true;
    return In(w, {"ii", "iii", "reserves", "reserve", "res", "castilla", "atletic", "jong", "mestalla"});
}

std::vector<std::string> Words(std::string_view ascii) {
    std::vector<std::string> words;
    std::string cur;
    const auto flush = [&] {
        if (!cur.empty()) words.push_back(std::move(cur));
        cur.clear();
    };
    for (char c : ascii) {
        const auto u = static_cast<unsigned char>(c);
        if (c >= 'A' && c <= 'Z') cur += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || u >= 0x80) cur += c;
        else if (c == '\'' || c == '`') continue;  // "Nott'm", "D'Ivoire": one word
        else if (c == '&') {
            flush();
            words.push_back("and");
        } else {
            flush();
        }
    }
    flush();
    // Letters written apart form one word: "F.C." -> "fc", "U.S." -> "us"; an initial alone stays.
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < words.size();) {
        std::size_t j = i;
        std::string run;
        while (j < words.size() && words[j].size() == 1 && words[j][0] >= 'a' && words[j][0] <= 'z') run += words[j++];
        if (run.size() >= 2) {
            joined.push_back(run);
            i = j;
        } else {
            joined.push_back(words[i++]);
        }
    }
    // "U-21", "Under 21", "Sub 20": one age limit.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (i + 1 < joined.size() && In(joined[i], {"u", "under", "sub"}) && AllDigits(joined[i + 1])) {
            out.push_back("u" + joined[++i]);
            continue;
        }
        out.push_back(std::move(joined[i]));
    }
    return out;
}

std::string JoinSorted(std::vector<std::string> parts) {
    std::sort(parts.begin(), parts.end());
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : " ") + p;
    return s;
}

std::uint64_t Fnv(std::string_view s) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return h;
}

// Jaro-Winkler of two words: close spellings of one word ("olympiacos", "olympiakos") score
// near 1, different words far below.
double JaroWinkler(std::string_view a, std::string_view b) {
    if (a == b) return 1;
    if (a.empty() || b.empty()) return 0;
    const std::size_t window = std::max<std::size_t>(std::max(a.size(), b.size()) / 2, 1) - 1;
    std::array<bool, 64> usedA{}, usedB{};
    if (a.size() > 64 || b.size() > 64) return 0;
    int matches = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t lo = i > window ? i - window : 0, hi = std::min(b.size(), i + window + 1);
        for (std::size_t j = lo; j < hi; ++j) {
            if (usedB[j] || a[i] != b[j]) continue;
            usedA[i] = usedB[j] = true;
            ++matches;
            break;
        }
    }
    if (matches == 0) return 0;
    int transposed = 0;
    for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
        if (!usedA[i]) continue;
        while (!usedB[j]) ++j;
        if (a[i] != b[j]) ++transposed;
        ++j;
    }
    const double m = matches;
    const double jaro = (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) + (m - transposed / 2.0) / m) / 3;
    std::size_t prefix = 0;
    while (prefix < 4 && prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    return jaro + static_cast<double>(prefix) * 0.1 * (1 - jaro);
}

// The same word as another alphabet or language writes it: "olympiacos" and "olympiakos",
// "djurgarden" and "djurgardens".
std::string SoundKey(std::string_view w) {
    std::string k;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const char c = w[i];
        if (c == 'p' && i + 1 < w.size() && w[i + 1] == 'h') {
            k += 'f';
            ++i;
        } else {
            k += c == 'c' || c == 'q' ? 'k' : c == 'z' ? 's' : c == 'w' ? 'v' : c;
        }
    }
    if (k.size() > 3 && k.back() == 's') k.pop_back();
    return k;
}

// Words a source may leave off a club's name ("Leicester" for "Leicester City", "Ireland" for
// "Republic of Ireland") without naming another club. "United" only after two words or more:
// Dundee and Dundee United are two clubs, West Ham is West Ham United.
bool OptionalWord(std::string_view w, std::size_t otherWords) {
    if (w == "united") return otherWords >= 2;
    return In(w, {"city", "town", "county", "wanderers", "rovers", "hotspur", "albion", "republic"});
}
constexpr double OptionalWordScore = 0.9;

std::uint32_t LetterBit(char c) {
    c = c == 'c' || c == 'q' ? 'k' : c == 'z' ? 's' : c == 'w' ? 'v' : c;
    return c >= 'a' && c <= 'z' ? 1u << (c - 'a') : 0;
}

// How much an initial ("c" for "carlos") or an acronym ("sg" for "saint germain") is trusted.
constexpr double ShortFormScore = 0.95;
// Below this two words are not spellings of one word at all.
constexpr double WordFloor = 0.8;

// Longest name, in words, that the comparison pairs word by word; longer ones only equal.
constexpr std::size_t MaxWords = 16;
using Done = std::array<bool, MaxWords>;

struct Aligner {
    const std::vector<std::string>& a;
    const std::vector<std::string>& b;
    Done doneA{}, doneB{};
    double weighted = 0, weight = 0;

    Aligner(const std::vector<std::string>& a, const std::vector<std::string>& b) : a(a), b(b) {}

    void Pair(std::size_t i, std::size_t j, double score) {
        doneA[i] = doneB[j] = true;
        const double w = static_cast<double>(a[i].size() + b[j].size());
        weighted += score * w;
        weight += w;
    }

    // A word of `x` that spells the initials of a run of words of `y` still unpaired.
    void Acronyms(const std::vector<std::string>& x, Done& doneX, const std::vector<std::string>& y, Done& doneY) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (doneX[i] || x[i].size() < 2 || x[i].size() > 4) continue;
            for (std::size_t j = 0; j + x[i].size() <= y.size(); ++j) {
                bool fits = true;
                for (std::size_t k = 0; k < x[i].size() && fits; ++k)
                    fits = !doneY[j + k] && y[j + k].size() > 1 && y[j + k][0] == x[i][k];
                if (!fits) continue;
                doneX[i] = true;
                double w = static_cast<double>(x[i].size());
                for (std::size_t k = 0; k < x[i].size(); ++k) {
                    doneY[j + k] = true;
                    w += static_cast<double>(y[j + k].size());
                }
                weighted += ShortFormScore * w;
                weight += w;
                break;
            }
        }
    }

    double Run() {
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = 0; j < b.size(); ++j)
                if (!doneA[i] && !doneB[j] && a[i] == b[j]) Pair(i, j, 1);
        Acronyms(a, doneA, b, doneB);
        Acronyms(b, doneB, a, doneA);
        // An initial for a word: "c" and "carlos".
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = 0; j < b.size(); ++j)
                if (!doneA[i] && !doneB[j] && (a[i].size() == 1) != (b[j].size() == 1) && a[i][0] == b[j][0])
                    Pair(i, j, ShortFormScore);
        // Close spellings, best pair first. Only a word that sounds the same stands alone: otherwise
        // the names must also share a real word ("Bayern"), since "Austria" and "Australia",
        // "Iran" and "Iraq" are as close as "Munich" and "Munchen".
        bool anchored = false;
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = 0; j < b.size(); ++j)
                anchored = anchored || (a[i].size() >= 4 && a[i] == b[j]);
        for (;;) {
            double best = WordFloor;
            std::size_t bi = 0, bj = 0;
            bool found = false;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (doneA[i] || a[i].size() < 3) continue;
                for (std::size_t j = 0; j < b.size(); ++j) {
                    if (doneB[j] || b[j].size() < 3) continue;
                    const double s = JaroWinkler(a[i], b[j]);
                    if (s >= best && (anchored || SoundKey(a[i]) == SoundKey(b[j]))) {
                        best = s;
                        bi = i;
                        bj = j;
                        found = true;
                    }
                }
            }
            if (!found) break;
            Pair(bi, bj, best);
        }
        // A word left over is a different name ("Inter" is not "Inter Miami"), unless it is one a
        // source may leave off and only one side has any ("Bristol City" is not "Bristol Rovers").
        const bool leftA = std::find(doneA.begin(), doneA.begin() + static_cast<std::ptrdiff_t>(a.size()), false) !=
                           doneA.begin() + static_cast<std::ptrdiff_t>(a.size());
        const bool leftB = std::find(doneB.begin(), doneB.begin() + static_cast<std::ptrdiff_t>(b.size()), false) !=
                           doneB.begin() + static_cast<std::ptrdiff_t>(b.size());
        if (leftA && leftB) return 0;
        if (leftA || leftB) {
            const std::vector<std::string>& words = leftA ? a : b;
            const std::size_t otherWords = leftA ? b.size() : a.size();
            const Done& done = leftA ? doneA : doneB;
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (done[i]) continue;
                if (!OptionalWord(words[i], otherWords)) return 0;
                weighted += OptionalWordScore * static_cast<double>(words[i].size());
                weight += static_cast<double>(words[i].size());
            }
        }
        return weight > 0 ? weighted / weight : 0;
    }
};

}  // namespace

TeamName NormaliseTeam(std::string_view utf8) {
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::vector<std::string> raw = Words(ascii ? std::string(utf8) : ToAscii(utf8));

    TeamName n;
    std::vector<std::string> markers, numbers, words;
    // Athletic Bilbao's reserve side is "Bilbao Athletic": the same two words the other way round.
    if (raw.size() >= 2 && raw[0] == "bilbao" && raw[1] == "athletic") markers.push_back("reserves");
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::string& w = raw[i];
        const bool last = i + 1 == raw.size();
        // A marker in brackets or at the end: "Arsenal (W)", "Brazil U20", "Bayern Munich II".
        if (WomenWord(w, last && raw.size() > 1)) {
            markers.push_back("women");
        } else if (std::string age = AgeLimit(w); !age.empty()) {
            markers.push_back(age);
        } else if (YouthWord(w)) {
            markers.push_back("youth");
        } else if (ReserveWord(w, last && raw.size() > 1)) {
            markers.push_back("reserves");
        } else if (w.size() == 4 && AllDigits(w) && w >= "1800" && w <= "2030") {
            continue;  // a founding year: "Bologna FC 1909"
        } else if (AllDigits(w) && i + 1 < raw.size() && ClubWord(raw[i + 1])) {
            continue;  // "1. FC Köln"
        } else if (AllDigits(w)) {
            numbers.push_back(w);
        } else {
            const std::string_view full = Expand(w, last);
            for (std::size_t at = 0; at <= full.size();) {  // "usa" -> "united", "states"
                const std::size_t space = std::min(full.find(' ', at), full.size());
                words.emplace_back(full.substr(at, space - at));
                at = space + 1;
            }
        }
    }
    std::vector<std::string> kept;
    for (const std::string& w : words)
        if (!ClubWord(w)) kept.push_back(w);
    if (kept.empty()) kept = words;  // a name made only of club words keeps them

    n.words = kept;
    n.markers = JoinSorted(markers);
    n.numbers = JoinSorted(numbers);
    std::vector<std::string> all = kept;
    for (const std::string& x : numbers) all.push_back(x);
    for (const std::string& w : all) {
        n.text += (n.text.empty() ? "" : " ") + w;
        n.key += w;
    }
    for (const std::string& w : kept) {
        const char first = w.size() > 1 && w[0] == 'p' && w[1] == 'h' ? 'f' : w[0];
        if (!OptionalWord(w, 2)) n.initials |= LetterBit(first);
        n.letters |= LetterBit(first);
        // An acronym's letters may each begin a word of the other spelling.
        if (w.size() <= 4)
            for (char c : w) n.letters |= LetterBit(c);
        if (w.size() >= 4) n.longWords.push_back(Fnv(w));
    }
    if (!n.markers.empty()) n.text += " " + n.markers;
    n.key += '|';
    n.key += n.markers;
    n.keyHash = Fnv(n.key);
    return n;
}

double TeamSimilarity(const TeamName& a, const TeamName& b) {
    if (a.markers != b.markers || a.numbers != b.numbers) return 0;
    if (a.key == b.key) return 1;
    if (a.words.empty() || b.words.empty() || a.words.size() > MaxWords || b.words.size() > MaxWords) return 0;
    // Without a long word in common, every word pairs by its sound, an initial or an acronym,
    // each of which begins with a letter the other name has.
    bool anchored = false;
    for (std::uint64_t x : a.longWords)
        anchored = anchored || std::find(b.longWords.begin(), b.longWords.end(), x) != b.longWords.end();
    if (!anchored && ((a.initials & ~b.letters) != 0 || (b.initials & ~a.letters) != 0)) return 0;
    return Aligner(a.words, b.words).Run();
}

TeamsAlike CompareTeams(const TeamName& homeA, const TeamName& awayA, const TeamName& homeB, const TeamName& awayB) {
    TeamsAlike straight{TeamSimilarity(homeA, homeB), false};
    if (straight.score > 0) straight.score = std::min(straight.score, TeamSimilarity(awayA, awayB));
    if (straight.score == 1) return straight;
    TeamsAlike cross{TeamSimilarity(homeA, awayB), true};
    if (cross.score > 0) cross.score = std::min(cross.score, TeamSimilarity(awayA, homeB));
    return cross.score > straight.score ? cross : straight;
}

std::string SportClass(std::string_view key) {
    const std::size_t cut = key.find('_');
    std::string c;
    for (char ch : key.substr(0, cut)) c += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    if (cut == std::string_view::npos) return c;
    std::string rest;
    for (char ch : key.substr(cut)) rest += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    rest += '_';
    // The markers of a sport key stand between underscores: "_womens_", "_u21_".
    std::vector<std::string> markers;
    std::size_t p = 0;
    while (p < rest.size()) {
        const std::size_t q = rest.find('_', p + 1);
        if (q == std::string::npos) break;
        const std::string part = rest.substr(p + 1, q - p - 1);
        if (In(part, {"women", "womens", "woman", "w", "wnba", "ladies", "feminine", "femenino", "frauen"}))
            markers.push_back("women");
        else if (!AgeLimit(part).empty())
            markers.push_back(AgeLimit(part));
        else if (In(part, {"youth", "junior", "juniors"}))
            markers.push_back("youth");
        p = q;
    }
    const std::string m = JoinSorted(markers);
    return m.empty() ? c : c + "/" + m;
}

const TeamName& NameBook::Get(std::string_view spelling) {
    auto it = names_.find(spelling);
    if (it == names_.end()) it = names_.emplace(std::string(spelling), Entry{NormaliseTeam(spelling), 0}).first;
    it->second.lastScan = scan_;
    return it->second.name;
}

void NameBook::EndScan() {
    if (names_.size() > limit_) std::erase_if(names_, [&](const auto& kv) { return kv.second.lastScan != scan_; });
    ++scan_;
}

}  // namespace scanner
