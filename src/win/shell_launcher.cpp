#include "win/shell_launcher.h"

#include <shellapi.h>

#include <utility>

#include "win/gbk.h"

namespace win {

ShellLauncher::ShellLauncher()
    : execute_([](HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                  const wchar_t* directory, int show) {
          ShellExecuteW(owner, verb, file, parameters, directory, show);
      }) {}

ShellLauncher::ShellLauncher(Execute execute) : execute_(std::move(execute)) {}

void ShellLauncher::OpenAddress(std::string_view address) const {
    const std::wstring file = WideFromGbk(address);
    // An open Internet Explorer window, when there is one, owns whatever the shell shows; the
    // address usually ends up in it.
    const HWND owner = FindWindowW(nullptr, L"Microsoft Internet Explorer");
    execute_(owner, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ShellLauncher::StartProgram(const std::wstring& file, const std::wstring& parameters) const {
    // No verb: the file's default action.
    execute_(nullptr, nullptr, file.c_str(), parameters.c_str(), L"", SW_SHOWMINIMIZED);
}

}  // namespace win
