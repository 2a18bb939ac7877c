// A surface file: a JSON object that starts from a named surface and overrides its values.
//   {"base": "green-firm", "restitution_scale": 0.9, "friction": 0.3, "stimp_ft": 11}
// "base" defaults to the --surface given (or fairway-medium); only greens take stimp_ft. The
// other keys and their ranges are the ground module's surface parameters.
#pragma once

#include <optional>
#include <string>

#include "veldra/core.h"

namespace veldra_cli {

// A surface the library knows that takes a Stimp reading.
bool IsGreen(const std::string& name);

// The surface of a name the library knows; greens take the Stimp reading, the others ignore
// it. Throws std::runtime_error with what the library refused.
veldra_surface NamedSurface(const std::string& name, double stimpFeet);

// What the library says of a surface that lies outside what its sources validated (a green
// read outside the measured Stimp readings, a value beyond the fitted surfaces', the rough),
// or "" when it lies inside. stimpFeet: a green's reading, none for any other surface.
std::string SurfaceCaution(const veldra_surface& surface, std::optional<double> stimpFeet);

// Reads the file; throws std::runtime_error naming the key and the range it must lie in.
// greenStimpFeet (may be null) receives the reading of a green base (the file's stimp_ft, else
// stimpFeet), none for any other. caution (may be null) receives SurfaceCaution's text of the
// surface as its base names it (the returned one is named "from-file", which hides a green or
// the rough from the library).
veldra_surface ReadSurfaceFile(const std::string& path, const std::string& base, double stimpFeet,
                               std::optional<double>* greenStimpFeet = nullptr,
                               std::string* caution = nullptr);

}  // namespace veldra_cli
