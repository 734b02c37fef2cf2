// Every fixed text of both windows fits its control, measured in the font the control really
// uses and with the control's own way of drawing it, at 96 and at 144 DPI.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "help/guide_window.h"
#include "support/gui_pump.h"
#include "support/recording_shell.h"
#include "win/gbk.h"

namespace {

UINT WINAPI At144(HWND) { return 144; }
UINT WINAPI System144() { return 144; }

win::DpiFunctions DpiTable(int dpi) {
    if (dpi == 144) return {&At144, &System144};
    return {};  // none: the system's own DPI, 96 on the test display
}

std::wstring TextOf(HWND h) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A device context with the control's own font selected.
class ControlDc {
public:
    explicit ControlDc(HWND control) : control_(control), dc_(GetDC(control)) {
        auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        old_ = SelectObject(dc_, font ? font : GetStockObject(SYSTEM_FONT));
    }
    ControlDc(const ControlDc&) = delete;
    ControlDc& operator=(const ControlDc&) = delete;
    ~ControlDc() {
        SelectObject(dc_, old_);
        ReleaseDC(control_, dc_);
    }
    HDC Get() const { return dc_; }

private:
    HWND control_;
    HDC dc_;
    HGDIOBJ old_;
};

SIZE Extent(HDC dc, const std::wstring& text, UINT flags, int width = 0) {
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &r, flags | DT_CALCRECT);
    return {r.right - r.left, r.bottom - r.top};
}

// The box of a one-line text's ink when it is drawn at the top left of a line, right and bottom
// exclusive; empty when it leaves no ink.
RECT InkBox(HDC controlDc, const std::wstring& text, int width, int height) {
    const HDC dc = CreateCompatibleDC(controlDc);
    const HBITMAP bitmap = CreateCompatibleBitmap(controlDc, width, height);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = SelectObject(dc, GetCurrentObject(controlDc, OBJ_FONT));
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), -1, &all, DT_SINGLELINE | DT_NOPREFIX);
    RECT ink{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

// The control's name as the test log shows it.
std::string Utf8(const char* gbk) {
    const std::wstring wide = WideFromGbk(gbk);
    std::string utf8(wide.size() * 3, '\0');
    utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()),
                                                        utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}

// What does not fit, one line per control: its name, the text and the sizes.
std::vector<std::string> Misfits(const win::ControlSet& table, int dpi) {
    std::vector<std::string> misfits;
    auto report = [&](const char* name, const char* what, int needed, int available) {
        if (needed > available)
            misfits.push_back(Utf8(name) + ": " + what + " needs " + std::to_string(needed) +
                              " px, has " + std::to_string(available));
    };
    for (const win::ControlSpec& row : table.Rows()) {
        const HWND h = table.Get(row.id);
        const std::wstring text = TextOf(h);
        if (text.empty()) continue;
        RECT client{};
        GetClientRect(h, &client);
        const ControlDc dc(h);
        switch (row.kind) {
        case win::ControlKind::Label:
            if (row.look.flags & win::flag::Wrap) {
                // As a static of SS_LEFT draws: word-wrapped from the top.
                const SIZE need = Extent(dc.Get(), text, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX, client.right);
                report(row.name, "width", need.cx, client.right);
                report(row.name, "height", need.cy, client.bottom);
            } else {
                // One line centred vertically: a line taller than the box is fine as long as
                // its ink (the hyphens of a separator, say) stays inside.
                const SIZE need = Extent(dc.Get(), text, DT_SINGLELINE | DT_NOPREFIX);
                report(row.name, "width", need.cx, client.right);
                const RECT ink = InkBox(dc.Get(), text, need.cx + 8, need.cy);
                const int top = (client.bottom - need.cy) / 2;
                report(row.name, "ink top", -(top + ink.top), 0);
                report(row.name, "ink bottom", top + ink.bottom, client.bottom);
                report(row.name, "ink right", ink.right, client.right);
            }
            break;
        case win::ControlKind::Button:
        case win::ControlKind::Radio: {
            // What the button itself asks for: the text with its margins, and the circle of a
            // radio button.
            SIZE ideal{};
            const int textWidth = Extent(dc.Get(), text, DT_SINGLELINE | DT_NOPREFIX).cx;
            if (!SendMessageW(h, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) || ideal.cx <= textWidth)
                misfits.push_back(Utf8(row.name) + ": no ideal size beyond its text's " + std::to_string(textWidth) + " px");
            report(row.name, "width", ideal.cx, client.right);
            break;
        }
        case win::ControlKind::GroupBox: {
            // The caption starts a little in from the frame's corner; keep as much free at its end.
            const SIZE need = Extent(dc.Get(), text, DT_SINGLELINE | DT_NOPREFIX);
            report(row.name, "caption width", need.cx + 2 * win::Scale(8, dpi), client.right);
            break;
        }
        default:
            break;  // edit boxes scroll, and the list has no text of its own
        }
    }
    return misfits;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
}

class TextFitTest : public testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&icc);
    }
    void TearDown() override {
        if (GuideWindow* guide = OpenGuideWindow()) DestroyWindow(guide->Handle());
        gui::PumpPending();
    }
    testing_support::RecordingShell shell_;
};

TEST_P(TextFitTest, MainWindowTextsFit) {
    DetailState state;
    MainWindow window(Services{Endpoints{"http://127.0.0.1:1"}, shell_.Launcher(), nullptr, DpiTable(GetParam())},
                      state);
    ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr)));
    gui::PumpPending();
    ASSERT_EQ(window.ControlTable().Dpi(), GetParam());
    const auto misfits = Misfits(window.ControlTable(), GetParam());
    EXPECT_TRUE(misfits.empty()) << Lines(misfits);
}

TEST_P(TextFitTest, GuideWindowTextsFit) {
    GuideWindow* guide = ShowGuideWindow(GetModuleHandleW(nullptr), shell_.Launcher(), DpiTable(GetParam()));
    ASSERT_NE(guide, nullptr);
    gui::PumpPending();
    ASSERT_EQ(guide->ControlTable().Dpi(), GetParam());
    const auto misfits = Misfits(guide->ControlTable(), GetParam());
    EXPECT_TRUE(misfits.empty()) << Lines(misfits);
}

INSTANTIATE_TEST_SUITE_P(Dpi, TextFitTest, testing::Values(96, 144),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
