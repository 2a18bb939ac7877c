// The flight core for the browser: the page's JavaScript calls these through WebAssembly. A
// thin layer over the library's C interface: one workspace, the last shot's block, results and
// ground path kept where the page reads them, and tables by handle. The page is one thread.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

#include "veldra/core.h"

namespace {

// What the page reads after a shot, in this order (web_results).
enum Result {
  kLanded, kCarry, kLandingLateral, kApex, kLateSpin, kApexTime, kGreatestHeight, kCurve, kHangTime,
  kDescent, kLandingSpeed, kLandingSpin, kCorrectionFactor, kGroundComputed, kRoll, kTotal,
  kRestDownrange, kRestLateral, kTimeToRest, kBounces, kSpunBack, kResultCount
};

struct WebState {
  void* workspace;
  float block[VELDRA_CORE_BLOCK_FLOATS];
  double results[kResultCount];
  double launch[5];
  int draws[2];
  veldra_ground_point path[512];
  int pathCount;
  veldra_error error;
  char hash[VELDRA_TABLE_HASH_CHARS];
  char* text;
  size_t textCapacity;
};

WebState& State() {
  static WebState* state = [] {
    WebState* s = static_cast<WebState*>(std::calloc(1, sizeof(WebState)));
    s->workspace = std::malloc(veldra_workspace_size());
    return s;
  }();
  return *state;
}

// The results the page reads, in web_results' order.
void ReadResults(const veldra_shot_result& r, double* out) {
  const double results[kResultCount] = {
      static_cast<double>(r.landed), r.carry_yd, r.landing_lateral_yd, r.apex_yd, r.late_spin_rpm,
      r.apex_time_s, r.greatest_height_yd, r.lateral_curve_yd, r.hang_time_s, r.descent_deg,
      r.landing_speed_mph, r.landing_spin_rpm, r.correction_factor,
      static_cast<double>(r.ground.computed), r.ground.roll_yd, r.ground.total_yd,
      r.ground.rest_downrange_yd, r.ground.rest_lateral_yd, r.ground.time_to_rest_s,
      static_cast<double>(r.ground.bounces), static_cast<double>(r.ground.spun_back)};
  std::memcpy(out, results, sizeof results);
}

// Many flights at once: the inputs the page writes (kFlightInputs doubles a shot) and what
// the core gives back for each.
constexpr int kFlightInputs = 10;  // speed, vla, hla, spin, axis, wind speed, wind direction,
                                   // altitude, temperature, humidity
struct Flights {
  size_t capacity;  // shots
  double* inputs;
  veldra_launch* launches;
  veldra_conditions* conditions;
  float* blocks;
  veldra_shot_result* shots;
  double* results;
  int* statuses;
};

Flights& FlightState() {
  static Flights* flights = static_cast<Flights*>(std::calloc(1, sizeof(Flights)));
  return *flights;
}

// Grows buffer to count items; false (the buffer as it was) when memory runs out.
template <typename T>
bool Grow(T*& buffer, size_t count) {
  void* grown = std::realloc(buffer, count * sizeof(T));
  if (grown == nullptr) return false;
  buffer = static_cast<T*>(grown);
  return true;
}

// Resolves surface index (into veldra_surface_name; -1: flight only) with the Stimp reading,
// given to greens only, and computes the shot. The status is the core's.
int Compute(const veldra_launch& launch, const veldra_conditions& conditions, int surfaceIndex,
            double stimpFeet, const veldra_table* table) {
  WebState& s = State();
  veldra_surface surface;
  const veldra_surface* ground = nullptr;
  if (surfaceIndex >= 0) {
    const char* name = veldra_surface_name(surfaceIndex);
    if (name == nullptr) return VELDRA_ERROR_UNKNOWN_NAME;
    const int status = veldra_surface_named(name, stimpFeet, &surface);
    if (status != VELDRA_OK) return status;
    ground = &surface;
  }
  veldra_shot_result r;
  const int status = veldra_shot(s.workspace, &launch, &conditions, table, ground, s.block, &r);
  if (status != VELDRA_OK && status != VELDRA_ERROR_NOT_FINITE) return status;
  ReadResults(r, s.results);
  const double l[5] = {launch.ball_speed_mph, launch.vla_deg, launch.hla_deg, launch.spin_rpm,
                       launch.spin_axis_deg};
  std::memcpy(s.launch, l, sizeof l);
  size_t count = 0;
  if (r.ground.computed && veldra_ground_path(s.workspace, s.path, 512, &count) != VELDRA_OK) count = 0;
  s.pathCount = static_cast<int>(count);
  return status;
}

}  // namespace

extern "C" {

// A measured shot as the launch monitor gives it (spin below 900 rpm computed as 900), with
// the humidity free, on a surface (index, -1 none) and with a table (NULL: the built-in one).
EMSCRIPTEN_KEEPALIVE int web_shot(double speed, double vla, double hla, double spin, double axis,
                                  double windSpeed, double windDirection, double altitude,
                                  double temperature, double humidity, int surface, double stimp,
                                  const veldra_table* table) {
  const veldra_launch launch = {speed, vla, hla, spin, axis};
  const veldra_conditions conditions = {windSpeed, windDirection, altitude, temperature, humidity};
  return Compute(launch, conditions, surface, stimp, table);
}

// A mouse shot with the draws of a calendar second, or with the two draws given (0 to 32767
// each; -1 takes them from the second).
EMSCRIPTEN_KEEPALIVE int web_mouse(int club, double power, double launchFactor, double launchOffset,
                                   double hla, double axis, double second, int spinDraw, int speedDraw,
                                   double windSpeed, double windDirection, double altitude,
                                   double temperature, double humidity, int surface, double stimp,
                                   const veldra_table* table) {
  WebState& s = State();
  veldra_draws draws;
  if (spinDraw >= 0 && speedDraw >= 0) {
    draws.spin = spinDraw;
    draws.ball_speed = speedDraw;
  } else if (veldra_scatter_draws(static_cast<int64_t>(second), &draws) != VELDRA_OK) {
    return VELDRA_ERROR_OUT_OF_RANGE;
  }
  const veldra_swing swing = {club, power, launchFactor, launchOffset, hla, axis};
  veldra_launch launch;
  const int status = veldra_mouse_launch(&swing, &draws, &launch);
  if (status != VELDRA_OK) return status;
  s.draws[0] = draws.spin;
  s.draws[1] = draws.ball_speed;
  const veldra_conditions conditions = {windSpeed, windDirection, altitude, temperature, humidity};
  return Compute(launch, conditions, surface, stimp, table);
}

// Room for count flights' inputs, kFlightInputs doubles each in web_flights' order; NULL when
// memory runs out (the room there was stays). The buffer moves when it grows: read the pointer
// after every call.
EMSCRIPTEN_KEEPALIVE double* web_flights_input(size_t count) {
  Flights& f = FlightState();
  if (count > f.capacity) {
    if (!Grow(f.inputs, count * kFlightInputs) || !Grow(f.launches, count) ||
        !Grow(f.conditions, count) || !Grow(f.blocks, count * VELDRA_CORE_BLOCK_FLOATS) ||
        !Grow(f.shots, count) || !Grow(f.results, count * kResultCount) || !Grow(f.statuses, count)) {
      return nullptr;
    }
    f.capacity = count;
  }
  return f.inputs;
}

// The flights (no ground phase) of the count measured shots written to web_flights_input,
// advanced together, each the same bit for bit as web_shot computes it alone; table NULL: the
// built-in one. The status is veldra_shots' (the first failing shot's); each shot's own in
// web_flights_statuses. The shots' ground paths are not kept.
EMSCRIPTEN_KEEPALIVE int web_flights(size_t count, const veldra_table* table) {
  Flights& f = FlightState();
  if (count > f.capacity) return VELDRA_ERROR_BUFFER_TOO_SMALL;
  for (size_t i = 0; i < count; ++i) {
    const double* in = f.inputs + i * kFlightInputs;
    f.launches[i] = {in[0], in[1], in[2], in[3], in[4]};
    f.conditions[i] = {in[5], in[6], in[7], in[8], in[9]};
  }
  const int status = veldra_shots(State().workspace, count, f.launches, f.conditions, table,
                                  nullptr, f.blocks, f.shots, f.statuses);
  for (size_t i = 0; i < count; ++i) ReadResults(f.shots[i], f.results + i * kResultCount);
  return status;
}
// The flights' blocks (1280 floats each), results (web_result_count doubles each) and statuses.
EMSCRIPTEN_KEEPALIVE const float* web_flights_blocks() { return FlightState().blocks; }
EMSCRIPTEN_KEEPALIVE const double* web_flights_results() { return FlightState().results; }
EMSCRIPTEN_KEEPALIVE const int* web_flights_statuses() { return FlightState().statuses; }

// The last shot's results.
EMSCRIPTEN_KEEPALIVE const float* web_block() { return State().block; }
EMSCRIPTEN_KEEPALIVE const double* web_results() { return State().results; }
EMSCRIPTEN_KEEPALIVE int web_result_count() { return kResultCount; }
EMSCRIPTEN_KEEPALIVE const double* web_launch() { return State().launch; }
EMSCRIPTEN_KEEPALIVE const int* web_draws() { return State().draws; }
EMSCRIPTEN_KEEPALIVE const veldra_ground_point* web_ground_path() { return State().path; }
EMSCRIPTEN_KEEPALIVE int web_ground_points() { return State().pathCount; }

// The core's names and ranges, so the page defines none of its own.
EMSCRIPTEN_KEEPALIVE int web_input_count() { return VELDRA_INPUT_COUNT; }
EMSCRIPTEN_KEEPALIVE const char* web_input_name(int i) { const veldra_range* r = veldra_input_range(i); return r ? r->name : nullptr; }
EMSCRIPTEN_KEEPALIVE const char* web_input_label(int i) { const veldra_range* r = veldra_input_range(i); return r ? r->label : nullptr; }
EMSCRIPTEN_KEEPALIVE const char* web_input_unit(int i) { const veldra_range* r = veldra_input_range(i); return r ? r->unit : nullptr; }
EMSCRIPTEN_KEEPALIVE double web_input_low(int i) { const veldra_range* r = veldra_input_range(i); return r ? r->low : 0.0; }
EMSCRIPTEN_KEEPALIVE double web_input_high(int i) { const veldra_range* r = veldra_input_range(i); return r ? r->high : 0.0; }
EMSCRIPTEN_KEEPALIVE const char* web_surface_name(int i) { return veldra_surface_name(i); }
// 1 when the surface of index i takes a Stimp reading (a green), as the core decides.
EMSCRIPTEN_KEEPALIVE int web_surface_takes_stimp(int i) {
  const char* name = veldra_surface_name(i);
  veldra_surface surface;
  return name != nullptr && veldra_surface_named(name, veldra_input_range(VELDRA_INPUT_STIMP)->low, &surface) == VELDRA_OK;
}
EMSCRIPTEN_KEEPALIVE const char* web_club_code(int i) { return veldra_club_code(i); }
EMSCRIPTEN_KEEPALIVE const char* web_status_text(int status) { return veldra_status_text(status); }
EMSCRIPTEN_KEEPALIVE const char* web_version() { return veldra_version(); }

// Correction tables by handle: a new one starts as a copy of the built-in table; 0 (NULL) is
// the built-in one wherever a table is taken.
EMSCRIPTEN_KEEPALIVE veldra_table* web_table_new() {
  veldra_table* table = static_cast<veldra_table*>(std::malloc(veldra_table_size()));
  if (table != nullptr) veldra_table_copy(table, nullptr);
  return table;
}
EMSCRIPTEN_KEEPALIVE void web_table_free(veldra_table* table) { std::free(table); }

// A buffer of at least size bytes for text handed in (a table file), owned by the module.
EMSCRIPTEN_KEEPALIVE char* web_text_buffer(size_t size) {
  WebState& s = State();
  if (size > s.textCapacity) {
    char* grown = static_cast<char*>(std::realloc(s.text, size));
    if (grown == nullptr) return nullptr;
    s.text = grown;
    s.textCapacity = size;
  }
  return s.text;
}

// Parses length bytes of the text buffer into table by the command line's rules; the error's
// line, column and message after a failure.
EMSCRIPTEN_KEEPALIVE int web_table_parse(veldra_table* table, size_t length) {
  WebState& s = State();
  std::memset(&s.error, 0, sizeof s.error);
  return veldra_table_parse(s.text, length, 0u, table, &s.error);
}
EMSCRIPTEN_KEEPALIVE int web_error_line() { return State().error.line; }
EMSCRIPTEN_KEEPALIVE int web_error_column() { return State().error.column; }
EMSCRIPTEN_KEEPALIVE const char* web_error_message() { return State().error.message; }
EMSCRIPTEN_KEEPALIVE const char* web_table_hash(const veldra_table* table) {
  WebState& s = State();
  if (veldra_table_hash(table, s.hash) != VELDRA_OK) s.hash[0] = '\0';
  return s.hash;
}

}  // extern "C"
