// The desktop shell, as a value handed to whatever opens an address or starts a program. The
// program hands in the real ShellExecuteW; a test hands in a call that records what it was asked.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace win {

class ShellLauncher {
public:
    // ShellExecuteW's arguments; whatever the shell answers is not used.
    using Execute = std::function<void(HWND owner, const wchar_t* verb, const wchar_t* file,
                                       const wchar_t* parameters, const wchar_t* directory, int show)>;

    ShellLauncher();  // the real shell
    explicit ShellLauncher(Execute execute);

    // The shell's "open" verb on address (GBK), in a normal window. Does not wait for the browser.
    void OpenAddress(std::string_view address) const;
    // The file's default action with the given command-line parameters, started minimised.
    void StartProgram(const std::wstring& file, const std::wstring& parameters) const;

private:
    Execute execute_;
};

}  // namespace win
