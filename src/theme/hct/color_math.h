#pragma once

#include "quillmar_export.h"

#include <array>
#include <cstdint>

// Colour arithmetic shared by the CAM16 and HCT code: sRGB transfer functions, CIE XYZ and L*.
// Linear RGB and Y are on a 0..100 scale, as the appearance model expects.
namespace hct {

using Argb = std::uint32_t;
using Vec3 = std::array<double, 3>;
using Matrix3 = std::array<Vec3, 3>;

inline constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};

QUILLMAR_EXPORT Argb argbFromRgb(int red, int green, int blue);
int redOf(Argb argb);
int greenOf(Argb argb);
int blueOf(Argb argb);

// An 8-bit sRGB component to linear light, 0..100.
double linearized(int component);
// Linear light, 0..100, to the nearest 8-bit sRGB component (clamped).
int delinearized(double linear);

Vec3 multiply(const Vec3 &row, const Matrix3 &matrix);
Vec3 xyzFromArgb(Argb argb);
Argb argbFromXyz(double x, double y, double z);
Argb argbFromLinrgb(const Vec3 &linrgb);

double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(Argb argb);
Argb argbFromLstar(double lstar);

double sanitizeDegrees(double degrees);
int signum(double value);

} // namespace hct
