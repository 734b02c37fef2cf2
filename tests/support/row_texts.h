// List rows made from a test's own texts, and read back as texts: each made row gets a small
// feed of its own, as if it had been fetched.
#pragma once

#include <array>
#include <memory>
#include <utility>

#include "feed/feed_rows.h"

using CellTexts = std::array<Text, ListColumnCount>;

inline FeedRow RowOfTexts(const CellTexts& cells) {
    Text joined;
    for (const Text& cell : cells) joined += cell;
    auto feed = std::make_shared<const Text>(std::move(joined));
    FeedRow::Cells views;
    std::size_t at = 0;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        views[c] = std::string_view(*feed).substr(at, cells[c].size());
        at += cells[c].size();
    }
    return FeedRow(feed, views);
}

inline CellTexts TextsOfRow(const FeedRow& row) {
    CellTexts texts;
    for (std::size_t c = 0; c < texts.size(); ++c) texts[c] = Text(row[c]);
    return texts;
}
