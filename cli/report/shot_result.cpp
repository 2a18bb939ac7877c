/*
 * Translates shot inputs into the library's structs, runs them through its C interface and copies
 * the answers into ShotResult. A single shot goes from ComputeShot through ComputeLaunch to
 * ReadShot, while a batch goes through ComputeShots and then ReadShot or ReadSummary for each
 * shot. Check stands between the library and the readers, so a refused computation becomes an
 * exception before its output is read. The Workspace is shared state: a ground path or path frames
 * must be read from it before the next computation replaces them.
 */
#include "report/shot_result.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

#include "io/fields.h"
#include "io/inputs.h"

namespace veldra_cli {

namespace {

// A row's time is derived from its index, not read from the block. Of 201 rows, index 199 is at
// 19.9 s, but index 200 is stamped 19.99 s instead of 20.0 s.
constexpr double kPointIntervalSeconds = 0.1;
constexpr double kLastRecordSeconds = 19.99;
constexpr int kFlightPointCount = 201;  // in every computed block

// Read without traceLock, which only keeps output lines whole, so the flag is to be set before
// other threads start computing.
bool trace = false;
std::mutex traceLock;

void Trace(const veldra_launch& launch, const veldra_conditions& air, int model) {
  if (!trace) return;
  // The order must follow the library's input indices up to VELDRA_INPUT_HUMIDITY, because the
  // loop below takes each name from veldra_input_range(i). Moving a value would print it under
  // another input's name.
  const double values[] = {launch.ball_speed_mph, launch.vla_deg,        launch.hla_deg,
                           launch.spin_rpm,       launch.spin_axis_deg,  air.wind_speed_ft_s,
                           air.wind_direction_deg, air.altitude_ft,      air.temperature_f,
                           air.humidity_pct};
  std::string line = "veldra: launch";
  for (int i = 0; i <= VELDRA_INPUT_HUMIDITY; ++i) {
    line += std::string(i == VELDRA_INPUT_WIND_SPEED ? "; conditions " : " ") +
            veldra_input_range(i)->name + "=" + Shortest(values[i]);
  }
  if (model != VELDRA_MODEL_CLASSIC) line += "; model=" + ModelName(model);
  // The text is finished before the lock is taken, so threads wait for one another only during the
  // write.
  const std::lock_guard<std::mutex> hold(traceLock);
  std::fprintf(stderr, "%s\n", line.c_str());
}

// Computed, or computed with numbers that are not finite; anything else is refused.
void Check(int status) {
  // A result with non-finite numbers passes, so the caller still gets it and can test it with
  // Finite.
  if (status == VELDRA_OK || status == VELDRA_ERROR_NOT_FINITE) return;
  if (status == VELDRA_ERROR_TERRAIN) {
    throw std::runtime_error("the library cannot land the shot on the terrain: " +
                             std::string(veldra_status_text(status)));
  }
  throw std::runtime_error(std::string("the library refused the shot: ") +
                           veldra_status_text(status));
}

// The spin the library computes a launch-monitor shot with: its bound, the comparison as the
// library writes it (a NaN spin stays NaN).
double ComputedSpin(double spinRpm) {
  // The operand order matters: std::max with the bound first would turn a NaN spin into the bound.
  // With a bound of 900, a spin of 500 gives 900 and one of 3000 stays 3000.
  return VELDRA_LAUNCH_SPIN_FLOOR_RPM > spinRpm ? VELDRA_LAUNCH_SPIN_FLOOR_RPM : spinRpm;
}

}  // namespace

veldra_launch LaunchOf(const ShotInput& in) {
  // Starting from the library's defaults gives a defined value to any member not assigned below.
  veldra_launch launch = veldra_default_launch();
  launch.ball_speed_mph = in.ballSpeedMph;
  launch.vla_deg = in.vlaDeg;
  launch.hla_deg = in.hlaDeg;
  launch.spin_rpm = in.spinRpm;
  launch.spin_axis_deg = in.spinAxisDeg;
  return launch;
}

veldra_conditions ConditionsOf(const ShotInput& in) {
  // pressureHpa is not passed on: the altitude must already have been worked out from it by the
  // time the input arrives here.
  veldra_conditions air = veldra_default_conditions();
  air.wind_speed_ft_s = in.windSpeedFeetPerSecond;
  air.wind_direction_deg = in.windDirectionDeg;
  air.altitude_ft = in.altitudeFeet;
  air.temperature_f = in.temperatureF;
  air.humidity_pct = in.humidityPercent;
  return air;
}

// memory_ owns the buffer before anything can throw, so it is released even when the preparation
// is refused and the constructor does not finish.
Workspace::Workspace() : memory_(std::malloc(veldra_workspace_size())) {
  if (memory_ == nullptr) throw std::bad_alloc();
  const int status = veldra_workspace_prepare(memory_.get(), veldra_workspace_size());
  if (status != VELDRA_OK) {
    throw std::runtime_error(std::string("the library refused its workspace: ") +
                             veldra_status_text(status));
  }
}

// The buffer comes from std::malloc and must go back through std::free; the default deleter cannot
// delete a void pointer.
void Workspace::Free::operator()(void* memory) const { std::free(memory); }

void TraceLaunches(bool on) { trace = on; }

const char* PhaseName(int phase) {
  switch (phase) {
    case VELDRA_PHASE_FLIGHT: return "flight";
    case VELDRA_PHASE_BOUNCE: return "bounce";
    case VELDRA_PHASE_ROLL: return "roll";
    case VELDRA_PHASE_REST: return "rest";
  }
  return "unknown";
}

// Works in two calls: the first, without a buffer, asks for the frame count, and the second fills
// a vector of that size. The rate and the end time are stored in result even when false is
// returned, and *needed is written only in that case.
bool ReadPathFrames(const Workspace& work, double framesPerSecond, ShotResult& result,
                    double* needed) {
  result.pathFps = framesPerSecond;
  Check(veldra_path_end(work.get(), &result.pathEndSeconds));
  std::size_t count = 0;
  const int status = veldra_path_frames(work.get(), framesPerSecond, nullptr, 0, &count);
  if (status == VELDRA_ERROR_OUT_OF_RANGE) {
    // One frame is added for the launch at time zero. A path of 6.26 s at 60 frames a second gives
    // ceil(375.6) + 1 = 377.
    if (needed != nullptr) *needed = std::ceil(result.pathEndSeconds * framesPerSecond) + 1.0;
    return false;
  }
  // A buffer that is too small is the expected answer to the size query, so it must not reach
  // Check, which would throw.
  if (status != VELDRA_ERROR_BUFFER_TOO_SMALL && status != VELDRA_OK) Check(status);
  result.pathFrames.assign(count, veldra_default_path_point());
  Check(veldra_path_frames(work.get(), framesPerSecond, result.pathFrames.data(), count, &count));
  return true;
}

int ListedPoints(const ShotResult& r, Points points) {
  if (points == Points::All || r.landingIndex < 0) return r.pointCount;
  // The index counts from zero, so a landing row of 63 lists 64 points.
  return r.landingIndex + 1;
}

bool ReadAtLanding(const std::string& name) {
  // These must match the library's result field names exactly. A landing quantity left out would
  // make Finite report a flight that never landed as not finite whenever that quantity is NaN.
  static const char* const kAtLanding[] = {"carry_yd", "landing_downrange_yd", "landing_lateral_yd",
                                           "lateral_curve_yd", "hang_time_s", "descent_deg",
                                           "landing_speed_mph", "landing_spin_rpm", "landing_height_yd"};
  for (const char* n : kAtLanding) {
    if (name == n) return true;
  }
  return false;
}

bool Finite(const ShotResult& r) {
  // A flight that never came down onto its terrain has no landing to be finite.
  const bool noLanding = NoLanding(r);
  // Final spin and apex must be finite even without a landing; only the carry and the lateral are
  // excused.
  bool finite = (noLanding || (std::isfinite(r.carryYards) && std::isfinite(r.landingLateralYards))) &&
                std::isfinite(r.finalSpinRpm) && std::isfinite(r.apexYards);
  if (r.hasMetrics) {
    double value = 0.0;
    // The list's length is not needed: the loop stops at the first index for which the library
    // returns no value.
    for (int i = 0; veldra_result_value(&r.core, i, &value) == VELDRA_OK; ++i) {
      if (noLanding && ReadAtLanding(veldra_result_field(i)->name)) continue;
      finite = finite && std::isfinite(value);
    }
  }
  return finite;
}

// Copies the block into typed fields, then finds the landing row, then lets a terrain landing
// replace the one at the tee's height, and last adds the ground phase. That order matters, since
// the terrain step overwrites the carry, lateral and landing row set before it.
ShotResult ReadShot(const float* block, const veldra_shot_result& shot,
                    const veldra_surface* surface, const void* workspace, bool terrain) {
  ShotResult result;
  result.pointCount = static_cast<int>(block[VELDRA_SUMMARY_POINT_COUNT]);
  result.carryYards = block[VELDRA_SUMMARY_CARRY];
  result.landingLateralYards = block[VELDRA_SUMMARY_LANDING_LATERAL];
  result.finalSpinRpm = block[VELDRA_SUMMARY_FINAL_SPIN];
  result.apexYards = block[VELDRA_SUMMARY_APEX];
  for (int k = 0; k < VELDRA_POINT_SLOTS; ++k) {
    const float* p = block + k * VELDRA_POINT_FIELDS;
    Point& point = result.points[static_cast<size_t>(k)];
    // All slots are copied, also those past pointCount. With a count of 201, k = 63 gives 6.3 s
    // and k = 200 gives 19.99 s.
    point.timeSeconds = k + 1 == result.pointCount ? kLastRecordSeconds : k * kPointIntervalSeconds;
    point.downrangeYards = p[VELDRA_FIELD_DOWNRANGE];
    point.heightYards = p[VELDRA_FIELD_HEIGHT];
    point.lateralYards = p[VELDRA_FIELD_LATERAL];
    point.speedMph = p[VELDRA_FIELD_SPEED];
    point.spinRpm = p[VELDRA_FIELD_SPIN];
  }
  // Starts at 1 because each height is compared with the one before. Heights of 1.2, 0.3 and -0.8
  // land at the third; a ball at or below zero but still rising does not count.
  for (int k = 1; k < result.pointCount; ++k) {
    const Point& p = result.points[static_cast<size_t>(k)];
    if (p.heightYards <= 0.0f && p.heightYards < result.points[static_cast<size_t>(k - 1)].heightYards) {
      result.landingIndex = k;
      break;
    }
  }
  result.hasMetrics = result.pointCount > 0;
  // With no points, core and metrics keep their defaults and no ground phase is read, even when a
  // surface was given.
  if (!result.hasMetrics) return result;
  result.core = shot;
  result.terrain = terrain;
  if (terrain) {
    // The landing on the terrain, not the block's at the tee's height: its carry and lateral,
    // and its row the first point at or after the touchdown's record.
    result.landingIndex = -1;
    if (shot.landed != 0) {
      result.carryYards = static_cast<float>(shot.carry_yd);
      result.landingLateralYards = static_cast<float>(shot.landing_lateral_yd);
      for (int k = 1; k < result.pointCount; ++k) {
        // A touchdown at 6.23 s selects row 63, at 6.3 s. The small tolerance keeps a touchdown
        // that falls on a record at that row despite rounding in k * 0.1. One later than the last
        // record leaves the index at -1.
        if (result.points[static_cast<size_t>(k)].timeSeconds >= shot.hang_time_s - 1e-9) {
          result.landingIndex = k;
          break;
        }
      }
    } else {
      // NaN keeps a missing landing from reading as a carry of zero; Finite excuses it through
      // NoLanding.
      result.carryYards = result.landingLateralYards = NAN;
    }
  }
  // The values are matched by position, so their order must stay that of the members of Metrics.
  result.metrics = {shot.landed != 0,     shot.hang_time_s, shot.descent_deg,
                    shot.landing_speed_mph, shot.apex_time_s, shot.greatest_height_yd,
                    shot.lateral_curve_yd};
  if (surface != nullptr) ReadGround(shot.ground, *surface, workspace, result);
  return result;
}

// Builds a block that holds only the summary and passes it to ReadShot, so both routes share one
// conversion.
ShotResult ReadSummary(const veldra_shot_result& shot, int status, const veldra_surface* surface,
                       bool terrain) {
  // The block's summary, as the result holds it: the same single-precision values widened.
  float summary[VELDRA_CORE_BLOCK_FLOATS] = {};
  const bool computed = status == VELDRA_OK || status == VELDRA_ERROR_NOT_FINITE;
  // For any other status the point count stays zero, and ReadShot then returns a result with
  // hasMetrics false.
  if (computed) {
    summary[VELDRA_SUMMARY_POINT_COUNT] = static_cast<float>(kFlightPointCount);
    summary[VELDRA_SUMMARY_CARRY] = static_cast<float>(shot.carry_yd);
    summary[VELDRA_SUMMARY_LANDING_LATERAL] = static_cast<float>(shot.landing_lateral_yd);
    summary[VELDRA_SUMMARY_FINAL_SPIN] = static_cast<float>(shot.late_spin_rpm);
    summary[VELDRA_SUMMARY_APEX] = static_cast<float>(shot.apex_yd);
  }
  ShotResult result = ReadShot(summary, shot, surface, nullptr, terrain);
  // Needed on a terrain: ReadShot searches by time there, and times are derived even without
  // points, so a hang time of 6.23 s would have given row 63.
  result.landingIndex = -1;  // no points to find it among
  return result;
}

void ReadGround(const veldra_ground& g, const veldra_surface& surface, const void* workspace,
                ShotResult& result) {
  // Stored here too, so that core agrees with the typed members when this is called apart from
  // ReadShot.
  result.core.ground = g;
  result.hasGround = true;
  result.surface = surface.name;
  result.landed = g.computed != 0;
  if (result.landed) {
    result.rollYards = g.roll_yd;
    result.totalYards = g.total_yd;
    result.restDownrangeYards = g.rest_downrange_yd;
    result.restLateralYards = g.rest_lateral_yd;
    result.timeToRestSeconds = g.time_to_rest_s;
  } else {
    result.rollYards = result.totalYards = result.restDownrangeYards = result.restLateralYards =
        result.timeToRestSeconds = NAN;
  }
  result.bounces = g.bounces;
  result.spunBack = g.spun_back != 0;
  if (workspace != nullptr && result.landed) {
    std::size_t count = 0;
    // The first call only asks for the length; count starts at zero, so if it is left unset the
    // path is empty.
    veldra_ground_path(workspace, nullptr, 0, &count);
    result.groundPath.assign(count, veldra_default_path_point());
    if (count > 0 && veldra_ground_path(workspace, result.groundPath.data(), count, &count) != VELDRA_OK) {
      // A failed read leaves an empty path instead of throwing; the distances above remain.
      result.groundPath.clear();
    }
    // A bounce turns the velocity at once, so the library gives its point twice, with the
    // velocity before and after; a listing of positions keeps it once.
    auto samePlace = [](const veldra_path_point& a, const veldra_path_point& b) {
      return a.time_s == b.time_s && a.downrange_yd == b.downrange_yd &&
             a.height_yd == b.height_yd && a.lateral_yd == b.lateral_yd;
    };
    // std::unique compares neighbours and keeps the first, so the velocity before the bounce
    // survives. Points at one place but at different times both stay.
    result.groundPath.erase(std::unique(result.groundPath.begin(), result.groundPath.end(), samePlace),
                            result.groundPath.end());
  }
}

// Only the weather and the model are taken from conditions; its own launch values are ignored in
// favour of launch.
ShotResult ComputeLaunch(const veldra_launch& launch, const ShotInput& conditions,
                         Workspace& work, const veldra_table* table,
                         const veldra_surface* surface, const veldra_terrain* terrain) {
  const veldra_conditions air = ConditionsOf(conditions);
  Trace(launch, air, conditions.model);
  std::vector<float> block(VELDRA_CORE_BLOCK_FLOATS);
  veldra_shot_input input = veldra_default_shot_input();
  input.launch = launch;
  input.conditions = air;
  input.model = conditions.model;
  input.table = table;
  input.surface = surface;
  input.terrain = terrain;
  veldra_shot_result shot = veldra_default_shot_result();
  Check(veldra_shot(work.get(), &input, block.data(), &shot));
  // The workspace is passed on at once, while it still holds this shot's ground path.
  ShotResult result = ReadShot(block.data(), shot, surface, work.get(), terrain != nullptr);
  result.computedSpinRpm = ComputedSpin(launch.spin_rpm);
  return result;
}

ShotResult ComputeShot(const ShotInput& in, Workspace& work, const veldra_table* table,
                       const veldra_surface* surface, const veldra_terrain* terrain) {
  return ComputeLaunch(LaunchOf(in), in, work, table, surface, terrain);
}

ShotResult ComputeShot(const ShotInput& in, const veldra_table* table,
                       const veldra_surface* surface) {
  // This workspace ends with the call, so ReadPathFrames cannot follow; the ground path has
  // already been copied into the result.
  Workspace work;
  return ComputeShot(in, work, table, surface);
}

// Runs the whole batch in one library call and returns results in input order. One refused shot
// makes the entire call throw, so no partial list comes back.
std::vector<ShotResult> ComputeShots(const std::vector<ShotInput>& inputs, Workspace& work,
                                     const veldra_table* table, const veldra_surface* surface,
                                     const veldra_terrain* terrain, Listed listed) {
  const std::size_t n = inputs.size();
  std::vector<veldra_shot_input> shotInputs(n, veldra_default_shot_input());
  for (std::size_t i = 0; i < n; ++i) {
    shotInputs[i].launch = LaunchOf(inputs[i]);
    shotInputs[i].conditions = ConditionsOf(inputs[i]);
    shotInputs[i].table = table;
    shotInputs[i].surface = surface;
    shotInputs[i].terrain = terrain;
    shotInputs[i].model = inputs[i].model;
    Trace(shotInputs[i].launch, shotInputs[i].conditions, inputs[i].model);
  }
  const bool points = listed == Listed::Points;
  // One block per shot, end to end: shot i starts at i * VELDRA_CORE_BLOCK_FLOATS.
  std::vector<float> blocks(points ? n * VELDRA_CORE_BLOCK_FLOATS : 0);
  std::vector<veldra_shot_result> shots(n, veldra_default_shot_result());
  // A shot the library skips keeps its status; one the call refuses as a whole leaves every
  // status at the call's.
  std::vector<int> statuses(n, VELDRA_ERROR_INTERNAL);
  const int status = veldra_shots(work.get(), n, shotInputs.data(), points ? blocks.data() : nullptr,
                                  shots.data(), statuses.data());
  if (status != VELDRA_OK && status != VELDRA_ERROR_NOT_FINITE) {
    for (int& s : statuses) {
      // Only entries still at their initial value take the call's status, so a shot with a status
      // of its own keeps the more exact reason.
      if (s == VELDRA_ERROR_INTERNAL) s = status;
    }
  }
  std::vector<ShotResult> results;
  results.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    Check(statuses[i]);
    // The workspace holds only the last shot's ground path; a batch reports none.
    if (points) {
      results.push_back(ReadShot(blocks.data() + i * VELDRA_CORE_BLOCK_FLOATS, shots[i], surface,
                                 nullptr, terrain != nullptr));
    } else {
      results.push_back(ReadSummary(shots[i], statuses[i], surface, terrain != nullptr));
    }
    results.back().computedSpinRpm = ComputedSpin(shotInputs[i].launch.spin_rpm);
  }
  return results;
}

}  // namespace veldra_cli
