// The resources linked into the program, read back from this test program, which links the
// same object library: icon group, manifest and version information.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "res_build.h"
#include "resource_ids.h"

namespace {

// Looks in this program's own module; a missing or unlockable resource gives an empty vector,
// which the callers' size checks then catch.
std::vector<std::uint8_t> resource_bytes(LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(nullptr, name, type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
  if (data == nullptr) return {};
  return {data, data + SizeofResource(nullptr, found)};
}

// Little-endian reads through at(), which throws std::out_of_range rather than reading past the
// buffer; u32 of bytes 01 02 03 04 is 0x04030201.
unsigned u16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b.at(at) | (b.at(at + 1) << 8);
}
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return u16(b, at) | (u16(b, at + 2) << 16);
}

// GRPICONDIR: reserved, type, count, then 14-byte entries ending in the RT_ICON id.
TEST(Resources, IconGroupHoldsTheFiveThirtyTwoBitSizes) {
  const auto group = resource_bytes(MAKEINTRESOURCEW(IDI_CORVANTA), RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u) << "no icon group " << IDI_CORVANTA;
  // Type 1 at offset 2 means icons, the count at offset 4 must be 5, and the size must be 6 + 14 ×
  // 5 = 76 bytes.
  EXPECT_EQ(u16(group, 2), 1u);
  ASSERT_EQ(u16(group, 4), 5u);
  ASSERT_EQ(group.size(), 6u + 14u * 5u);
  std::set<int> sizes;
  for (std::size_t e = 6; e < group.size(); e += 14) {
    // A width byte of 0 stands for 256; the next byte is the height, so every icon is square.
    const int size = group[e] == 0 ? 256 : group[e];
    SCOPED_TRACE(std::to_string(size) + " px");
    sizes.insert(size);
    EXPECT_EQ(group[e + 1], group[e]);
    EXPECT_EQ(u16(group, e + 6), 32u) << "bits per pixel";
    // The image itself: a DIB whose header agrees with the group entry.
    const auto image = resource_bytes(MAKEINTRESOURCEW(u16(group, e + 12)), RT_ICON);
    ASSERT_EQ(image.size(), u32(group, e + 8));
    EXPECT_EQ(u32(image, 0), 40u);
    // Only the width is compared, because an icon DIB's height field covers both the color and
    // mask rows.
    EXPECT_EQ(static_cast<int>(u32(image, 4)), size);
    EXPECT_EQ(u16(image, 14), 32u);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 64, 128}));
}

TEST(Resources, IconLoadsAtSmallAndLargeSize) {
  for (int size : {16, 128}) {
    SCOPED_TRACE(std::to_string(size) + " px");
    // Asks for the exact size; the color bitmap must come back at that size with 32 bits per
    // pixel.
    HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                               MAKEINTRESOURCEW(IDI_CORVANTA), IMAGE_ICON, size,
                                               size, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    ASSERT_NE(info.hbmColor, nullptr);
    ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, size);
    EXPECT_EQ(bm.bmHeight, size);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // GetIconInfo creates both bitmaps for the caller, so they are deleted here along with the
    // icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

// Without the manifest's dependency the window classes come from Common Controls 5, whose
// buttons know nothing of command links and their notes. (Wine's version 6 library reports 5.81
// from DllGetVersion, so the version number proves nothing there.)
TEST(Resources, ManifestSelectsCommonControlsSix) {
  const INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&init));
  HWND button = CreateWindowExW(0, L"BUTTON", L"link", WS_POPUP | BS_COMMANDLINK, 0, 0, 200, 50,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(button, nullptr);
  // BCM_SETNOTE succeeds, and the note's length reads back as 4, only when the button class
  // supports command links.
  EXPECT_TRUE(SendMessageW(button, BCM_SETNOTE, 0, reinterpret_cast<LPARAM>(L"note")));
  EXPECT_EQ(SendMessageW(button, BCM_GETNOTELENGTH, 0, 0), 4);
  DestroyWindow(button);
}

TEST(Resources, ManifestDeclaresPerMonitorDpiAwareness) {
  wchar_t value[64] = {};
  SIZE_T written = 0;
  // Flags 0 and a null context read the dpiAwareness setting from the process's default activation
  // context, which the manifest supplies.
  ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr,
                                   L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                   L"dpiAwareness", value, ARRAYSIZE(value), &written));
  // The value lists PerMonitorV2 first with PerMonitor after it as the fallback; the thread must
  // then report per-monitor awareness.
  EXPECT_STREQ(value, L"PerMonitorV2, PerMonitor");
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
}

// Widens each byte to a wchar_t unchanged, which is correct only for ASCII text such as the
// version string.
std::wstring widen(const char* ascii) { return {ascii, ascii + std::strlen(ascii)}; }

// Chinese strings under code page 936 first, then English; each block names the same product
// and version, in its own language.
TEST(Resources, VersionResourceNamesTheProductAndItsVersionInChineseAndEnglish) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));

  struct Translation {
    WORD language, code_page;
  };
  Translation* translations = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translations), &length));
  // Exactly two translations, in the same order as blocks.
  ASSERT_EQ(length, 2 * sizeof(Translation));

  const struct {
    WORD language, code_page;
    std::wstring description;
  } blocks[] = {{0x0804, 936, L"Corvanta 套利机会监视器"},
                {0x0409, 1200, L"Corvanta arbitrage opportunity monitor"}};
  for (std::size_t b = 0; b < std::size(blocks); ++b) {
    const auto& block = blocks[b];
    SCOPED_TRACE("language " + std::to_string(block.language));
    EXPECT_EQ(translations[b].language, block.language);
    EXPECT_EQ(translations[b].code_page, block.code_page);
    wchar_t prefix[64];
    // The key is language then code page as eight hex digits: 0x0804 with 936 gives "080403a8",
    // and 0x0409 with 1200 gives "040904b0".
    swprintf(prefix, ARRAYSIZE(prefix), L"\\StringFileInfo\\%04x%04x\\", block.language,
             block.code_page);

    const struct {
      const wchar_t* key;
      std::wstring expected;
    } cases[] = {{L"ProductName", L"Corvanta"},
                 {L"FileDescription", block.description},
                 {L"ProductVersion", widen(CORVANTA_VERSION_TEXT)},
                 {L"FileVersion", widen(CORVANTA_VERSION_TEXT)},
                 {L"OriginalFilename", L"corvanta.exe"}};
    for (const auto& c : cases) {
      wchar_t* text = nullptr;
      ASSERT_TRUE(VerQueryValueW(info.data(), (std::wstring(prefix) + c.key).c_str(),
                                 reinterpret_cast<void**>(&text), &length))
          << "no " << std::string(c.key, c.key + wcslen(c.key));
      EXPECT_EQ(std::wstring(text), c.expected);
    }
  }

  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // 0xFEEF04BD marks a valid fixed-info block.
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // MS holds major in the high word and minor in the low word; LS holds patch high and zero low,
  // so version 1.2.3 gives 0x00010002 and 0x00030000.
  EXPECT_EQ(fixed->dwFileVersionMS,
            static_cast<DWORD>(MAKELONG(CORVANTA_VERSION_MINOR, CORVANTA_VERSION_MAJOR)));
  EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, CORVANTA_VERSION_PATCH)));
}

}  // namespace
