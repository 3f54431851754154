/*
 * Converts between packed 8-bit ARGB, linear RGB and CIE XYZ on a 0..100 scale, and between Y and
 * the L* tone. A packed colour is split into channels, linearized through the sRGB transfer curve
 * and multiplied by a fixed matrix to reach XYZ. The reverse path multiplies, delinearizes with
 * rounding and clamping, and repacks the colour with full alpha. The L* functions are the CIELAB
 * lightness curve and its inverse, which the tone and solver code share.
 */
#include "theme/hct/color_math.h"

#include <algorithm>
#include <cmath>

namespace hct {

namespace {

constexpr Matrix3 kSrgbToXyz{{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

constexpr Matrix3 kXyzToSrgb{{
    {3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335},
}};

// Below this threshold, about 0.008856, the lightness curve is linear, so very dark values take no
// cube root.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labInvf(double ft)
{
    const double ft3 = ft * ft * ft;
    return ft3 > kEpsilon ? ft3 : (116.0 * ft - 16.0) / kKappa;
}

} // namespace

Argb argbFromRgb(int red, int green, int blue)
{
    // Each channel is masked to its low 8 bits, so 256 packs as 0 and -1 as 255; alpha is always
    // opaque.
    return 0xFF000000u | (Argb(red & 0xFF) << 16) | (Argb(green & 0xFF) << 8) | Argb(blue & 0xFF);
}

int redOf(Argb argb)
{
    return int((argb >> 16) & 0xFF);
}
int greenOf(Argb argb)
{
    return int((argb >> 8) & 0xFF);
}
int blueOf(Argb argb)
{
    return int(argb & 0xFF);
}

double linearized(int component)
{
    const double normalized = component / 255.0;
    // Example: component 10 gives 10/255 ≈ 0.0392, which is under the threshold, so the result is
    // 0.0392 / 12.92 * 100 ≈ 0.30; component 255 gives 100.
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

int delinearized(double linear)
{
    const double normalized = linear / 100.0;
    const double encoded =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    // Inputs above 100 or below 0 round outside 0..255 and are clamped, so delinearized(120) is
    // 255.
    return std::clamp(int(std::lround(encoded * 255.0)), 0, 255);
}

Vec3 multiply(const Vec3 &row, const Matrix3 &matrix)
{
    Vec3 result{};
    // Each output entry is the dot product of matrix row i with the vector, so the vector acts as
    // a column despite its name.
    for (std::size_t i = 0; i < 3; ++i)
        result[i] = row[0] * matrix[i][0] + row[1] * matrix[i][1] + row[2] * matrix[i][2];
    return result;
}

Vec3 xyzFromArgb(Argb argb)
{
    const Vec3 linear{linearized(redOf(argb)), linearized(greenOf(argb)), linearized(blueOf(argb))};
    return multiply(linear, kSrgbToXyz);
}

Argb argbFromXyz(double x, double y, double z)
{
    return argbFromLinrgb(multiply({x, y, z}, kXyzToSrgb));
}

Argb argbFromLinrgb(const Vec3 &linrgb)
{
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

double yFromLstar(double lstar)
{
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    // Example: Y 100 gives labF(1) = 1 and so L* 100; Y 18.42 gives L* ≈ 50.
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarFromArgb(Argb argb)
{
    return lstarFromY(xyzFromArgb(argb)[1]);
}

Argb argbFromLstar(double lstar)
{
    const int component = delinearized(yFromLstar(lstar));
    return argbFromRgb(component, component, component);
}

double sanitizeDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input, so -30 becomes 330 and 725 becomes 5.
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

int signum(double value)
{
    return value < 0.0 ? -1 : (value > 0.0 ? 1 : 0);
}

} // namespace hct
