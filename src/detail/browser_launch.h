// What the dropped browser is started with. The page addresses come from the data server over
// plain HTTP, so a tampered link map must not be able to put switches on the browser's command
// line (some browsers take switches that start other programs) or reach cmd.exe through a batch
// file. Yet every address a browser would open should reach it: the link map keeps blanks around
// its addresses, and paths and queries may hold Chinese. An address that cannot be made safe is
// treated like one not resolved: the browser starts with an empty command line.
#pragma once

#include <optional>
#include <string_view>

#include "text/text.h"

inline constexpr std::size_t MaxBrowserAddressLength = 2048;

// The address as the browser gets it: ASCII and full-width blanks around it trimmed, blanks and
// double quotes inside percent-encoded, every other character (Chinese included) kept. Nothing
// when it is not an absolute http or https address (scheme in any case) with a host, holds a
// control byte, a backslash or a broken GBK character, or ends up longer than
// MaxBrowserAddressLength bytes.
std::optional<Text> BrowserAddress(std::string_view address);

// The argument in double quotes, escaped so that the Windows command-line parser
// (CommandLineToArgvW, the C runtime) gives back exactly this one argument. A GBK lead byte is
// kept together with its trail byte, so a trail byte 0x5C is not taken for a backslash.
Text QuoteCommandLineArgument(std::string_view argument);

// A batch or command file, which cmd.exe runs by re-parsing its command line. Windows ignores
// trailing dots and blanks in a file name, so "x.bat. " counts too.
bool IsBatchFile(std::string_view path);

// The parameters to hand the shell when it starts browserPath on address: BrowserAddress as one
// quoted argument, or the empty text when there is none or the file is a batch file.
Text BrowserParameters(std::string_view browserPath, std::string_view address);
