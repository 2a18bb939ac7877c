#include "surface_file.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace veldra_cli {

namespace {

struct Override {
  const char* key;
  double veldra::SurfaceParameters::*field;
  double low, high;
};

const Override kOverrides[] = {
    {"tilt_scale", &veldra::SurfaceParameters::TiltScale, 0.0, 5.0},
    {"restitution_scale", &veldra::SurfaceParameters::RestitutionScale, 0.0, 2.0},
    {"friction", &veldra::SurfaceParameters::Friction, 0.0, 2.0},
    {"rolling_resistance", &veldra::SurfaceParameters::RollingResistance, 0.001, 2.0},
};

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
  for (const auto& item : doc.items()) {
    bool known = item.key() == "base" || item.key() == "stimp_ft";
    for (const Override& o : kOverrides) known = known || item.key() == o.key;
    if (!known) {
      throw std::runtime_error(path + ": unknown key \"" + item.key() +
                               "\"; the keys are base, tilt_scale, restitution_scale, friction, "
                               "rolling_resistance, stimp_ft");
    }
  }
  std::string name = base.empty() ? "fairway-medium" : base;
  if (doc.contains("base")) {
    if (!doc["base"].is_string()) throw std::runtime_error(path + ": \"base\" must name a surface");
    name = doc["base"].get<std::string>();
  }
  if (doc.contains("stimp_ft")) stimpFeet = Number(doc, path, "stimp_ft", 4.0, 16.0);
  veldra::SurfaceParameters surface;
  if (name == "green" || name == "green-firm" || name == "green-soft") {
    surface = veldra::GreenSurface(stimpFeet, name != "green-soft");
  } else if (const veldra::SurfaceParameters* named = veldra::FindSurface(name.c_str())) {
    surface = *named;
  } else {
    throw std::runtime_error(path + ": \"base\" names no surface: \"" + name + "\"");
  }
  for (const Override& o : kOverrides) {
    if (doc.contains(o.key)) surface.*o.field = Number(doc, path, o.key, o.low, o.high);
  }
  std::strncpy(surface.Name, "from-file", sizeof surface.Name - 1);
  return surface;
}

}  // namespace veldra_cli
