/*
 * Builds Text from an int and converts between Text and Bytes directly from each other's bytes.
 */
#include "text/number_text.h"

#include <string>

namespace gallery {

Text ToText(int value) { return Text(std::to_string(value)); }

Text ToText(const Bytes& bytes) { return Text(bytes.view()); }

Bytes ToBytes(const Text& text) { return Bytes(text.view()); }

}  // namespace gallery
