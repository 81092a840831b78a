// Any response header block through both fetchers (status, Set-Cookie, Location), with scripted
// services answering with it.
#include <cstdint>

#include "tests/fuzz/fuzz_input.h"
#include "tests/web/scripted_winhttp_service.h"
#include "tests/web/scripted_wininet_service.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gallery;
  fuzz::FuzzInput input(data, size);
  Text cookies(input.Piece());
  const std::string headers = input.Rest();

  testing::ScriptedWinHttpService page;
  page.rawHeaders = Text(headers).str();
  Text status, location, responseCookies, responseHeaders;
  Text pageCookies = cookies;
  WinHttpFetch(page, "http://h.example/",
               {.cookies = &pageCookies,
                .responseCookies = &responseCookies,
                .responseHeaders = &responseHeaders,
                .location = &location,
                .status = &status});

  testing::ScriptedWinInetService raw;
  raw.rawHeaders = Text(headers).str();
  Text rawCookies = cookies;
  WinInetFetch(raw, "http://h.example/",
               {.cookies = &rawCookies,
                .responseCookies = &responseCookies,
                .responseHeaders = &responseHeaders});
  return 0;
}
