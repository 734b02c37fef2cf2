// Work that may take long (a fetch from a slow server), run off the window thread while the window
// thread waits for it without ever hanging: windows keep painting and answering the system, but
// take no input, as while a task-modal message box is up.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "win/handles.h"

namespace win {

enum class WaitEnd {
    Done,       // the work has ended
    Abandoned,  // the window the wait was for is gone, or the program is to end
};

// Waits on the window thread until `done` is signalled. Meanwhile sent messages and posted ones
// for painting and the system are handled; mouse and key input aimed at the program's windows is
// dropped; the program's timers and private messages stay queued until the wait is over. Ends
// early when `owner` is destroyed or WM_QUIT arrives (which is posted again for the loop above).
WaitEnd WaitWithoutInput(HWND owner, HANDLE done);

// Runs work on a thread of its own and returns its result once it has ended; nothing when the
// wait was abandoned (the work then finishes on its own, and its result is dropped).
template <class Result>
std::optional<Result> RunWithoutInput(HWND owner, std::function<Result()> work) {
    struct Job {
        UniqueHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        Result result{};
    };
    auto job = std::make_shared<Job>();
    if (!job->done) return std::nullopt;
    try {
        std::thread([job, work = std::move(work)] {
            job->result = work();
            SetEvent(job->done.get());
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    if (WaitWithoutInput(owner, job->done.get()) != WaitEnd::Done) return std::nullopt;
    return std::move(job->result);
}

}  // namespace win
