// The statistics the reports of many shots share.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace veldra_cli {

// The median of values (the mean of the middle two of an even count); NaN without any.
inline double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace veldra_cli
