/*
 * Converts UTF-8 source literals into the program's GBK Text.
 */
#include "text/gbk_literal.h"

#include "platform/codepage.h"

namespace gallery {

Text GbkLiteral(std::string_view utf8) { return Text(platform::Utf8ToGbk(utf8)); }

}  // namespace gallery
