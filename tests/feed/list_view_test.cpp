// The opportunity list in a small host window that answers for it the way MainWindow does.
#include "feed/list_view.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gui_input.h"
#include "support/gui_pump.h"
#include "support/row_texts.h"
#include "win/controls.h"
#include "win/dpi.h"
#include "win/gbk.h"
#include "win/window.h"

namespace {

constexpr int ListId = 1;
constexpr win::ControlSpec HostControls[] = {
    {win::ControlKind::List, ListId, 0, "list", 7, 13, 604, 150, "",
     {.face = "宋体", .fontHeight = 12, .fontWeight = FW_NORMAL}},
};

class ListHost : public win::Window {
public:
    // Registers the class, creates a visible window, then builds the control set and hands the
    // list control to OpportunityList. Attach comes before ApplyRowHeight and AddColumns because
    // it is what gives list its handle. Each step returns false on failure, which leaves the later
    // steps undone.
    bool Create() {
        WNDCLASSEXW wc{};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CorvantaListHost";
        // A system colour is given as a brush by passing its index plus one.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        if (!RegisterWindowClass(wc)) return false;
        // WS_EX_TOPMOST keeps the host above other windows, so nothing covers the rows the tests
        // click.
        if (!CreateWindowOf(wc.lpszClassName, WS_EX_TOPMOST, L"list host",
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 640, 220,
                            nullptr, nullptr, wc.hInstance))
            return false;
        if (!controls.Create(Handle(), HostControls, win::DesignDpi)) return false;
        list.Attach(controls.Get(ListId), win::DesignDpi);
        list.ApplyRowHeight();
        list.AddColumns();
        return true;
    }
    win::ControlSet controls;
    OpportunityList list;
    // Filled by HandleMessage only, so an empty vector means no click was reported.
    std::vector<int> clicks;  // the selected index seen by each click

protected:
    // WM_MEASUREITEM returns TRUE without reaching Default. WM_NOTIFY always goes on to Default,
    // after recording when OnNotify returned true.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MEASUREITEM) {
            auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Only list-view items get the measured height. Other control types keep whatever
            // itemHeight held, though TRUE is returned either way.
            if (item.CtlType == ODT_LISTVIEW) item.itemHeight = static_cast<UINT>(list.MeasuredRowHeight());
            return TRUE;
        }
        // SelectedIndex is read the moment OnNotify reports. This lets the click test check that
        // the report comes after the selection has moved to the clicked row.
        if (message == WM_NOTIFY && list.OnNotify(*reinterpret_cast<const NMHDR*>(lParam)))
            clicks.push_back(list.SelectedIndex());
        return Default(message, wParam, lParam);
    }
};

// Each test builds a new fixture, so every test gets its own host and an empty list.
class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list-view class must be registered before host.Create creates the list control.
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&icc);
        ASSERT_TRUE(host.Create());
        // Lets the messages from creation be handled before the test body runs.
        gui::PumpPending();
    }
    HWND List() { return host.list.Handle(); }
    // LVM_GETITEMRECT reads which part of the item to measure from r.left on input, so code goes
    // there first. A failed call leaves the zeroed rectangle.
    RECT ItemRect(int row, int code = LVIR_BOUNDS) {
        RECT r{};
        r.left = code;
        SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // The text the control shows in a cell, through its own GETDISPINFO round trip.
    std::wstring Shown(int row, int column, int room = 1024) {
        // A filler character marks the room the control did not write. n is the number of
        // characters copied, so the resize drops the filler and the terminator.
        std::wstring buffer(static_cast<size_t>(room), L'\x7f');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = room;
        const auto n = SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        buffer.resize(static_cast<size_t>(n));
        return buffer;
    }
    // Every row replaced, as a refresh does: one row a profit, in list order.
    std::vector<FeedRow> ShowRows(std::initializer_list<const char*> profits) {
        std::vector<FeedRow> rows;
        for (const char* p : profits) rows.push_back(RowOfTexts({p}));
        return host.list.ReplaceRows(std::move(rows));
    }
    void ClickRow(int row) {
        // Clicks the middle of the row's label rectangle, in the list's client coordinates.
        const RECT r = ItemRect(row, LVIR_LABEL);
        gui::ClickClientPoint(List(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    ListHost host;
};

// RecordColumn is index 7, the zero-width last column titled with a space, which the replacement
// test confirms by reading "record" back from the eighth cell.
TEST_F(ListViewTest, HasTheEightColumnsInOrder) {
    struct Column {
        const char* title;
        int width;
    };
    const Column expected[] = {{"利润", 50},  {"A赔率", 50},    {"B赔率", 50},    {"A盘口", 80},
                               {"B盘口", 80}, {"比赛球队", 200}, {"停留时间", 80}, {" ", 0}};
    // The column count is taken from the header control, not from the list.
    const HWND header = reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0));
    ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 8);
    for (int i = 0; i < 8; ++i) {
        wchar_t title[64] = {};
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        c.pszText = title;
        c.cchTextMax = 64;
        ASSERT_TRUE(SendMessageW(List(), LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c)));
        // The expected titles are GBK byte strings, so they are widened before comparing with the
        // control's wide text.
        EXPECT_EQ(title, WideFromGbk(expected[i].title)) << "column " << i;
        EXPECT_EQ(c.cx, expected[i].width) << "column " << i;
        // Only the justification bits are compared, since other fmt flags may be set.
        EXPECT_EQ(c.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT) << "column " << i;
    }
}

TEST_F(ListViewTest, ConfiguredAsASingleSelectionReportWithGridAndDraggableHeader) {
    const auto style = GetWindowLongW(List(), GWL_STYLE);
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(style & LVS_SINGLESEL);
    // No label editing, the column header is present, and the list is not owner-drawn.
    EXPECT_FALSE(style & (LVS_EDITLABELS | LVS_NOCOLUMNHEADER | LVS_OWNERDRAWFIXED));
    const auto ex = SendMessageW(List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    EXPECT_EQ(ex & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP),
              LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP);
    // No check boxes and no hot-track selection, so only a click moves the selection.
    EXPECT_FALSE(ex & (LVS_EX_CHECKBOXES | LVS_EX_TRACKSELECT));
}

// The first row is checked alone, then with three rows. Tops 20 apart show that spacing equals
// height: row 2's top is row 0's top plus 40.
TEST_F(ListViewTest, EveryRowIsTwentyPixelsHighTheFirstIncluded) {
    ShowRows({"1.5"});
    const RECT first = ItemRect(0);
    EXPECT_EQ(first.bottom - first.top, 20);
    ShowRows({"2.5", "3.5", "1.5"});
    for (int row = 0; row < 3; ++row) {
        const RECT r = ItemRect(row);
        EXPECT_EQ(r.bottom - r.top, 20) << "row " << row;
        EXPECT_EQ(r.top, ItemRect(0).top + 20 * row) << "row " << row;
    }
}

// Rows that set only the record cell leave column 0 empty. The two old rows come back in their
// shown order.
TEST_F(ListViewTest, ReplacingShowsTheNewRowsInOrderAndGivesBackTheOld) {
    ShowRows({"a", "b"});
    std::vector<FeedRow> rows;
    for (size_t i = 0; i < 3; ++i) {
        CellTexts cells;
        cells[RecordColumn] = "R" + std::to_string(i);
        rows.push_back(RowOfTexts(cells));
    }
    const std::vector<FeedRow> old = host.list.ReplaceRows(std::move(rows));
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[0][0], "a");
    EXPECT_EQ(old[1][0], "b");
    EXPECT_EQ(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(host.list.GetCell(row, RecordColumn), "R" + std::to_string(row));
        EXPECT_EQ(host.list.GetCell(row, 0), "");
    }
}

TEST_F(ListViewTest, CellsReadBackWholeAndShowWhatFits) {
    // A record of several kilobytes in the hidden column, GBK with double-byte characters.
    Text record;
    while (record.size() < 6000) record += "利润:3.21=队伍1:曼联 vs 切尔西=";
    CellTexts cells;
    cells[RecordColumn] = record;
    // Column 5 carries the sixth header title. Its shown text must equal the GBK text widened.
    cells[5] = "曼联 vs 切尔西";
    host.list.ReplaceRows({RowOfTexts(cells)});
    const int row = 0;
    EXPECT_EQ(host.list.GetCell(row, RecordColumn), record);
    EXPECT_EQ(Shown(row, 5), WideFromGbk("曼联 vs 切尔西"));

    const std::wstring wide = WideFromGbk(record);
    // One more than the wide length leaves room for the terminator, so the whole record comes
    // back.
    EXPECT_EQ(Shown(row, RecordColumn, static_cast<int>(wide.size()) + 1), wide);
    // A small buffer gets a prefix cut between characters, terminated inside the buffer.
    EXPECT_EQ(Shown(row, RecordColumn, 8), wide.substr(0, 7));
}

// A negative row, a row past the end, a negative column and column ListColumnCount each read as
// empty. Reading them adds no row.
TEST_F(ListViewTest, MissingRowsAndColumnsReadEmpty) {
    ShowRows({"1.0"});
    const struct {
        int row, column;
    } missing[] = {{-1, 0}, {1, 0}, {0, -1}, {0, ListColumnCount}, {-1, RecordColumn}};
    for (const auto& m : missing)
        EXPECT_EQ(host.list.GetCell(m.row, m.column), "") << m.row << "," << m.column;
    EXPECT_EQ(host.list.GetCell(0, 0), "1.0");
    EXPECT_EQ(host.list.RowCount(), 1);
}

// Clicks go down to 1 and 2 and back up to 0. Each report must already carry the new index, and
// the count of selected rows stays 1.
TEST_F(ListViewTest, ClickSelectsOneRowAndReportsAfterTheSelectionMoved) {
    ShowRows({"1", "2", "3"});
    EXPECT_EQ(host.list.SelectedIndex(), -1);
    for (int row : {1, 2, 0}) {
        const size_t before = host.clicks.size();
        ClickRow(row);
        // Waits for a new entry in clicks rather than for a fixed time.
        ASSERT_TRUE(gui::PumpUntil([&] { return host.clicks.size() > before; })) << "row " << row;
        EXPECT_EQ(host.clicks.back(), row);
        EXPECT_EQ(host.list.SelectedIndex(), row);
        EXPECT_EQ(SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0), 1);
    }
}

// The rows are shown unsorted (2, 3, 1), so any sort on column 0 would change their order. No
// selection and no click report may follow either.
TEST_F(ListViewTest, ClickOnAColumnTitleChangesNothing) {
    ShowRows({"2", "3", "1"});
    const HWND header = reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0));
    RECT title{};
    SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&title));
    gui::ClickClientPoint(header, {(title.left + title.right) / 2, (title.top + title.bottom) / 2});
    // The condition is never true, so this pumps the full 200 ms to let any reaction happen.
    gui::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(host.list.GetCell(0, 0), "2");
    EXPECT_EQ(host.list.GetCell(1, 0), "3");
    EXPECT_EQ(host.list.GetCell(2, 0), "1");
    EXPECT_EQ(host.list.SelectedIndex(), -1);
    EXPECT_TRUE(host.clicks.empty());
}

// Runs once with an empty replacement and once with two new rows. Each time, row 1 is selected
// first so there is a selection to clear.
TEST_F(ListViewTest, ReplacingLeavesNoRowSelected) {
    const struct {
        const char* name;
        std::vector<FeedRow> rows;
    } cases[] = {
        {"no rows", {}},
        {"new rows", {RowOfTexts({"new top"}), RowOfTexts({"", "", "", "", "", "", "", "record"})}},
    };
    for (const auto& c : cases) {
        ShowRows({"1", "2", "3"});
        ClickRow(1);
        ASSERT_TRUE(gui::PumpUntil([&] { return host.list.SelectedIndex() == 1; })) << c.name;
        // c is const, so ReplaceRows receives a copy of its rows.
        host.list.ReplaceRows(c.rows);
        gui::PumpPending();
        EXPECT_EQ(host.list.SelectedIndex(), -1) << c.name;
        EXPECT_EQ(SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0), 0) << c.name;
        // The control's own item count must agree with OpportunityList's RowCount.
        EXPECT_EQ(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0), host.list.RowCount()) << c.name;
    }
    // These reads see the rows of the last case, which stay shown after the loop.
    EXPECT_EQ(host.list.GetCell(0, 0), "new top");
    EXPECT_EQ(host.list.GetCell(1, RecordColumn), "record");
    EXPECT_EQ(ItemRect(1).bottom - ItemRect(1).top, 20);
}

}  // namespace
