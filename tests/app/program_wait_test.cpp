// The program while a click or menu item waits for a slow server: a close or the end of the
// session asked for from outside ends it at once, with status 0, without waiting for the fetch.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/main_window_layout.h"
#include "app/program.h"
#include "scripted_server.h"

namespace {

using namespace std::chrono;

// Returns the first top-level window of the given thread whose class is CorvantaMainWindow, or
// null.
HWND MainWindowOf(DWORD thread) {
    HWND found = nullptr;
    EnumThreadWindows(
        thread,
        [](HWND h, LPARAM p) {
            wchar_t name[64] = {};
            GetClassNameW(h, name, 64);
            if (std::wstring(name) != L"CorvantaMainWindow") return TRUE;
            *reinterpret_cast<HWND*>(p) = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Checks done every 10 ms, at least once even with no time given, and returns false once the
// timeout has passed.
template <class Done>
bool PollUntil(Done done, milliseconds timeout) {
    const auto end = steady_clock::now() + timeout;
    while (!done()) {
        if (steady_clock::now() > end) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

TEST(ProgramWhileWaiting, ARequestFromOutsideEndsItAtOnceWithStatusZero) {
    const struct {
        const char* name;
        std::function<void(HWND)> ask;
    } cases[] = {
        {"a close sent from another program", [](HWND h) { SendMessageW(h, WM_CLOSE, 0, 0); }},
        {"the session ending", [](HWND h) {
             DWORD_PTR ok = 0;
             SendMessageTimeoutW(h, WM_QUERYENDSESSION, 0, 0, SMTO_BLOCK, 2000, &ok);
             SendMessageTimeoutW(h, WM_ENDSESSION, TRUE, 0, SMTO_BLOCK, 2000, &ok);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScriptedServer server({testing_support::NeverAnswer()});
        ASSERT_TRUE(server.Listening());
        FetchLimits limits;
        // Both limits are far above the 2 s bound checked below, so a quick end cannot come from
        // the fetch timing out.
        limits.total = seconds(30);
        limits.receive = seconds(30);
        const Services services{Endpoints{server.Url(""), limits}, {}, nullptr};
        DetailState state;

        // RunProgram creates its window on this thread, so the helper thread searches this
        // thread's windows.
        const DWORD windowThread = GetCurrentThreadId();
        bool answeredWhileWaiting = false;
        steady_clock::time_point asked;
        bool reachedTheWait = false;
        std::thread outside([&] {
            HWND window = nullptr;
            if (!PollUntil([&] { return (window = MainWindowOf(windowThread)) != nullptr; }, seconds(10))) {
                PostThreadMessageW(windowThread, WM_QUIT, 9, 0);  // never leave the program running
                return;
            }
            // The notes fetch waits on a server that never answers.
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(main_window::MenuHandicapNotes, 0), 0);
            // One request at the server means the fetch has started and is now waiting.
            reachedTheWait = PollUntil([&] { return server.Requests().size() == 1; }, seconds(10));
            DWORD_PTR reply = 0;
            // This succeeds only if the window thread still handles messages within 1 s while the
            // fetch waits.
            answeredWhileWaiting = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &reply) != 0;
            asked = steady_clock::now();
            c.ask(window);
        });
        // Blocks until the program ends; the helper thread drives it from outside meanwhile.
        const int status = RunProgram(GetModuleHandleW(nullptr), SW_SHOWNORMAL, services, state);
        const auto ended = steady_clock::now();
        // The helper captures these locals by reference, so it must be joined before they are
        // checked or destroyed.
        outside.join();

        EXPECT_EQ(status, 0);
        ASSERT_TRUE(reachedTheWait);
        EXPECT_TRUE(answeredWhileWaiting);
        ASSERT_EQ(server.Requests().size(), 1u);
        // The measured time runs from just before the request to the program's return.
        EXPECT_LT(duration_cast<milliseconds>(ended - asked).count(), 2000);
    }
}

}  // namespace
