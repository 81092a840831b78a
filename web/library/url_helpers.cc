/*
 * Takes addresses apart by text search instead of a URL parser; UrlPort and UrlPath both start
 * from UrlHost's answer.
 */
#include "web/library/url_helpers.h"

#include "text/library/number_text.h"
#include "text/library/text_ops.h"
#include "text/text_ops.h"
#include "web/url_helpers.h"

namespace gallery {

Text UrlHost(const Text& url, bool keepPort) {
  Text u = ToLowerCase(url);
  // The added "/" ensures TextBetween finds an end after the host, e.g. "a.example" becomes
  // "a.example/".
  if (TextRight(u, 1) != "/") u += "/";
  Text host;
  if (TextLeft(u, 8) == "https://") {
    host = TextBetween(u, "https://", "/");
  } else {
    if (FindText(u, "http://") == -1) u = Text("http://") + u;
    host = TextBetween(u, "http://", "/");
  }
  if (!keepPort) {
    const int colon = FindText(host, ":");
    // Positions count from 1: for "h:8080" the colon is at 2, so one character, "h", is kept.
    if (colon != -1) host = TextLeft(host, colon - 1);
  }
  return host;
}

int UrlPort(const Text& url) {
  const Text host = UrlHost(url, true);
  const int colon = FindTextReverse(host, ":");
  // The characters after the last colon: "h:8080" has length 6 and colon 2, giving "8080".
  if (colon != -1) return ToInteger(TextRight(host, TextLength(host) - colon));
  return TextLeft(ToLowerCase(url), 5) == "https" ? 443 : 80;
}

Text UrlPath(const Text& url) {
  const Text host = UrlHost(url, false);
  const int a = FindText(url, host, 1, true);
  const int b = FindText(url, "/", a, true);
  if (b <= 0) return Text("/");
  return TextRight(url, TextLength(url) - b + 1);
}

}  // namespace gallery
