/*
 * Turns a surface's name, or a small JSON file of overrides, into the veldra_surface the library
 * works with. ReadSurfaceFile reads the text, lets FlatObject collect keys and values during the
 * parse, refuses unknown keys, then fills the surface from its base and lays the file's numbers
 * over it. Parameter names and ranges are asked of the library rather than listed here. What
 * cannot be read or does not fit ends as a std::runtime_error whose message starts with the file's
 * name.
 */
#include "io/surface_file.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <variant>

#include <nlohmann/json.hpp>

#include "io/fields.h"
#include "io/text.h"
#include "veldra/core.h"

namespace veldra_cli {

namespace {

std::string KeyList() {
  std::string keys = "base";
  for (int i = 0; const veldra_range* p = veldra_surface_parameter(i); ++i) keys += std::string(", ") + p->name;
  return keys + ", stimp_ft";
}

bool IsSurfaceParameter(const std::string& key) {
  for (int i = 0; const veldra_range* p = veldra_surface_parameter(i); ++i) {
    if (key == p->name) return true;
  }
  return false;
}

// A name the library knows; a green also takes a Stimp reading.
bool IsSurface(const std::string& name) {
  veldra_surface probe = veldra_default_surface();
  return veldra_surface_named(name.c_str(), 0.0, &probe) == VELDRA_OK;
}



// A surface file is a handful of keys: a megabyte is far more than any needs.
constexpr std::size_t kMostBytes = std::size_t{1} << 20;

using Value = std::variant<double, std::string>;

// Reads one flat JSON object of numbers and strings. Anything nested, a repeated key, a NUL in
// a string or a value of another kind stops it with a message that quotes only an excerpt.
class FlatObject : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Filled as the parser goes, so it may hold the first few keys even when the parse then fails;
  // use it only once sax_parse has succeeded and error is empty.
  std::map<std::string, Value> values;
  std::string error;

  bool null() override { return Wrong("null"); }
  bool boolean(bool) override { return Wrong("true or false"); }
  bool number_integer(number_integer_t n) override { return Put(static_cast<double>(n)); }
  bool number_unsigned(number_unsigned_t n) override { return Put(static_cast<double>(n)); }
  bool number_float(number_float_t n, const string_t&) override { return Put(n); }
  bool string(string_t& s) override {
    // Names are later handed to the library with c_str(), where a NUL would cut them short and let
    // the shortened name pass.
    if (s.find('\0') != std::string::npos) return Fail("the value of \"" + Excerpt(key_) + "\" holds a NUL character");
    return Put(s);
  }
  bool binary(binary_t&) override { return Wrong("binary data"); }
  bool start_object(std::size_t) override {
    // The outermost object finds depth_ at 0 and raises it to 1; an object inside it finds 1 and
    // is refused.
    if (depth_++ == 0) return true;
    return Wrong("an object");
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) return Fail("expected a JSON object of surface values, not an array");
    return Wrong("an array");
  }
  bool end_array() override { return true; }
  bool key(string_t& k) override {
    key_ = k;
    if (k.find('\0') != std::string::npos) return Fail("the key \"" + Excerpt(k) + "\" holds a NUL character");
    // A key enters values only with its value, and Put would silently overwrite an earlier one, so
    // the repeat has to be caught here.
    if (values.count(k)) return Fail("the key \"" + Excerpt(k) + "\" appears twice; give each value once");
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) override {
    return Fail("not JSON (byte " + std::to_string(position) + "): " + ShortJsonMessage(e.what()) +
                (token.empty() ? "" : " near '" + Excerpt(token) + "'"));
  }

 private:
  bool Put(Value value) {
    if (depth_ == 0) return Fail("expected a JSON object of surface values");
    values[key_] = std::move(value);
    return true;
  }
  bool Wrong(const char* what) {
    if (depth_ == 0) return Fail(std::string("expected a JSON object of surface values, not ") + what);
    return Fail("\"" + Excerpt(key_) + "\" is " + what + "; the values are numbers and base a name");
  }
  // Returns false so that a callback can return it directly, which stops the parser; the first
  // message is kept.
  bool Fail(const std::string& message) {
    if (error.empty()) error = message;
    return false;
  }
  int depth_ = 0;
  std::string key_;
};

std::string Text(const Value& value) {
  if (const double* number = std::get_if<double>(&value)) return Shortest(*number);
  return "\"" + Excerpt(std::get<std::string>(value)) + "\"";
}

// The key must be present, as at() throws otherwise; callers test count first. Both bounds are
// themselves allowed. NaN compares false with either bound, hence isfinite.
double Number(const std::map<std::string, Value>& values, const std::string& path,
              const char* key, double low, double high) {
  const Value& value = values.at(key);
  const double* number = std::get_if<double>(&value);
  if (number == nullptr || !std::isfinite(*number) || *number < low || *number > high) {
    throw std::runtime_error(path + ": \"" + key + "\" must be a number from " + Shortest(low) +
                             " to " + Shortest(high) + ", not " + Text(value));
  }
  return *number;
}

}  // namespace

// Asks by trial: the lowest reading of the Stimp range is offered with the name. This rests on the
// library refusing a reading for any other surface, so an unknown name gives false too.
bool IsGreen(const std::string& name) {
  veldra_surface probe = veldra_default_surface();
  return veldra_surface_named(name.c_str(), veldra_input_range(VELDRA_INPUT_STIMP)->low, &probe) ==
         VELDRA_OK;
}

veldra_surface NamedSurface(const std::string& name, double stimpFeet) {
  veldra_surface surface = veldra_default_surface();
  const int status = veldra_surface_named(name.c_str(), IsGreen(name) ? stimpFeet : 0.0, &surface);
  if (status != VELDRA_OK) {
    throw std::runtime_error("surface \"" + Excerpt(name) + "\" with --stimp " + Shortest(stimpFeet) +
                             ": " + veldra_status_text(status));
  }
  return surface;
}

std::string SurfaceCaution(const veldra_surface& surface, std::optional<double> stimpFeet) {
  char text[256] = "";
  size_t length = 0;
  if (veldra_surface_caution(&surface, stimpFeet.value_or(0.0), text, sizeof text, &length) != VELDRA_OK) {
    return "";
  }
  return text;
}

veldra_surface ReadSurfaceFile(const std::string& path, const std::string& base,
                               double stimpFeet, std::optional<double>* greenStimpFeet,
                               std::string* caution) {
  const std::string file = MessageText(path);  // as messages name it
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(file + ": cannot read the file");
  // Read in pieces up to one byte past the bound: /dev/zero or a huge file stops there.
  std::string text;
  char piece[1 << 14];
  // A short last piece sets failbit but still leaves a count to append; the next read yields 0 and
  // ends the loop. A file of exactly 1048576 bytes fills 64 pieces and a 65th is still tried, so
  // one byte more is noticed.
  while (text.size() <= kMostBytes && in.read(piece, sizeof piece).gcount() > 0) {
    text.append(piece, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw std::runtime_error(file + ": cannot read the file");
  if (text.size() > kMostBytes) {
    throw std::runtime_error(file + ": larger than 1 MiB; a surface file is a few keys");
  }
  FlatObject object;
  if (!nlohmann::json::sax_parse(text, &object) || !object.error.empty()) {
    throw std::runtime_error(file + ": " + (object.error.empty() ? "not JSON" : object.error));
  }
  const std::map<std::string, Value>& values = object.values;
  // Done before any value is used, so a misspelt key stops the reading instead of leaving the
  // base's value silently in force.
  for (const auto& item : values) {
    const bool known = item.first == "base" || item.first == "stimp_ft" ||
                       IsSurfaceParameter(item.first);
    if (!known) {
      throw std::runtime_error(file + ": unknown key \"" + Excerpt(item.first) + "\"; the keys are " + KeyList());
    }
  }
  std::string name = base.empty() ? "fairway-medium" : base;
  if (values.count("base")) {
    const std::string* given = std::get_if<std::string>(&values.at("base"));
    if (given == nullptr) throw std::runtime_error(file + ": \"base\" must name a surface, not " + Text(values.at("base")));
    name = *given;
  }
  const bool green = IsGreen(name);
  if (values.count("stimp_ft")) {
    // An unknown name is not a green either; the IsSurface test lets it through to the
    // veldra_surface_named call below, which reports that it names no surface.
    if (!green && IsSurface(name)) {
      throw std::runtime_error(file + ": \"stimp_ft\" is a green's reading; the base \"" + name +
                               "\" is not a green");
    }
    const veldra_range& stimp = *veldra_input_range(VELDRA_INPUT_STIMP);
    // Replaces the caller's reading from here on, so the surface, greenStimpFeet and the caution
    // all go by the same number.
    stimpFeet = Number(values, file, "stimp_ft", stimp.low, stimp.high);
  }
  veldra_surface surface = veldra_default_surface();
  if (veldra_surface_named(name.c_str(), green ? stimpFeet : 0.0, &surface) != VELDRA_OK) {
    throw std::runtime_error(file + ": \"base\" names no surface: \"" + Excerpt(name) + "\"");
  }
  // Overrides must follow the base, which would otherwise overwrite them. With base green-firm and
  // friction 0.3, friction becomes 0.3 and parameters the file leaves out stay as green-firm sets
  // them.
  for (int i = 0; const veldra_range* p = veldra_surface_parameter(i); ++i) {
    if (values.count(p->name)) {
      veldra_surface_set(&surface, p->name, Number(values, file, p->name, p->low, p->high));
    }
  }
  if (greenStimpFeet != nullptr) {
    *greenStimpFeet = green ? std::optional<double>(stimpFeet) : std::nullopt;
  }
  if (caution != nullptr) *caution = SurfaceCaution(surface, green ? std::optional<double>(stimpFeet) : std::nullopt);
  // The copy stops one byte short of the array, so the last byte stays zero and the name is
  // terminated.
  std::memset(surface.name, 0, sizeof surface.name);
  std::strncpy(surface.name, "from-file", sizeof surface.name - 1);
  return surface;
}

}  // namespace veldra_cli
