/*
 * Turns command line text into numbers and flight models, and checks numbers against plausible
 * ranges. Ranges pass through one resolving step, so the check and its message draw on the same
 * bounds whether these come from the library or from the command line's own table. Model names are
 * read from the library once and kept; the lookups by name and by number and the printed list
 * share that map. Whether a model can be computed is found by running a shot with it, and the
 * answer is remembered under a lock.
 */
#include "io/inputs.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <charconv>
#include <cmath>
#include <system_error>

#include "io/fields.h"

namespace veldra_cli {

namespace {

// The bounds and unit of a range.
Plausible Resolved(const Plausible& range) {
  // A negative input carries its own bounds; otherwise low and high are ignored, which is why
  // kWindMphRange can leave both at 0.
  if (range.input < 0) return range;
  const veldra_range& library = *veldra_input_range(range.input);
  const bool converted = range.perLibraryUnit != 1.0;
  return {-1, library.low * range.perLibraryUnit, library.high * range.perLibraryUnit,
          converted ? range.unit : library.unit};
}

}  // namespace

std::string Describe(const Plausible& range) {
  const Plausible r = Resolved(range);
  // A bound converted from the library's unit is shown to 0.01: "0 to 68.18 mph".
  auto bound = [](double value) { return Shortest(std::round(value * 100.0) / 100.0); };
  std::string text = bound(r.low) + " to " + bound(r.high);
  if (*r.unit != '\0') text += std::string(" ") + r.unit;
  return text;
}

bool IsDecimal(const std::string& text) {
  // [+-] digits [. digits] [e [+-] digits], with a digit before or after the point.
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto digits = [&] {
    const std::size_t start = i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < n && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on both sides of the point are summed, so "5." and ".5" pass while "." and "+" fail.
  if (mantissa == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == n;
}

std::optional<double> ParseDecimal(const std::string& text) {
  if (!IsDecimal(text)) return std::nullopt;
  const char* first = text.data();
  // from_chars takes a leading minus but no plus. IsDecimal has already ruled out empty text and a
  // second sign such as "+-5".
  if (*first == '+') ++first;
  double value = 0.0;
  const auto result = std::from_chars(first, text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string CheckRange(double value, const Plausible& range) {
  const Plausible r = Resolved(range);
  // Both bounds are inclusive and compared unrounded, though the message shows them to 0.01. A NaN
  // fails both comparisons and is refused.
  if (value >= r.low && value <= r.high) return "";
  return Shortest(value) + " is outside the plausible range " + Describe(range);
}

const std::map<std::string, int>& ModelNames() {
  // The core names its models.
  static const std::map<std::string, int> names = [] {
    std::map<std::string, int> byName;
    for (int model = 0; const char* name = veldra_model_name(model); ++model) byName[name] = model;
    return byName;
  }();
  return names;
}

std::string ModelName(int model) {
  for (const auto& [name, value] : ModelNames()) {
    if (value == model) return name;
  }
  return "model " + std::to_string(model);
}

std::optional<int> ModelFromName(const std::string& name) {
  std::string lower = name;
  // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto found = ModelNames().find(lower);
  if (found == ModelNames().end()) return std::nullopt;
  return found->second;
}

std::string ModelList() {
  std::string list;
  for (const auto& [name, value] : ModelNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

bool ModelComputed(int model) {
  // One probe a model for the run: the library does not change under it.
  static std::mutex lock;
  static std::map<int, bool> known;
  const std::lock_guard<std::mutex> hold(lock);
  const auto found = known.find(model);
  if (found != known.end()) return found->second;
  const std::size_t size = veldra_workspace_size();
  const std::unique_ptr<void, void (*)(void*)> work(std::malloc(size), std::free);
  // Not remembered: a failed allocation or preparation says nothing about the model, so the next
  // call probes again.
  if (work == nullptr || veldra_workspace_prepare(work.get(), size) != VELDRA_OK) return false;
  veldra_shot_input input = veldra_default_shot_input();
  input.launch.ball_speed_mph = 150.0;
  input.launch.vla_deg = 12.0;
  input.launch.spin_rpm = 2500.0;
  input.model = model;
  veldra_shot_result result = veldra_default_shot_result();
  const int status = veldra_shot(work.get(), &input, nullptr, &result);
  // A result that is not finite still shows that the model was accepted and run.
  return known[model] = status == VELDRA_OK || status == VELDRA_ERROR_NOT_FINITE;
}

}  // namespace veldra_cli
