#include "feed/feed_rows.h"

#include <gtest/gtest.h>

#include "support/row_texts.h"

namespace {

using Records = std::vector<Text>;

Text Record(std::string_view profit, std::string_view extra = "") {
    return ConcatText({"利润:", profit, "=赔率1:2.05=", extra});
}

std::vector<Text> FirstCells(const std::vector<FeedRow>& rows) {
    std::vector<Text> cells;
    for (const FeedRow& row : rows) cells.push_back(Text(row[0]));
    return cells;
}

Records Texts(const std::vector<std::string_view>& views) { return Records(views.begin(), views.end()); }

// Records laid end to end in one shared feed, as the split leaves them.
struct LaidOut {
    SharedFeed feed;
    std::vector<std::string_view> records;
};
LaidOut LayOut(const Records& records) {
    Text joined;
    for (const Text& r : records) joined += r;
    LaidOut out{std::make_shared<const Text>(std::move(joined)), {}};
    std::size_t at = 0;
    for (const Text& r : records) {
        out.records.push_back(std::string_view(*out.feed).substr(at, r.size()));
        at += r.size();
    }
    return out;
}

// Standalone records, laid out in a feed first.
using ::BuildRows;
std::vector<FeedRow> BuildRows(const Records& records, int filter) {
    const LaidOut laid = LayOut(records);
    return BuildRows(laid.feed, laid.records, filter);
}

TEST(FeedRows, VisibleCellsTrimmedHiddenCellUntouched) {
    const Text record =
        "  利润: 1.74 =赔率1:　2.05　=赔率2:2.02 =盘口1:主 -0.25=盘口2: 客 +0.25=队伍1:\t红队 =停留时间:15秒=  ";
    const SharedFeed feed = std::make_shared<const Text>(record);
    const FeedRow row = BuildRow(feed, *feed);
    const CellTexts expected = {"1.74", "2.05", "2.02", "主 -0.25", "客 +0.25", "\t红队", "15秒", record};
    EXPECT_EQ(TextsOfRow(row), expected);
    EXPECT_EQ(BuildRow(feed, std::string_view(*feed).substr(0, 0)), FeedRow{});  // an empty record: eight empty cells
}

TEST(FeedRows, CellsAreRunsOfTheFeedThatTheRowsKeepAlive) {
    LaidOut laid = LayOut({Record("1"), Record(" 2 ")});
    std::vector<FeedRow> rows = BuildRows(laid.feed, laid.records, ShowAllFilter);
    ASSERT_EQ(rows.size(), 2u);
    // No copies: the cells point into the feed's one buffer.
    EXPECT_EQ(rows[0][RecordColumn].data(), laid.records[1].data());
    EXPECT_EQ(rows[0][0], "2");
    EXPECT_EQ(rows[0][0].data(), laid.records[1].data() + Text("利润: ").size());

    // The feed lives exactly as long as a row refers to it.
    const std::weak_ptr<const Text> watch = laid.feed;
    std::vector<FeedRow> kept = {rows[1]};
    rows.clear();
    laid.feed.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(kept[0][RecordColumn], Record("1"));
    kept.clear();
    EXPECT_TRUE(watch.expired());
}

TEST(FeedRows, ShowAllGivesEveryRecordLastFirst) {
    const Records records = {Record("1"), "", Record("3"), Record("4")};
    EXPECT_EQ(FirstCells(BuildRows(records, ShowAllFilter)), (Records{"4", "3", "", "1"}));
}

// Each bookmaker button against records naming one token, another's caption, or letter case.
TEST(FeedRows, EachFilterShowsOnlyItsTokenCaseSensitive) {
    const Records records = {
        Record("a", "庄家1:Bet365="),  Record("b", "庄家2:DafaSports="), Record("c", "第一链接:188赌注x="),
        Record("d", "队伍1:Newbb="),   Record("e", "庄家1:Sbobet="),     Record("f", "盘口说明2:Pinnacle="),
        Record("g", "庄家1:BET365=庄家2:NEWBB=庄家1:pinnacle=188金宝博 大发 利记 平博="),
        "",
        Record("h", "庄家1:Pinnacle=庄家2:Bet365="),
    };
    struct Case { int filter; Records firstCells; };
    const Case cases[] = {
        {1, {"h", "a"}}, {2, {"b"}}, {3, {"c"}}, {4, {"d"}}, {5, {"e"}}, {6, {"h", "f"}},
        {0, {"h", "", "g", "f", "e", "d", "c", "b", "a"}},
        {7, {}}, {-1, {}},  // no such button: nothing passes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter);
        EXPECT_EQ(FirstCells(BuildRows(records, c.filter)), c.firstCells);
    }
}

TEST(FeedRows, TokenCountsOnlyAtCharacterBoundaries) {
    // 0xC1 opens a two-byte character, which swallows the token's first letter.
    struct Case { Text record; int filter; bool passes; };
    const Case cases[] = {
        {"xNewbb", 4, true},
        {Text("\xC1") + "Newbb", 4, false},
        {Text("\xC1") + "NNewbb", 4, true},
        {Text("\xC1") + "Bet365", 1, false},
        {"", 1, false},
        {"", ShowAllFilter, true},
    };
    for (const Case& c : cases) EXPECT_EQ(PassesFilter(c.record, c.filter), c.passes) << c.record;
}

TEST(FeedRows, ShortAnswerIsStoredAndChangesNothingElse) {
    FeedState state;
    ASSERT_TRUE(ApplyFeed(state, ConcatText({Record("1"), " \\*", Record("2")}), ShowAllFilter));
    const Records before = Texts(state.RecordList);
    for (const Text& answer : {Text(""), Text("0123456789")}) {
        EXPECT_FALSE(ApplyFeed(state, answer, ShowAllFilter).has_value());
        EXPECT_EQ(*state.FeedText, answer);
        EXPECT_EQ(Texts(state.RecordList), before);
    }
}

TEST(FeedRows, LongerAnswerReplacesRecordsAndRows) {
    FeedState state;
    ASSERT_TRUE(ApplyFeed(state, "old record one \\*old record two", ShowAllFilter));
    // Eleven bytes without a separator: one record, one row.
    auto rows = ApplyFeed(state, "01234567890", ShowAllFilter);
    ASSERT_TRUE(rows);
    EXPECT_EQ(Texts(state.RecordList), Records{"01234567890"});
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0][7], "01234567890");
    EXPECT_EQ((*rows)[0][0], "");

    // A list that no record passes still empties the list: an empty set of rows, not none.
    rows = ApplyFeed(state, ConcatText({Record("1"), " \\* \\*", Record("2"), " \\*"}), 3);
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->empty());
    EXPECT_EQ(Texts(state.RecordList), (Records{Record("1"), "", Record("2")}));
    EXPECT_EQ(FirstCells(*ApplyFeed(state, *state.FeedText, ShowAllFilter)), (Records{"2", "", "1"}));
}

// Each refresh holds one feed: the previous one goes with the last row that shows it, and a
// short answer in between leaves the records readable.
TEST(FeedRows, OldFeedGoesWithItsLastRow) {
    FeedState state;
    auto shown = ApplyFeed(state, ConcatText({Record("1"), " \\*", Record("2")}), ShowAllFilter);
    ASSERT_TRUE(shown);
    const std::weak_ptr<const Text> first = state.ListedFeed;
    EXPECT_EQ(state.ListedFeed, state.FeedText);  // held once, not copied

    ASSERT_FALSE(ApplyFeed(state, "short", ShowAllFilter));
    EXPECT_FALSE(first.expired());
    EXPECT_EQ(Texts(state.RecordList), (Records{Record("1"), Record("2")}));

    auto next = ApplyFeed(state, ConcatText({Record("3"), " \\*"}), ShowAllFilter);
    ASSERT_TRUE(next);
    EXPECT_FALSE(first.expired()) << "the old rows are still shown";
    EXPECT_EQ((*shown)[0][RecordColumn], Record("2"));
    shown.reset();
    EXPECT_TRUE(first.expired());
    EXPECT_EQ((*next)[0][0], "3");
}

}  // namespace
