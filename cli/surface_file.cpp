/*
 * Builds surface parameters from a JSON object laid over a named base surface. The keys are
 * checked first, then the base and green reading are settled and resolved into a full set of
 * values, and only then do the file's own values replace single parameters. Any fault ends in a
 * std::runtime_error that starts with the path.
 */
#include "surface_file.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "veldra/core.h"

namespace veldra_cli {

namespace {

// Both bounds are inclusive. The type is tested first because get<double>() throws its own error
// on a string; at() throws on a missing key, so callers check contains() before calling.
double Number(const nlohmann::json& doc, const std::string& path, const char* key, double low,
              double high) {
  const nlohmann::json& value = doc.at(key);
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < low ||
      value.get<double>() > high) {
    throw std::runtime_error(path + ": \"" + key + "\" must be a number from " +
                             nlohmann::json(low).dump() + " to " + nlohmann::json(high).dump() +
                             ", not " + value.dump());
  }
  return value.get<double>();
}

// The library's range list ends with a null pointer, which stops this loop and the one in
// ReadSurfaceFile.
std::string KeyList() {
  std::string keys = "base";
  for (int i = 0; const veldra_range* p = veldra::SurfaceParameterRange(i); ++i) keys += std::string(", ") + p->name;
  return keys + ", stimp_ft";
}

}  // namespace

veldra::SurfaceParameters ReadSurfaceFile(const std::string& path, const std::string& base,
                                          double stimpFeet) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot read the file");
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& error) {
    throw std::runtime_error(path + ": not JSON: " + error.what());
  }
  if (!doc.is_object()) throw std::runtime_error(path + ": expected a JSON object of surface values");
  // Without this pass a misspelt key would be silently ignored, since the code below only asks for
  // keys it knows.
  for (const auto& item : doc.items()) {
    const bool known = item.key() == "base" || item.key() == "stimp_ft" ||
                       veldra::SurfaceParameterIndex(item.key().c_str()) >= 0;
    if (!known) {
      throw std::runtime_error(path + ": unknown key \"" + item.key() + "\"; the keys are " + KeyList());
    }
  }
  // The file's "base" wins over the caller's base, which wins over fairway-medium.
  std::string name = base.empty() ? "fairway-medium" : base;
  if (doc.contains("base")) {
    if (!doc["base"].is_string()) throw std::runtime_error(path + ": \"base\" must name a surface");
    name = doc["base"].get<std::string>();
  }
  if (doc.contains("stimp_ft")) stimpFeet = Number(doc, path, "stimp_ft", veldra::kStimpMinFeet, veldra::kStimpMaxFeet);
  veldra::SurfaceParameters surface;
  const bool green = veldra::IsGreenName(name.c_str());
  if (!green && doc.contains("stimp_ft")) {
    throw std::runtime_error(path + ": \"stimp_ft\" is a green's reading; \"" + name + "\" is not a green");
  }
  // The caller's reading matters only for a green: with base fairway-medium and stimpFeet 10, 0.0
  // is passed.
  if (veldra::ResolveSurface(name.c_str(), green ? stimpFeet : 0.0, surface) != veldra::SurfaceStatus::Ok) {
    throw std::runtime_error(path + ": \"base\" names no surface: \"" + name + "\"");
  }
  // Must follow ResolveSurface, which fills in the base values these overrides replace.
  for (int i = 0; const veldra_range* p = veldra::SurfaceParameterRange(i); ++i) {
    if (doc.contains(p->name)) veldra::SetSurfaceParameter(surface, i, Number(doc, path, p->name, p->low, p->high));
  }
  // Clearing the array and copying at most size - 1 characters keeps the name terminated.
  // ComputeLaunch reports this name as the result's surface.
  std::memset(surface.Name, 0, sizeof surface.Name);
  std::strncpy(surface.Name, "from-file", sizeof surface.Name - 1);
  return surface;
}

}  // namespace veldra_cli
