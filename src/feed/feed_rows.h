// The refresh's pure part: a fetched feed turned into the opportunity list's rows for one
// bookmaker filter. No window code here, so it builds and tests natively.
//
// A feed is held once. It never changes after the fetch, so its records and the rows' cells are
// runs of it rather than copies; each row shares the feed and keeps it alive while it is shown.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "feed/record.h"
#include "text/text.h"

// One fetched answer, shared by everything that points into it.
using SharedFeed = std::shared_ptr<const Text>;

inline constexpr int ListColumnCount = 8;
inline constexpr int RecordColumn = 7;

// A row of the opportunity list: seven visible cells, then the whole record in the hidden column.
class FeedRow {
public:
    using Cells = std::array<std::string_view, ListColumnCount>;

    FeedRow() = default;  // eight empty cells
    // Every cell must lie inside *text (or be empty); the row shares text from then on.
    FeedRow(SharedFeed text, const Cells& cells);

    std::string_view operator[](std::size_t column) const;
    friend bool operator==(const FeedRow& a, const FeedRow& b);

private:
    // Offsets rather than views: half the size, and a row holds 50,000 of them in a large feed.
    struct Run {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    SharedFeed text_;
    std::array<Run, ListColumnCount> cells_{};
};

// The filter is the index of the checked radio button: 0 shows every record, 1 to 6 the records
// that name BookmakerTokens[filter - 1].
inline constexpr int ShowAllFilter = 0;
inline constexpr int FilterCount = 1 + static_cast<int>(BookmakerTokens.size());

// The refresh's own state: the last answer and the records of the last feed that was a list.
// Only the refresh running at the time touches it.
struct FeedState {
    SharedFeed FeedText;
    // The feed RecordList lies in; the same as FeedText unless a short answer came since.
    SharedFeed ListedFeed;
    std::vector<std::string_view> RecordList;
};

// A feed of ShortFeedLimit bytes or fewer is not a list: it changes nothing on screen.
bool IsShortFeed(std::string_view feed);
bool PassesFilter(std::string_view record, int filter);
// Visible cells: the trimmed values of ListColumnKeys; the hidden cell: the record untouched.
// record must lie inside *feed.
FeedRow BuildRow(const SharedFeed& feed, std::string_view record);
// The rows of the records that pass, in list order: the last shown record first. Every record
// must lie inside *feed.
std::vector<FeedRow> BuildRows(const SharedFeed& feed, const std::vector<std::string_view>& records,
                               int filter);

// Takes a newly fetched answer into state. A short one is only stored and gives nothing (the
// list keeps its rows); a longer one replaces RecordList and gives the complete new rows.
std::optional<std::vector<FeedRow>> ApplyFeed(FeedState& state, Text fetched, int filter);
