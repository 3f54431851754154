/*
 * Converts between sRGB colours and CAM16 appearance values. fromArgb runs the forward model under
 * given viewing conditions, or under the standard ones. fromJch derives the remaining attributes
 * from lightness, chroma and hue under the standard conditions. toArgb inverts the model from hue,
 * chroma and j alone, always under the standard conditions, so a value made under other conditions
 * does not map back to its source colour.
 */
#include "theme/hct/cam16.h"

#include "theme/hct/viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hct {

namespace {

constexpr double kPi = std::numbers::pi;

// The hue-dependent eccentricity factor, 0.25 times the cosine of the hue in radians plus 2,
// offset by 3.8, so it always lies between 0.7 and 1.2.
double eccentricity(double hueDegrees)
{
    const double huePrime = hueDegrees < 20.14 ? hueDegrees + 360.0 : hueDegrees;
    return 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
}

} // namespace

Cam16 Cam16::fromArgb(Argb argb)
{
    return fromArgb(argb, ViewingConditions::standard());
}

Cam16 Cam16::fromArgb(Argb argb, const ViewingConditions &vc)
{
    const auto [x, y, z] = xyzFromArgb(argb);
    // XYZ goes to cone-like responses, and each response is then scaled by the viewing conditions'
    // rgbD factor.
    const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
    const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
    const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;
    const Vec3 discounted{vc.rgbD[0] * rC, vc.rgbD[1] * gC, vc.rgbD[2] * bC};

    Vec3 adapted{};
    for (std::size_t i = 0; i < 3; ++i) {
        // The compression works on the magnitude and restores the sign through signum, so a
        // negative response yields a negative adapted value instead of a NaN from pow.
        const double factor = std::pow(vc.fl * std::abs(discounted[i]) / 100.0, 0.42);
        adapted[i] = signum(discounted[i]) * 400.0 * factor / (factor + 27.13);
    }
    const auto [rA, gA, bA] = adapted;

    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double hueRadians = hue * kPi / 180.0;

    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.flRoot;

    const double p1 = 50000.0 / 13.0 * eccentricity(hue) * vc.nc * vc.ncb;
    // t grows with the opponent magnitude hypot(a, b). Chroma then scales by the square root of
    // j/100, so j = 0 gives zero chroma.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    const double chroma = alpha * std::sqrt(j / 100.0);
    const double m = chroma * vc.flRoot;
    const double s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));

    // UCS lightness: j = 100 maps to 1.7 * 100 / 1.7 = 100, and j = 50 maps to 85 / 1.35, about
    // 63.
    const double jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * m);
    return Cam16{hue, chroma, j, q, m, s, jstar, mstar * std::cos(hueRadians), mstar * std::sin(hueRadians)};
}

Cam16 Cam16::fromJch(double j, double chroma, double hue)
{
    const auto &vc = ViewingConditions::standard();
    const double q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.flRoot;
    const double m = chroma * vc.flRoot;
    const double alpha = chroma / std::sqrt(j / 100.0);
    const double s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
    const double hueRadians = hue * kPi / 180.0;
    const double jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * m);
    return Cam16{hue, chroma, j, q, m, s, jstar, mstar * std::cos(hueRadians), mstar * std::sin(hueRadians)};
}

Argb Cam16::toArgb() const
{
    const auto &vc = ViewingConditions::standard();
    // The guard keeps j = 0 or a grey from dividing by zero. Alpha 0 makes t, gamma, a and b zero,
    // leaving only the achromatic 460 * p2 term in each channel.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hueRadians = hue * kPi / 180.0;

    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;

    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};

    Vec3 f{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Clamped at zero because an adapted magnitude at or above 400 makes the fraction
        // negative, and pow with the fractional exponent would then give NaN.
        const double base = std::max(0.0, (27.13 * std::abs(adapted[i])) / (400.0 - std::abs(adapted[i])));
        const double cone = signum(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42);
        f[i] = cone / vc.rgbD[i];
    }
    // The inverse of the cone matrix used in fromArgb brings the responses back to XYZ for
    // argbFromXyz.
    const double x = 1.86206786 * f[0] - 1.01125463 * f[1] + 0.14918677 * f[2];
    const double y = 0.38752654 * f[0] + 0.62144744 * f[1] - 0.00897398 * f[2];
    const double z = -0.01584150 * f[0] - 0.03412294 * f[1] + 1.04996444 * f[2];
    return argbFromXyz(x, y, z);
}

} // namespace hct
