// Team names across sources: how a spelling is normalised, which markers keep two teams apart,
// and how well the comparison tells one match from a look-alike over a fixture of real clubs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "scanner/pipeline.h"
#include "scanner/team_names.h"
#include "scanner/timestamp.h"

using namespace scanner;

namespace {

// Test names as UTF-8 whatever the compiler's character set for plain literals.
std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

}  // namespace

// Each expected text shows how a spelling is normalised: lowercased, with diacritics folded,
// abbreviations expanded, club words and founding years dropped, punctuation turned into blanks,
// and women, age-group and reserve markers written in one form.
TEST(TeamNames, NormalisedSpellings) {
    struct Case {
        const char8_t* spelling;
        const char8_t* text;
    } cases[] = {
        {u8"Bayern München", u8"bayern munchen"},
        {u8"FC Bayern München", u8"bayern munchen"},
        {u8"Man Utd", u8"manchester united"},
        {u8"Man. City", u8"manchester city"},
        {u8"Brighton & Hove Albion", u8"brighton hove albion"},
        {u8"Paris Saint-Germain", u8"paris saint germain"},
        {u8"St. Etienne", u8"saint etienne"},
        {u8"1. FC Köln", u8"koln"},
        {u8"Bodø/Glimt", u8"bodo glimt"},
        {u8"Beşiktaş JK", u8"besiktas"},
        {u8"  A.F.C. Bournemouth ", u8"bournemouth"},
        {u8"Nott'm Forest", u8"nottingham forest"},
        {u8"Bologna FC 1909", u8"bologna"},
        {u8"FC Schalke 04", u8"schalke 04"},
        {u8"Arsenal (W)", u8"arsenal women"},
        {u8"Olympique Lyonnais Féminine", u8"lyonnais women"},
        {u8"Germany U-21", u8"germany u21"},
        {u8"Mexico Sub 20", u8"mexico u20"},
        {u8"Real Madrid Castilla", u8"real madrid reserves"},
        {u8"Jong Ajax", u8"ajax reserves"},
        {u8"FC", u8"fc"},  // a name made only of club words keeps them
        {u8"Спартак Москва", u8"спартак москва"},  // not Latin: left as written
    };
    // Both sides pass through U8, so the comparison is on UTF-8 bytes.
    for (const Case& c : cases) EXPECT_EQ(NormaliseTeam(U8(c.spelling)).text, U8(c.text)) << U8(c.spelling);
}

TEST(TeamNames, EqualSpellingsAreOneTeamAndMarkersNeverAre) {
    struct Case {
        const char8_t* a;
        const char8_t* b;
        bool same;
    } cases[] = {
        {u8"Manchester United", u8"Man Utd", true},
        {u8"Atlético de Madrid", u8"Atletico Madrid", true},
        {u8"Portland Trail Blazers", u8"Portland Trailblazers", true},
        {u8"Arsenal Women", u8"Arsenal Ladies", true},
        {u8"Arsenal", u8"Arsenal Women", false},
        {u8"Arsenal", u8"Arsenal W", false},
        {u8"Barcelona", u8"Barcelona Femenino", false},
        {u8"Lyon", u8"Lyon (F)", false},
        {u8"Brazil", u8"Brazil U20", false},
        {u8"England U21", u8"England U19", false},
        {u8"Ajax", u8"Ajax Youth", false},
        {u8"Boca Juniors", u8"Boca", false},
        {u8"Real Madrid", u8"Real Madrid Castilla", false},
        {u8"Barcelona", u8"Barcelona Atlètic", false},
        {u8"Bayern Munich", u8"Bayern Munich II", false},
        {u8"Real Sociedad", u8"Real Sociedad B", false},
        {u8"Athletic Bilbao", u8"Bilbao Athletic", false},
        {u8"Schalke 04", u8"Schalke", false},  // numbers differ: only an alias joins them
        {u8"Hannover 96", u8"Hannover", false},
    };
    for (const Case& c : cases) {
        // The score is compared exactly. Spellings that normalise alike must score 1, and a
        // difference in markers or numbers must score 0 rather than merely low.
        const double s = TeamSimilarity(NormaliseTeam(U8(c.a)), NormaliseTeam(U8(c.b)));
        if (c.same) {
            EXPECT_EQ(s, 1) << U8(c.a) << " / " << U8(c.b);
        } else {
            EXPECT_EQ(s, 0) << U8(c.a) << " / " << U8(c.b);
        }
    }
}

// SportClass groups every soccer league together and every basketball league together, but keeps
// women's and age-group competitions apart. Case is ignored, and a key with no group comes back as
// written.
TEST(TeamNames, SportKeysAgreeOnTheirGroupAndMarkers) {
    EXPECT_EQ(SportClass("soccer_epl"), SportClass("soccer_england_premier_league"));
    EXPECT_EQ(SportClass("basketball_nba"), SportClass("basketball_euroleague"));
    EXPECT_NE(SportClass("soccer_epl"), SportClass("basketball_nba"));
    EXPECT_NE(SportClass("soccer_epl"), SportClass("soccer_fa_womens_super_league"));
    EXPECT_NE(SportClass("basketball_nba"), SportClass("basketball_wnba"));
    EXPECT_NE(SportClass("soccer_uefa_european_championship"), SportClass("soccer_uefa_euro_u21"));
    EXPECT_EQ(SportClass("Soccer_EPL"), SportClass("soccer_spain_la_liga"));
    EXPECT_EQ(SportClass("cricket"), "cricket");
}

TEST(TeamNames, CrosswiseListingIsRecognised) {
    const TeamName h = NormaliseTeam(U8(u8"Bayern München")), a = NormaliseTeam("Borussia Dortmund");
    // The first pair of arguments is one listing's home and away, the second pair another
    // listing's. "Munich" and "munchen" differ, so a same-order match scores high but below 1.
    const TeamsAlike straight = CompareTeams(h, a, NormaliseTeam("Bayern Munich"), NormaliseTeam("Dortmund Borussia"));
    EXPECT_FALSE(straight.crosswise);
    EXPECT_GT(straight.score, 0.9);
    // This listing has home and away swapped, and both names agree once club words are dropped, so
    // the result is crosswise with a full score.
    const TeamsAlike cross = CompareTeams(h, a, NormaliseTeam("BV Borussia Dortmund"), NormaliseTeam("FC Bayern Munchen"));
    EXPECT_TRUE(cross.crosswise);
    EXPECT_EQ(cross.score, 1);
}

namespace {

// One fixture line, with the scanner's score and the two common measures worked out for the same
// pair of listings.
struct Pair {
    bool same = false;
    std::string line;
    double score = 0;  // 0 when sport or start rule the pair out
    double tokenSet = 0, jaroWinkler = 0;  // the two common measures, for comparison
};

// The two usual measures on whole normalised names, to compare with the word pairing.
double IndelRatio(std::string_view a, std::string_view b) {
    if (a.empty() && b.empty()) return 1;
    // Only two rows of the LCS table are kept. column 0 stays 0 in both, standing for the empty
    // prefix of b.
    std::vector<int> row(b.size() + 1, 0), prev(b.size() + 1, 0);
    for (char x : a) {
        for (std::size_t j = 0; j < b.size(); ++j) row[j + 1] = x == b[j] ? prev[j] + 1 : std::max(prev[j + 1], row[j]);
        std::swap(row, prev);
    }
    // The swap at the end of each pass leaves the last completed row in `prev`.
    return 2.0 * prev[b.size()] / static_cast<double>(a.size() + b.size());
}

// Takes its words by value and sorts that copy, so word order never affects the joined text. No
// words give "".
std::string Joined(std::vector<std::string> words) {
    std::sort(words.begin(), words.end());
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
    return s;
}

// For "arsenal" against "arsenal women", the shared words are "arsenal" and t0 equals t1, so the
// ratio is 1. A name that is a subset of the other scores fully, which is why BothTeams zeroes
// marker mismatches.
double TokenSetRatio(const TeamName& a, const TeamName& b) {
    std::vector<std::string> x = a.words, y = b.words, both, onlyX, onlyY;
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    std::set_intersection(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(both));
    std::set_difference(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(onlyX));
    std::set_difference(y.begin(), y.end(), x.begin(), x.end(), std::back_inserter(onlyY));
    const std::string t0 = Joined(both);
    // The blank goes in only when both parts are non-empty, so no text gains a leading or trailing
    // space.
    const std::string t1 = Joined(both) + (both.empty() || onlyX.empty() ? "" : " ") + Joined(onlyX);
    const std::string t2 = Joined(both) + (both.empty() || onlyY.empty() ? "" : " ") + Joined(onlyY);
    return std::max({IndelRatio(t0, t1), IndelRatio(t0, t2), IndelRatio(t1, t2)});
}

double WholeJaroWinkler(std::string_view a, std::string_view b) {
    if (a == b) return 1;
    // Match window = max length / 2 − 1, floored at 0. Lengths 7 and 5 give 7/2 − 1 = 2.
    const std::size_t window = std::max<std::size_t>(std::max(a.size(), b.size()) / 2, 1) - 1;
    std::vector<bool> usedA(a.size()), usedB(b.size());
    double m = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = i > window ? i - window : 0; j < std::min(b.size(), i + window + 1); ++j)
            if (!usedB[j] && a[i] == b[j]) {
                // Each character of b is matched at most once, to the first free equal character
                // inside the window.
                usedA[i] = usedB[j] = true;
                ++m;
                break;
            }
    // No matches gives 0, which also keeps m out of the divisor below.
    if (m == 0) return 0;
    double t = 0;
    // Walks the matched characters of a and b in order. Each mismatched position adds 1 to t, and
    // t/2 counts transpositions.
    for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
        if (!usedA[i]) continue;
        while (!usedB[j]) ++j;
        t += a[i] != b[j++];
    }
    // For "martha" against "marhta": m = 6, t = 2, so jaro = (1 + 1 + 5/6)/3 ≈ 0.944. A
    // 3-character prefix then gives 0.944 + 0.3·0.056 ≈ 0.961.
    const double jaro = (m / a.size() + m / b.size() + (m - t / 2) / m) / 3;
    std::size_t p = 0;
    while (p < 4 && p < a.size() && p < b.size() && a[p] == b[p]) ++p;
    // The prefix is capped at 4 characters, so the bonus adds at most 0.4 of the remaining gap.
    return jaro + p * 0.1 * (1 - jaro);
}

// Both teams by one measure, markers and numbers keeping teams apart as they always do.
template <class Measure>
double BothTeams(const TeamName& ha, const TeamName& aa, const TeamName& hb, const TeamName& ab, Measure m) {
    // A team scores 0 whenever markers or numbers differ, whatever the measure says, matching the
    // rule the earlier test demands of the scanner.
    const auto team = [&](const TeamName& x, const TeamName& y) {
        return x.markers != y.markers || x.numbers != y.numbers ? 0.0 : m(x, y);
    };
    // Takes the better of the same-order and the crosswise pairing, each limited by its weaker
    // team.
    return std::max(std::min(team(ha, hb), team(aa, ab)), std::min(team(ha, ab), team(aa, hb)));
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cols;
    std::stringstream in(line);
    // Splits on tabs only, so blanks inside a team name stay within its column.
    for (std::string c; std::getline(in, c, '\t');) cols.push_back(c);
    return cols;
}

// Columns: label, then sport, home, away and start for each listing (1–4 and 5–8).
std::vector<Pair> LoadPairs(Millis tolerance) {
    std::ifstream in(TEAM_PAIRS);
    std::vector<Pair> pairs;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> c = Split(line);
        // A malformed line is reported and skipped, so the rest of the fixture is still measured.
        if (c.size() != 9 || (c[0] != "same" && c[0] != "different")) {
            ADD_FAILURE() << "fixture line does not parse: " << line;
            continue;
        }
        Pair p;
        p.same = c[0] == "same";
        p.line = line;
        const auto startA = ParseTimestamp(c[4]), startB = ParseTimestamp(c[8]);
        if (!startA || !startB) {
            ADD_FAILURE() << "bad start: " << line;
            continue;
        }
        // Only pairs in one sport class whose starts lie within the tolerance are scored; the rest
        // keep every score at 0.
        if (SportClass(c[1]) == SportClass(c[5]) && std::llabs(*startA - *startB) <= tolerance) {
            const TeamName ha = NormaliseTeam(c[2]), aa = NormaliseTeam(c[3]), hb = NormaliseTeam(c[6]), ab = NormaliseTeam(c[7]);
            p.score = CompareTeams(ha, aa, hb, ab).score;
            p.tokenSet = BothTeams(ha, aa, hb, ab, TokenSetRatio);
            p.jaroWinkler = BothTeams(ha, aa, hb, ab, [](const TeamName& x, const TeamName& y) {
                return WholeJaroWinkler(x.text, y.text);
            });
        }
        pairs.push_back(std::move(p));
    }
    return pairs;
}

// The threshold a half of the fixture supports: midway between the best-scoring look-alike and
// the lowest-scoring same match above it.
double ChooseThreshold(const std::vector<const Pair*>& half) {
    // With look-alikes scoring at most 0.82 and the lowest same match above that at 0.9, the
    // threshold is 0.86. If no same match scores above the look-alikes, lowestSame stays 1.
    double worstDifferent = 0;
    for (const Pair* p : half)
        if (!p->same) worstDifferent = std::max(worstDifferent, p->score);
    double lowestSame = 1;
    for (const Pair* p : half)
        if (p->same && p->score > worstDifferent) lowestSame = std::min(lowestSame, p->score);
    return (worstDifferent + lowestSame) / 2;
}

// Precision is 1 when nothing is merged, so merging nothing never counts as a wrong merge.
struct Measure {
    int truePositives = 0, falsePositives = 0, falseNegatives = 0;
    std::vector<std::string> wrongMerges, missed;
    double Precision() const {
        return truePositives + falsePositives == 0 ? 1.0 : double(truePositives) / (truePositives + falsePositives);
    }
    double Recall() const { return double(truePositives) / (truePositives + falseNegatives); }
};

Measure MeasureAt(const std::vector<const Pair*>& half, double threshold) {
    Measure m;
    for (const Pair* p : half) {
        // A score of 0 never merges, even at a threshold of 0.
        const bool merged = p->score > 0 && p->score >= threshold;
        if (merged && p->same) ++m.truePositives;
        if (merged && !p->same) {
            ++m.falsePositives;
            m.wrongMerges.push_back(p->line);
        }
        if (!merged && p->same) {
            ++m.falseNegatives;
            m.missed.push_back(p->line);
        }
    }
    return m;
}

}  // namespace

// Every other line of each kind forms one half; the threshold chosen on one half is measured on
// the other, both ways round, and the scanner's default is measured on the whole fixture.
TEST(TeamNames, FixturePrecisionAndRecall) {
    const ScanOptions defaults;
    // The tolerance is converted to milliseconds to compare with differences of ParseTimestamp
    // values.
    const Millis tolerance = std::chrono::duration_cast<std::chrono::milliseconds>(defaults.timeTolerance).count();
    const std::vector<Pair> pairs = LoadPairs(tolerance);
    std::vector<const Pair*> halves[2], all;
    int same = 0, different = 0;
    for (const Pair& p : pairs) {
        // Separate counters per kind send alternate lines of each kind to the two halves, so each
        // half gets about half of both kinds.
        int& n = p.same ? same : different;
        halves[n++ % 2].push_back(&p);
        all.push_back(&p);
    }
    std::printf("fixture: %d same-match pairs, %d look-alike pairs\n", same, different);
    // At least 150 of each kind, which also fails the test when the fixture cannot be read.
    ASSERT_GE(same, 150);
    ASSERT_GE(different, 150);

    // Each half in turn picks the threshold and the other half is measured, so no threshold is
    // judged on the pairs that chose it.
    for (int train = 0; train < 2; ++train) {
        const double threshold = ChooseThreshold(halves[train]);
        const Measure m = MeasureAt(halves[1 - train], threshold);
        std::printf("threshold %.3f chosen on half %d, measured on half %d: precision %.1f %%, recall %.1f %% "
                    "(%d merged, %d wrongly, %d missed)\n",
                    threshold, train + 1, 2 - train, 100 * m.Precision(), 100 * m.Recall(), m.truePositives,
                    m.falsePositives, m.falseNegatives);
        for (const std::string& l : m.wrongMerges) ADD_FAILURE() << "merged, but not one match: " << l;
        EXPECT_EQ(m.Precision(), 1.0);
        EXPECT_GE(m.Recall(), 0.9);
    }
    // Over the whole fixture at the default threshold, missed pairs are only printed, while any
    // wrong merge fails the test.
    const Measure m = MeasureAt(all, defaults.nameThreshold);
    std::printf("default threshold %.2f on the whole fixture: precision %.1f %%, recall %.1f %%\n",
                defaults.nameThreshold, 100 * m.Precision(), 100 * m.Recall());
    for (const std::string& l : m.missed) std::printf("  missed (needs an alias): %s\n", l.c_str());
    for (const std::string& l : m.wrongMerges) ADD_FAILURE() << "merged, but not one match: " << l;
    EXPECT_EQ(m.Precision(), 1.0);
    EXPECT_GE(m.Recall(), 0.9);

    // The common measures on whole names, each at the lowest threshold that merges no look-alike
    // of the first half, measured on the second: what precision first leaves them.
    for (auto [name, field] : {std::pair{"token-set ratio", &Pair::tokenSet}, std::pair{"Jaro-Winkler", &Pair::jaroWinkler}}) {
        // worst is the highest look-alike score in half 0; the strict ">" below then merges none
        // of them.
        double worst = 0;
        for (const Pair* p : halves[0])
            if (!p->same) worst = std::max(worst, p->*field);
        int merged = 0, wrong = 0, sameCount = 0;
        for (const Pair* p : halves[1]) {
            // The member pointer picks tokenSet or jaroWinkler for this pass.
            const bool join = p->*field > worst;
            sameCount += p->same;
            merged += join && p->same;
            wrong += join && !p->same;
        }
        const double recall = double(merged) / sameCount;
        std::printf("%s on whole names, above %.3f: %d merged, %d wrongly, recall %.1f %%\n", name, worst, merged,
                    wrong, 100 * recall);
        // The scanner's word pairing, at its own chosen threshold, must recall strictly more than
        // this measure does.
        EXPECT_GT(MeasureAt(halves[1], ChooseThreshold(halves[0])).Recall(), recall) << name;
    }
}
