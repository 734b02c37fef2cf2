// window_texts: waits until a top-level window whose title starts with a given text shows a
// control whose text holds another, then prints the texts of all its controls, one a line, in
// UTF-8. The installer test reads the welcome page of a running installer with it.
//   window_texts <title prefix> <expected text> <seconds>
// Exits 0 once it has seen the text, 1 when it has not in time (printing what it saw last).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Search {
    std::wstring prefix;
    HWND found = nullptr;
};

BOOL CALLBACK MatchTitle(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (IsWindowVisible(window) && std::wcsncmp(title, search->prefix.c_str(), search->prefix.size()) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// WM_GETTEXT rather than GetWindowText, which does not ask a control of another process.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
    std::vector<wchar_t> text(length + 1);
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    return std::wstring(text.data(), copied);
}

void PrintUtf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
}

BOOL CALLBACK CollectControl(HWND control, LPARAM param) {
    const std::wstring text = TextOf(control);
    if (!text.empty()) reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(text);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fputs("usage: window_texts <title prefix> <expected text> <seconds>\n", stderr);
        return 2;
    }
    Search search{argv[1]};
    const std::wstring expected = argv[2];
    const ULONGLONG deadline = GetTickCount64() + 1000ULL * std::wcstoul(argv[3], nullptr, 10);
    std::vector<std::wstring> texts;
    for (;;) {
        search.found = nullptr;
        EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
        texts.clear();
        if (search.found) {
            texts.push_back(TextOf(search.found));
            EnumChildWindows(search.found, CollectControl, reinterpret_cast<LPARAM>(&texts));
        }
        bool seen = false;
        for (const std::wstring& text : texts) seen = seen || text.find(expected) != std::wstring::npos;
        if (seen || GetTickCount64() >= deadline) {
            for (const std::wstring& text : texts) PrintUtf8(text);
            if (!seen) std::fputs(search.found ? "window_texts: the text is not shown\n" : "window_texts: no such window\n", stderr);
            return seen ? 0 : 1;
        }
        Sleep(100);
    }
}
