// The feed refresh at growing feed sizes, in the real MainWindow against a scripted server on
// 127.0.0.1. For each size it prints the worker's time to split, filter and build the rows, the
// longest the window thread was kept busy by one message meanwhile (swapping the rows in,
// painting them), the time from the end of the fetch to every row shown (painted), and what the
// refresh costs in memory: the working set after the second refresh and the highest it reached
// during the refreshes (while the old rows are shown and the new ones built), each less the
// working set before the first refresh, in megabytes and as a multiple of the feed's size.
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "feed/record.h"
#include "scripted_server.h"
#include "win/window.h"

namespace ts = testing_support;

namespace {

double TicksToMs(std::int64_t ticks) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(f.QuadPart);
}

double Mb(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

PROCESS_MEMORY_COUNTERS Memory() {
    PROCESS_MEMORY_COUNTERS m{};
    m.cb = sizeof m;
    GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m);
    return m;
}

// A record as the server writes one: every field, about 600 bytes, bookmakers spread over the
// six the filter knows.
std::string MakeRecord(int i) {
    static const char* const books[] = {"Bet365", "DafaSports", "188赌注", "Newbb", "Sbobet", "Pinnacle"};
    const std::string n = std::to_string(i);
    const char* a = books[i % 6];
    const char* b = books[(i / 6 + 1 + i) % 6];
    std::string r;
    r.reserve(640);
    r += "利润:" + std::to_string(1 + i % 7) + "." + std::to_string(1000 + i % 9000) + "=";
    r += "时间:" + std::to_string(1 + i % 28) + "号20:45=";
    r += "联赛1:国际友谊赛 第" + n + "轮=联赛2:友谊赛 Round " + n + "=";
    r += "赔率1:2.0" + std::to_string(i % 10) + "=赔率2:1.9" + std::to_string(i % 10) + "=";
    r += "盘口1:主 -0.25=盘口2:客 +0.25=";
    r += "队伍1: 红队" + n + " - 蓝队" + n + " =队伍2:红队" + n + " v 蓝队" + n + "=";
    r += std::string("庄家1:") + a + "=庄家2:" + b + "=";
    r += "体育类别:足球=体育小类:让球=";
    r += "第一链接:A" + n + "=第二链接:B" + n + "=";
    r += "盘口说明1:主队让0.25球，主队赢则全赢，平局则输一半，主队输则全输，以全场90分钟比分为准=";
    r += "盘口说明2:客队受让0.25球，客队赢则全赢，平局则赢一半，客队输则全输，以全场90分钟比分为准=";
    r += "停留时间:" + std::to_string(i % 120) + "秒=";
    while (r.size() < 600) r += "备注:x=";
    return r;
}

std::string MakeFeed(int records) {
    std::string feed;
    feed.reserve(static_cast<size_t>(records) * 620);
    for (int i = 0; i < records; ++i) feed += MakeRecord(i) + " \\*";
    return feed;
}

SIZE_T WorkingSet() { return Memory().WorkingSetSize; }

// The highest working set seen while it runs, sampled every millisecond on a thread of its own:
// the process's lifetime peak cannot be reset between sizes.
class PeakSampler {
public:
    PeakSampler() : thread_([this] {
        while (!stop_.load()) {
            const SIZE_T now = WorkingSet();
            if (now > peak_.load()) peak_.store(now);
            Sleep(1);
        }
    }) {}
    ~PeakSampler() {
        stop_.store(true);
        thread_.join();
    }
    SIZE_T Peak() const { return std::max(peak_.load(), WorkingSet()); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<SIZE_T> peak_{0};
    std::thread thread_;
};

std::int64_t Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

// Pumps the window thread's messages until done() holds; longest is the longest time one
// message kept the thread busy, which is how long the window could not answer the user.
bool PumpUntil(const std::function<bool()>& done, DWORD ms, std::int64_t& longest) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const std::int64_t start = Now();
            win::TranslateAndDispatch(msg);
            longest = std::max(longest, Now() - start);
            if (done()) return true;
        }
        if (done()) return true;
        if (GetTickCount64() >= deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The old rows and their feed are freed on a thread of their own after the swap: waits until the
// working set has stopped falling for a while, so that what is measured is what stays.
SIZE_T SettledWorkingSet() {
    SIZE_T low = WorkingSet();
    ULONGLONG lastDrop = GetTickCount64();
    const ULONGLONG deadline = lastDrop + 5000;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) win::TranslateAndDispatch(msg);
        Sleep(20);
        const SIZE_T now = WorkingSet();
        const ULONGLONG t = GetTickCount64();
        if (now + 64 * 1024 < low) lastDrop = t;
        low = std::min(low, now);
        if (t - lastDrop >= 300 || t >= deadline) return now;
    }
}

// When the steps of the latest refresh ended, in QueryPerformanceCounter ticks.
class Timings final : public RefreshProbe {
public:
    void FetchEnded() override { fetchEnd_ = Now(); }
    void RowsBuilt() override { rowsBuilt_ = Now(); }
    void RowsShown() override { ++shown_; }  // window thread

    std::int64_t FetchEnd() const { return fetchEnd_; }
    std::int64_t RowsBuiltAt() const { return rowsBuilt_; }
    int Shown() const { return shown_; }

private:
    std::atomic<std::int64_t> fetchEnd_{0};
    std::atomic<std::int64_t> rowsBuilt_{0};
    int shown_ = 0;
};

}  // namespace

int wmain() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    Timings timings;
    DetailState state;
    // One server and one window for every size, as a user's program lives through growing feeds;
    // each size's feed replaces the last one in the server.
    ts::ScriptedServer server({ts::Http(200, "")});
    MainWindow window(Services{Endpoints{server.Url("")}, {}, &timings}, state);
    if (!window.Create(GetModuleHandleW(nullptr))) return 1;
    KillTimer(window.Handle(), MainWindow::RefreshTimerId);  // the benchmark drives the ticks
    constexpr int Repeats = 3;

    // One tick, pumped until its rows are in and the list has painted them (no region left to
    // paint). Returns false, having said why, when that does not happen.
    std::int64_t longest = 0, painted = 0;
    auto refresh = [&](int count) {
        // A tick that comes while the last refresh's worker is still finishing would be skipped.
        if (!PumpUntil([&] { return !window.Refresh().Running(); }, 120000, longest)) return false;
        const int shownBefore = timings.Shown();
        longest = 0;
        SendMessageW(window.Handle(), WM_TIMER, MainWindow::RefreshTimerId, 0);
        const HWND list = window.List().Handle();
        auto shownAndPainted = [&] {
            if (timings.Shown() == shownBefore) return false;
            if (GetUpdateRect(list, nullptr, FALSE)) return false;
            painted = Now();
            return true;
        };
        if (!PumpUntil(shownAndPainted, 120000, longest)) {
            std::printf("%d records: no rows after 120 s\n", count);
            return false;
        }
        if (window.List().RowCount() != count) {
            std::printf("%d records: %d rows shown\n", count, window.List().RowCount());
            return false;
        }
        return true;
    };

    std::printf("%8s %8s | %10s %10s %10s | %9s %9s %7s %7s\n", "records", "feed MB", "worker ms",
                "window ms", "shown ms", "steady MB", "peak MB", "steady", "peak");
    std::printf("%8s %8s | %10s %10s %10s | %9s %9s %7s %7s\n", "", "", "", "", "", "", "", "x feed",
                "x feed");
    for (const int count : {100, 1000, 10000, 50000}) {
        // Each size starts from a list of one record, as after a quiet spell, so that no larger
        // feed of an earlier size is still held when "before" is taken.
        server.Replace({ts::Http(200, MakeFeed(1))});
        if (!refresh(1)) return 1;
        std::string feed = MakeFeed(count);
        const double feedMb = Mb(feed.size());
        server.Replace({ts::Http(200, std::move(feed))});
        // The server's copy of the feed is in "before": the growth is what the refresh added.
        const SIZE_T before = SettledWorkingSet();
        double worker = 0, held = 0, shown = 0;
        SIZE_T steady = 0, peak = 0;
        {
            PeakSampler sampler;
            for (int r = 0; r < Repeats; ++r) {
                if (!refresh(count)) return 1;
                // The worst of the repeats: what a user would notice.
                worker = std::max(worker, TicksToMs(timings.RowsBuiltAt() - timings.FetchEnd()));
                held = std::max(held, TicksToMs(longest));
                shown = std::max(shown, TicksToMs(painted - timings.FetchEnd()));
                if (r == 1) steady = SettledWorkingSet();
            }
            peak = sampler.Peak();
        }
        const double steadyMb = Mb(steady > before ? steady - before : 0);
        const double peakMb = Mb(peak > before ? peak - before : 0);
        std::printf("%8d %8.2f | %10.1f %10.1f %10.1f | %9.1f %9.1f %7.2f %7.2f\n", count, feedMb, worker,
                    held, shown, steadyMb, peakMb, steadyMb / feedMb, peakMb / feedMb);
        std::fflush(stdout);
    }
    return 0;
}
