#pragma once

// How the status line names a page it waits for or could not get: the page's address and, when
// the fetch goes through a proxy (web/process_proxy.h), the proxy too, so that a silent server
// can be told apart from a silent proxy.

#include "text/text.h"

namespace gallery {

// PageAddressWords("http://g.example/gexing/1001.html") is that address, or, through a proxy,
// "http://g.example/gexing/1001.html, 经代理 http://p.example:3128".
[[nodiscard]] Text PageAddressWords(const Text& url);

}  // namespace gallery
