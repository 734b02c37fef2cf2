/*
 * Turns a fetched feed into list rows without copying text: each row shares the feed and keeps
 * offset and length pairs into it. ApplyFeed stores the answer and splits it into record views.
 * BuildRows filters those views and makes each row through BuildRow. The FeedRow constructor turns
 * the cell views into runs.
 */
#include "feed/feed_rows.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <functional>
#include <utility>

FeedRow::FeedRow(SharedFeed text, const Cells& cells) : text_(std::move(text)) {
    // With no feed, every non-empty cell fails the range check below and stays empty.
    const std::string_view whole = text_ ? std::string_view(*text_) : std::string_view();
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const std::string_view cell = cells[c];
        if (cell.empty()) continue;
        // Compared as addresses: a cell from anywhere else would be read out of bounds later.
        const bool inside = std::less_equal<>{}(whole.data(), cell.data()) &&
                            std::less_equal<>{}(cell.data() + cell.size(), whole.data() + whole.size());
        // A debug build stops on a stray cell; a release build skips it, so it reads as empty.
        assert(inside && whole.size() <= UINT32_MAX);
        if (!inside) continue;
        cells_[c] = {static_cast<std::uint32_t>(cell.data() - whole.data()),
                     static_cast<std::uint32_t>(cell.size())};
    }
}

std::string_view FeedRow::operator[](std::size_t column) const {
    // A zeroed run also yields an empty view, so default rows and skipped cells need no special
    // case.
    if (column >= cells_.size() || !text_) return {};
    return std::string_view(text_->data() + cells_[column].offset, cells_[column].length);
}

bool operator==(const FeedRow& a, const FeedRow& b) {
    // Rows are compared by cell text, not position, so equal rows from two different feeds compare
    // equal.
    for (std::size_t c = 0; c < ListColumnCount; ++c)
        if (a[c] != b[c]) return false;
    return true;
}

bool IsShortFeed(std::string_view feed) { return TextLength(feed) <= ShortFeedLimit; }

bool PassesFilter(std::string_view record, int filter) {
    if (filter == ShowAllFilter) return true;
    // A filter outside 0 to FilterCount - 1 lets no record through; for example, 3 searches for
    // BookmakerTokens[2].
    if (filter < 1 || filter >= FilterCount) return false;
    return ConcernsBookmaker(record, BookmakerTokens[static_cast<std::size_t>(filter - 1)]);
}

namespace {
constexpr bool HasQuoteWordMark(std::string_view key) { return key.find('#') != std::string_view::npos; }
static_assert(std::ranges::none_of(ListColumnKeys, HasQuoteWordMark),
              "the columns' keys are searched as they are, with no quote substitution");
}  // namespace

FeedRow BuildRow(const SharedFeed& feed, std::string_view record) {
    FeedRow::Cells cells;
    for (std::size_t c = 0; c < ListColumnKeys.size(); ++c)
        cells[c] = TrimView(FieldView(record, ListColumnKeys[c]));
    cells[RecordColumn] = record;
    return FeedRow(feed, cells);
}

std::vector<FeedRow> BuildRows(const SharedFeed& feed, const std::vector<std::string_view>& records,
                               int filter) {
    // Which records pass first, so the rows are allocated once and exactly.
    std::vector<std::size_t> shown;
    // This is only a capacity hint: with a filter, about a quarter of the records is assumed to
    // pass, and more passing just grows the vector.
    shown.reserve(filter == ShowAllFilter ? records.size() : records.size() / 4);
    for (std::size_t i = 0; i < records.size(); ++i)
        if (PassesFilter(records[i], filter)) shown.push_back(i);
    std::vector<FeedRow> rows;
    rows.reserve(shown.size());
    // The walk runs backwards: if records 0, 1 and 2 pass, rows come from 2, 1 and 0, so the last
    // record heads the list.
    for (auto i = shown.rbegin(); i != shown.rend(); ++i) rows.push_back(BuildRow(feed, records[*i]));
    return rows;
}

std::optional<std::vector<FeedRow>> ApplyFeed(FeedState& state, Text fetched, int filter) {
    // Moved, not copied: the fetched buffer itself becomes the shared feed.
    state.FeedText = std::make_shared<const Text>(std::move(fetched));
    // A short answer replaces FeedText but leaves ListedFeed and RecordList, so those views still
    // point into the older feed.
    if (IsShortFeed(*state.FeedText)) return std::nullopt;
    // The old records go first; the old feed itself lives on in the rows still shown.
    state.RecordList.clear();
    // This asks for the old views' capacity back before the new split allocates its own.
    state.RecordList.shrink_to_fit();
    // Set before splitting, so the feed that RecordList points into stays alive exactly as long as
    // RecordList.
    state.ListedFeed = state.FeedText;
    state.RecordList = SplitFeedViews(*state.ListedFeed);
    return BuildRows(state.ListedFeed, state.RecordList, filter);
}
