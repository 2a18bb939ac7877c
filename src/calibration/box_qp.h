// The bounded least-squares step of the fit: minimise 0.5 x'Hx - g'x subject to
// lower <= x <= upper, for a symmetric positive definite H, by a primal active-set method. It
// is exact (the result satisfies the optimality conditions of the bounded problem, not those
// of a problem with some cells merely held where a first solve left them), and every step
// lowers the objective, so it never ends above its starting point x = 0 when 0 is feasible.
// Its storage is allocated once for the largest problem and reused.
#pragma once

#include <memory>

namespace veldra {

class BoxQp {
 public:
  explicit BoxQp(int size);  // throws std::bad_alloc
  ~BoxQp();
  BoxQp(const BoxQp&) = delete;
  BoxQp& operator=(const BoxQp&) = delete;

  // H: size x size, column-major and symmetric; g, lower, upper: size
  // entries, lower <= 0 <= upper. Variables i with variable[i] false stay at 0. Writes x
  // (size entries); a variable held at a bound is exactly that bound. Returns false if a
  // face's matrix was not positive definite (x then holds a feasible point no worse than 0).
  bool Solve(const double* H, const double* g, const double* lower, const double* upper,
             const bool* variable, double* x);

  // Active-set changes of the last Solve (for tests of the method's economy).
  int LastIterations() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace veldra
