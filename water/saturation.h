// Saturated-liquid and saturated-vapour enthalpies, also on the region-3 part of the
// saturation line, and the vapour quality by entropy. p [MPa].
#pragma once

namespace water {

double region4_h1_p(double p);
double region4_h2_p(double p);
double region4_x_ps(double p, double s);

}  // namespace water
