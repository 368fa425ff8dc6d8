// Which side of a subregion boundary a function evaluates on the boundary itself. Two
// backward equations of neighbouring subregions disagree slightly along their common
// boundary, so the value on it jumps towards one side: the function follows the side
// whose equation it evaluates there.
#pragma once

#include <cmath>
#include <functional>

namespace water::test {

enum class Side { below, above };

inline Side side_taken(const std::function<double(double)>& f, double boundary) {
  const double at = f(boundary);
  const double below = f(std::nextafter(boundary, -INFINITY));
  const double above = f(std::nextafter(boundary, INFINITY));
  return std::fabs(at - above) < std::fabs(at - below) ? Side::above : Side::below;
}

}  // namespace water::test
