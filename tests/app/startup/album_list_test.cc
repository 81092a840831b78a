// The albums --save is given: ids and ranges read as a user types them, and values refused with
// one line saying why.

#include "app/startup/album_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/command_line.h"

namespace gallery {
namespace {

std::vector<std::string> Ids(const AlbumList& list) {
  std::vector<std::string> ids;
  for (const Text& id : list.ids) ids.push_back(id.str());
  return ids;
}

TEST(AlbumListTest, IdsAndRanges) {
  const struct {
    std::vector<std::string> values;
    std::vector<std::string> ids;
  } cases[] = {
      {{"1001-1003,1010"}, {"1001", "1002", "1003", "1010"}},
      {{"1001-1003", "1002,1004"}, {"1001", "1002", "1003", "1004"}},  // repeated, each once
      {{" 1004 , 1005 "}, {"1004", "1005"}},
      {{"7-7"}, {"7"}},
      {{"8 - 9"}, {"8", "9"}},
      {{"9-11"}, {"9", "10", "11"}},                // numerically, not as text
      {{"098-101"}, {"098", "099", "100", "101"}},  // a written width is kept
      {{"abc,tiger-lily"}, {"abc", "tiger-lily"}},  // not digits on both sides: one id
      {{"-5"}, {"-5"}},
      {{"\xea\xb0\x80"}, {"%EA%B0%80"}},  // GBK cannot hold it: percent-encoded
      {{"\xe4\xb8\xad"}, {"\xd6\xd0"}},   // 中, GBK as the site names it
      {{"18446744073709551615-18446744073709551615"}, {"18446744073709551615"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values[0]);
    const AlbumList list = ReadAlbumLists(c.values);
    EXPECT_EQ(list.error, "");
    EXPECT_EQ(Ids(list), c.ids);
  }
}

TEST(AlbumListTest, RefusedWithOneLine) {
  const struct {
    std::string value;
    const char* error;
  } cases[] = {
      {"", "an empty item in the album list"},
      {"1001,,1002", "an empty item in the album list"},
      {"1001,", "an empty item in the album list"},
      {"1005-1001", "the range \"1005-1001\" counts down"},
      {"1-100001", "more than 100000 albums in the album list"},
      {"1-99999999999999999999", "more than 100000 albums in the album list"},
      {"10\x1b[2J", "a control character in album id \"10\\x1b[2J\""},
      {"a\nb", "a control character in album id \"a\\nb\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const AlbumList list = ReadAlbumLists({c.value});
    EXPECT_EQ(list.error, c.error);
    EXPECT_TRUE(list.ids.empty());
  }
  // The bound holds for all lists together too.
  EXPECT_EQ(ReadAlbumLists({"1-60000", "100001-160000"}).error,
            "more than 100000 albums in the album list");
}

TEST(AlbumListTest, CommandLineSaveAndTo) {
  using Action = CommandLine::Action;
  const struct {
    std::vector<std::string> args;
    Action action;
    const char* text;
  } cases[] = {
      {{"g", "--save", "1001-1002", "--save=1010"}, Action::kSave, ""},
      {{"g", "--save", "1001", "--to", "/tmp/x"}, Action::kSave, ""},
      {{"g", "--save", "1005-1001"},
       Action::kRefuse,
       "--save: the range \"1005-1001\" counts down"},
      {{"g", "--save"}, Action::kRefuse, "Missing value after '--save' (see --help)"},
      {{"g", "--save", "1", "--to", ""}, Action::kRefuse, "--to needs a folder (see --help)"},
      {{"g", "--to", "/tmp/x"}, Action::kRefuse, "--to goes with --save (see --help)"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& arg : c.args) trace += arg + " ";
    SCOPED_TRACE(trace);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.text, c.text);
    // A refused --save list shows no refusal window either: it was typed in a terminal.
    EXPECT_EQ(line.windowless, c.args[1] == "--save" && c.args.size() > 2);
  }
  const CommandLine line =
      ParseCommandLine({"g", "--save", "1001-1002", "--save=1010", "--to", "d"});
  EXPECT_EQ(Ids({line.saveIds, ""}), (std::vector<std::string>{"1001", "1002", "1010"}));
  EXPECT_EQ(line.saveTo, "d");
}

}  // namespace
}  // namespace gallery
