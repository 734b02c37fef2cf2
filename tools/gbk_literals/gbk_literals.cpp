#include "gbk_literals.h"

#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace gbk_literals {
namespace {

bool IsIdentifierByte(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// GB18030 agrees with GBK on every GBK character and, like GCC's conversion, encodes the rest.
std::string ToGb18030(std::string_view utf8, int line) {
  using Handle = std::unique_ptr<void, int (*)(iconv_t)>;
  Handle cd(iconv_open("GB18030", "UTF-8"), iconv_close);
  if (cd.get() == reinterpret_cast<iconv_t>(-1)) throw EncodeError(line, "iconv has no GB18030");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  if (iconv(cd.get(), &in, &in_left, &to, &to_left) == static_cast<std::size_t>(-1))
    throw EncodeError(line, "invalid UTF-8 in a narrow literal");
  out.resize(out.size() - to_left);
  return out;
}

void AppendOctal(std::string& out, std::string_view bytes) {
  char escape[5];
  for (unsigned char b : bytes) {
    // Always three digits, so a digit that follows cannot join the escape.
    std::snprintf(escape, sizeof escape, "\\%03o", b);
    out += escape;
  }
}

class Encoder {
 public:
  explicit Encoder(std::string_view source) : s_(source) {}

  std::string Run() {
    while (i_ < s_.size()) {
      const unsigned char c = s_[i_];
      if (c == '/' && Next() == '/') {
        CopyLineComment();
      } else if (c == '/' && Next() == '*') {
        CopyUntil("*/", i_ + 2);
      } else if (c == '"' || c == '\'') {
        Literal(i_, false);
      } else if (std::isdigit(c) || (c == '.' && std::isdigit(static_cast<unsigned char>(Next())))) {
        CopyNumber();
      } else if (IsIdentifierByte(c)) {
        Identifier();
      } else {
        Copy(1);
      }
    }
    return std::move(out_);
  }

 private:
  char Next() const { return i_ + 1 < s_.size() ? s_[i_ + 1] : '\0'; }

  void Copy(std::size_t n) {
    for (std::size_t k = 0; k < n && i_ < s_.size(); ++k, ++i_) {
      if (s_[i_] == '\n') ++line_;
      out_ += s_[i_];
    }
  }

  void CopyUntil(std::string_view end, std::size_t from) {
    const std::size_t at = s_.find(end, from);
    Copy(at == std::string_view::npos ? s_.size() - i_ : at + end.size() - i_);
  }

  // A line comment goes on past a backslash at the end of its line.
  void CopyLineComment() {
    std::size_t at = i_;
    while (at < s_.size() && !(s_[at] == '\n' && s_[at - 1] != '\\')) ++at;
    Copy(at - i_);
  }

  // pp-number: digit separators (1'000) are not character literals.
  void CopyNumber() {
    std::size_t at = i_ + 1;
    while (at < s_.size()) {
      const unsigned char c = s_[at];
      if ((c == '+' || c == '-') && std::string_view("eEpP").find(s_[at - 1]) != std::string_view::npos) {
        ++at;
      } else if (c == '\'' && at + 1 < s_.size() && IsIdentifierByte(s_[at + 1])) {
        at += 2;
      } else if (std::isalnum(c) || c == '_' || c == '.') {
        ++at;
      } else {
        break;
      }
    }
    Copy(at - i_);
  }

  void Identifier() {
    const std::size_t start = i_;
    std::size_t at = i_;
    while (at < s_.size() && IsIdentifierByte(s_[at])) ++at;
    const std::string_view word = s_.substr(start, at - start);
    const char quote = at < s_.size() ? s_[at] : '\0';
    if (quote != '"' && quote != '\'') {
      Copy(at - i_);
      return;
    }
    if (word == "R" && quote == '"') {
      RawLiteral(at);
    } else if (word == "L" || word == "u" || word == "U" || word == "u8") {
      // Wide and UTF literals are not narrow: copy them whole, escapes and all.
      Copy(at - i_);
      Literal(at, true);
    } else if ((word == "LR" || word == "uR" || word == "UR" || word == "u8R") && quote == '"') {
      Copy(at - i_);
      CopyRaw();
    } else {
      Copy(at - i_);  // a macro or keyword before a literal, e.g. operator""
    }
  }

  // An ordinary or prefixed literal whose opening quote is at quote_at. An unterminated one
  // (an apostrophe in #error text, say) is copied as it stands.
  void Literal(std::size_t quote_at, bool verbatim) {
    const char quote = s_[quote_at];
    std::size_t at = quote_at + 1;
    bool non_ascii = false;
    while (at < s_.size() && s_[at] != quote && s_[at] != '\n') {
      if (s_[at] == '\\' && at + 1 < s_.size()) ++at;
      non_ascii |= static_cast<unsigned char>(s_[at]) >= 0x80;
      ++at;
    }
    if (at >= s_.size() || s_[at] != quote || verbatim || !non_ascii) {
      Copy(at + 1 - i_);
      return;
    }
    out_ += quote;
    ++i_;
    while (i_ < at) {
      if (s_[i_] == '\\') {
        Copy(2);
      } else if (static_cast<unsigned char>(s_[i_]) >= 0x80) {
        std::size_t end = i_;
        while (end < at && static_cast<unsigned char>(s_[end]) >= 0x80) ++end;
        AppendOctal(out_, ToGb18030(s_.substr(i_, end - i_), line_));
        i_ = end;
      } else {
        Copy(1);
      }
    }
    Copy(1);  // closing quote
  }

  // R"delim( ... )delim": escapes mean nothing inside, so one holding non-ASCII text becomes an
  // ordinary literal, one line of it per source line, joined by concatenation.
  void RawLiteral(std::size_t quote_at) {
    const std::size_t open = s_.find('(', quote_at);
    if (open == std::string_view::npos) {
      Copy(quote_at - i_);
      return;
    }
    const std::string close = ")" + std::string(s_.substr(quote_at + 1, open - quote_at - 1)) + "\"";
    const std::size_t end = s_.find(close, open + 1);
    if (end == std::string_view::npos) {
      Copy(s_.size() - i_);
      return;
    }
    const std::string_view body = s_.substr(open + 1, end - open - 1);
    bool non_ascii = false;
    for (unsigned char c : body) non_ascii |= c >= 0x80;
    if (!non_ascii) {
      Copy(end + close.size() - i_);
      return;
    }
    out_ += '"';
    for (std::size_t k = 0; k < body.size();) {
      const unsigned char c = body[k];
      if (c >= 0x80) {
        std::size_t stop = k;
        while (stop < body.size() && static_cast<unsigned char>(body[stop]) >= 0x80) ++stop;
        AppendOctal(out_, ToGb18030(body.substr(k, stop - k), line_));
        k = stop;
        continue;
      }
      if (c == '\n') {
        out_ += "\\n\"\n\"";
        ++line_;
      } else if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += static_cast<char>(c);
      } else if (c == '\t') {
        out_ += "\\t";
      } else {
        out_ += static_cast<char>(c);
      }
      ++k;
    }
    out_ += '"';
    i_ = end + close.size();
  }

  void CopyRaw() {
    const std::size_t open = s_.find('(', i_);
    if (open == std::string_view::npos) return;
    const std::string close = ")" + std::string(s_.substr(i_ + 1, open - i_ - 1)) + "\"";
    CopyUntil(close, open + 1);
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int line_ = 1;
  std::string out_;
};

}  // namespace

std::string EncodeNarrowLiterals(std::string_view source) { return Encoder(source).Run(); }

}  // namespace gbk_literals
