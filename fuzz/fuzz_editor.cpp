// Fuzzes the whole editor headless with a stream of keys: every byte is a
// key (printable characters as themselves, the others the control and
// extended keys the modes use), so every mode is reached and driven. Whatever
// the keys, the run ends with a status of the harness's table and the
// sanitizers find nothing.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/run_editor.h"
#include "platform/headless/harness.h"
#include "tests/test_host.h"

namespace {

// The keys that are not printable characters, in script notation.
constexpr const char* kNamedKeys[] = {
    "{Enter}", "{Esc}",   "{Tab}", "{BS}",   "{S-Tab}", "{Home}",  "{Up}",  "{PgUp}",
    "{Left}",  "{Right}", "{End}", "{Down}", "{PgDn}",  "{Ins}",   "{Del}", "{F1}",
    "{F2}",    "{F3}",    "{F4}",  "{^O}",   "{chr 0}", "{ext 99}"};

std::string Script(const std::uint8_t* data, std::size_t size) {
  std::string script;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char byte = data[i];
    if (byte >= 32 && byte <= 126 && byte != '{') {
      script += static_cast<char>(byte);
    } else {
      script += kNamedKeys[byte % (sizeof kNamedKeys / sizeof kNamedKeys[0])];
    }
  }
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The shell item runs the user's shell, which must not take fuzzed keys as
  // commands: one that ends at once stands in.
  ::setenv("SHELL", "/bin/false", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zumbrix::testing::TempFolder drive;
  zumbrix::platform::headless::Options options;
  options.keys = Script(data, size);
  options.drive = drive.path();
  options.resources = ZUMBRIX_FUZZ_RESOURCES;
  std::ostringstream errors;
  const int status = zumbrix::platform::headless::RunHeadless(
      options, [](zumbrix::platform::Machine& m) { return zumbrix::RunEditor(m); }, errors);
  if (status != 0 && status != 1) __builtin_trap();
  return 0;
}
