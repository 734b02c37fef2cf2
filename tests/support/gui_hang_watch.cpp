/*
 * Runs the watcher thread that the constructor starts and the destructor stops and joins. The
 * thread pings the window and records, in atomics the test thread may read at any time, how many
 * pings it sent, how many went unanswered and the slowest reply.
 */
#include "support/gui_hang_watch.h"

#include <algorithm>

namespace gui {

// The thread starts inside the initializer list. This works only because thread_ is declared after
// the atomics, so they are already initialized.
HangWatch::HangWatch(HWND window)
    : thread_([this, window] {
          using namespace std::chrono;
          while (!stop_) {
              const auto start = steady_clock::now();
              DWORD_PTR reply = 0;
              const bool answered =
                  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &reply) != 0;
              const long long took = duration_cast<milliseconds>(steady_clock::now() - start).count();
              // This check comes before any counting, so a ping that fails because the window was
              // destroyed is not counted as unanswered.
              if (!IsWindow(window)) break;
              ++asked_;
              if (!answered) ++unanswered_;
              slowestMs_ = std::max(slowestMs_.load(), took);
              std::this_thread::sleep_for(milliseconds(50));
          }
      }) {}

HangWatch::~HangWatch() {
    stop_ = true;
    thread_.join();
}

}  // namespace gui
