// Row types of the published coefficient tables. Exponents are held as doubles, as
// published: integers everywhere except the quarter steps of one backward equation.
#pragma once

namespace water {

// One term n * x^I * y^J of a double sum.
struct IJn {
  double I, J, n;
};

// One term n * tau^J of an ideal-gas part.
struct Jn {
  double J, n;
};

}  // namespace water
