#include "web/request_parts.h"

#include <cctype>

namespace gallery {

bool IsValidHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    return true;
  }
  for (char c : host) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') {
      return false;
    }
  }
  return true;
}

std::string BuildUrl(bool secure, std::string_view host, int port, std::string_view path) {
  std::string url = secure ? "https://" : "http://";
  url.append(host).append(":").append(std::to_string(port));
  static const char kHex[] = "0123456789ABCDEF";
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
        c == '`' || c == '{' || c == '|' || c == '}') {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    } else {
      url += ch;
    }
  }
  return url;
}

std::vector<std::string> SplitHeaderBlock(std::string_view block) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= block.size()) {
    std::size_t end = block.find("\r\n", start);
    if (end == std::string_view::npos) end = block.size();
    std::string line(block.substr(start, end - start));
    for (char& c : line) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

std::string ProxyFor(std::string_view proxyList, bool secure) {
  const std::string_view scheme = secure ? "https" : "http";
  std::string fallback;
  std::size_t start = 0;
  while (start < proxyList.size()) {
    std::size_t end = proxyList.find_first_of("; ", start);
    if (end == std::string_view::npos) end = proxyList.size();
    const std::string_view entry = proxyList.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) {
      if (fallback.empty()) fallback = std::string(entry);
    } else if (entry.substr(0, eq) == scheme) {
      return std::string(entry.substr(eq + 1));
    }
  }
  return fallback;
}

}  // namespace gallery
