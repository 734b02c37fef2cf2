// gbk_literals --root <source dir> --out <dir> <source files...>
// Writes, under <dir>, a copy of each file whose ordinary literals hold non-ASCII text, with
// those literals re-encoded (see gbk_literals.h), and <dir>/overlay.yaml, a clang file-system
// overlay that makes the compiler read each copy in place of its original. Files are rewritten
// only when their text changes.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gbk_literals.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteIfChanged(const fs::path& path, const std::string& text) {
  if (fs::exists(path) && ReadFile(path) == text) return true;
  fs::create_directories(path.parent_path());
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    if (!out) return false;
  }
  fs::rename(temporary, path);
  return true;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
  fs::path root, out;
  std::vector<fs::path> files;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--root" && a + 1 < argc) {
      root = fs::absolute(argv[++a]);
    } else if (arg == "--out" && a + 1 < argc) {
      out = fs::absolute(argv[++a]);
    } else {
      files.push_back(fs::absolute(arg));
    }
  }
  if (root.empty() || out.empty()) {
    std::cerr << "usage: gbk_literals --root <source dir> --out <dir> <source files...>\n";
    return 2;
  }

  std::ostringstream overlay;
  overlay << "{\n  'version': 0,\n  'case-sensitive': 'true',\n  'use-external-names': false,\n"
          << "  'roots': [\n";
  int copies = 0;
  for (const fs::path& file : files) {
    const std::string text = ReadFile(file);
    std::string encoded;
    try {
      encoded = gbk_literals::EncodeNarrowLiterals(text);
    } catch (const gbk_literals::EncodeError& e) {
      std::cerr << file.string() << ":" << e.line << ": " << e.what() << "\n";
      return 1;
    }
    if (encoded == text) continue;
    const fs::path copy = out / file.lexically_relative(root);
    if (!WriteIfChanged(copy, encoded)) {
      std::cerr << "gbk_literals: cannot write " << copy.string() << "\n";
      return 1;
    }
    overlay << (copies++ ? ",\n" : "") << "    { 'type': 'file', 'name': " << Quoted(file.string())
            << ", 'external-contents': " << Quoted(copy.string()) << " }";
  }
  overlay << "\n  ]\n}\n";
  if (!WriteIfChanged(out / "overlay.yaml", overlay.str())) {
    std::cerr << "gbk_literals: cannot write the overlay\n";
    return 1;
  }
  std::cout << "gbk_literals: " << copies << " of " << files.size()
            << " files hold non-ASCII narrow literals\n";
  return 0;
}
