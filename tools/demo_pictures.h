#pragma once

#include <string>

namespace gallery {

// Avatar-sized pictures for the demo site, each visibly its own: a coloured background, a face
// of another colour and a band whose place depends on the number. Deterministic.
[[nodiscard]] std::string DemoJpeg(int album, int number);
[[nodiscard]] std::string DemoPng(int album, int number);

}  // namespace gallery
