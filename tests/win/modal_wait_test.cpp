// The wait for long work on the window thread: the window keeps answering and painting, takes no
// input, holds its timers and private messages back, and the wait ends when the window goes.
#include "win/modal_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/gui_pump.h"
#include "win/handles.h"
#include "win/window.h"

namespace {

// A message from the application range that the probe only counts. It stands for the private
// messages the wait must hold back until it ends.
constexpr UINT PrivateMessage = WM_APP + 7;
constexpr UINT_PTR TimerId = 1;

// A top-level window that counts each kind of message it receives, so a test can tell what the
// wait let through. The counters are atomics, so any thread can read them.
class ProbeWindow : public win::Window {
public:
    // Destroys the window while Handle() still gives one, so each test ends with its window gone.
    ~ProbeWindow() override {
        if (Handle()) DestroyWindow(Handle());
    }
    bool Create() {
        WNDCLASSEXW wc{};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CorvantaModalWaitProbe";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        if (!RegisterWindowClass(wc)) return false;
        if (!CreateWindowOf(wc.lpszClassName, 0, L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                            200, 150, nullptr, nullptr, wc.hInstance))
            return false;
        // Runs what creating a visible window has queued before any test takes its counts.
        gui::PumpPending();
        return true;
    }

    std::atomic<int> clicks{0}, keys{0}, timers{0}, privates{0}, paints{0};

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_LBUTTONDOWN: ++clicks; return 0;
        case WM_KEYDOWN: ++keys; return 0;
        case WM_TIMER: ++timers; return 0;
        case PrivateMessage: ++privates; return 0;
        // BeginPaint and EndPaint validate the update region; without them Windows would keep
        // sending WM_PAINT.
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(Handle(), &ps);
            EndPaint(Handle(), &ps);
            ++paints;
            return 0;
        }
        // Everything else, closing included, gets the default handling.
        default: return Default(message, wParam, lParam);
        }
    }
};

TEST(RunWithoutInput, AnswersAndPaintsButTakesNoInputAndHoldsTimersBack) {
    ProbeWindow window;
    ASSERT_TRUE(window.Create());
    const HWND h = window.Handle();
    // Counting restarts after SetTimer, so any tick seen before the wait returns is one the wait
    // let through.
    SetTimer(h, TimerId, 10, nullptr);
    window.timers = 0;
    const int paintsBefore = window.paints;
    bool answered = false;
    // The work queues a click, a key and a private message, invalidates the window, and then sends
    // it WM_NULL to see whether the window thread still replies while the work runs.
    std::optional<int> result = win::RunWithoutInput<int>(h, std::function<int()>([&] {
        PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(h, WM_KEYDOWN, 'A', 0);
        PostMessageW(h, PrivateMessage, 0, 0);
        InvalidateRect(h, nullptr, TRUE);
        DWORD_PTR reply = 0;
        // SMTO_ABORTIFHUNG with a one-second limit makes this fail, rather than block, if the
        // window thread does not reply; answered then stays false.
        answered = SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &reply) != 0;
        // Long enough for the timer to come due many times over.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return 42;
    }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 42);
    EXPECT_TRUE(answered);
    // The invalidation must be painted during the wait.
    EXPECT_GT(window.paints.load(), paintsBefore);
    EXPECT_EQ(window.clicks.load(), 0);
    EXPECT_EQ(window.keys.load(), 0);
    EXPECT_EQ(window.timers.load(), 0);
    EXPECT_EQ(window.privates.load(), 0);

    // Once the wait is over, what was held back arrives; the input stays dropped.
    EXPECT_TRUE(gui::PumpUntil([&] { return window.privates == 1 && window.timers > 0; }));
    EXPECT_EQ(window.clicks.load(), 0);
    EXPECT_EQ(window.keys.load(), 0);
    KillTimer(h, TimerId);
}

// Work that runs until the test lets it end.
struct HeldWork {
    // A manual-reset event, created unsignalled; the work waits on it for at most ten seconds, so
    // a wait that never ends cannot hang the test forever.
    win::UniqueHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> ended{false};
    std::function<int()> Work() {
        return [this] {
            WaitForSingleObject(release.get(), 10000);
            ended = true;
            return 1;
        };
    }
    // Releases the work and spins until it has returned, so the lambda that holds this never
    // outlives the object, even when the wait gave up on it early.
    ~HeldWork() {
        SetEvent(release.get());
        while (!ended) std::this_thread::yield();
    }
};

TEST(RunWithoutInput, EndsAtOnceWhenTheWindowIsClosedFromOutside) {
    ProbeWindow window;
    ASSERT_TRUE(window.Create());
    const HWND h = window.Handle();
    HeldWork held;
    std::thread closer([h] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // SendMessageW blocks this thread until the window thread handles the close, so the wait
        // must dispatch messages sent from other threads.
        SendMessageW(h, WM_CLOSE, 0, 0);  // a close sent from another program's thread
    });
    EXPECT_FALSE(win::RunWithoutInput<int>(h, held.Work()).has_value());
    // The work is still held at this point, so an empty result shows the wait ended because the
    // window went, not because the work finished.
    EXPECT_FALSE(held.ended) << "the wait outlasted the closed window";
    EXPECT_FALSE(IsWindow(h));
    closer.join();
}

TEST(RunWithoutInput, EndsOnQuitAndLeavesTheQuitForTheLoopAbove) {
    ProbeWindow window;
    ASSERT_TRUE(window.Create());
    HeldWork held;
    const DWORD self = GetCurrentThreadId();
    std::thread quitter([self] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Exit code 3 lets the check below tell this WM_QUIT from any other.
        PostThreadMessageW(self, WM_QUIT, 3, 0);
    });
    EXPECT_FALSE(win::RunWithoutInput<int>(window.Handle(), held.Work()).has_value());
    EXPECT_FALSE(held.ended);
    MSG msg;
    // The wait must leave the WM_QUIT in the queue with its exit code, so the message loop above
    // still ends.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    quitter.join();
}

}  // namespace
