#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "platform/codepage.h"
#include "text/text.h"

namespace gallery {

// GBK Text as Qt shows it. FromGbk(GbkLiteral("相册")) is u"相册".
inline QString FromGbk(const Text& text) {
  const std::u16string wide = platform::GbkToUtf16(text.view());
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

}  // namespace gallery
