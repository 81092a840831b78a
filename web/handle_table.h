#pragma once

#include <map>
#include <utility>
#include <variant>

#include "web/winhttp_service.h"

namespace gallery {

// The objects behind a service's handles (sessions, connections, requests), numbered from 1 so
// that 0 stays "no handle". Find gives null for a closed handle or one of another kind.
template <typename... Kinds>
class HandleTable {
 public:
  using Object = std::variant<Kinds...>;

  HttpHandle Add(Object object) {
    objects_.emplace(next_, std::move(object));
    return next_++;
  }

  template <typename T>
  T* Find(HttpHandle handle) {
    const auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : std::get_if<T>(&it->second);
  }

  void Remove(HttpHandle handle) { objects_.erase(handle); }

 private:
  std::map<HttpHandle, Object> objects_;
  HttpHandle next_ = 1;
};

}  // namespace gallery
