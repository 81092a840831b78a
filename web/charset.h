#pragma once

// Converting fetched pages to the GBK Text the program works on.

#include "text/text.h"

namespace gallery {

// The page as GBK Text. pageText is pageBytes up to the first zero byte. When the first 1024
// bytes declare a charset in a <meta> tag ("<meta.+?charset=[^\w]?([-\w]+)", letter case
// ignored) other than exactly "gbk" or "gb2312", the whole body is converted from the encoding
// that label names in browsers (LookUpCharsetLabel): "GB2312" or "x-gbk" read as GBK give the
// page's own bytes back, "ISO-8859-1" reads as windows-1252, a label that claims UTF-16 as UTF-8.
// Bytes invalid in that encoding become "?", and characters GBK cannot hold their UTF-8 bytes
// percent-encoded (platform/page_to_gbk.h: "한" is "%ED%95%9C"); a label browsers do
// not know, or one of the encodings no page can be read in ("replacement", "x-user-defined"),
// leaves pageText as it is. A UTF-8 byte-order mark is dropped.
// Lets pending window events run before it returns when the declaration was read.
[[nodiscard]] Text DecodePageText(const Bytes& pageBytes, Text pageText);

}  // namespace gallery
