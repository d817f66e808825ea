// The key script notation of headless runs.
#include <gtest/gtest.h>

#include "platform/headless/script.h"

namespace zumbrix::platform::headless {
namespace {

// Expands each TypeKey step into count copies of its key and passes over steps of other kinds.
// Keep it to scripts with small counts: a repeat of 1000000000 would really build that many
// strings, so the test of huge repeats reads count directly.
std::vector<std::string> KeysOf(const std::vector<Step>& steps) {
  std::vector<std::string> keys;
  for (const Step& s : steps)
    if (const auto* k = std::get_if<TypeKey>(&s)) keys.insert(keys.end(), k->count, k->key);
  return keys;
}

struct KeyCase {
  const char* script;
  std::vector<std::string> keys;
};

TEST(KeyScript, TypesTheKeysOfEachToken) {
  using namespace std::string_literals;
  // The s suffix keeps the leading NUL of an extended key: "\0\x48"s is two characters long, while
  // the plain literal would convert to an empty string. {ext 99} gives NUL and 0x63, which is 99.
  const KeyCase cases[] = {
      {"ab", {"a", "b"}},
      {"a\nb\r\n", {"a", "b"}},
      {" ", {" "}},
      {"{{", {"{"}},
      {"}", {"}"}},
      {"{Enter}{Esc}{Tab}{BS}{Space}", {"\r", "\x1b", "\t", "\b", " "}},
      {"{^A}{^z}", {"\x01", "\x1a"}},
      {"{S-Tab}", {"\0\x0f"s}},
      {"{home}{UP}{PgUp}{Left}{Right}{End}{Down}{PgDn}{Ins}{Del}",
       {"\0\x47"s, "\0\x48"s, "\0\x49"s, "\0\x4b"s, "\0\x4d"s, "\0\x4f"s, "\0\x50"s, "\0\x51"s,
        "\0\x52"s, "\0\x53"s}},
      {"{F1}{f10}", {"\0\x3b"s, "\0\x44"s}},
      {"{chr 200}{chr 0}", {"\xc8", "\0"s}},
      {"{ext 99}", {"\0\x63"s}},
      {"{6*3}", {"6", "6", "6"}},
      {"{Up*2}", {"\0\x48"s, "\0\x48"s}},
      {"{chr 65*2}", {"A", "A"}},
      {"{**2}", {"*", "*"}},
      {"{x*0}", {}},
      {"{# a comment }x", {"x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysOf(ParseScript(c.script)), c.keys) << c.script;
}

TEST(KeyScript, ARepeatIsOneStepWhateverItsCount) {
  const struct {
    const char* script;
    // 18446744073709551615 is the largest value 64 bits hold; one more is among the faults further
    // down.
    std::uint64_t count;
  } cases[] = {
      {"{x*1000000000}", 1000000000},
      {"{Up*18446744073709551615}", 18446744073709551615u},
      {"{chr 65* 7 }", 7},
  };
  for (const auto& c : cases) {
    const auto steps = ParseScript(c.script);
    // An ASSERT, because the next line indexes steps[0], which must exist.
    ASSERT_EQ(steps.size(), 1u) << c.script;
    EXPECT_EQ(std::get<TypeKey>(steps[0]).count, c.count) << c.script;
  }
  // A typed-ahead repeat keeps only what the buffer can hold.
  std::vector<std::string> fifteen{"b"};
  // One b and 14 a's make 15 keys, so the huge repeat is cut short and the c after it is dropped.
  fifteen.insert(fifteen.end(), 14, "a");
  EXPECT_EQ(std::get<TypeAhead>(ParseScript("{ahead b{a*1000000000000}c}")[0]).keys, fifteen);
}

TEST(KeyScript, ReadsDirectives) {
  const auto steps = ParseScript("{ahead ab{Up}}{wait 18.2}{shot a.png}{mem m.bin}{text t.txt}");
  ASSERT_EQ(steps.size(), 5u);
  using namespace std::string_literals;
  EXPECT_EQ(std::get<TypeAhead>(steps[0]).keys, (std::vector<std::string>{"a", "b", "\0\x48"s}));
  EXPECT_DOUBLE_EQ(std::get<WaitTicks>(steps[1]).ticks, 18.2);
  EXPECT_EQ(std::get<Shot>(steps[2]).file, "a.png");
  EXPECT_EQ(std::get<MemoryDump>(steps[3]).file, "m.bin");
  EXPECT_EQ(std::get<TextDump>(steps[4]).file, "t.txt");
  // The first space ends the word ahead; the second is itself a key.
  EXPECT_EQ(std::get<TypeAhead>(ParseScript("{ahead  }")[0]).keys, (std::vector<std::string>{" "}));
  // Waits from none to the longest tone.
  std::vector<double> waits;
  // The range-for keeps the returned vector alive for the whole loop, so s stays valid.
  for (const Step& s : ParseScript("{wait 0}{wait 0.5}{wait 65535}"))
    waits.push_back(std::get<WaitTicks>(s).ticks);
  EXPECT_EQ(waits, (std::vector<double>{0, 0.5, 65535}));
}

struct BadCase {
  const char* script;
  // Counted in bytes from 0, at the start of the innermost faulty token: in "{ahead {wait 1}}" the
  // inner brace is at 7, but an unclosed {ahead is reported at its own brace, 0.
  std::size_t position;
};

TEST(KeyScript, NamesThePositionOfAFault) {
  const BadCase cases[] = {
      {"ab{Nope}", 2},
      {"{Enter", 0},
      {"x{chr 256}", 1},
      {"{ext -1}", 0},
      {"a\tb", 1},
      {"{wait}", 0},
      {"{shot }", 0},
      {"{ahead {wait 1}}", 7},
      {"{ahead ab", 0},
      {"{a*x}", 0},
      {"{ab}", 0},
      {"\xc3\xa9", 0},
      // Counts past 64 bits, at the top level and typed ahead.
      {"x{a*18446744073709551616}", 1},
      {"{ahead {a*99999999999999999999}}", 7},
      // Waits that are not a finite number of ticks in range.
      {"{wait inf}", 0},
      {"a{wait nan}", 1},
      {"{wait 1e300}", 0},
      {"{wait -1}", 0},
      {"{wait 65535.5}", 0},
      {"{wait 1e400}", 0},
      {"{wait 0x10}", 0},
  };
  for (const auto& c : cases) {
    try {
      ParseScript(c.script);
      // Reached only if ParseScript returns without throwing; the failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted " << c.script;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.position, c.position) << c.script;
    }
  }
  EXPECT_EQ(DescribePosition("ab\ncd", 4), "position 5 (line 2, column 2)");
}

}  // namespace
}  // namespace zumbrix::platform::headless
