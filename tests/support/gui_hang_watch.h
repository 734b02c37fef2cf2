// Watches a window from another thread the way Windows itself judges a hung window: it sends
// WM_NULL every 50 ms and times the answer.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace gui {

class HangWatch {
public:
    explicit HangWatch(HWND window);
    ~HangWatch();
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

    // The slowest answer so far.
    std::chrono::milliseconds Slowest() const { return std::chrono::milliseconds(slowestMs_.load()); }
    // Answers that did not come within a second: the window looked hung.
    int Unanswered() const { return unanswered_; }
    int Asked() const { return asked_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long long> slowestMs_{0};
    std::atomic<int> unanswered_{0};
    std::atomic<int> asked_{0};
    std::thread thread_;
};

}  // namespace gui
