// ICC profiles applied with lcms2. Making a transform costs far more than applying one to a box's
// pixels, and a site's pictures carry a handful of profiles at most, so transforms are kept: by
// the profile's bytes, a few of them. A profile that is sRGB already (most embedded ones) is
// found so once and then costs a lookup.
#include "app/pictures/colour_profile.h"

#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace gallery {
namespace {

struct ProfileDeleter {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileDeleter>;

struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// Our pixels are RGBA; a grey profile reads the red byte and skips green, blue and alpha.
constexpr cmsUInt32Number kGreyInRgba =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);

// Whether an RGB profile's primaries and tone curves are sRGB's, to within what 8 bits show.
bool IsSrgb(cmsHPROFILE profile) {
  static const Profile srgb(cmsCreate_sRGBProfile());
  static constexpr std::array<cmsTagSignature, 3> kColorants = {
      cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
  static constexpr std::array<cmsTagSignature, 3> kCurves = {cmsSigRedTRCTag, cmsSigGreenTRCTag,
                                                             cmsSigBlueTRCTag};
  for (std::size_t i = 0; i < kColorants.size(); ++i) {
    const auto* mine = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, kColorants[i]));
    const auto* theirs = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb.get(), kColorants[i]));
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, kCurves[i]));
    const auto* srgbCurve = static_cast<const cmsToneCurve*>(cmsReadTag(srgb.get(), kCurves[i]));
    if (mine == nullptr || theirs == nullptr || curve == nullptr || srgbCurve == nullptr) {
      return false;  // a profile of tables (LUT-based): let lcms2 do it
    }
    if (std::fabs(mine->X - theirs->X) > 0.002 || std::fabs(mine->Y - theirs->Y) > 0.002 ||
        std::fabs(mine->Z - theirs->Z) > 0.002) {
      return false;
    }
    for (float v = 0; v <= 1.0f; v += 1.0f / 32) {
      if (std::fabs(cmsEvalToneCurveFloat(curve, v) - cmsEvalToneCurveFloat(srgbCurve, v)) >
          0.5f / 255) {
        return false;
      }
    }
  }
  return true;
}

// The colour space an ICC header names (bytes 16 to 19). Read from the bytes, not through
// cmsGetColorSpace, whose enum can hold no value a hostile profile names.
std::uint32_t ColourSpace(std::string_view iccProfile) {
  std::uint32_t space = 0;
  for (std::size_t i = 16; i < 20 && i < iccProfile.size(); ++i) {
    space = (space << 8) | static_cast<std::uint8_t>(iccProfile[i]);
  }
  return space;
}

// What a transform is made for: RGB or grey pixels in RGBA, or CMYK samples, plain or inverted.
enum class Source { kRgbaPixels, kCmyk, kInvertedCmyk };

// The transform from a profile to sRGB; null when none is needed or none can be made.
Transform MakeTransform(std::string_view iccProfile, Source source) {
  const Profile profile(
      cmsOpenProfileFromMem(iccProfile.data(), static_cast<cmsUInt32Number>(iccProfile.size())));
  if (!profile) return nullptr;
  const std::uint32_t space = ColourSpace(iccProfile);
  cmsUInt32Number input = 0;
  cmsUInt32Number flags = cmsFLAGS_NOCACHE;  // no cache: one transform serves the decoding
                                             // threads at once
  if (source == Source::kRgbaPixels && space == cmsSigRgbData) {
    if (IsSrgb(profile.get())) return nullptr;
    input = TYPE_RGBA_8;
    flags |= cmsFLAGS_COPY_ALPHA;
  } else if (source == Source::kRgbaPixels && space == cmsSigGrayData) {
    input = kGreyInRgba;
  } else if (source != Source::kRgbaPixels && space == cmsSigCmykData) {
    input = source == Source::kInvertedCmyk ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
  } else {
    return nullptr;
  }
  const Profile srgb(cmsCreate_sRGBProfile());
  return Transform(
      cmsCreateTransform(profile.get(), input, srgb.get(), TYPE_RGBA_8, INTENT_PERCEPTUAL, flags));
}

// The last few profiles seen and their transforms (or null), most recent first.
class TransformCache {
 public:
  std::shared_ptr<void> Get(std::string_view iccProfile, Source source) {
    const std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->profile != iccProfile || it->source != source) continue;
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().transform;
    }
    // Made under the lock: two threads meeting a new profile at once make it once.
    entries_.push_front({std::string(iccProfile), source,
                         std::shared_ptr<void>(MakeTransform(iccProfile, source))});
    if (entries_.size() > kKept) entries_.pop_back();
    return entries_.front().transform;
  }

 private:
  static constexpr std::size_t kKept = 8;
  struct Entry {
    std::string profile;
    Source source;
    std::shared_ptr<void> transform;
  };
  std::mutex mutex_;
  std::list<Entry> entries_;
};

TransformCache& Transforms() {
  static TransformCache cache;
  return cache;
}

}  // namespace

void ConvertToSrgb(std::string_view iccProfile, DecodedPicture& picture) {
  if (iccProfile.empty() || picture.empty()) return;
  const std::shared_ptr<void> transform = Transforms().Get(iccProfile, Source::kRgbaPixels);
  if (!transform) return;
  const auto width = static_cast<cmsUInt32Number>(picture.width);
  cmsDoTransformLineStride(transform.get(), picture.rgba.data(), picture.rgba.data(), width,
                           static_cast<cmsUInt32Number>(picture.height), width * 4, width * 4, 0,
                           0);
}

CmykToSrgb::CmykToSrgb(std::string_view iccProfile, bool inverted) {
  if (iccProfile.empty()) return;
  transform_ = Transforms().Get(iccProfile, inverted ? Source::kInvertedCmyk : Source::kCmyk);
}

void CmykToSrgb::ConvertRow(const std::uint8_t* cmyk, int width, std::uint8_t* rgba) const {
  cmsDoTransform(transform_.get(), cmyk, rgba, static_cast<cmsUInt32Number>(width));
  // Without an alpha channel in its input lcms2 leaves the output's alone.
  for (int x = 0; x < width; ++x) rgba[x * 4 + 3] = 255;
}

}  // namespace gallery
