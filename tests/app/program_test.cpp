// The real program as a child process: it ends with status 0 once its last window is gone. And
// the program file itself: it imports nothing that Windows 7 lacks.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/gui_pump.h"

namespace {

std::wstring ProgramPath() {
    // Copied beside this test by the build.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    path.resize(path.find_last_of(L"\\/") + 1);
    return path + L"corvanta.exe";
}

// Returns the first visible top-level window that belongs to the given process and is titled
// exactly Corvanta, or null when there is none yet.
HWND FindMainWindow(DWORD process) {
    struct Search {
        DWORD process;
        HWND found;
    } search{process, nullptr};
    // The lambda captures nothing, so it converts to a plain enumeration callback, and the search
    // state travels through the LPARAM pointer instead.
    EnumWindows([](HWND h, LPARAM p) {
        auto& s = *reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        wchar_t title[32] = {};
        GetWindowTextW(h, title, 32);
        if (owner == s.process && std::wstring(title) == L"Corvanta" && IsWindowVisible(h)) {
            s.found = h;
            // FALSE stops the enumeration at the first match.
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// For each way of closing, the test starts a fresh child, waits up to 20 s for its window, posts
// the close and then gives the child another 20 s to exit with status 0.
TEST(ProgramTest, EndsWithStatusZeroWhenItsWindowCloses) {
    const struct {
        const char* how;
        UINT message;
        WPARAM wParam;
    } closes[] = {
        {"close request", WM_CLOSE, 0},
        {"Esc key", WM_KEYDOWN, VK_ESCAPE},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.how);
        // The quotes keep a folder with spaces from splitting the command line, and data() gives
        // the writable buffer that CreateProcessW requires.
        std::wstring command = L"\"" + ProgramPath() + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            << "cannot start " << std::string(command.begin(), command.end());
        // Only the process handle is waited on, so the thread handle is closed at once.
        CloseHandle(pi.hThread);

        HWND window = nullptr;
        // The assignment inside the predicate keeps the handle from the poll that succeeded.
        EXPECT_TRUE(gui::PumpUntil([&] { return (window = FindMainWindow(pi.dwProcessId)) != nullptr; }, std::chrono::seconds(20)));
        // With no window, nothing is posted, the wait below times out and the child is terminated.
        if (window) {
            PostMessageW(window, c.message, c.wParam, 0);
        }
        const DWORD waited = WaitForSingleObject(pi.hProcess, 20000);
        EXPECT_EQ(waited, WAIT_OBJECT_0) << "the process did not end";
        // Terminating keeps a hung child from outliving the test, and its code 99 then fails the
        // status check.
        if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
        // The sentinel keeps a failed GetExitCodeProcess from reading as a clean 0.
        DWORD status = 12345;
        GetExitCodeProcess(pi.hProcess, &status);
        EXPECT_EQ(status, 0u);
        CloseHandle(pi.hProcess);
    }
}

// Every function the program file imports by name, as "dll!function", the DLL in lower case.
std::vector<std::string> ImportsOf(const std::wstring& file) {
    std::vector<std::string> imports;
    // The image is mapped without loading its dependencies or running its entry point, so the
    // header offsets below are read straight off the mapped base.
    const HMODULE image = LoadLibraryExW(file.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!image) return imports;
    const auto* base = reinterpret_cast<const BYTE*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A zero import directory means no imports; the short-circuit check keeps the descriptor from
    // being read in that case, and the array ends at an entry with no name.
    for (auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         directory.VirtualAddress && dll->Name; ++dll) {
        std::string name = reinterpret_cast<const char*>(base + dll->Name);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The original thunks still name each function; the bound ones are used only when the
        // original list is absent, and a zero entry ends each list.
        for (auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + (dll->OriginalFirstThunk ? dll->OriginalFirstThunk : dll->FirstThunk));
             thunk->u1.AddressOfData; ++thunk) {
            // Imports by ordinal carry no name and are left out of the list.
            if (IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal)) continue;
            imports.push_back(name + "!" +
                              reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData)->Name);
        }
    }
    FreeLibrary(image);
    return imports;
}

TEST(ProgramFile, ImportsNothingThatWindows7Lacks) {
    const std::vector<std::string> imports = ImportsOf(ProgramPath());
    // More than 50 entries shows the table was read, since a failed load returns an empty list.
    ASSERT_GT(imports.size(), 50u) << "the import table was not read";
    EXPECT_NE(std::find(imports.begin(), imports.end(), "user32.dll!CreateWindowExW"), imports.end());
    // Functions of Windows 8 and later that this kind of program or its runtime tends to pick up;
    // the DPI ones are looked up at run time instead.
    const char* const later[] = {
        "GetDpiForWindow", "GetDpiForSystem", "GetSystemMetricsForDpi", "AdjustWindowRectExForDpi",
        "SystemParametersInfoForDpi", "SetThreadDpiAwarenessContext", "EnableNonClientDpiScaling",
        "GetDpiForMonitor", "SetProcessDpiAwareness", "SetProcessDpiAwarenessContext",
        "GetSystemTimePreciseAsFileTime", "WaitOnAddress", "WakeByAddressSingle", "WakeByAddressAll",
        "CreateFile2", "GetCurrentThreadStackLimits",
    };
    for (const std::string& import : imports) {
        const std::string function = import.substr(import.find('!') + 1);
        // The comparison is exact and case-sensitive, on the function part alone.
        for (const char* name : later) EXPECT_NE(function, name) << import;
        // Windows 8 and later only: the DPI library and the API sets.
        EXPECT_NE(import.rfind("shcore.dll!", 0), 0u) << import;
        EXPECT_NE(import.rfind("api-ms-win-", 0), 0u) << import;
    }
}

}  // namespace
