// Rewrites C++ source so that clang, which stores narrow literals only as UTF-8, stores the same
// GBK bytes that GCC stores with -fexec-charset=GB18030: every non-ASCII character inside an
// ordinary (unprefixed) string or character literal becomes octal escapes of its GB18030 bytes.
// Comments, identifiers and prefixed literals (L, u, U, u8) are left as they are.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace gbk_literals {

struct EncodeError : std::runtime_error {
  EncodeError(int line, const std::string& what)
      : std::runtime_error(what), line(line) {}
  int line;
};

// The source with its ordinary literals re-encoded; the same number of lines, so diagnostics
// still point at the right line. Throws EncodeError on invalid UTF-8 inside such a literal.
std::string EncodeNarrowLiterals(std::string_view source);

}  // namespace gbk_literals
