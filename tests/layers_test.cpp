// The layers, read from the source tree: the program's folders and the
// services' public headers reach no header of the platform, not even through
// another header. Only the services' own sources and their *_internal.h
// headers may.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace zumbrix::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = ZUMBRIX_SOURCE_DIR;

// The files of the tree a file includes, by their paths from the top of the
// tree (as every include of the project is written).
std::vector<std::string> Includes(const std::string& file) {
  static const std::regex include(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
  std::vector<std::string> found;
  std::ifstream in(kSource / file);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, include) && fs::is_regular_file(kSource / m[1].str()))
      found.push_back(m[1].str());
  }
  return found;
}

// The first platform header `file` reaches, with the chain of includes that
// leads to it ("hub/x.h -> services/y.h -> platform/pc/machine.h"); empty
// when it reaches none.
std::string PlatformChain(const std::string& file) {
  std::map<std::string, std::string> via{{file, ""}};
  std::vector<std::string> pending{file};
  while (!pending.empty()) {
    const std::string at = pending.back();
    pending.pop_back();
    for (const std::string& next : Includes(at)) {
      if (via.contains(next)) continue;
      via[next] = at;
      if (next.starts_with("platform/")) {
        std::string chain = next;
        for (std::string step = at; !step.empty(); step = via[step]) chain = step + " -> " + chain;
        return chain;
      }
      pending.push_back(next);
    }
  }
  return {};
}

// The files that must stay clear of the platform: every source of the
// program's folders, and the services' headers but their *_internal.h.
std::vector<std::string> AboveThePlatform() {
  std::vector<std::string> files;
  const auto add = [&](const fs::path& path) {
    const std::string ext = path.extension().string();
    if (ext == ".h" || ext == ".cpp") files.push_back(fs::relative(path, kSource).string());
  };
  for (const char* folder : {"hub", "draw", "cad", "text", "pictures", "utilities"})
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) add(entry.path());
  for (const auto& entry : fs::directory_iterator(kSource / "services"))
    if (entry.path().extension() == ".h" && !entry.path().stem().string().ends_with("_internal"))
      add(entry.path());
  return files;
}

TEST(Layers, TheProgramAndTheServicesPublicHeadersReachNoPlatformHeader) {
  // The check reads the real tree: the program's folders are there, and
  // the services' own sources are seen to reach the platform.
  const std::vector<std::string> files = AboveThePlatform();
  ASSERT_GT(files.size(), 20u);
  ASSERT_NE(std::find(files.begin(), files.end(), "services/services.h"), files.end());
  ASSERT_NE(PlatformChain("services/text.cpp"), "");
  for (const std::string& file : files) EXPECT_EQ(PlatformChain(file), "") << file;
}

}  // namespace
}  // namespace zumbrix::testing
