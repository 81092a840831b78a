/*
 * Table test of ReadUserDirsEntry, which finds one key's value in user-dirs.dirs text, with "/h"
 * as the home folder. Only a quoted value that is absolute or starts with $HOME followed by a
 * slash is accepted. An escaped quote is unescaped, comment lines and other keys are skipped, the
 * last matching line wins, and a carriage return or a missing final newline is tolerated.
 */
#include "platform/user_dirs.h"

#include <gtest/gtest.h>

namespace gallery::platform {
namespace {

TEST(ReadUserDirsEntryTest, Table) {
  struct Case {
    const char* name;
    const char* file;
    const char* want;
  } cases[] = {
      {"home relative", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/h/Desktop"},
      {"absolute", "XDG_DESKTOP_DIR=\"/data/desk\"\n", "/data/desk"},
      {"home itself", "XDG_DESKTOP_DIR=\"$HOME/\"\n", "/h/"},
      {"chinese", "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n", "/h/桌面"},
      {"escaped quote", "XDG_DESKTOP_DIR=\"$HOME/a\\\"b\"\n", "/h/a\"b"},
      {"comment ignored", "# XDG_DESKTOP_DIR=\"/x\"\n", ""},
      {"other key", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", ""},
      {"relative is refused", "XDG_DESKTOP_DIR=\"Desktop\"\n", ""},
      {"unquoted is refused", "XDG_DESKTOP_DIR=$HOME/Desktop\n", ""},
      {"later line wins", "XDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"/b\"\n", "/b"},
      {"crlf and no final newline", "XDG_DESKTOP_DIR=\"/a\"\r", "/a"},
      {"$HOMEX is not $HOME", "XDG_DESKTOP_DIR=\"$HOMEX\"\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty result means the key gave no usable value.
    EXPECT_EQ(ReadUserDirsEntry(c.file, "XDG_DESKTOP_DIR", "/h"), c.want);
  }
}

}  // namespace
}  // namespace gallery::platform
