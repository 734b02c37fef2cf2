/*
 * Implements the recording launcher: each call is appended to the owning RecordingShell's list,
 * with null strings stored as "(null)" so that calls compare by value. PrintTo lets gtest show a
 * ShellCall readably in a failed expectation.
 */
#include "recording_shell.h"

namespace testing_support {
namespace {

std::wstring Given(const wchar_t* text) { return text ? text : L"(null)"; }

// Enough to read a failure: ASCII as it is, anything else as '?'.
std::string Ascii(const std::wstring& wide) {
    std::string out;
    // One '?' per wide character, so GBK or other non-ASCII text keeps its length; for example,
    // L"é1" prints "?1".
    for (wchar_t c : wide) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

void PrintTo(const ShellCall& call, std::ostream* out) {
    *out << "{owner " << call.owner << ", verb " << Ascii(call.verb) << ", file " << Ascii(call.file)
         << ", parameters " << Ascii(call.parameters) << ", directory " << Ascii(call.directory)
         << ", show " << call.show << "}";
}

win::ShellLauncher RecordingShell::Launcher() {
    return win::ShellLauncher([this](HWND owner, const wchar_t* verb, const wchar_t* file,
                                     const wchar_t* parameters, const wchar_t* directory, int show) {
        // Only the lambda captures this, so a copy of the launcher is tied to this object's
        // lifetime.
        calls_.push_back({owner, Given(verb), Given(file), Given(parameters), Given(directory), show});
    });
}

}  // namespace testing_support
