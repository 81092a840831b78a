/*
 * Names a page by its address, followed by the proxy ShownProxyFor reports unless that is empty.
 */
#include "app/engine/page_address.h"

#include <string>

#include "text/gbk_literal.h"
#include "web/process_proxy.h"

namespace gallery {

Text PageAddressWords(const Text& url) {
  const std::string proxy = ShownProxyFor(url.view());
  if (proxy.empty()) return url;
  return url + GbkLiteral(", 经代理 ") + Text(proxy);
}

}  // namespace gallery
