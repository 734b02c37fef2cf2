// A shell launcher for tests: every call it gets is kept, with ShellExecuteW's arguments, and
// nothing reaches the real shell.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "win/shell_launcher.h"

namespace testing_support {

struct ShellCall {
    HWND owner = nullptr;
    std::wstring verb, file, parameters, directory;  // "(null)" for a null pointer
    int show = -1;
    bool operator==(const ShellCall&) const = default;
};
void PrintTo(const ShellCall& call, std::ostream* out);

class RecordingShell {
public:
    // A launcher that records into this object, which must outlive it.
    win::ShellLauncher Launcher();
    const std::vector<ShellCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

private:
    std::vector<ShellCall> calls_;
};

}  // namespace testing_support
