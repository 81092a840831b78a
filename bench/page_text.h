#pragma once

#include <string>

namespace gallery::bench {

// About `bytes` bytes of a list page as the gallery serves it: GBK HTML where every album line
// carries a Chinese title, with CRLF line ends. The searched-for markers occur once per line.
inline std::string MakeListPage(std::size_t bytes) {
  // "头像" (avatar) and "个性" (personal) in GBK, the words the site's titles are made of.
  const std::string avatar = "\xCD\xB7\xCF\xF1";
  const std::string personal = "\xB8\xF6\xD0\xD4";
  std::string page = "<html><head><meta charset=\"gbk\"><title>" + personal + avatar +
                     "</title></head><body><ul>\r\n";
  for (int id = 100000; page.size() < bytes; ++id) {
    page += "<li> <a href=\"/gexing/" + std::to_string(id) + ".html\" title=\"" + personal +
            avatar + std::to_string(id % 97) + "\"><img src=\"http://pic.example/" +
            std::to_string(id) + ".jpg\"/></a></li>\r\n";
  }
  page.resize(bytes);
  return page;
}

}  // namespace gallery::bench
