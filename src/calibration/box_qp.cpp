#include "calibration/box_qp.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <vector>

namespace veldra {

namespace {

enum State : unsigned char { kFree, kAtLower, kAtUpper, kFixed };

}  // namespace

struct BoxQp::Impl {
  explicit Impl(int n)
      : size(n), face(n, n), rhs(n), y(n), gradient(n), state(static_cast<std::size_t>(n)),
        freeIndex(static_cast<std::size_t>(n)) {}

  int size;
  Eigen::MatrixXd face;  // the free variables' block of H, factorised in place
  Eigen::VectorXd rhs, y, gradient;
  std::vector<State> state;
  std::vector<int> freeIndex;
  int iterations = 0;

  // The minimiser over the free variables with the others where x has them: into y (indexed
  // like freeIndex). Returns the number of free variables, or -1 if the block is not
  // positive definite.
  int SolveFace(const Eigen::Map<const Eigen::MatrixXd>& H, const double* g, const double* x) {
    int m = 0;
    for (int i = 0; i < size; ++i) {
      if (state[static_cast<std::size_t>(i)] == kFree) freeIndex[static_cast<std::size_t>(m++)] = i;
    }
    for (int a = 0; a < m; ++a) {
      const int i = freeIndex[static_cast<std::size_t>(a)];
      for (int b = a; b < m; ++b) face(b, a) = H(freeIndex[static_cast<std::size_t>(b)], i);
      double r = g[i];
      for (int j = 0; j < size; ++j) {
        const State s = state[static_cast<std::size_t>(j)];
        if ((s == kAtLower || s == kAtUpper) && x[j] != 0.0) r -= H(j, i) * x[j];
      }
      rhs(a) = r;
    }
    if (m == 0) return 0;
    Eigen::Ref<Eigen::MatrixXd> block = face.topLeftCorner(m, m);
    Eigen::LLT<Eigen::Ref<Eigen::MatrixXd>, Eigen::Lower> llt(block);
    if (llt.info() != Eigen::Success) return -1;
    y.head(m) = rhs.head(m);
    llt.solveInPlace(y.head(m));
    for (int a = 0; a < m; ++a) {
      if (!std::isfinite(y(a))) return -1;
    }
    return m;
  }
};

BoxQp::BoxQp(int size) : impl_(new Impl(size)) {}
BoxQp::~BoxQp() = default;

int BoxQp::LastIterations() const { return impl_->iterations; }

bool BoxQp::Solve(const double* Hdata, const double* g, const double* lower, const double* upper,
                  const bool* variable, double* x) {
  Impl& q = *impl_;
  const int n = q.size;
  const Eigen::Map<const Eigen::MatrixXd> H(Hdata, n, n);
  q.iterations = 0;
  double scale = 0.0;
  for (int i = 0; i < n; ++i) {
    x[i] = 0.0;
    q.state[static_cast<std::size_t>(i)] = variable[i] ? kFree : kFixed;
    if (variable[i]) scale = std::max({scale, std::fabs(g[i]), std::fabs(H(i, i))});
  }
  // Multipliers this small are round-off: releasing on them could cycle.
  const double tolerance = 1e-12 * scale;
  const Eigen::Map<const Eigen::VectorXd> gv(g, n);
  const Eigen::Map<Eigen::VectorXd> xv(x, n);
  auto objective = [&] {
    q.gradient.noalias() = H * xv;
    return 0.5 * xv.dot(q.gradient) - gv.dot(xv);
  };

  // Start from the unconstrained minimiser clipped into the box: usually the final active set
  // or close to it.
  int m = q.SolveFace(H, g, x);
  if (m < 0) return false;
  for (int a = 0; a < m; ++a) {
    const int i = q.freeIndex[static_cast<std::size_t>(a)];
    const double v = q.y(a);
    if (v <= lower[i]) {
      x[i] = lower[i];
      q.state[static_cast<std::size_t>(i)] = kAtLower;
    } else if (v >= upper[i]) {
      x[i] = upper[i];
      q.state[static_cast<std::size_t>(i)] = kAtUpper;
    } else {
      x[i] = v;
    }
  }

  bool converged = false;
  bool definite = true;
  const int limit = 10 * n + 50;
  while (q.iterations < limit) {
    ++q.iterations;
    m = q.SolveFace(H, g, x);
    if (m < 0) {
      definite = false;
      break;
    }
    // Step from x toward the face's minimiser as far as the box allows.
    double step = 1.0;
    int blocking = -1;
    bool blockingUpper = false;
    for (int a = 0; a < m; ++a) {
      const int i = q.freeIndex[static_cast<std::size_t>(a)];
      const double target = q.y(a);
      if (target < lower[i] && target < x[i]) {
        const double t = (lower[i] - x[i]) / (target - x[i]);
        if (t < step) step = t, blocking = i, blockingUpper = false;
      } else if (target > upper[i] && target > x[i]) {
        const double t = (upper[i] - x[i]) / (target - x[i]);
        if (t < step) step = t, blocking = i, blockingUpper = true;
      }
    }
    for (int a = 0; a < m; ++a) {
      const int i = q.freeIndex[static_cast<std::size_t>(a)];
      x[i] = blocking < 0 ? q.y(a) : x[i] + step * (q.y(a) - x[i]);
      x[i] = std::min(std::max(x[i], lower[i]), upper[i]);
    }
    if (blocking >= 0) {
      x[blocking] = blockingUpper ? upper[blocking] : lower[blocking];
      q.state[static_cast<std::size_t>(blocking)] = blockingUpper ? kAtUpper : kAtLower;
      continue;
    }
    // At the face's minimiser: optimal unless moving a held variable into the box lowers the
    // objective. Release the one whose gradient says so most strongly.
    int release = -1;
    double strongest = tolerance;
    q.gradient.noalias() = H * xv;
    q.gradient -= gv;
    for (int i = 0; i < n; ++i) {
      const State s = q.state[static_cast<std::size_t>(i)];
      if (s != kAtLower && s != kAtUpper) continue;
      const double pull = s == kAtLower ? -q.gradient(i) : q.gradient(i);
      if (pull > strongest) strongest = pull, release = i;
    }
    if (release < 0) {
      converged = true;
      break;
    }
    q.state[static_cast<std::size_t>(release)] = kFree;
  }
  if (!converged && objective() > 0.0) {
    for (int i = 0; i < n; ++i) x[i] = 0.0;  // no better than where it started
  }
  return definite;
}

}  // namespace veldra
