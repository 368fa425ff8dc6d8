// Constants shared by the water and steam equations. Units: p in MPa, T in K.
#pragma once

#include <bit>
#include <cstdint>

namespace water {

// The one failure answer of every water worksheet function: the quiet NaN with every
// exponent and fraction bit set and the sign bit clear.
inline constexpr double failure_value = std::bit_cast<double>(std::uint64_t{0x7FFFFFFFFFFFFFFF});

inline constexpr double gas_constant = 0.461526;     // R, kJ/(kg K)
inline constexpr double critical_temperature = 647.096;  // K
inline constexpr double critical_pressure = 22.064;      // MPa
inline constexpr double critical_density = 322.0;        // kg/m3
inline constexpr double lowest_temperature = 273.15;     // K
inline constexpr double highest_pressure = 100.0;        // MPa, regions 1 to 3
// The saturation pressure at the lowest temperature, region4_p_t(273.15), to the bit
// (a test holds the two equal): the lowest pressure of every region.
inline constexpr double lowest_pressure = 6.1121267744434485e-4;  // MPa
// Saturation pressure at 623.15 K (16.5291643 MPa) rounded down: below it the saturated
// states come from regions 1 and 2, from it upwards from region 3.
inline constexpr double region3_saturation_pressure = 16.529;  // MPa
inline constexpr double region3_saturation_temperature = 623.15;  // K

}  // namespace water
