// SPDX-License-Identifier: GPL-2.0-or-later
// The build-time address settings: values that do not fit their place in the
// notice box stop the configuration with a message naming the setting.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs the settings script in a separate cmake process and judges it by its exit status and by
// what it prints. Each test starts from the defaults in Values, which are accepted, and changes
// the fields it is about, so a failure can be put down to those. Check quotes the values for the
// shell, collects both output streams and flattens the white space before the tests search the
// text. Tests are skipped where cmake cannot be run.
struct Values {
  std::string name = "Q. Xaver";
  std::string street = "Lindenstrasse 12a";
  std::string town = "D-12345 Musterstadt";
  std::string phone1 = "0123/45678";
  std::string phone2 = "0171/98765";
};

struct Outcome {
  // The value from pclose, which is a wait status and not the plain exit code, or -1 if no process
  // was started. The tests only compare it with zero.
  int status;
  std::string output;
};

// Inside single quotes the shell takes everything literally except the quote itself, which has to
// be closed, escaped and reopened: a'b becomes 'a'\''b'. Blanks, double quotes and backslashes in
// the values depend on this.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs umzug/settings.cmake in CMake's script mode on the values.
Outcome Check(const Values& v) {
  // The definitions have to come before -P, or the script would not see them. The redirection is
  // needed because popen reads standard output only, while CMake prints errors to standard error.
  const std::string command =
      "cmake -DUMZUG_NAME=" + Quoted(v.name) + " -DUMZUG_STREET=" + Quoted(v.street) +
      " -DUMZUG_TOWN=" + Quoted(v.town) + " -DUMZUG_PHONE1=" + Quoted(v.phone1) +
      " -DUMZUG_PHONE2=" + Quoted(v.phone2) + " -P " +
      Quoted(std::string(TU_SOURCE_DIR) + "/umzug/settings.cmake") + " 2>&1";
  Outcome out{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  // A longer line arrives in several pieces, which are simply joined.
  std::array<char, 512> buffer;
  while (fgets(buffer.data(), int(buffer.size()), pipe) != nullptr) out.output += buffer.data();
  out.status = pclose(pipe);
  // CMake wraps its messages; the tests look for phrases, so runs of white
  // space become single blanks.
  std::string flat;
  // Leading white space is dropped and each later run of blanks and line ends becomes one blank,
  // so a message broken after "has 56" still contains "has 56 characters".
  for (char c : out.output) {
    const bool space = c == ' ' || c == '\n';
    if (!space)
      flat += c;
    else if (!flat.empty() && flat.back() != ' ')
      flat += ' ';
  }
  out.output = flat;
  return out;
}

bool HaveCmake() {
  return std::system("cmake --version > /dev/null 2>&1") == 0;
}

TEST(AddressSettings, TheDefaultsAndValuesAtTheirLimitsAreAccepted) {
  if (!HaveCmake()) GTEST_SKIP() << "cmake not on PATH";
  // The second Check runs only if the expectation fails, since the message is not evaluated
  // otherwise.
  EXPECT_EQ(Check({}).status, 0) << Check({}).output;
  Values v;
  v.name = std::string(55, 'N');
  v.street = std::string(26, 'S');
  v.town = std::string(26, 'T');
  v.phone1 = std::string(22, '1');
  v.phone2 = std::string(22, '2');
  const Outcome o = Check(v);
  EXPECT_EQ(o.status, 0) << o.output;
}

struct TooLong {
  const char* setting;
  int limit;
};
class AddressSettingTooLong : public ::testing::TestWithParam<TooLong> {};

TEST_P(AddressSettingTooLong, FailsWithAMessageNamingIt) {
  if (!HaveCmake()) GTEST_SKIP() << "cmake not on PATH";
  const TooLong t = GetParam();
  Values v;
  // One character over the limit is the shortest value that must fail: 56 for the name, whose
  // limit is 55.
  const std::string value(std::size_t(t.limit + 1), 'x');
  const std::string setting = t.setting;
  if (setting == "UMZUG_NAME") v.name = value;
  if (setting == "UMZUG_STREET") v.street = value;
  if (setting == "UMZUG_TOWN") v.town = value;
  if (setting == "UMZUG_PHONE1") v.phone1 = value;
  if (setting == "UMZUG_PHONE2") v.phone2 = value;
  const Outcome o = Check(v);
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.output.find(setting), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("has " + std::to_string(t.limit + 1) + " characters"), std::string::npos)
      << o.output;
  EXPECT_NE(o.output.find("at most " + std::to_string(t.limit)), std::string::npos) << o.output;
}

INSTANTIATE_TEST_SUITE_P(Limits, AddressSettingTooLong,
                         ::testing::Values(TooLong{"UMZUG_NAME", 55}, TooLong{"UMZUG_STREET", 26},
                                           TooLong{"UMZUG_TOWN", 26}, TooLong{"UMZUG_PHONE1", 22},
                                           TooLong{"UMZUG_PHONE2", 22}));

TEST(AddressSettings, AnEmptyValueFails) {
  if (!HaveCmake()) GTEST_SKIP() << "cmake not on PATH";
  Values v;
  v.town = "";
  const Outcome o = Check(v);
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.output.find("UMZUG_TOWN must not be empty"), std::string::npos) << o.output;
}

TEST(AddressSettings, GermanLettersBecomeCodePage437AndCountAsOneCharacter) {
  if (!HaveCmake()) GTEST_SKIP() << "cmake not on PATH";
  Values v;
  v.name = "J\xC3\xBCrgen M\xC3\xBCller";  // Jürgen Müller
  // The literal is split after each \x9F because the e that follows is a hexadecimal digit and
  // would be read as part of the escape. At 28 bytes, the value would be over the limit of 26 if
  // bytes were counted.
  v.street =
      "Gro\xC3\x9F"
      "e Stra\xC3\x9F"
      "e 1234567890123";  // 26 characters, 28 bytes
  const Outcome o = Check(v);
  EXPECT_EQ(o.status, 0) << o.output;
  // ü = 81h, ß = E1h, written as octal escapes of a C++ string literal.
  EXPECT_NE(o.output.find("UMZUG_NAME_CXX=J\\201rgen M\\201ller"), std::string::npos) << o.output;
  // An octal escape ends after three digits, so the e after \341 stays a letter.
  EXPECT_NE(o.output.find("UMZUG_STREET_CXX=Gro\\341e Stra\\341e 1234567890123"), std::string::npos)
      << o.output;
}

TEST(AddressSettings, QuotesAndBackslashesAreEscaped) {
  if (!HaveCmake()) GTEST_SKIP() << "cmake not on PATH";
  Values v;
  v.name = "\"Q\" X\\Y";
  const Outcome o = Check(v);
  EXPECT_EQ(o.status, 0) << o.output;
  // Without the C++ escaping of this literal, the output looked for is \"Q\" X\\Y.
  EXPECT_NE(o.output.find("UMZUG_NAME_CXX=\\\"Q\\\" X\\\\Y"), std::string::npos) << o.output;
}

TEST(AddressSettings, CharactersTheNoticeCannotShowFail) {
  if (!HaveCmake()) GTEST_SKIP() << "cmake not on PATH";
  // Code page 437 has no euro sign, and a tab is a control character. The first literal is split
  // so that the e does not join the escape before it.
  for (const std::string bad : {"Stra\xE2\x82\xAC"
                                "e",
                                "tab\there"}) {  // a euro sign, a tab
    Values v;
    v.street = bad;
    const Outcome o = Check(v);
    EXPECT_NE(o.status, 0) << bad;
    EXPECT_NE(o.output.find("UMZUG_STREET"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("cannot"), std::string::npos) << o.output;
  }
}

}  // namespace
