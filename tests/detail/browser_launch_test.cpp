/*
 * Tests the pure helpers that turn a stored address into browser start parameters. BrowserAddress
 * trims ASCII and full-width blanks around the address, encodes blanks and quotes inside it, and
 * accepts only http or https addresses that have a host. It refuses control bytes, backslashes,
 * broken GBK, flag-like text and anything over MaxBrowserAddressLength once encoded.
 * QuoteCommandLineArgument wraps one argument in quotes, treating GBK characters as whole
 * characters. BrowserParameters joins the two steps, and gives an empty result whenever the
 * address is refused or the browser path is a batch or command file, as IsBatchFile reports it.
 */
#include "detail/browser_launch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(BrowserAddress, OpensEveryAddressABrowserWouldOpen) {
    // The 17-character prefix plus MaxBrowserAddressLength - 17 fills makes exactly
    // MaxBrowserAddressLength bytes, the longest address still accepted.
    const std::string longest = "http://a.example/" + std::string(MaxBrowserAddressLength - 17, 'x');
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"http://www.bet365.com/", "http://www.bet365.com/"},
        {"https://sports.example.com/zh-cn/odds?id=7&lang=zh", "https://sports.example.com/zh-cn/odds?id=7&lang=zh"},
        {"HTTP://EXAMPLE.COM", "HTTP://EXAMPLE.COM"},
        {"hTtPs://example.com:8080/a/b", "hTtPs://example.com:8080/a/b"},
        {"http://127.0.0.1/", "http://127.0.0.1/"},
        {"http://example.com/%E4%B8%AD?a=1&b=2|c^d'e", "http://example.com/%E4%B8%AD?a=1&b=2|c^d'e"},
        {"http://user@example.com/#frag", "http://user@example.com/#frag"},
        {longest, longest},
        // Blanks around it, as the link map keeps them, ASCII or full-width.
        {" http://example.com/", "http://example.com/"},
        {"http://example.com/  ", "http://example.com/"},
        {"　 http://example.com/a 　", "http://example.com/a"},
        // Chinese passes as the same characters; a full-width blank inside is a character too.
        {"http://例子.中国/足球?队=主队", "http://例子.中国/足球?队=主队"},
        {"http://example.com/a　b", "http://example.com/a　b"},
        {"  http://example.com/足球 比赛?x=\"主\"　", "http://example.com/足球%20比赛?x=%22主%22"},
        // Blanks and quotes inside are encoded: whatever follows stays inside the one argument.
        {"http://x.example/ --gpu-launcher=calc.exe", "http://x.example/%20--gpu-launcher=calc.exe"},
        {"http://x.example/\" --renderer-cmd-prefix=calc.exe \"",
         "http://x.example/%22%20--renderer-cmd-prefix=calc.exe%20%22"},
    };
    // ASSERT stops the loop at the first refused address, so a refusal reports only that one case.
    for (const auto& c : cases) {
        const std::optional<Text> opened = BrowserAddress(c.in);
        ASSERT_TRUE(opened.has_value()) << c.in;
        EXPECT_EQ(*opened, c.out) << c.in;
    }
}

TEST(BrowserAddress, RefusesWhatIsNoWebAddressOrCouldBreakOut) {
    // The prefix plus MaxBrowserAddressLength - 16 is one byte over the limit. For tooLongEncoded,
    // 17 + (MaxBrowserAddressLength - 19) + 2 is exactly the limit as typed, but the blank grows
    // to %20 and makes it two bytes over.
    const std::string tooLong = "http://a.example/" + std::string(MaxBrowserAddressLength - 16, 'x');
    // Blanks count three bytes once encoded.
    const std::string tooLongEncoded = "http://a.example/" + std::string(MaxBrowserAddressLength - 19, 'x') + " y";
    // The explicit length 19 keeps the embedded NUL and the x after it. Built from the literal
    // alone, the string would end at the NUL and hold a valid address.
    const std::string withZero("http://a.example/\0x", 19);
    const std::string cases[] = {
        "",
        "--gpu-launcher=calc.exe",
        "--GPU-LAUNCHER=calc.exe",
        "/renderer-cmd-prefix=calc.exe",
        "-Utility-Cmd-Prefix=calc.exe",
        " --gpu-launcher=calc.exe http://x.example/",
        // Control bytes and backslashes.
        "http://x.example/\t--gpu-launcher=calc.exe",
        "http://x.example/\\\" --utility-cmd-prefix=calc.exe",
        "http://x.example/\\",
        "http://x.example/\r\n--gpu-launcher=calc.exe",
        "http://x.example/\x7f",
        "http://x.example/\x1b",
        "\thttp://x.example/",
        withZero,
        // Broken GBK: a lead byte without its trail, a byte that is no character.
        "http://x.example/\x81",
        "http://x.example/\xff",
        // No web address, or no host.
        "javascript:alert(1)",
        "JavaScript://example.com/%0aalert(1)",
        "file:///C:/Windows/System32/calc.exe",
        "\\\\attacker.example\\share\\x.exe",
        "//attacker.example/share",
        "C:\\Windows\\System32\\calc.exe",
        "calc.exe",
        "http:example.com",
        "http:/example.com",
        "http://",
        "  http://  ",
        "　http://　",
        "http:// /x",
        "http://　/x",
        "http:///etc/passwd",
        "http://?q",
        "https//example.com",
        "ftp://example.com/",
        "httpx://example.com/",
        "　",
        tooLong,
        tooLongEncoded,
    };
    for (const std::string& address : cases) EXPECT_FALSE(BrowserAddress(address).has_value()) << address;
}

// Only backslashes that come before a quote, or before the closing quote, are doubled. Each quote
// gets one backslash of its own. For example, a\" becomes "a\\\"", while a\b and a\\b pass
// unchanged inside the quotes.
TEST(QuoteCommandLineArgument, EscapesQuotesAndTheBackslashesBeforeThem) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", R"("")"},
        {"http://a.example/", R"("http://a.example/")"},
        {"a b\tc", "\"a b\tc\""},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(a\b)", R"("a\b")"},
        {R"(a\\b)", R"("a\\b")"},
        {R"(a\")", R"("a\\\"")"},
        {R"(a\\")", R"("a\\\\\"")"},
        {R"(dir\)", R"("dir\\")"},
        {R"(dir\\)", R"("dir\\\\")"},
        {R"(" --gpu-launcher=x ")", R"("\" --gpu-launcher=x \"")"},
        // A GBK character whose trail byte is 0x5C stays one character, not a backslash.
        {"\x81\x5c\"", "\"\x81\x5c\\\"\""},
        {"\x81\x5c", "\"\x81\x5c\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteCommandLineArgument(c.in), c.out) << c.in;
}

TEST(IsBatchFile, MatchesBatchAndCommandFilesHoweverSpelled) {
    const char* const batch[] = {
        "C:\\x\\run.bat", "C:\\x\\RUN.BAT", "run.Cmd", "run.bat.", "run.bat...", "run.cmd ",
        "run.bat . .", "C:\\x y\\run.bat\r\n", ".bat",
    };
    const char* const notBatch[] = {
        "", "C:\\Program Files\\Browser\\browser.exe", "C:\\x\\run.bat.exe", "C:\\x\\bat",
        "C:\\x\\runbat", "C:\\x\\run.lnk", "C:\\x\\run.ba", "C:\\x\\run.cmdx", "C:\\x.bat\\browser.exe",
    };
    for (const char* path : batch) EXPECT_TRUE(IsBatchFile(path)) << path;
    for (const char* path : notBatch) EXPECT_FALSE(IsBatchFile(path)) << path;
}

// A batch or command browser gets no parameters even for a valid address, as the last two cases
// show.
TEST(BrowserParameters, QuotedSafeAddressOrNothing) {
    const char* browser = "C:\\Program Files\\Browser\\browser.exe";
    EXPECT_EQ(BrowserParameters(browser, "http://a.example/x?y=1&z=%41"), "\"http://a.example/x?y=1&z=%41\"");
    EXPECT_EQ(BrowserParameters(browser, "HTTPS://A.EXAMPLE"), "\"HTTPS://A.EXAMPLE\"");
    EXPECT_EQ(BrowserParameters(browser, ""), "");
    EXPECT_EQ(BrowserParameters(browser, "--gpu-launcher=calc.exe"), "");
    EXPECT_EQ(BrowserParameters(browser, "http://a.example/ --gpu-launcher=calc.exe"),
              "\"http://a.example/%20--gpu-launcher=calc.exe\"");
    EXPECT_EQ(BrowserParameters(browser, " http://a.example/足球 "), "\"http://a.example/足球\"");
    EXPECT_EQ(BrowserParameters(browser, "http://a.example/\\"), "");
    EXPECT_EQ(BrowserParameters("C:\\x\\open.bat", "http://a.example/"), "");
    EXPECT_EQ(BrowserParameters("C:\\x\\open.CMD. ", "http://a.example/&calc"), "");
}

}  // namespace
