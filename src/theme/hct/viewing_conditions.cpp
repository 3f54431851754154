/*
 * Builds CAM16 viewing conditions from a white point, an adapting luminance, a background L*, a
 * surround and a discounting flag; standard() computes the sRGB-display set once, and every caller
 * shares it.
 */
#include "theme/hct/viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hct {

namespace {

double lerp(double start, double stop, double amount)
{
    return (1.0 - amount) * start + amount * stop;
}

} // namespace

ViewingConditions ViewingConditions::make(const Vec3 &whitePoint, double adaptingLuminance, double backgroundLstar,
                                          double surround, bool discountingIlluminant)
{
    const auto &[x, y, z] = whitePoint;
    // The white point in cone space, using the same matrix the solver uses for XYZ to CAM16 RGB.
    const double rW = x * 0.401288 + y * 0.650173 + z * -0.051461;
    const double gW = x * -0.250268 + y * 1.204414 + z * 0.045854;
    const double bW = x * -0.002079 + y * 0.048952 + z * 0.953127;

    const double f = 0.8 + surround / 10.0;
    // Surround 2 gives f = 1.0 and so c = lerp(0.59, 0.69, 1) = 0.69; surround 0 gives f = 0.8 and
    // c = 0.525.
    const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    double d = discountingIlluminant ? 1.0 : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    // The degree of adaptation is kept in 0..1; rgbD then scales each channel from 1 (no
    // adaptation) to 100 / white (full adaptation).
    d = std::clamp(d, 0.0, 1.0);
    const Vec3 rgbD{d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d, d * (100.0 / bW) + 1.0 - d};

    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    const double n = yFromLstar(backgroundLstar) / whitePoint[1];
    const double nbb = 0.725 / std::pow(n, 0.2);

    const Vec3 white{rW, gW, bW};
    Vec3 adapted{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double factor = std::pow(fl * rgbD[i] * white[i] / 100.0, 0.42);
        adapted[i] = 400.0 * factor / (factor + 27.13);
    }
    const double aw = (2.0 * adapted[0] + adapted[1] + 0.05 * adapted[2]) * nbb;

    // Arguments follow the field order: nbb fills both nbb and ncb, f becomes nc, and z is 1.48 +
    // √n.
    return ViewingConditions{n, aw, nbb, nbb, c, f, rgbD, fl, std::pow(fl, 0.25), 1.48 + std::sqrt(n)};
}

const ViewingConditions &ViewingConditions::standard()
{
    static const ViewingConditions conditions =
        make(kWhitePointD65, (200.0 / std::numbers::pi) * yFromLstar(50.0) / 100.0, 50.0, 2.0, false);
    return conditions;
}

} // namespace hct
