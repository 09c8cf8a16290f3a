/*
 * Converts exposure slider positions into the exposure value sent and its display text, and back,
 * for the stepped and microsecond scales. Every function here is pure. Positions are widened to
 * long long so that a formula cannot overflow before clampToInt brings the result back into int.
 */
#include "NetExposure.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Slider positions are small; anything else is kept inside int rather than wrapped.
int clampToInt(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// General format with six significant digits.
QString general(double v) { return QString::number(v, 'g', 6); }

} // namespace

// Long scale, traced: 30 -> 967 us, 31 -> 1000 us, 130 -> 100000 us, 131 -> 150 ms, 147 -> 950 ms,
// 148 -> 1 s, 188 -> 5 s.
int steppedExposure(int position, bool longExposure)
{
    const long long i = position;
    if (!longExposure)
        return clampToInt(3 * i + 7);
    if (i <= 30)
        return clampToInt(32 * i + 7);
    if (i <= 130)
        return clampToInt((i - 30) * 1000);
    if (i <= 147)
        return clampToInt((50 * i - 6400) * 1000);
    return clampToInt((i - 138) * 100000);
}

QString steppedExposureText(int position, bool longExposure)
{
    const long long i = position;
    // Short scale text, for example 0 -> "7us" and 5541 -> "16630us".
    if (!longExposure)
        return general(double(3 * i + 7)) + QStringLiteral("us");
    if (i <= 30)
        return QString::number(32 * i + 7) + QStringLiteral("us");
    if (i <= 130)
        return QString::number(i - 30) + QStringLiteral("ms");
    if (i <= 147)
        return QString::number(50 * i - 6400) + QStringLiteral("ms");
    // Tenths of a second: 148 -> "1s", 153 -> "1.5s".
    return general(double(i - 138) / 10.0) + QStringLiteral("s");
}

int steppedExposureIndex(int value, bool longExposure)
{
    // Read as unsigned, so a negative value becomes a very large exposure and maps to the top
    // position.
    const double v = double(std::uint32_t(value));
    if (!longExposure) {
        if (v > 16630.0)
            return 5541;
        // Rounds to nearest with the half going up: 10000 gives 9993/3 + 0.5 = 3331.5, which
        // becomes 3331.
        return int(std::trunc((v - 7.0) / 3.0 + 0.5));
    }
    if (v <= 7.0)
        return 0;
    double r = 0.0;
    // Each band inverts one piece of steppedExposure: 10000 gives (10000-1000)/1000 + 31.5 = 40.5,
    // which becomes 40, and steppedExposure(40) is 10000.
    if (v <= 999.0)
        r = (v - 7.0) * 0.03125 + 0.5;
    else if (v <= 99999.0)
        r = (v - 1000.0) / 1000.0 + 0.5 + 31.0;
    else if (v <= 999999.0)
        r = (v - 100000.0) / 50000.0 + 0.5 + 130.0;
    else
        r = (v - 1000000.0) / 100000.0 + 0.5 + 148.0;
    // Anything past 5 s is capped at position 188.
    return r > 188.0 ? 188 : int(std::trunc(r));
}

// Position 0 is 32 us and 5525 is 16607 us.
int microsecondExposure(int position) { return clampToInt(3LL * position + 32); }

QString microsecondExposureText(int position)
{
    return general(double(microsecondExposure(position))) + QStringLiteral("us");
}

int microsecondExposureIndex(int value)
{
    const double e = double(std::uint32_t(value));
    // Above 16607 us the top position 5525 is returned; 3032 maps to 1000.
    if (e > 16607.0)
        return 5525;
    return int(std::trunc((e - 32.0) / 3.0 + 0.5));
}
