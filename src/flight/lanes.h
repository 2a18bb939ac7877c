// Values of several flights advanced together, one double per lane, and what the flight step
// does with them. Every operation is done lane by lane and rounds each lane as the operation
// on doubles would, so a lane's values are those of its flight computed alone.
#pragma once

#include <cmath>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The step's parts must be inlined into the flight loop, whose state then stays in registers;
// the compiler's own heuristics decline once the lanes make the step large.
#if defined(__GNUC__)
#define VELDRA_FORCE_INLINE inline __attribute__((always_inline))
#define VELDRA_LANE_INLINE __attribute__((always_inline))
#elif defined(_MSC_VER)
#define VELDRA_FORCE_INLINE __forceinline
#define VELDRA_LANE_INLINE
#else
#define VELDRA_FORCE_INLINE inline
#define VELDRA_LANE_INLINE
#endif

// Lanes as vectors where the compiler has vector types (GCC, Clang); VELDRA_PLAIN_LANES builds
// the array path the others take, so that a test runs it here too.
#if defined(__GNUC__) && !defined(VELDRA_PLAIN_LANES)
#define VELDRA_VECTOR_LANES 1
#else
#define VELDRA_VECTOR_LANES 0
#endif

namespace veldra {

// Calls f(0), f(1), ..., f(N - 1), each index a constant once inlined.
template <int N, typename F, int... L>
VELDRA_FORCE_INLINE void ForEachLaneOf(F&& f, std::integer_sequence<int, L...>) {
  (f(L), ...);
}
template <int N, typename F>
VELDRA_FORCE_INLINE void ForEachLane(F&& f) {
  ForEachLaneOf<N>(f, std::make_integer_sequence<int, N>{});
}

// One double per lane. One lane is a double. Where the compiler has vector types (GCC,
// Clang), two lanes are a vector, whose arithmetic goes element by element, and more lanes are
// two halves, whose derivatives the step evaluates one after the other (see AccelerateLanes).
// Without them, more lanes are an array whose operators go lane by lane.
template <int N>
struct LaneHalves;
template <int N>
struct LaneArray;
#if VELDRA_VECTOR_LANES
template <int N>
struct LaneType {
  using Type = LaneHalves<N>;
};
template <>
struct LaneType<2> {
  typedef double Type __attribute__((vector_size(2 * sizeof(double))));
};
#else
template <int N>
struct LaneType {
  using Type = LaneArray<N>;
};
#endif
template <>
struct LaneType<1> {
  using Type = double;
};
template <int N>
using Lanes = typename LaneType<N>::Type;

// Lane l of a value, and setting it: a double is its one lane; a vector and an array index.
VELDRA_FORCE_INLINE double Lane(double v, int) { return v; }
VELDRA_FORCE_INLINE void SetLane(double& v, int, double x) { v = x; }
template <typename V>
VELDRA_FORCE_INLINE double Lane(const V& v, int l) {
  return v[l];
}
template <typename V>
VELDRA_FORCE_INLINE void SetLane(V& v, int l, double x) {
  v[l] = x;
}

// The square root lane by lane, correctly rounded as std::sqrt is (the packed instruction
// rounds each element so); a negative lane's NaN sets no errno, which nothing reads.
VELDRA_FORCE_INLINE double SquareRoot(double x) { return std::sqrt(x); }

// Lane by lane: ifZero where v is zero, x elsewhere, without a branch per lane (which would
// split a vector into its doubles).
VELDRA_FORCE_INLINE double WhereZero(double v, double ifZero, double x) {
  return v == 0.0 ? ifZero : x;
}

#if VELDRA_VECTOR_LANES
VELDRA_FORCE_INLINE Lanes<2> SquareRoot(Lanes<2> x) {
#if defined(__SSE2__)
  return _mm_sqrt_pd(x);
#else
  return Lanes<2>{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}
VELDRA_FORCE_INLINE Lanes<2> WhereZero(Lanes<2> v, double ifZero, Lanes<2> x) {
  return v == 0.0 ? Lanes<2>{ifZero, ifZero} : x;
}
#endif

// Two halves of N lanes.
template <int N>
struct LaneHalves {
  Lanes<N / 2> lo, hi;
};

// Whether N lanes are two halves.
template <int N>
constexpr bool kLaneHalves = std::is_same_v<Lanes<N>, LaneHalves<N>>;

// Half 0 (the lower lanes) or 1 of a value.
template <int Part, int N>
VELDRA_FORCE_INLINE Lanes<N / 2> Half(const LaneHalves<N>& v) {
  if constexpr (Part == 0) {
    return v.lo;
  } else {
    return v.hi;
  }
}

template <int N>
VELDRA_FORCE_INLINE double Lane(const LaneHalves<N>& v, int l) {
  return l < N / 2 ? Lane(v.lo, l) : Lane(v.hi, l - N / 2);
}
template <int N>
VELDRA_FORCE_INLINE void SetLane(LaneHalves<N>& v, int l, double x) {
  if (l < N / 2) {
    SetLane(v.lo, l, x);
  } else {
    SetLane(v.hi, l - N / 2, x);
  }
}
template <int N>
VELDRA_FORCE_INLINE LaneHalves<N> SquareRoot(const LaneHalves<N>& x) {
  return {SquareRoot(x.lo), SquareRoot(x.hi)};
}
template <int N>
VELDRA_FORCE_INLINE LaneHalves<N> WhereZero(const LaneHalves<N>& v, double ifZero,
                                            const LaneHalves<N>& x) {
  return {WhereZero(v.lo, ifZero, x.lo), WhereZero(v.hi, ifZero, x.hi)};
}

// N lanes in an array.
template <int N>
struct LaneArray {
  double v[N];
  double operator[](int l) const { return v[l]; }
  double& operator[](int l) { return v[l]; }
};
template <int N, typename F>
VELDRA_FORCE_INLINE LaneArray<N> LaneArrayOf(F&& f) {
  LaneArray<N> r;
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { r.v[l] = f(l); });
  return r;
}
template <int N>
VELDRA_FORCE_INLINE LaneArray<N> SquareRoot(const LaneArray<N>& x) {
  return LaneArrayOf<N>([&](int l) { return std::sqrt(x.v[l]); });
}
template <int N>
VELDRA_FORCE_INLINE LaneArray<N> WhereZero(const LaneArray<N>& v, double ifZero,
                                           const LaneArray<N>& x) {
  return LaneArrayOf<N>([&](int l) { return v.v[l] == 0.0 ? ifZero : x.v[l]; });
}

// Arithmetic, element by element.
#define VELDRA_LANE_OPERATOR(op)                                                            \
  template <int N>                                                                          \
  VELDRA_FORCE_INLINE LaneHalves<N> operator op(const LaneHalves<N>& a,                     \
                                                const LaneHalves<N>& b) {                   \
    return {a.lo op b.lo, a.hi op b.hi};                                                    \
  }                                                                                         \
  template <int N>                                                                          \
  VELDRA_FORCE_INLINE LaneHalves<N> operator op(const LaneHalves<N>& a, double b) {         \
    return {a.lo op b, a.hi op b};                                                          \
  }                                                                                         \
  template <int N>                                                                          \
  VELDRA_FORCE_INLINE LaneHalves<N> operator op(double a, const LaneHalves<N>& b) {         \
    return {a op b.lo, a op b.hi};                                                          \
  }                                                                                         \
  template <int N>                                                                          \
  VELDRA_FORCE_INLINE LaneArray<N> operator op(const LaneArray<N>& a, const LaneArray<N>& b) { \
    return LaneArrayOf<N>([&](int l) { return a.v[l] op b.v[l]; });                         \
  }                                                                                         \
  template <int N>                                                                          \
  VELDRA_FORCE_INLINE LaneArray<N> operator op(const LaneArray<N>& a, double b) {           \
    return LaneArrayOf<N>([&](int l) { return a.v[l] op b; });                              \
  }                                                                                         \
  template <int N>                                                                          \
  VELDRA_FORCE_INLINE LaneArray<N> operator op(double a, const LaneArray<N>& b) {           \
    return LaneArrayOf<N>([&](int l) { return a op b.v[l]; });                              \
  }
VELDRA_LANE_OPERATOR(+)
VELDRA_LANE_OPERATOR(-)
VELDRA_LANE_OPERATOR(*)
VELDRA_LANE_OPERATOR(/)
#undef VELDRA_LANE_OPERATOR
template <int N>
VELDRA_FORCE_INLINE LaneHalves<N> operator-(const LaneHalves<N>& a) {
  return {-a.lo, -a.hi};
}
template <int N>
VELDRA_FORCE_INLINE LaneArray<N> operator-(const LaneArray<N>& a) {
  return LaneArrayOf<N>([&](int l) { return -a.v[l]; });
}

// The value whose lane l is f(l): for the calls, which take one double.
template <int N, typename F>
VELDRA_FORCE_INLINE Lanes<N> PerLane(F&& f) {
  Lanes<N> r{};
  ForEachLane<N>([&](int l) VELDRA_LANE_INLINE { SetLane(r, l, f(l)); });
  return r;
}

}  // namespace veldra
