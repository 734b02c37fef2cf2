// The literal re-encoder: which literals it rewrites, into which bytes, and what it leaves alone.
// Inputs are u8 literals because this file itself is compiled with GBK narrow literals.
#include "gbk_literals.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Copies the UTF-8 code units byte for byte, so each input is UTF-8 whatever narrow charset this
// file is compiled with.
std::string U8(std::u8string_view text) { return {text.begin(), text.end()}; }

using gbk_literals::EncodeNarrowLiterals;

TEST(GbkLiterals, RewritesOrdinaryLiteralsAndLeavesEverythingElse) {
  // Each case holds a name, the source to encode and the exact text expected. The name is printed
  // when a case fails, so one failing input does not hide the others.
  const struct {
    const char* name;
    std::string source;
    std::string expected;
  } cases[] = {
      {"string literal", U8(u8R"(f("利润:");)"), R"(f("\300\373\310\363:");)"},
      {"character literal", U8(u8R"(c = '中';)"), R"(c = '\326\320';)"},
      {"escapes around the text stay", U8(u8R"("\"中\\" "\x41中")"), R"("\"\326\320\\" "\x41\326\320")"},
      {"a digit after the text cannot join the escape", U8(u8R"("中1")"), R"("\326\3201")"},
      {"outside GBK: GB18030's four bytes", U8(u8R"("µs")"), R"("\201\060\205\070s")"},
      {"comments untouched", U8(u8"// \"中\"\n/* '中' */ x"), U8(u8"// \"中\"\n/* '中' */ x")},
      {"wide and UTF literals untouched", U8(u8R"t(L"中" u"中" U'中' u8"中" LR"(中)")t"),
       U8(u8R"t(L"中" u"中" U'中' u8"中" LR"(中)")t")},
      {"identifiers untouched", U8(u8R"(时钟1 = "文";)"), U8(u8R"(时钟1 = "\316\304";)")},
      {"digit separators are not quotes", U8(u8R"(n = 1'000'000; s = "中";)"),
       R"(n = 1'000'000; s = "\326\320";)"},
      {"an apostrophe in a directive ends at its line", U8(u8"#error don't\ns = \"中\";"),
       "#error don't\ns = \"\\326\\320\";"},
      {"raw literal becomes an ordinary one, line for line", U8(u8"R\"x(中\"\\\n\tb)x\" ;"),
       "\"\\326\\320\\\"\\\\\\n\"\n\"\\tb\" ;"},
      {"ASCII raw literal untouched", R"t(R"(a\b)")t", R"t(R"(a\b)")t"},
      {"nothing to do: the same text", "int main() { return '\\0' + 0x1'0; }",
       "int main() { return '\\0' + 0x1'0; }"},
  };
  // Every case runs even after one fails, because EXPECT_EQ does not stop the loop.
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeNarrowLiterals(c.source), c.expected) << c.name;
  }
}

TEST(GbkLiterals, InvalidUtf8InALiteralNamesItsLine) {
  try {
    EncodeNarrowLiterals("a\nb\n\"\xFF\"\n");
    FAIL() << "no error";
  } catch (const gbk_literals::EncodeError& e) {
    // Only EncodeError is caught, so any other exception fails the test.
    EXPECT_EQ(e.line, 3);
  }
}

}  // namespace
