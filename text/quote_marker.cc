/*
 * Builds the quote marker once, on its first call, and returns that same Text every time.
 */
#include "text/quote_marker.h"

#include "text/gbk_literal.h"

namespace gallery {

const Text& QuoteMarker() {
  static const Text marker = GbkLiteral("#引号");
  return marker;
}

}  // namespace gallery
