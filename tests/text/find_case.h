#pragma once

#include <optional>

#include "text/text.h"

namespace gallery::testing {

// One row of a table over FindText or FindTextReverse: the 1-based position wanted, or -1.
struct FindCase {
  const char* name;
  Text text;
  Text sub;
  std::optional<int> start;
  bool ignoreCase;
  int want;
};

}  // namespace gallery::testing
