// The flight core for the browser: the page's JavaScript calls these through WebAssembly. A
// thin layer over the library's C interface: one workspace, the last shot's block, results and
// ground path kept where the page reads them, and tables by handle. The page is one thread.
//
// Results reach the page as the core lists them (veldra_result_field): names, labels, units
// and, after each shot, one double per field in the list's order. The page keeps no list of
// its own, so a quantity the core adds shows up in its exports without a change here.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "veldra/core.h"

namespace {

// The most ground-path knots veldra_ground_path gives.
constexpr size_t kGroundPoints = 512;
// The flight drawn from the workspace's path, a point each tenth of a second (the block's
// points where the block has them) and the touchdown: at most 19.99 s of them.
constexpr double kFlightStepS = 0.1;
constexpr size_t kFlightPoints = 202;

// A path point as the page reads it: these members of veldra_path_point, as doubles, in this
// order (web_path_field_name names them).
struct PathField {
  const char* name;
  size_t offset;
  bool whole;  // an int member (the phase)
};
const PathField kPathFields[] = {
    {"time_s", offsetof(veldra_path_point, time_s), false},
    {"downrange_yd", offsetof(veldra_path_point, downrange_yd), false},
    {"height_yd", offsetof(veldra_path_point, height_yd), false},
    {"lateral_yd", offsetof(veldra_path_point, lateral_yd), false},
    {"downrange_velocity_yd_s", offsetof(veldra_path_point, downrange_velocity_yd_s), false},
    {"height_velocity_yd_s", offsetof(veldra_path_point, height_velocity_yd_s), false},
    {"lateral_velocity_yd_s", offsetof(veldra_path_point, lateral_velocity_yd_s), false},
    {"speed_mph", offsetof(veldra_path_point, speed_mph), false},
    {"spin_rpm", offsetof(veldra_path_point, spin_rpm), false},
    {"phase", offsetof(veldra_path_point, phase), true},
};
constexpr int kPathFieldCount = static_cast<int>(sizeof kPathFields / sizeof kPathFields[0]);

double PathValue(const veldra_path_point& point, const PathField& field) {
  const char* at = reinterpret_cast<const char*>(&point) + field.offset;
  if (field.whole) {
    int whole;
    std::memcpy(&whole, at, sizeof whole);
    return whole;
  }
  double value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

int CountResultFields() {
  int n = 0;
  while (veldra_result_field(n) != nullptr) ++n;
  return n;
}

// Marks the result fields read from the ground phase's part of the result (veldra_ground): a
// flight without a ground phase leaves those at zero, which the page must not show as a roll
// of 0 yd. Found by changing every byte of that part but its size and seeing which values
// follow, so that no list of its members is kept here.
void MarkGroundFields(int count, int* ground) {
  const veldra_shot_result a = veldra_default_shot_result();
  veldra_shot_result b = a;
  const size_t skip = sizeof b.ground.struct_size;
  std::memset(reinterpret_cast<unsigned char*>(&b.ground) + skip, 0x41, sizeof b.ground - skip);
  for (int i = 0; i < count; ++i) {
    double x = 0.0, y = 0.0;
    ground[i] = veldra_result_value(&a, i, &x) == VELDRA_OK &&
                veldra_result_value(&b, i, &y) == VELDRA_OK && x != y;
  }
}

struct WebState {
  void* workspace;
  int prepared;  // veldra_workspace_prepare's status
  int resultCount;
  int* groundField;
  double* results;
  float block[VELDRA_CORE_BLOCK_FLOATS];
  double launch[5];
  int draws[2];
  veldra_path_point groundPoints[kGroundPoints];
  double path[kGroundPoints * kPathFieldCount];
  int pathCount;
  double flight[kFlightPoints * kPathFieldCount];
  int flightCount;
  veldra_error error;
  char hash[VELDRA_TABLE_HASH_CHARS];
  char caution[256];  // the core's cautions are a line
  char* text;
  size_t textCapacity;
};

WebState& State() {
  static WebState* state = [] {
    WebState* s = static_cast<WebState*>(std::calloc(1, sizeof(WebState)));
    const size_t bytes = veldra_workspace_size();
    s->workspace = std::malloc(bytes);
    s->prepared = s->workspace != nullptr ? veldra_workspace_prepare(s->workspace, bytes)
                                          : VELDRA_ERROR_NO_MEMORY;
    s->resultCount = CountResultFields();
    s->groundField = static_cast<int*>(std::calloc(s->resultCount + 1, sizeof(int)));
    s->results = static_cast<double*>(std::calloc(s->resultCount + 1, sizeof(double)));
    MarkGroundFields(s->resultCount, s->groundField);
    for (veldra_path_point& p : s->groundPoints) p = veldra_default_path_point();
    return s;
  }();
  return *state;
}

// Every field of the core's list, in its order; NaN for one the result cannot give.
void ReadResults(const veldra_shot_result& r, double* out) {
  const int n = State().resultCount;
  for (int i = 0; i < n; ++i) {
    if (veldra_result_value(&r, i, &out[i]) != VELDRA_OK) out[i] = std::numeric_limits<double>::quiet_NaN();
  }
}

veldra_launch Launch(double speed, double vla, double hla, double spin, double axis) {
  veldra_launch l = veldra_default_launch();
  l.ball_speed_mph = speed;
  l.vla_deg = vla;
  l.hla_deg = hla;
  l.spin_rpm = spin;
  l.spin_axis_deg = axis;
  return l;
}

veldra_conditions Conditions(double windSpeed, double windDirection, double altitude,
                             double temperature, double humidity) {
  veldra_conditions c = veldra_default_conditions();
  c.wind_speed_ft_s = windSpeed;
  c.wind_direction_deg = windDirection;
  c.altitude_ft = altitude;
  c.temperature_f = temperature;
  c.humidity_pct = humidity;
  return c;
}

// Many flights at once: the inputs the page writes (kFlightInputs doubles a shot) and what
// the core gives back for each.
constexpr int kFlightInputs = 10;  // speed, vla, hla, spin, axis, wind speed, wind direction,
                                   // altitude, temperature, humidity
struct Flights {
  size_t capacity;  // shots
  double* inputs;
  veldra_shot_input* shots;
  float* blocks;
  veldra_shot_result* results;
  double* values;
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

// The landing plane: height above the tee, grade and the direction it falls (all 0: level
// ground at the tee's height).
veldra_terrain Plane(double landingHeightFeet, double slopePercent, double slopeDirection) {
  veldra_terrain t = veldra_default_terrain();
  t.kind = VELDRA_TERRAIN_PLANE;
  t.landing_height_ft = landingHeightFeet;
  t.slope_pct = slopePercent;
  t.slope_direction_deg = slopeDirection;
  return t;
}

// The flight from the workspace's path: the block ends at the tee's height, the path
// at the touchdown on the terrain (below the tee too).
void ReadFlight(const veldra_shot_result& r) {
  WebState& s = State();
  const double end = r.landed ? r.hang_time_s : 19.99;
  size_t count = 0;
  veldra_path_point point = veldra_default_path_point();
  for (size_t k = 0; count + 1 < kFlightPoints; ++k) {
    const double t = static_cast<double>(k) * kFlightStepS;
    const bool last = !(t < end);
    if (veldra_path_at(s.workspace, last ? end : t, &point) != VELDRA_OK) break;
    for (int f = 0; f < kPathFieldCount; ++f) s.flight[count * kPathFieldCount + f] = PathValue(point, kPathFields[f]);
    ++count;
    if (last) break;
  }
  s.flightCount = static_cast<int>(count);
}

// Resolves surface index (into veldra_surface_name; -1: flight only) with the Stimp reading,
// given to greens only, and computes the shot on the terrain. The status is the core's.
int Compute(const veldra_launch& launch, const veldra_conditions& conditions, int surfaceIndex,
            double stimpFeet, const veldra_terrain& terrain, const veldra_table* table, int model) {
  WebState& s = State();
  if (s.prepared != VELDRA_OK) return s.prepared;
  veldra_surface surface = veldra_default_surface();
  veldra_shot_input input = veldra_default_shot_input();
  input.launch = launch;
  input.conditions = conditions;
  input.table = table;
  input.terrain = &terrain;
  input.model = model;
  if (surfaceIndex >= 0) {
    const char* name = veldra_surface_name(surfaceIndex);
    if (name == nullptr) return VELDRA_ERROR_UNKNOWN_NAME;
    const int status = veldra_surface_named(name, stimpFeet, &surface);
    if (status != VELDRA_OK) return status;
    input.surface = &surface;
  }
  veldra_shot_result r = veldra_default_shot_result();
  const int status = veldra_shot(s.workspace, &input, s.block, &r);
  if (status != VELDRA_OK && status != VELDRA_ERROR_NOT_FINITE) return status;
  ReadResults(r, s.results);
  const double l[5] = {launch.ball_speed_mph, launch.vla_deg, launch.hla_deg, launch.spin_rpm,
                       launch.spin_axis_deg};
  std::memcpy(s.launch, l, sizeof l);
  size_t count = 0;
  if (!r.ground.computed ||
      veldra_ground_path(s.workspace, s.groundPoints, kGroundPoints, &count) != VELDRA_OK) {
    count = 0;
  }
  for (size_t i = 0; i < count; ++i) {
    for (int k = 0; k < kPathFieldCount; ++k) {
      s.path[i * kPathFieldCount + k] = PathValue(s.groundPoints[i], kPathFields[k]);
    }
  }
  s.pathCount = static_cast<int>(count);
  ReadFlight(r);
  return status;
}

}  // namespace

extern "C" {

// A measured shot as the launch monitor gives it (spin below 900 rpm computed as 900), with
// the humidity free, on a surface (index, -1 none), landing on a plane (height ft, grade %,
// the direction it falls in deg), with a table (NULL: the built-in one) and a flight model
// (VELDRA_MODEL_*).
EMSCRIPTEN_KEEPALIVE int web_shot(double speed, double vla, double hla, double spin, double axis,
                                  double windSpeed, double windDirection, double altitude,
                                  double temperature, double humidity, int surface, double stimp,
                                  double landingHeight, double slope, double slopeDirection,
                                  const veldra_table* table, int model) {
  return Compute(Launch(speed, vla, hla, spin, axis),
                 Conditions(windSpeed, windDirection, altitude, temperature, humidity), surface,
                 stimp, Plane(landingHeight, slope, slopeDirection), table, model);
}

// A mouse shot with the draws of a calendar second, or with the two draws given (0 to 32767
// each; -1 takes them from the second); the rest as web_shot's.
EMSCRIPTEN_KEEPALIVE int web_mouse(int club, double power, double launchFactor, double launchOffset,
                                   double hla, double axis, double second, int spinDraw, int speedDraw,
                                   double windSpeed, double windDirection, double altitude,
                                   double temperature, double humidity, int surface, double stimp,
                                   double landingHeight, double slope, double slopeDirection,
                                   const veldra_table* table, int model) {
  WebState& s = State();
  veldra_draws draws = veldra_default_draws();
  if (spinDraw >= 0 && speedDraw >= 0) {
    draws.spin = spinDraw;
    draws.ball_speed = speedDraw;
  } else if (veldra_scatter_draws(static_cast<int64_t>(second), &draws) != VELDRA_OK) {
    return VELDRA_ERROR_OUT_OF_RANGE;
  }
  veldra_swing swing = veldra_default_swing();
  swing.club_index = club;
  swing.power = power;
  swing.launch_factor = launchFactor;
  swing.launch_offset_deg = launchOffset;
  swing.hla_deg = hla;
  swing.spin_axis_deg = axis;
  veldra_launch launch = veldra_default_launch();
  const int status = veldra_mouse_launch(&swing, &draws, &launch);
  if (status != VELDRA_OK) return status;
  s.draws[0] = draws.spin;
  s.draws[1] = draws.ball_speed;
  return Compute(launch, Conditions(windSpeed, windDirection, altitude, temperature, humidity),
                 surface, stimp, Plane(landingHeight, slope, slopeDirection), table, model);
}

// Room for count flights' inputs, kFlightInputs doubles each in web_flights' order; NULL when
// memory runs out (the room there was stays). The buffer moves when it grows: read the pointer
// after every call.
EMSCRIPTEN_KEEPALIVE double* web_flights_input(size_t count) {
  Flights& f = FlightState();
  const size_t fields = static_cast<size_t>(State().resultCount);
  if (count > f.capacity) {
    if (!Grow(f.inputs, count * kFlightInputs) || !Grow(f.shots, count) ||
        !Grow(f.blocks, count * VELDRA_CORE_BLOCK_FLOATS) || !Grow(f.results, count) ||
        !Grow(f.values, count * fields) || !Grow(f.statuses, count)) {
      return nullptr;
    }
    f.capacity = count;
  }
  return f.inputs;
}

// The flights (no ground phase) of the count measured shots written to web_flights_input,
// advanced together, each the same bit for bit as web_shot computes it alone; table NULL: the
// built-in one, every shot with the flight model given. The status is veldra_shots' (the
// first failing shot's); each shot's own in
// web_flights_statuses. The shots' ground paths are not kept. withBlocks 0 asks for the
// results alone: each flight is followed to its landing and no block written, which a cloud of
// landings needs no more of.
EMSCRIPTEN_KEEPALIVE int web_flights(size_t count, const veldra_table* table, int model, int withBlocks) {
  WebState& s = State();
  Flights& f = FlightState();
  if (s.prepared != VELDRA_OK) return s.prepared;
  if (count > f.capacity) return VELDRA_ERROR_BUFFER_TOO_SMALL;
  for (size_t i = 0; i < count; ++i) {
    const double* in = f.inputs + i * kFlightInputs;
    veldra_shot_input& shot = f.shots[i];
    shot = veldra_default_shot_input();
    shot.launch = Launch(in[0], in[1], in[2], in[3], in[4]);
    shot.conditions = Conditions(in[5], in[6], in[7], in[8], in[9]);
    shot.table = table;
    shot.model = model;
    f.results[i] = veldra_default_shot_result();
    f.statuses[i] = VELDRA_OK;
  }
  const int status = veldra_shots(s.workspace, count, f.shots, withBlocks ? f.blocks : nullptr, f.results, f.statuses);
  const size_t fields = static_cast<size_t>(s.resultCount);
  for (size_t i = 0; i < count; ++i) ReadResults(f.results[i], f.values + i * fields);
  return status;
}
// The flights' blocks (1280 floats each), results (web_result_count doubles each) and statuses.
EMSCRIPTEN_KEEPALIVE const float* web_flights_blocks() { return FlightState().blocks; }
EMSCRIPTEN_KEEPALIVE const double* web_flights_results() { return FlightState().values; }
EMSCRIPTEN_KEEPALIVE const int* web_flights_statuses() { return FlightState().statuses; }

// The last shot's block, results (one double per result field), launch, draws and ground path
// (web_ground_points points of web_path_field_count doubles each).
EMSCRIPTEN_KEEPALIVE const float* web_block() { return State().block; }
EMSCRIPTEN_KEEPALIVE const double* web_results() { return State().results; }
EMSCRIPTEN_KEEPALIVE const double* web_launch() { return State().launch; }
EMSCRIPTEN_KEEPALIVE const int* web_draws() { return State().draws; }
EMSCRIPTEN_KEEPALIVE const double* web_ground_path() { return State().path; }
EMSCRIPTEN_KEEPALIVE int web_ground_points() { return State().pathCount; }
// The last shot's flight to its touchdown (web_flight_points points of web_path_field_count
// doubles each), heights above the tee.
EMSCRIPTEN_KEEPALIVE const double* web_flight_path() { return State().flight; }
EMSCRIPTEN_KEEPALIVE int web_flight_points() { return State().flightCount; }

// The last shot's path at frames_per_second, tee to rest, as veldra_path_frames gives it
// (web_path_field_count doubles a frame); the status is the core's, the count in
// web_frame_count. Call it before another shot replaces the path.
namespace {
struct Frames {
  veldra_path_point* points;
  double* values;
  size_t capacity;
  int count;
};
Frames& FrameState() {
  static Frames f{};
  return f;
}
}  // namespace
EMSCRIPTEN_KEEPALIVE int web_path_frames(double framesPerSecond) {
  WebState& s = State();
  Frames& f = FrameState();
  f.count = 0;
  size_t count = 0;
  // Asked with no room, the core gives the count (and says the room is too small).
  int status = veldra_path_frames(s.workspace, framesPerSecond, nullptr, 0, &count);
  if (status != VELDRA_OK && !(status == VELDRA_ERROR_BUFFER_TOO_SMALL && count > 0)) return status;
  if (count > f.capacity) {
    if (!Grow(f.points, count) || !Grow(f.values, count * kPathFieldCount)) return VELDRA_ERROR_BUFFER_TOO_SMALL;
    f.capacity = count;
  }
  for (size_t i = 0; i < count; ++i) f.points[i] = veldra_default_path_point();
  status = veldra_path_frames(s.workspace, framesPerSecond, f.points, f.capacity, &count);
  if (status != VELDRA_OK) return status;
  for (size_t i = 0; i < count; ++i) {
    for (int k = 0; k < kPathFieldCount; ++k) f.values[i * kPathFieldCount + k] = PathValue(f.points[i], kPathFields[k]);
  }
  f.count = static_cast<int>(count);
  return VELDRA_OK;
}
EMSCRIPTEN_KEEPALIVE const double* web_frames() { return FrameState().values; }
EMSCRIPTEN_KEEPALIVE int web_frame_count() { return FrameState().count; }

// The core's list of result fields; name, label and unit NULL past the last.
EMSCRIPTEN_KEEPALIVE int web_result_count() { return State().resultCount; }
EMSCRIPTEN_KEEPALIVE const char* web_result_name(int i) { const veldra_range* r = veldra_result_field(i); return r ? r->name : nullptr; }
EMSCRIPTEN_KEEPALIVE const char* web_result_label(int i) { const veldra_range* r = veldra_result_field(i); return r ? r->label : nullptr; }
EMSCRIPTEN_KEEPALIVE const char* web_result_unit(int i) { const veldra_range* r = veldra_result_field(i); return r ? r->unit : nullptr; }
// 1 when field i comes from the ground phase (meaningless after a flight without one).
EMSCRIPTEN_KEEPALIVE int web_result_ground(int i) { return i >= 0 && i < State().resultCount ? State().groundField[i] : 0; }

// The names of a ground-path point's doubles, in their order; NULL past the last.
EMSCRIPTEN_KEEPALIVE int web_path_field_count() { return kPathFieldCount; }
EMSCRIPTEN_KEEPALIVE const char* web_path_field_name(int i) { return i >= 0 && i < kPathFieldCount ? kPathFields[i].name : nullptr; }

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
  veldra_surface surface = veldra_default_surface();
  return name != nullptr && veldra_surface_named(name, veldra_input_range(VELDRA_INPUT_STIMP)->low, &surface) == VELDRA_OK;
}
// The first other surface the core gives the same parameters as surface i (a green's at the
// default reading), -1 when none: a name the core keeps as another's alias.
EMSCRIPTEN_KEEPALIVE int web_surface_same_as(int i) {
  veldra_surface a = veldra_default_surface(), b = veldra_default_surface();
  if (veldra_surface_named(veldra_surface_name(i), 0.0, &a) != VELDRA_OK) return -1;
  for (int k = 0; veldra_surface_name(k) != nullptr; ++k) {
    if (k == i || veldra_surface_named(veldra_surface_name(k), 0.0, &b) != VELDRA_OK) continue;
    if (std::memcmp(a.parameters, b.parameters, sizeof a.parameters) == 0) return k;
  }
  return -1;
}
// What the core says of the surface of index i, read at stimp on a green (0 elsewhere), when
// it lies outside what its sources validated; "" inside; NULL for a surface the core refuses.
EMSCRIPTEN_KEEPALIVE const char* web_surface_caution(int i, double stimp) {
  WebState& s = State();
  const char* name = veldra_surface_name(i);
  veldra_surface surface = veldra_default_surface();
  if (name == nullptr || veldra_surface_named(name, stimp, &surface) != VELDRA_OK) return nullptr;
  return veldra_surface_caution(&surface, stimp, s.caution, sizeof s.caution, nullptr) == VELDRA_OK
             ? s.caution
             : nullptr;
}
// The flight models by their VELDRA_MODEL_* number, as the page and the command line name
// them; NULL past the last.
EMSCRIPTEN_KEEPALIVE const char* web_model_name(int i) { return veldra_model_name(i); }
// 1 when the core computes shots with model i: a probe shot's status.
EMSCRIPTEN_KEEPALIVE int web_model_computed(int i) {
  WebState& s = State();
  if (s.prepared != VELDRA_OK) return 0;
  veldra_shot_input input = veldra_default_shot_input();
  input.launch = Launch(150, 12, 0, 2500, 0);
  input.model = i;
  const int status = veldra_shot(s.workspace, &input, nullptr, nullptr);
  return status == VELDRA_OK || status == VELDRA_ERROR_NOT_FINITE;
}
EMSCRIPTEN_KEEPALIVE const char* web_club_code(int i) { return veldra_club_code(i); }
EMSCRIPTEN_KEEPALIVE const char* web_status_text(int status) { return veldra_status_text(status); }
EMSCRIPTEN_KEEPALIVE const char* web_version() { return veldra_version(); }

// Correction tables by handle: a new one starts as a copy of the built-in table; 0 (NULL) is
// the built-in one wherever a table is taken.
EMSCRIPTEN_KEEPALIVE veldra_table* web_table_new() {
  veldra_table* table = static_cast<veldra_table*>(std::malloc(veldra_table_size()));
  if (table != nullptr && veldra_table_copy(table, nullptr) != VELDRA_OK) {
    std::free(table);
    table = nullptr;
  }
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
  s.error = veldra_default_error();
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
