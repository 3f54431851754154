/*
 * Finds an sRGB colour for a CAM16 hue, chroma and L* tone. solveToArgb sends near-grey, black and
 * white requests straight to a grey of that tone. Otherwise it converts the tone to Y and runs
 * Newton's method on J in findResultByJ. When that colour leaves the gamut, bisectToLimit walks
 * the RGB cube's cross-section at that Y to the boundary colour of the target hue. These steps
 * read the lazily built SolverTables, whose matrices fold the standard viewing conditions into one
 * step between linear RGB and the cone responses.
 */
#include "theme/hct/hct_solver.h"

#include "theme/hct/viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hct {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr Vec3 kYFromLinrgb{0.2126, 0.7152, 0.0722};

// Ordinary 3x3 matrix product, left times right.
Matrix3 product(const Matrix3 &left, const Matrix3 &right)
{
    Matrix3 result{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            result[i][j] = left[i][0] * right[0][j] + left[i][1] * right[1][j] + left[i][2] * right[2][j];
    return result;
}

Matrix3 inverse(const Matrix3 &m)
{
    // Cofactor expansion along the first row; the inverse below is the adjugate divided by this
    // determinant.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix3 r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// Linear sRGB straight to the cone responses after discounting and luminance scaling, so that
// the solver needs only one matrix per direction in its inner loops.
struct SolverTables {
    Matrix3 scaledDiscountFromLinrgb{};
    Matrix3 linrgbFromScaledDiscount{};
    std::array<double, 255> criticalPlanes{};

    SolverTables()
    {
        const auto &vc = ViewingConditions::standard();
        constexpr Matrix3 srgbToXyz{
            {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
        constexpr Matrix3 xyzToCam16Rgb{
            {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
        // Row i of the product is scaled by the i-th discount factor and by FL/100, so one
        // multiplication turns linear RGB into the values chromaticAdaptation takes; findResultByJ
        // uses the inverse to run the other way.
        Matrix3 scaled = product(xyzToCam16Rgb, srgbToXyz);
        for (std::size_t i = 0; i < 3; ++i)
            for (double &value : scaled[i])
                value *= vc.rgbD[i] * vc.fl / 100.0;
        scaledDiscountFromLinrgb = scaled;
        linrgbFromScaledDiscount = inverse(scaled);
        // The linear values halfway between two neighbouring 8-bit components: crossing one of
        // them changes the rounded sRGB colour.
        for (std::size_t i = 0; i < criticalPlanes.size(); ++i) {
            // Example: i = 0 gives 0.5/255 ≈ 0.00196, which is below the threshold, so the entry
            // is 0.00196 / 12.92 * 100 ≈ 0.0152; entry 254 lies halfway between components 254 and
            // 255.
            const double normalized = (double(i) + 0.5) / 255.0;
            criticalPlanes[i] = normalized <= 0.040449936 ? normalized / 12.92 * 100.0
                                                          : std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
        }
    }
};

const SolverTables &tables()
{
    // Built on the first call and never again; C++ runs a function-local static initializer once,
    // even with concurrent callers.
    static const SolverTables instance;
    return instance;
}

double sanitizeRadians(double angle)
{
    // Adding 8π first makes fmod's result non-negative for any angle above -8π, which covers the
    // difference of two atan2 hues; the result lies in [0, 2π).
    return std::fmod(angle + kPi * 8.0, kPi * 2.0);
}

double trueDelinearized(double linear)
{
    const double normalized = linear / 100.0;
    const double encoded =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    // Unlike delinearized, this keeps the fraction and does not clamp, so the plane indices can be
    // derived from it.
    return encoded * 255.0;
}

double chromaticAdaptation(double component)
{
    const double af = std::pow(std::abs(component), 0.42);
    // Keeps the sign, so a negative cone value maps to a negative adapted value; the magnitude
    // saturates toward 400.
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted)
{
    const double magnitude = std::abs(adapted);
    // The clamp at 0 keeps magnitudes above 400, which lie outside chromaticAdaptation's range,
    // from giving pow a negative base.
    const double base = std::max(0.0, 27.13 * magnitude / (400.0 - magnitude));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// The hue angle, in radians, of a linear RGB colour.
double hueOf(const Vec3 &linrgb)
{
    const Vec3 scaled = multiply(linrgb, tables().scaledDiscountFromLinrgb);
    const double rA = chromaticAdaptation(scaled[0]);
    const double gA = chromaticAdaptation(scaled[1]);
    const double bA = chromaticAdaptation(scaled[2]);
    // a and b are the red–green and yellow–blue opponent coordinates; their angle is the hue.
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

bool areInCyclicOrder(double a, double b, double c)
{
    // True when, turning counterclockwise from a, b is reached strictly before c; b equal to a
    // counts as before any c other than a.
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

Vec3 setCoordinate(const Vec3 &source, double coordinate, const Vec3 &target, std::size_t axis)
{
    // t is the fraction of the way from source to target at which the chosen axis reaches the
    // coordinate; the other two axes move by the same fraction, so the point stays on the segment.
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
            source[2] + (target[2] - source[2]) * t};
}

bool isBounded(double x)
{
    return 0.0 <= x && x <= 100.0;
}

// The n-th of the twelve edges' intersections of the RGB cube with the plane of luminance y,
// or (-1, -1, -1) when that edge does not reach the plane.
Vec3 nthVertex(double y, int n)
{
    const auto [kR, kG, kB] = kYFromLinrgb;
    // The low two bits of n fix the other two channels at (0,0), (0,100), (100,0) or (100,100),
    // and n / 4 picks which channel is solved from y.
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    Vec3 vertex{};
    if (n < 4)
        vertex = {(y - coordA * kG - coordB * kB) / kR, coordA, coordB};
    else if (n < 8)
        vertex = {coordB, (y - coordB * kR - coordA * kB) / kG, coordA};
    else
        vertex = {coordA, coordB, (y - coordA * kR - coordB * kG) / kB};
    const std::size_t solved = n < 4 ? 0 : (n < 8 ? 1 : 2);
    // Only the solved channel can leave 0..100, so only it is checked; a value outside that range
    // means the edge misses the plane.
    return isBounded(vertex[solved]) ? vertex : Vec3{-1.0, -1.0, -1.0};
}

// The two vertices of the plane's polygon between which the target hue lies.
std::array<Vec3, 2> bisectToSegment(double y, double targetHue)
{
    Vec3 left{-1.0, -1.0, -1.0};
    Vec3 right = left;
    double leftHue = 0.0;
    double rightHue = 0.0;
    bool initialized = false;
    // uncut stays true until the second vertex is taken whatever its hue; after that a vertex
    // counts only when its hue lies between the current ends, so the arc around the target only
    // narrows.
    bool uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = nthVertex(y, n);
        if (mid[0] < 0.0)
            continue;
        const double midHue = hueOf(mid);
        if (!initialized) {
            left = right = mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            // The vertex replaces the end on the target's far side, which keeps the target hue
            // between leftHue and rightHue.
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

int criticalPlaneBelow(double x)
{
    // Plane i sits at component i + 0.5, so for x = 10.2 the plane below is floor(9.7) = 9 and the
    // plane above is ceil(9.7) = 10.
    return int(std::floor(x - 0.5));
}
int criticalPlaneAbove(double x)
{
    return int(std::ceil(x - 0.5));
}

// The gamut's boundary colour of luminance y and the target hue, found by bisecting the
// segment along the 8-bit planes so that the rounding to sRGB does not shift the hue.
Vec3 bisectToLimit(double y, double targetHue)
{
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    // Each axis on which the two ends differ is bisected in turn, and each later axis starts from
    // the segment the earlier ones narrowed.
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int lPlane = -1;
        int rPlane = 255;
        if (left[axis] < right[axis]) {
            lPlane = criticalPlaneBelow(trueDelinearized(left[axis]));
            rPlane = criticalPlaneAbove(trueDelinearized(right[axis]));
        } else {
            lPlane = criticalPlaneAbove(trueDelinearized(left[axis]));
            rPlane = criticalPlaneBelow(trueDelinearized(right[axis]));
        }
        // At most eight halvings, since 2^8 = 256 covers the 255 planes; the loop stops early once
        // the ends lie at most one plane apart.
        for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
            const int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
            const double coordinate = tables().criticalPlanes[std::size_t(std::clamp(mPlane, 0, 254))];
            const Vec3 mid = setCoordinate(left, coordinate, right, axis);
            const double midHue = hueOf(mid);
            // Same rule as the segment search: the midpoint replaces whichever end keeps the
            // target hue between them. Only leftHue is tracked because the test needs only it.
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    // The result is the midpoint of the last bracket, which straddles a single 8-bit step; the
    // caller then rounds it to sRGB.
    return {(left[0] + right[0]) / 2.0, (left[1] + right[1]) / 2.0, (left[2] + right[2]) / 2.0};
}

// Newton's method on J for the colour of the given hue and chroma whose Y is y; 0 when that
// colour lies outside the sRGB gamut.
Argb findResultByJ(double hueRadians, double chroma, double y)
{
    const auto &vc = ViewingConditions::standard();
    // Starting guess J ≈ 11·√Y; for example, Y 18.42 gives J ≈ 47.2.
    double j = std::sqrt(y) * 11.0;
    const double tInnerCoeff = 1.0 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    // Five rounds at most; the last round returns its estimate even when Y has not come within
    // 0.002.
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        // Chroma 0 or J 0 gives alpha 0 and so t 0; gamma is then 0 and the colour is a grey.
        const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        // Steps from the opponent coordinates and the achromatic response back to the three
        // adapted cone responses.
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 scaled{inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                          inverseChromaticAdaptation(bA)};
        const Vec3 linrgb = multiply(scaled, tables().linrgbFromScaledDiscount);
        // A negative channel means the colour at this J lies outside the gamut. Returning 0 tells
        // the caller to fall back to bisection; 0 can serve as this signal because every packed
        // result carries full alpha.
        if (linrgb[0] < 0.0 || linrgb[1] < 0.0 || linrgb[2] < 0.0)
            return 0;
        const double fnj = kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0.0)
            return 0;
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            // Channels slightly above 100 are accepted, and delinearized clamps them.
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return 0;
            return argbFromLinrgb(linrgb);
        }
        // Newton step with Y taken as proportional to J², so the derivative is about 2·fnj/j.
        // Example: fnj 20, y 18 and j 47 give j = 47 − 2·47/40 = 44.65.
        j = j - (fnj - y) * j / (2.0 * fnj);
    }
    return 0;
}

} // namespace

Argb HctSolver::solveToArgb(double hueDegrees, double chroma, double lstar)
{
    // Near-zero chroma and tones at the ends go straight to a grey of that tone: tone 100 gives
    // white (Y 100, component 255) and tone 0 gives black.
    if (chroma < 0.0001 || lstar < 0.0001 || lstar > 99.9999)
        return argbFromLstar(lstar);
    const double hueRadians = sanitizeDegrees(hueDegrees) / 180.0 * kPi;
    const double y = yFromLstar(lstar);
    // findResultByJ returns 0 only when it fails, since any colour it finds has full alpha.
    if (const Argb exact = findResultByJ(hueRadians, chroma, y); exact != 0)
        return exact;
    // The fallback keeps the hue and Y and gives up chroma.
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

} // namespace hct
