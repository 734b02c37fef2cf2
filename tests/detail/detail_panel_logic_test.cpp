// The detail panel's logic through a fake view and a fake link-map fetch: what each field shows,
// what the state keeps, and the order of the warning, the fetch and the calculator.
#include "detail/detail_panel.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using F = DetailField;

// A record is a run of name:value pairs, each ended by '='. The fill pulls each field out of it by
// name.
const Text Record =
    "利润:1.7445=时间:27号20:45=联赛1:国际友谊赛=联赛2:友谊赛=赔率1:2.05=赔率2:1.65="
    "盘口1:主 -0.25=盘口2:客 +0.25=队伍1:红队 - 蓝队=队伍2:红队 v 蓝队=庄家1:Pinnacle="
    "庄家2:Sbobet=体育类别:足球=体育小类:让球=第一链接:P01=第二链接:S01="
    "盘口说明1:主队让0.25球=盘口说明2:客队受让0.25球=停留时间:15秒=";
// Each entry is a link name followed by its address in brackets.
const Text LinkMap = "P01[http://p.example/1]\r\nS01[http://s.example/2]\r\n";
// This is the exact text the fill must show when either odds value is too low.
const Text LowOddsText = "当前某赔率低于0.7，现金网不建议跟进，信用网随意";

// A window that keeps each field's text and logs, in order, every write, notice, fetch and
// calculator run.
class FakeView final : public DetailView {
public:
    Text record;
    // Read uses operator[], so reading a field that was never written adds an empty entry. The map
    // therefore records reads as well as writes.
    std::map<F, Text> fields;
    // Holds "write N", "notice", "fetch" and "calculate" in the order they happened, where N is
    // the field's number.
    std::vector<std::string> log;

    Text SelectedRecord() override { return record; }
    Text Read(F field) override { return fields[field]; }
    void Write(F field, std::string_view text) override {
        fields[field] = Text(text);
        log.push_back("write " + std::to_string(static_cast<int>(field)));
    }
    void ShowNotice(const Text& text, const Text& title) override {
        notices.push_back({text, title});
        log.push_back("notice");
    }

    struct Notice {
        Text text, title;
    };
    std::vector<Notice> notices;
};

// Wires the fake view to FillDetailPanel. The fetch callback counts calls, logs them and returns
// served. The calculator callback only logs.
struct Panel {
    FakeView view;
    DetailState state;
    std::optional<Text> served = LinkMap;  // nothing: the window went while the fetch waited
    int fetches = 0;

    void Fill() {
        FillDetailPanel(
            view, state,
            [this] {
                ++fetches;
                view.log.push_back("fetch");
                return served;
            },
            [this] { view.log.push_back("calculate"); });
    }
    // Returns the index of the first matching entry, or the log's size when the entry is absent.
    std::size_t Position(const std::string& entry) const {
        for (std::size_t i = 0; i < view.log.size(); ++i)
            if (view.log[i] == entry) return i;
        return view.log.size();
    }
};

std::string Wrote(F field) { return "write " + std::to_string(static_cast<int>(field)); }

TEST(DetailPanel, FillsEveryFieldAndTheStateFromTheSelectedRecord) {
    Panel p;
    p.view.record = Record;
    p.Fill();

    // The record's 1.7445 is shown as "1.74%", and Sport joins the two sport fields with three
    // blanks. Because Read adds entries, this whole-map equality also shows that no other field
    // was read or written.
    const std::map<F, Text> expected = {
        {F::Profit, "1.74%"},        {F::MatchTime, "27号20:45"},  {F::LeagueA, "国际友谊赛"},
        {F::LeagueB, "友谊赛"},      {F::OddsA, "2.05"},           {F::OddsB, "1.65"},
        {F::HandicapA, "主 -0.25"},  {F::HandicapB, "客 +0.25"},   {F::TeamsA, "红队 - 蓝队"},
        {F::TeamsB, "红队 v 蓝队"},  {F::BookmakerA, "Pinnacle"},  {F::BookmakerB, "Sbobet"},
        {F::Sport, "足球   让球"},   {F::CalcOddsA, "2.05"},       {F::CalcOddsB, "1.65"},
    };
    EXPECT_EQ(p.view.fields, expected);

    EXPECT_EQ(p.state.SelectedRecord, Record);
    EXPECT_EQ(p.state.FirstLinkName, "P01");
    EXPECT_EQ(p.state.SecondLinkName, "S01");
    EXPECT_EQ(p.state.LinkMapText, LinkMap);
    EXPECT_EQ(p.state.FirstLinkUrl, "http://p.example/1");
    EXPECT_EQ(p.state.SecondLinkUrl, "http://s.example/2");
    EXPECT_EQ(p.state.HandicapNote1, "主队让0.25球");
    EXPECT_EQ(p.state.HandicapNote2, "客队受让0.25球");
    EXPECT_EQ(p.fetches, 1);

    // 1.65 warns once, after both odds are shown and before the rest; the link map is fetched
    // after the warning has been closed; the calculator runs last, on the odds just handed over.
    ASSERT_EQ(p.view.notices.size(), 1u);
    EXPECT_EQ(p.view.notices[0].text, LowOddsText);
    EXPECT_EQ(p.view.notices[0].title, "提醒");
    EXPECT_GT(p.Position("notice"), p.Position(Wrote(F::OddsB)));
    EXPECT_LT(p.Position("notice"), p.Position(Wrote(F::HandicapA)));
    EXPECT_GT(p.Position("fetch"), p.Position(Wrote(F::Sport)));
    EXPECT_GT(p.Position("calculate"), p.Position(Wrote(F::CalcOddsB)));
    EXPECT_EQ(p.view.log.back(), "calculate");
}

// The cutoff falls between 1.69 and 1.7, and 1.69999999 stays above it. Empty, non-numeric and
// blank-led odds all warn.
TEST(DetailPanel, WarnsOnceWhenEitherOddsIsBelowTheThreshold) {
    const struct {
        Text a, b;
        bool warns;
    } cases[] = {
        {"1.7", "2.0", false},  {"2.0", "1.7", false},        {"1.69", "2.0", true},
        {"1.5", "1.6", true},   {"2.0", "", true},            {"abc", "2.0", true},
        {" 1.65", "2.0", true}, {"1.69999999", "2.0", false},  // within the tolerance
    };
    for (const auto& c : cases) {
        Panel p;
        p.view.record = "赔率1:" + c.a + "=赔率2:" + c.b + "=";
        p.Fill();
        EXPECT_EQ(p.view.notices.size(), c.warns ? 1u : 0u) << "'" << c.a << "' '" << c.b << "'";
        EXPECT_EQ(p.view.fields[F::CalcOddsA], c.a);  // shown as extracted, blanks kept
    }
}

TEST(DetailPanel, OddsAreReadBackFromTheView) {
    // A view that shows less than it is given: the warning and the calculator go by what it shows.
    struct ClippingView final : public DetailView {
        std::map<F, Text> fields;
        int notices = 0;
        Text SelectedRecord() override { return "赔率1:1.5=赔率2:2.0="; }
        Text Read(F field) override { return fields[field]; }
        void Write(F field, std::string_view text) override {
            // OddsA always keeps "2.0", whatever it is given, so the record's 1.5 never stays in
            // the view.
            fields[field] = field == F::OddsA ? Text("2.0") : Text(text);
        }
        void ShowNotice(const Text&, const Text&) override { ++notices; }
    } view;
    DetailState state;
    // The fetch returns an empty Text rather than nothing, so the fill runs through to the
    // calculator.
    FillDetailPanel(view, state, [] { return Text(); }, [] {});
    EXPECT_EQ(view.notices, 0);
    EXPECT_EQ(view.fields[F::CalcOddsA], "2.0");
}

TEST(DetailPanel, LinksResolveInTheMapFetchedForThisFill) {
    const struct {
        Text map, first, second, firstUrl, secondUrl;
    } cases[] = {
        {"XP01[http://x.example/9] P01[http://p.example/1] S01[http://s.example/2]", "P01", "S01",
         "http://x.example/9", "http://s.example/2"},
        {"S01[http://s.example/2]", "P01", "S01", "", "http://s.example/2"},
        {"", "P01", "S01", "", ""},  // the server is down
        // No link names: the map's first address on both sides.
        {LinkMap, "", "", "http://p.example/1", "http://p.example/1"},
    };
    for (const auto& c : cases) {
        Panel p;
        p.served = c.map;
        p.view.record = "赔率1:2=赔率2:2=";
        if (!c.first.empty()) p.view.record += "第一链接:" + c.first + "=";
        if (!c.second.empty()) p.view.record += "第二链接:" + c.second + "=";
        p.Fill();
        EXPECT_EQ(p.fetches, 1);
        EXPECT_EQ(p.state.LinkMapText, c.map);
        EXPECT_EQ(p.state.FirstLinkUrl, c.firstUrl) << c.map;
        EXPECT_EQ(p.state.SecondLinkUrl, c.secondUrl) << c.map;
    }
}

// After a filled record, an empty one overwrites every shown field and every kept value. Profit
// keeps only its "%", and Sport keeps only its three blanks. FirstLinkUrl comes from the map's
// first address because the record names no link. Each fill fetches again, so the count reaches 2.
TEST(DetailPanel, NoSelectionFillsFromTheEmptyRecordAndReplacesWhatWasKept) {
    Panel p;
    p.view.record = Record;
    p.Fill();
    p.view.record = "";
    p.view.notices.clear();
    p.Fill();

    EXPECT_EQ(p.view.fields[F::Profit], "%");
    EXPECT_EQ(p.view.fields[F::Sport], "   ");
    for (F f : {F::MatchTime, F::OddsA, F::OddsB, F::TeamsA, F::BookmakerB, F::CalcOddsA})
        EXPECT_EQ(p.view.fields[f], "") << static_cast<int>(f);
    EXPECT_EQ(p.view.notices.size(), 1u);  // empty odds read as 0
    EXPECT_EQ(p.state.SelectedRecord, "");
    EXPECT_EQ(p.state.HandicapNote1, "");
    EXPECT_EQ(p.state.FirstLinkUrl, "http://p.example/1");
    EXPECT_EQ(p.fetches, 2);
}

// A fetch that returns nothing stops the fill right after the fetch. The kept map and links stay
// as they were, and the calculator never runs.
TEST(DetailPanel, AFetchGivenUpOnEndsTheFillThere) {
    Panel p;
    p.view.record = Record;
    p.state.LinkMapText = "kept";
    p.state.FirstLinkUrl = "http://kept.example/";
    p.served = std::nullopt;
    p.Fill();
    ASSERT_FALSE(p.view.log.empty());
    EXPECT_EQ(p.view.log.back(), "fetch");
    EXPECT_EQ(p.state.LinkMapText, "kept");
    EXPECT_EQ(p.state.FirstLinkUrl, "http://kept.example/");
    // A count of 0 shows that CalcOddsA was neither written nor read, since even a read would have
    // added it.
    EXPECT_EQ(p.view.fields.count(F::CalcOddsA), 0u);
}

// Side A shows HandicapNote1 and side B shows HandicapNote2, an empty note included, under the
// same title.
TEST(DetailPanel, HandicapNoteOfEachSide) {
    FakeView view;
    DetailState state;
    state.HandicapNote1 = "主队让0.25球";
    state.HandicapNote2 = "";
    ShowHandicapNote(view, state, Side::A);
    ShowHandicapNote(view, state, Side::B);
    ASSERT_EQ(view.notices.size(), 2u);
    EXPECT_EQ(view.notices[0].text, "主队让0.25球");
    EXPECT_EQ(view.notices[1].text, "");
    for (const auto& n : view.notices) EXPECT_EQ(n.title, "盘口说明");
}

// The 4096-byte strings are far larger than any default capacity. After Release, each member must
// be back to the capacity of a freshly built empty string.
TEST(DetailState, ReleaseGivesEveryMembersMemoryBack) {
    DetailState state;
    const Text big(4096, 'x');
    state.SelectedRecord = state.LinkMapText = state.HandicapNote2 = big;
    state.BrowserPath = std::wstring(4096, L'b');
    state.Release();
    EXPECT_EQ(state.SelectedRecord.capacity(), Text().capacity());
    EXPECT_EQ(state.LinkMapText.capacity(), Text().capacity());
    EXPECT_EQ(state.HandicapNote2.capacity(), Text().capacity());
    EXPECT_EQ(state.BrowserPath.capacity(), std::wstring().capacity());
}

// A single path is returned alone. With several, each path is followed by CRLF, and with none the
// result is empty.
TEST(DetailState, DroppedFilesText) {
    EXPECT_EQ(DroppedFilesText({L"C:\\b\\browser.exe"}), L"C:\\b\\browser.exe");
    EXPECT_EQ(DroppedFilesText({L"C:\\a.exe", L"C:\\b.lnk"}), L"C:\\a.exe\r\nC:\\b.lnk\r\n");
    EXPECT_EQ(DroppedFilesText({}), L"");
}

}  // namespace
