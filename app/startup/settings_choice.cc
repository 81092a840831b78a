/*
 * Turns the configuration file's values and the --proxy flag into checked settings or a one-line
 * refusal. ChooseProxy checks the file's proxy first and the flag after it, so a valid flag
 * replaces the file's proxy but a bad file value still refuses. ChooseAlbumFetch checks prefetch,
 * connections-per-host, requests-per-second, cache-size and start in that order and stops at the
 * first bad one. Each refusal from the file starts with InFile's "PATH:LINE: key \"value\" "
 * prefix, the value quoted and cut short by QuoteForMessage.
 */
#include "app/startup/settings_choice.h"

#include <charconv>
#include <system_error>

#include "app/startup/message_quote.h"
#include "app/startup/start_words.h"

namespace gallery {
namespace {

// "PATH:LINE: key \"value\" " for a message about a value from the file.
std::string InFile(const ConfigFile& file, const ConfigValue& value, const char* key) {
  return file.path + ":" + std::to_string(value.line) + ": " + key + " " +
         QuoteForMessage(value.value) + " ";
}

// 1 … kMaxConnectionsPerHost from decimal digits, or nullopt.
std::optional<int> ConnectionCount(const std::string& text) {
  // Two digits at most keep std::stoi from overflowing or throwing; "07" gives 7, and "0" passes
  // here only to be refused by the range check.
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int n = std::stoi(text);
  if (n < 1 || n > kMaxConnectionsPerHost) return std::nullopt;
  return n;
}

// A decimal number in [kMinRequestsPerSecond, kMaxRequestsPerSecond], digits with at most one
// point, or nullopt.
std::optional<double> RequestRate(const std::string& text) {
  // The character filter leaves out signs, exponents and spaces, and the length cap bounds what
  // from_chars reads.
  if (text.empty() || text.size() > 12 ||
      text.find_first_not_of("0123456789.") != std::string::npos)
    return std::nullopt;
  double rate = 0;
  // A second point stops from_chars early, so "1.2.3" leaves end short of the text's end and is
  // refused below.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
  // "0" parses to 0, which is below kMinRequestsPerSecond and refused; "0.5" passes.
  if (error != std::errc() || end != text.data() + text.size() ||
      !(rate >= kMinRequestsPerSecond) || rate > kMaxRequestsPerSecond)
    return std::nullopt;
  return rate;
}

// 0 … kMaxCacheMegabytes from decimal digits, or nullopt.
std::optional<int> Megabytes(const std::string& text) {
  // Seven digits stay well inside int, and 9999999 is then refused as larger than
  // kMaxCacheMegabytes (1048576); "0" is kept and means no disk cache.
  if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int n = std::stoi(text);
  if (n > kMaxCacheMegabytes) return std::nullopt;
  return n;
}

std::string NotAProxy() {
  return gallery::StartWords::Tr(
      "is not a proxy address (http://, https://, socks4://, socks4a://, socks5:// or socks5h:// "
      "with a host and an optional port) nor none");
}

}  // namespace

ProxyChoice ChooseProxy(const std::optional<std::string>& flag, const ConfigFile& file) {
  ProxyChoice choice;
  if (file.proxy) {
    std::optional<ProcessProxy> proxy = CheckProxySetting(file.proxy->value);
    // Returns at once with a default proxy, even when a valid flag would have replaced this value.
    if (!proxy) return {{}, InFile(file, *file.proxy, "proxy") + NotAProxy()};
    choice.proxy = std::move(*proxy);
  }
  // Checked after the file so that a valid flag overrides the file's proxy.
  if (flag) {
    std::optional<ProcessProxy> proxy = CheckProxySetting(*flag);
    if (!proxy) return {{}, "--proxy " + QuoteForMessage(*flag) + " " + NotAProxy()};
    choice.proxy = std::move(*proxy);
  }
  return choice;
}

AlbumFetchChoice ChooseAlbumFetch(const ConfigFile& file) {
  AlbumFetchChoice choice;
  if (file.prefetch) {
    const std::string& value = file.prefetch->value;
    // Compared as they stand, so "Yes" is refused.
    if (value != "yes" && value != "no") {
      choice.error =
          InFile(file, *file.prefetch, "prefetch") + gallery::StartWords::Tr("must be yes or no");
      // Fields after the bad key keep their defaults; the caller should use the error alone.
      return choice;
    }
    choice.prefetch = value == "yes";
  }
  if (file.connectionsPerHost) {
    const std::optional<int> n = ConnectionCount(file.connectionsPerHost->value);
    if (!n) {
      choice.error = InFile(file, *file.connectionsPerHost, "connections-per-host") +
                     gallery::StartWords::Tr("must be a whole number from 1 to %1",
                                             std::to_string(kMaxConnectionsPerHost));
      return choice;
    }
    choice.connectionsPerHost = *n;
  }
  if (file.requestsPerSecond) {
    const std::optional<double> rate = RequestRate(file.requestsPerSecond->value);
    if (!rate) {
      choice.error =
          InFile(file, *file.requestsPerSecond, "requests-per-second") +
          gallery::StartWords::Tr("must be a number from 0.01 to %1",
                                  std::to_string(static_cast<int>(kMaxRequestsPerSecond)));
      return choice;
    }
    choice.requestsPerSecond = *rate;
  }
  if (file.cacheSize) {
    const std::optional<int> megabytes = Megabytes(file.cacheSize->value);
    if (!megabytes) {
      choice.error = InFile(file, *file.cacheSize, "cache-size") +
                     gallery::StartWords::Tr("must be a whole number of megabytes from 0 to %1",
                                             std::to_string(kMaxCacheMegabytes));
      return choice;
    }
    choice.cacheMegabytes = *megabytes;
  }
  if (file.start) {
    const std::string& value = file.start->value;
    if (value != "first" && value != "last") {
      choice.error =
          InFile(file, *file.start, "start") + gallery::StartWords::Tr("must be first or last");
      return choice;
    }
    choice.startLast = value == "last";
  }
  return choice;
}

}  // namespace gallery
