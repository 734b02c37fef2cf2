// The opportunity list: a report list view whose rows live in a store owned here (the control
// only asks for the cells it draws), so a refresh built elsewhere can replace every row at once.
#pragma once

#include <windows.h>

#include <array>
#include <string_view>
#include <vector>

#include "feed/feed_rows.h"
#include "text/text.h"

struct ListColumn {
    const char* title;  // GBK
    int width;          // pixels at 96 DPI
};
// Column RecordColumn is hidden (width 0) and keeps the row's whole record.
extern const std::array<ListColumn, ListColumnCount> ListColumns;

inline constexpr int ListRowHeight = 20;  // pixels at 96 DPI, whatever the font

class OpportunityList {
public:
    // Takes the list control created by the window: sets the extended styles.
    void Attach(HWND list, int dpi);
    HWND Handle() const { return list_; }

    // Gives every row the fixed height: the control asks its parent with WM_MEASUREITEM while
    // it briefly has the owner-drawn style; the parent answers with MeasuredRowHeight().
    void ApplyRowHeight();
    int MeasuredRowHeight() const;
    void AddColumns();
    // New DPI: column widths and row height follow (call after the font has been replaced).
    void SetDpi(int dpi);

    // A copy of the whole text; empty for a row or column that does not exist.
    Text GetCell(int row, int column) const;
    // -1 when no row is selected.
    int SelectedIndex() const;
    // Every row replaced in one step; no row is selected afterwards. Gives back the old rows, so
    // the caller can free them where it costs the window nothing.
    std::vector<FeedRow> ReplaceRows(std::vector<FeedRow> rows);
    int RowCount() const { return static_cast<int>(rows_.size()); }

    // For the parent's WM_NOTIFY from the list: serves the cells the control draws. Returns
    // true when the notification was a click in the list (the selection has already moved).
    bool OnNotify(const NMHDR& header);

private:
    // The cell where it lies in its feed; valid until the rows are replaced.
    std::string_view CellView(int row, int column) const;

    HWND list_ = nullptr;
    int dpi_ = 96;
    bool heightApplied_ = false;
    std::vector<FeedRow> rows_;
};
