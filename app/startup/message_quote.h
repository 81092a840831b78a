#pragma once

// Values quoted in the program's refusals (an option's value, a line of the configuration file)
// come from the user or from a file anyone may have written: on a terminal, a newline or an
// escape sequence in them would act instead of showing, and a 100 MB value would make a 100 MB
// line. What is shown is cut short and has every such character written out instead.

#include <cstddef>
#include <string>
#include <string_view>

namespace gallery {

// How many characters of a value a message shows (an escape counts as the characters it takes).
inline constexpr std::size_t kMaxQuotedChars = 200;
// How many characters of a whole message line are shown.
inline constexpr std::size_t kMaxMessageChars = 1000;

// `value` with backslash, double quote, control characters (C0, DEL, C1), the bidirectional
// controls and line separators written as escapes ("\\", "\"", "\n", "\t", "\r", "\x1b", "\u202e"),
// bytes that are not UTF-8 as "\xff", and everything after kMaxQuotedChars characters replaced
// by "…". Other UTF-8 characters (Chinese, emoji) are kept as they are.
// EscapeForMessage("a\nb\x1b[2J") is "a\\nb\\x1b[2J".
[[nodiscard]] std::string EscapeForMessage(std::string_view value);

// The escaped value in double quotes; when it was cut, followed by "…" and its size in bytes.
// QuoteForMessage("ftp://a") is "\"ftp://a\""; for 300 × "a": "\"" + 200 × "a" + "\"… (300 bytes)".
[[nodiscard]] std::string QuoteForMessage(std::string_view value);

// A whole message line made safe for a terminal: control and bidirectional characters and bytes
// that are not UTF-8 escaped as above (backslashes and quotes are left alone, so an escaped value
// in it stays as it is), cut after kMaxMessageChars characters.
// SafeMessageLine("cannot read /tmp/a\nb: No such file") is "cannot read /tmp/a\\nb: No such file".
[[nodiscard]] std::string SafeMessageLine(std::string_view line);

}  // namespace gallery
