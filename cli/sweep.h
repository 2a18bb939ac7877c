// veldra sweep: one input of a shot varied over a range, the flight's key numbers per value.
#pragma once

#include <string>
#include <vector>

#include "report.h"
#include "shot_result.h"
#include "table_file.h"

namespace veldra_cli {

struct SweepOptions {
  std::string parameter;  // spin, speed, vla, hla, axis, wind, wind-dir, altitude, temperature, humidity
  double from = 0.0, to = 0.0, step = 1.0;
  ShotInput base;  // the other inputs
  LoadedTable table;
  Format format = Format::Table;
  Units units = Units::Imperial;
  std::string plotPath;
  bool allowExtreme = false;
  const veldra::SurfaceParameters* surface = nullptr;  // a ground phase after the landing
};

// The parameters a sweep can vary, and them as "spin|speed|...".
const std::vector<std::string>& SweepParameters();
std::string SweepParameterList();

// Computes and prints the sweep; returns the exit status (1 for a bad range, 2 when a value's
// flight is not finite).
int RunSweep(const SweepOptions& options);

}  // namespace veldra_cli
