// veldra session: a range session's shots summed up per club: count, mean, median and standard
// deviation of each quantity (the file's measured value where it has one, the model's where
// not), outliers by a robust rule, the carry x lateral dispersion ellipse, the gapping between
// the clubs, carries normalised to standard conditions, and two sessions or clubs side by side.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "commands/file_conditions.h"
#include "commands/options.h"
#include "io/fields.h"
#include "io/output_file.h"
#include "io/shot_csv.h"
#include "io/text.h"
#include "plots/plot.h"
#include "report/report.h"
#include "report/result_fields.h"
#include "report/run_context.h"
#include "report/statistics.h"

namespace veldra_cli {

namespace {

// Outliers: a shot whose carry lies further from its club's median than this many scaled
// median absolute deviations (the deviation times kMadScale estimates the standard deviation
// of normally spread carries).
constexpr double kOutlierMads = 3.0;
constexpr double kMadScale = 1.4826;
// The confidence interval of a difference of medians: a percentile bootstrap, each session's
// (or club's) shots resampled on their own, with a fixed seed so a run repeats its interval.
constexpr int kBootstrapResamples = 2000;
constexpr unsigned kBootstrapSeed = 20250101u;
constexpr double kConfidence = 0.95;

// Where a shot's value came from. A launch quantity is Input for each shot; the others are
// Measured or Model shot by shot, so one club can mix the two.
enum class Source { Measured, Model, Input };

// One quantity summed up per club. Measured values come from the file's columns; where a row
// has none the model's value of its flight stands in.
struct Quantity {
  std::string key;    // the output's name: carry_yd, ball_speed_mph
  std::string label;  // carry, ball speed
  std::string unit;
  // ReadSession also takes null as the sign to read the value from the shot's input rather than
  // from a column or a flight.
  const ResultField* field;  // the model's value; null for a launch input
};

// The order of this list is a contract. Its positions index SessionShot::value and source,
// Club::stats, sources and used, the measured and inputValue arrays in ReadSession, kCarry and
// kLateral, and the plain indices 1 (total) and 2 (apex) in PrintTable and Run. Inserting or
// moving an entry means changing all of them. The list is built once, at the first call, which
// throws if the library lacks one of the named results.
const std::vector<Quantity>& Quantities() {
  static const std::vector<Quantity> quantities = [] {
    std::vector<Quantity> q;
    for (const char* name : {"carry_yd", "total_yd", "apex_yd", "landing_lateral_yd"}) {
      const ResultField* field = FindResultField(name);
      if (field == nullptr) throw std::logic_error(std::string("the library lists no result ") + name);
      q.push_back({field->name, field->label, field->unit, field});
    }
    q.push_back({"ball_speed_mph", "ball speed", "mph", nullptr});
    q.push_back({"vla_deg", "launch", "deg", nullptr});
    q.push_back({"spin_rpm", "spin", "rpm", nullptr});
    const ResultField* descent = FindResultField("descent_deg");
    if (descent == nullptr) throw std::logic_error("the library lists no result descent_deg");
    q.push_back({descent->name, descent->label, descent->unit, descent});
    return q;
  }();
  return quantities;
}
// Positions in Quantities(): carry_yd comes first and landing_lateral_yd fourth.
constexpr int kCarry = 0, kLateral = 3;

struct SessionShot {
  std::int64_t line = 0;
  ShotInput input;
  // Each quantity's value (NaN: none) and whether the file measured it.
  std::vector<double> value;
  // Filled in step with value. An entry whose value is NaN still holds Model, so the value has to
  // be tested before the source is counted, as Summarise does.
  std::vector<Source> source;
  // Stays NaN without --normalize, and also where either flight is not finite, the model's own
  // carry is not positive or the shot has no carry.
  double normalizedCarry = NAN;
  bool outlier = false;
};

struct Stats {
  std::int64_t count = 0;
  double mean = NAN, median = NAN, sd = NAN;
};

// No values give a count of 0 and NaN for the rest; a single value gives a mean and a median but
// no deviation. For 150, 152 and 157 the mean is 153, the median 152, the squares 9 + 1 + 16 = 26,
// and the deviation sqrt(26 / 2) = 3.61.
Stats StatsOf(const std::vector<double>& values) {
  Stats s;
  s.count = static_cast<std::int64_t>(values.size());
  if (values.empty()) return s;
  double sum = 0;
  for (double v : values) sum += v;
  s.mean = sum / static_cast<double>(values.size());
  s.median = Median(values);
  if (values.size() >= 2) {
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    s.sd = std::sqrt(squares / static_cast<double>(values.size() - 1));  // the sample's
  }
  return s;
}

// The carry x lateral spread of a club: the sample covariance's principal axes. Each sigma
// ellipse's semi-axes are that many standard deviations along its axes.
struct Ellipse {
  bool defined = false;
  double centerCarry = NAN, centerLateral = NAN;
  double majorSd = NAN, minorSd = NAN;
  double angleDeg = NAN;  // of the major axis from the downrange line, + toward + lateral
};

// The two vectors are paired by index, so they must be equally long and free of NaN; Summarise
// pushes to both together. For carries 148, 150, 152 with laterals -1, 0, 1 the variances are 4
// and 1 and the covariance 2, so half and root are both 2.5. The eigenvalues are then 5 and 0: a
// major deviation of 2.24 yd, a minor one of 0, and an angle of 26.6 degrees.
Ellipse EllipseOf(const std::vector<double>& carry, const std::vector<double>& lateral) {
  Ellipse e;
  const std::size_t n = carry.size();
  if (n < 3) return e;  // two points span a line, not a spread
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < n; ++i) {
    mx += carry[i];
    my += lateral[i];
  }
  mx /= static_cast<double>(n);
  my /= static_cast<double>(n);
  double sxx = 0, syy = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxx += (carry[i] - mx) * (carry[i] - mx);
    syy += (lateral[i] - my) * (lateral[i] - my);
    sxy += (carry[i] - mx) * (lateral[i] - my);
  }
  const double d = static_cast<double>(n - 1);
  sxx /= d;
  syy /= d;
  sxy /= d;
  // The eigenvalues of the symmetric 2x2 covariance in closed form.
  const double half = 0.5 * (sxx + syy);
  const double root = std::sqrt(0.25 * (sxx - syy) * (sxx - syy) + sxy * sxy);
  e.defined = true;
  e.centerCarry = mx;
  e.centerLateral = my;
  e.majorSd = std::sqrt(std::max(0.0, half + root));
  // For shots nearly on one line this eigenvalue is close to zero and rounding can take it just
  // below; without the clamp the root would be NaN.
  e.minorSd = std::sqrt(std::max(0.0, half - root));
  // Half the arc tangent of the doubled angle keeps the result within -90 to 90 degrees, which is
  // enough for an axis without a direction. Equal variances with no covariance give atan2(0, 0),
  // which is 0, so a round spread gets angle 0 rather than NaN.
  e.angleDeg = 0.5 * std::atan2(2.0 * sxy, sxx - syy) * 180.0 / M_PI;
  return e;
}

// ReadSession fills in the name and the shots; the rest is empty until Summarise has run over the
// complete club.
struct Club {
  std::string name;
  std::vector<SessionShot> shots;
  // Counts the marked shots whether or not --keep-outliers leaves them in the statistics.
  std::int64_t outliers = 0;
  std::vector<Stats> stats;  // per quantity, outliers left out unless kept
  std::vector<std::string> sources;  // per quantity: measured, model, or both
  Stats normalized;
  Ellipse ellipse;
  // The values the statistics were taken of, per quantity.
  std::vector<std::vector<double>> used;
  std::vector<double> usedNormalized;
};

struct Standard {
  double altitudeFeet = 0.0, temperatureF = 75.0, humidityPercent = 40.0;
};

struct SessionOptions {
  std::string file, compareWith, clubs, plot, gappingPlot;
  bool keepOutliers = false, normalize = false;
  Standard standard;
  // Kept so that Run can tell a value given on the command line from the default in standard,
  // which the number alone would not show.
  CLI::Option *toAltitude = nullptr, *toTemp = nullptr;
  FileConditions conditions;
  CommandOptions options;
};

struct Session {
  std::string name;
  std::vector<Club> clubs;  // in the order they first appear
  // Malformed rows never become shots. Shots counted in notFinite do stay in their club, with
  // their launch and measured values. Either count makes the command return 2.
  std::int64_t malformed = 0, notFinite = 0;
};

std::string SourceText(bool measured, bool model, bool input) {
  // Tested first, since a launch quantity has no measured or model values to mix with.
  if (input) return "launch";
  if (measured && model) return "measured, model where not";
  if (measured) return "measured";
  if (model) return "model";
  return "none";
}

// Call it once per club, after the last shot is in: it adds to club.outliers and
// club.usedNormalized without clearing them, so a second call would count twice. Shots are judged
// on carry alone, but a marked shot is left out of every quantity, the normalised carry and the
// ellipse, unless keepOutliers is set.
void Summarise(Club& club, bool keepOutliers, bool normalize) {
  const std::vector<Quantity>& q = Quantities();
  // Outliers by carry, from all the club's shots.
  std::vector<double> carries;
  for (const SessionShot& s : club.shots) {
    if (std::isfinite(s.value[kCarry])) carries.push_back(s.value[kCarry]);
  }
  const double median = Median(carries);
  std::vector<double> deviations;
  for (double c : carries) deviations.push_back(std::fabs(c - median));
  // With carries 150, 152, 153, 155 and 190 the median is 153 and the deviations are 3, 1, 0, 2
  // and 37, whose median is 2. The scaled deviation is 2.97 and the limit 8.90, so 190 is marked
  // and 150 stays. The far shot hardly moves the limit, where it would have widened a standard
  // deviation a good deal.
  const double scaled = kMadScale * Median(deviations);
  for (SessionShot& s : club.shots) {
    // When more than half of the carries are equal the median deviation is 0, and the limit with
    // it; every shot that differs at all would then be marked. The test on scaled marks none in
    // that case. A shot without a carry is never an outlier.
    s.outlier = std::isfinite(s.value[kCarry]) && scaled > 0.0 &&
                std::fabs(s.value[kCarry] - median) > kOutlierMads * scaled;
    if (s.outlier) ++club.outliers;
  }
  club.used.assign(q.size(), {});
  club.stats.assign(q.size(), {});
  club.sources.assign(q.size(), "none");
  for (std::size_t k = 0; k < q.size(); ++k) {
    bool measured = false, model = false, input = false;
    for (const SessionShot& s : club.shots) {
      // Each quantity skips its own missing values, so the counts within one club can differ from
      // quantity to quantity.
      if ((s.outlier && !keepOutliers) || !std::isfinite(s.value[k])) continue;
      club.used[k].push_back(s.value[k]);
      measured |= s.source[k] == Source::Measured;
      model |= s.source[k] == Source::Model;
      input |= s.source[k] == Source::Input;
    }
    club.stats[k] = StatsOf(club.used[k]);
    club.sources[k] = SourceText(measured, model, input);
  }
  std::vector<double> carry, lateral;
  for (const SessionShot& s : club.shots) {
    if (s.outlier && !keepOutliers) continue;
    if (normalize && std::isfinite(s.normalizedCarry)) club.usedNormalized.push_back(s.normalizedCarry);
    // A shot enters the ellipse only with both values, which keeps the two vectors in step for
    // EllipseOf.
    if (std::isfinite(s.value[kCarry]) && std::isfinite(s.value[kLateral])) {
      carry.push_back(s.value[kCarry]);
      lateral.push_back(s.value[kLateral]);
    }
  }
  club.normalized = StatsOf(club.usedNormalized);
  club.ellipse = EllipseOf(carry, lateral);
}

// Reads and flies every shot of a file; malformed rows are named and skipped.
Session ReadSession(const std::string& path, SessionOptions& o, const LoadedTable& table,
                    const ColumnMap* map) {
  // Works in three passes: read all rows, fly them in blocks while sorting the shots into clubs,
  // then summarise each club. The rows stay in memory throughout; the flights only for the length
  // of a block.
  Session session;
  o.conditions.Look(path, map);
  ShotCsvReader reader(path, false, o.options.allowExtreme, &std::cerr, map);
  session.name = reader.Name();
  std::vector<ShotRow> rows;
  ShotRow row;
  std::string error;
  // A message in error marks a bad row, not the end of the file, so the loop goes on. The message
  // is cleared so that it cannot be taken for the next row's.
  while (reader.Next(row, error)) {
    if (!error.empty()) {
      std::cerr << "veldra session: " << error << "\n";
      ++session.malformed;
      error.clear();
      continue;
    }
    // Both changes are made before the row is stored, so the flight in the shot's own conditions,
    // the copy for the standard ones and the input kept in SessionShot all start from the same
    // row.
    TakeModel(row, o.options.model);
    o.conditions.Apply(row);
    rows.push_back(row);
  }
  // The shots are flown a block at a time (the library advances several at once): a result
  // holds the whole trajectory, and only the quantities of the statistics are kept.
  constexpr std::size_t kBlockShots = 256;
  // One workspace serves all blocks and both kinds of flight, one call after the other.
  Workspace work;
  const veldra_surface* surface = o.options.Surface();
  std::vector<ShotInput> inputs, standardInputs;
  std::vector<ShotResult> flown, standardFlown;
  // Replaces flown and standardFlown with the results for the rows from first on, at most
  // kBlockShots of them. Row i is then found at i % kBlockShots, which holds only if first is a
  // multiple of the block size: row 300 belongs to the block flown from 256 and sits at 44.
  auto flyBlock = [&](std::size_t first) {
    inputs.clear();
    standardInputs.clear();
    for (std::size_t i = first; i < std::min(rows.size(), first + kBlockShots); ++i) {
      const ShotRow& r = rows[i];
      inputs.push_back(r.input);
      // The copy keeps the launch and changes only the air, so the ratio of the two carries shows
      // the conditions and nothing else.
      ShotInput standard = r.input;
      standard.altitudeFeet = o.standard.altitudeFeet;
      // A pressure that came with the shot belongs to its own conditions; left in place it would
      // carry over into the standard ones beside the standard altitude.
      standard.pressureHpa.reset();
      standard.temperatureF = o.standard.temperatureF;
      standard.humidityPercent = o.standard.humidityPercent;
      standard.windSpeedFeetPerSecond = 0.0;
      standard.windDirectionDeg = 0.0;
      standardInputs.push_back(standard);
    }
    flown = ComputeShots(inputs, work, table.table, surface);
    // The second flight doubles the work, so it is flown only when asked for; without --normalize
    // standardFlown stays empty and must not be indexed.
    if (o.normalize) standardFlown = ComputeShots(standardInputs, work, table.table, surface);
  };
  const std::vector<Quantity>& q = Quantities();
  std::map<std::string, std::size_t> clubIndex;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Has to come before flown is read: at each multiple of the block size the results still held
    // are those of the block before.
    if (i % kBlockShots == 0) flyBlock(i);
    const ShotRow& r = rows[i];
    const ShotResult& result = flown[i % kBlockShots];
    const bool finite = Finite(result);
    // A flight that is not finite is reported and counted but the shot is not dropped: its launch
    // and measured values still enter the statistics, and only the model's values become NaN.
    if (!finite) {
      std::cerr << "veldra session: " << reader.ShownName() << ":" << r.line
                << ": the flight gives numbers that are not finite\n";
      ++session.notFinite;
    }
    SessionShot s;
    s.line = r.line;
    s.input = r.input;
    // Listed in the order of Quantities(). The three launch quantities are empty here because the
    // loop below takes them from inputValue.
    const std::optional<double> measured[] = {r.measuredCarryYards, r.measuredTotalYards,
                                              r.measuredApexYards,  r.measuredLateralYards,
                                              std::nullopt,         std::nullopt,
                                              std::nullopt,         r.measuredDescentDeg};
    // The counterpart of measured, in the same order; the NaN places belong to quantities that
    // have a model field and are not read.
    const double inputValue[] = {NAN, NAN, NAN, NAN, r.input.ballSpeedMph, r.input.vlaDeg, r.input.spinRpm, NAN};
    for (std::size_t k = 0; k < q.size(); ++k) {
      // The launch input comes first, then the file's measurement, then the model. The choice is
      // made per shot and per quantity, so a row with a measured carry and no apex takes its apex
      // from the flight.
      if (q[k].field == nullptr) {
        s.value.push_back(inputValue[k]);
        s.source.push_back(Source::Input);
      } else if (measured[k]) {
        s.value.push_back(*measured[k]);
        s.source.push_back(Source::Measured);
      } else {
        // Values are kept in imperial units whatever --units says; View converts them when they
        // are written. A model value that is not finite becomes NaN, which the statistics read as
        // none.
        const double v = finite ? ResultValue(result, *q[k].field, Units::Imperial) : NAN;
        s.value.push_back(std::isfinite(v) ? v : NAN);
        s.source.push_back(Source::Model);
      }
    }
    if (o.normalize) {
      // The model's ratio of its carry in the standard conditions to its carry in the shot's
      // own, applied to the shot's carry (the measured one where the file has it).
      const ShotResult& standardResult = standardFlown[i % kBlockShots];
      const double own = result.carryYards, standard = standardResult.carryYards;
      // For a measured carry of 150 yd, where the model gives 145 in the shot's own conditions and
      // 149 in the standard ones, the result is 150 x 149 / 145 = 154.1 yd. Asking for a positive
      // carry of its own keeps the division from giving infinity or a reversed sign.
      if (finite && Finite(standardResult) && own > 0.0 && std::isfinite(s.value[kCarry])) {
        s.normalizedCarry = s.value[kCarry] * standard / own;
      }
    }
    // Shots without a label are gathered into one club of their own rather than dropped.
    const std::string name = r.label.empty() ? "(no label)" : r.label;
    const auto found = clubIndex.find(name);
    if (found == clubIndex.end()) {
      // The size before the push is the index the new club is about to get, so this line must stay
      // ahead of the push.
      clubIndex[name] = session.clubs.size();
      session.clubs.push_back({name, {}, 0, {}, {}, {}, {}, {}, {}});
    }
    session.clubs[clubIndex[name]].shots.push_back(std::move(s));
  }
  // Waits until all rows are placed, since a club's shots may be scattered through the file and
  // the outlier rule needs the median of all of them.
  for (Club& club : session.clubs) Summarise(club, o.keepOutliers, o.normalize);
  // Reached when the file had no rows or only malformed ones. It also applies to the session named
  // by --compare-with, whose failure ends the whole command.
  if (session.clubs.empty()) throw std::runtime_error(reader.ShownName() + ": no readable shots");
  return session;
}

// The clubs by median carry, longest first, and the gap from each to the next.
struct Gap {
  std::string from, to;
  double gapYards;
};

// Gives indices into session.clubs, which keeps its order of first appearance. Clubs without a
// median carry are left out: a NaN would break the ordering std::stable_sort relies on. Equal
// medians stay in file order.
std::vector<std::size_t> ByCarry(const Session& session) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < session.clubs.size(); ++i) {
    if (std::isfinite(session.clubs[i].stats[kCarry].median)) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return session.clubs[a].stats[kCarry].median > session.clubs[b].stats[kCarry].median;
  });
  return order;
}

// Medians of 250, 230 and 212 yd give gaps of 20 and 18. The order runs longest first, so a gap is
// never negative, and fewer than two clubs with a carry give none.
std::vector<Gap> Gapping(const Session& session) {
  const std::vector<std::size_t> order = ByCarry(session);
  std::vector<Gap> gaps;
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    const Club& a = session.clubs[order[i]];
    const Club& b = session.clubs[order[i + 1]];
    gaps.push_back({a.name, b.name, a.stats[kCarry].median - b.stats[kCarry].median});
  }
  return gaps;
}

// The difference of the medians a - b with its percentile bootstrap interval.
struct Difference {
  double difference = NAN, low = NAN, high = NAN;
};

// A side without values gives NaN throughout. A side with a single shot gives the difference but
// no interval, because resampling one shot only repeats it. The generator is seeded anew in each
// call, so an interval depends only on the two sets of values and not on which comparisons ran
// before.
Difference MedianDifference(const std::vector<double>& a, const std::vector<double>& b) {
  Difference d;
  if (a.empty() || b.empty()) return d;
  d.difference = Median(a) - Median(b);
  if (a.size() < 2 || b.size() < 2) return d;
  std::mt19937 random(kBootstrapSeed);
  std::vector<double> differences, ra(a.size()), rb(b.size());
  differences.reserve(kBootstrapResamples);
  for (int r = 0; r < kBootstrapResamples; ++r) {
    // Indices drawn as the generator's integers modulo the size: the same on every platform
    // (the standard's distributions are not).
    for (double& v : ra) v = a[random() % a.size()];
    // The draws for a and b alternate on one generator, so changing their order or the number of
    // draws changes the interval even with the same seed.
    for (double& v : rb) v = b[random() % b.size()];
    differences.push_back(Median(ra) - Median(rb));
  }
  std::sort(differences.begin(), differences.end());
  const double tail = (1.0 - kConfidence) / 2.0;
  const auto at = [&](double p) {
    // The positions run from 0 to 1999. The lower end is 0.025 x 1999 = 49.98, rounded to 50, and
    // the upper one 0.975 x 1999 = 1949.03, rounded to 1949.
    const std::size_t i = static_cast<std::size_t>(std::lround(p * (kBootstrapResamples - 1)));
    return differences[i];
  };
  d.low = at(tail);
  d.high = at(1.0 - tail);
  return d;
}

struct Side {
  std::string name;  // the session's file or the club
  // Points into the clubs of a Session and does not own the club. That Session must outlive the
  // pair and its clubs must not be added to or moved.
  const Club* club;
};

// The pairs set side by side: each club both sessions hold, or the two clubs named.
std::vector<std::pair<Side, Side>> Pairs(const Session& first, const Session* second,
                                         const std::vector<std::string>& twoClubs) {
  // The pairs follow the first session's order, and clubs found in only one session are passed
  // over. A second session takes precedence over twoClubs; with neither the list is empty, which
  // the reports take as no comparison.
  std::vector<std::pair<Side, Side>> pairs;
  auto find = [](const Session& s, const std::string& name) -> const Club* {
    for (const Club& c : s.clubs) {
      if (c.name == name) return &c;
    }
    return nullptr;
  };
  if (second != nullptr) {
    for (const Club& c : first.clubs) {
      if (const Club* other = find(*second, c.name)) {
        pairs.push_back({{first.name, &c}, {second->name, other}});
      }
    }
    if (pairs.empty()) throw std::runtime_error("the two sessions have no club in common");
  } else if (!twoClubs.empty()) {
    const Club* a = find(first, twoClubs[0]);
    const Club* b = find(first, twoClubs[1]);
    // Both names are checked before either pointer is used below; the message names the first one
    // that is absent.
    for (const auto& [club, name] : {std::make_pair(a, twoClubs[0]), std::make_pair(b, twoClubs[1])}) {
      if (club == nullptr) throw std::runtime_error("--clubs: " + first.name + " has no club '" + name + "'");
    }
    pairs.push_back({{a->name, a}, {b->name, b}});
  }
  return pairs;
}

// The report in its units: lengths in metres and speeds in km/h with --units metric, angles and
// spins as they are. The statistics are the library's units' and converted as they are
// written: each is a multiple of its shots' values, so one factor converts it.
struct View {
  Units units;
  double operator()(const std::string& unit, double value) const { return InUnits(value, unit, units); }
  double Length(double yards) const { return InUnits(yards, "yd", units); }
  Stats operator()(const std::string& unit, Stats s) const {
    s.mean = (*this)(unit, s.mean);
    s.median = (*this)(unit, s.median);
    s.sd = (*this)(unit, s.sd);
    return s;
  }
  Difference operator()(const std::string& unit, Difference d) const {
    return {(*this)(unit, d.difference), (*this)(unit, d.low), (*this)(unit, d.high)};
  }
  // carry_yd as carry_m, ball_speed_mph as ball_speed_kmh.
  std::string Key(const Quantity& q) const {
    // Cuts the unit off the end of the key and puts the chosen one in its place: carry_yd loses
    // its last two characters and gains m. This needs each key in Quantities() to end in exactly
    // its unit's text.
    return q.key.substr(0, q.key.size() - q.unit.size()) + UnitKey(q.unit, units);
  }
  std::string LengthKey(const std::string& base) const { return base + "_" + NamesOf(units).lengthKey; }
  // As printed: "yd" or "m", "mph" or "km/h".
  std::string Unit(const std::string& unit) const {
    if (unit == "yd") return NamesOf(units).length;
    if (unit == "mph") return NamesOf(units).speed;
    return unit;
  }
  std::string LengthUnit() const { return NamesOf(units).length; }
};

nlohmann::json StatsJson(const Stats& s) {
  return {{"count", s.count}, {"mean", JsonNumber(s.mean)}, {"median", JsonNumber(s.median)},
          {"sd", JsonNumber(s.sd)}};
}

nlohmann::json EllipseJson(const Ellipse& e, const View& v) {
  // Written as a JSON null, so the ellipse key is there for each club even when it has too few
  // shots.
  if (!e.defined) return nullptr;
  nlohmann::json sigmas = nlohmann::json::array();
  for (int k : {1, 2}) {
    // The sigmas scale in step: deviations of 6 and 4 yd give semi-axes of 6 and 4, then 12 and 8.
    sigmas.push_back({{"sigma", k}, {v.LengthKey("semi_major"), JsonNumber(v.Length(k * e.majorSd))},
                      {v.LengthKey("semi_minor"), JsonNumber(v.Length(k * e.minorSd))}});
  }
  return {{v.LengthKey("center_carry"), JsonNumber(v.Length(e.centerCarry))},
          {v.LengthKey("center_lateral"), JsonNumber(v.Length(e.centerLateral))},
          {v.LengthKey("major_sd"), JsonNumber(v.Length(e.majorSd))},
          {v.LengthKey("minor_sd"), JsonNumber(v.Length(e.minorSd))},
          {"angle_deg", JsonNumber(e.angleDeg)},
          {"sigmas", sigmas}};
}

// Put together from the constants and shared by the table, CSV and JSON, so the stated rule
// follows a change of kOutlierMads or kMadScale.
std::string RuleText() {
  return "carry beyond " + PlainShortest(kOutlierMads) + " scaled median absolute deviations (scale " +
         PlainShortest(kMadScale) + ") from the club's median";
}

std::string NormalizeText(const Standard& s) {
  return "each shot's carry times the model's carry in standard conditions (altitude " +
         PlainShortest(s.altitudeFeet) + " ft, " + PlainShortest(s.temperatureF) + " F, humidity " +
         PlainShortest(s.humidityPercent) + " %, still air) over its carry in the shot's own";
}

std::string EllipseText() {
  return "carry x lateral sample covariance's principal axes; the 1 and 2 sigma ellipses' "
         "semi-axes are 1 and 2 standard deviations along them; angle of the major axis from "
         "downrange, + toward + lateral (right)";
}

std::string IntervalText() {
  return "difference of medians, first minus second, with a " + PlainShortest(kConfidence * 100) +
         " % percentile bootstrap interval (" + std::to_string(kBootstrapResamples) +
         " resamples of each side's shots, seed " + std::to_string(kBootstrapSeed) + ")";
}

// Quantities without values are skipped here, whereas the CSV and JSON write them with a count of
// 0. The bootstrap runs while the side by side part is printed.
void PrintTable(const Session& session, SessionOptions& o, const LoadedTable& table,
                const std::vector<Gap>& gaps, const std::vector<std::pair<Side, Side>>& pairs) {
  const std::vector<Quantity>& q = Quantities();
  const View v{o.options.units};
  const std::string lu = v.LengthUnit();
  std::printf("Session     %s\nCorrection  table %s\n%s", session.name.c_str(), Describe(table).c_str(),
              ContextLines(o.options.Context()).c_str());
  std::printf("Outliers    %s%s\n", RuleText().c_str(),
              o.keepOutliers ? "; marked, kept in the statistics (--keep-outliers)"
                             : "; marked, left out of the statistics");
  if (o.conditions.Any()) std::printf("Conditions  %s\n", o.conditions.Text().c_str());
  if (o.normalize) std::printf("Normalised  %s\n", NormalizeText(o.standard).c_str());
  std::printf("Ellipse     %s\n", EllipseText().c_str());
  for (const Club& c : session.clubs) {
    std::printf("\n%s: %s, %s\n", c.name.c_str(), Counted(static_cast<long long>(c.shots.size()), "shot").c_str(),
                Counted(c.outliers, "outlier").c_str());
    std::printf("  %-22s %5s %9s %9s %8s  %s\n", "quantity", "count", "mean", "median", "sd", "source");
    for (std::size_t k = 0; k < q.size(); ++k) {
      const Stats s = v(q[k].unit, c.stats[k]);
      if (s.count == 0) continue;
      std::printf("  %-22s %5lld %9s %9s %8s  %s\n", (q[k].label + " (" + v.Unit(q[k].unit) + ")").c_str(),
                  static_cast<long long>(s.count), Fixed(s.mean, 2).c_str(), Fixed(s.median, 2).c_str(),
                  s.count >= 2 ? Fixed(s.sd, 2).c_str() : "-", c.sources[k].c_str());
    }
    // Position 1 is the total. It gets a line of its own when empty because its absence has a
    // cause the user can change.
    if (c.stats[1].count == 0) {
      std::printf("  %-22s %s\n", ("total (" + lu + ")").c_str(),
                  "none: the file measures none, and without --surface the model has none");
    }
    if (o.normalize && c.normalized.count > 0) {
      const Stats s = v("yd", c.normalized);
      std::printf("  %-22s %5lld %9s %9s %8s  %s\n", "normalised carry", static_cast<long long>(s.count),
                  Fixed(s.mean, 2).c_str(), Fixed(s.median, 2).c_str(),
                  s.count >= 2 ? Fixed(s.sd, 2).c_str() : "-", "standard conditions");
    }
    if (c.ellipse.defined) {
      std::printf("  ellipse: centre %s %s carry, %s %s lateral; sd %s x %s %s, angle %s deg\n",
                  Fixed(v.Length(c.ellipse.centerCarry), 2).c_str(), lu.c_str(),
                  Fixed(v.Length(c.ellipse.centerLateral), 2).c_str(), lu.c_str(),
                  Fixed(v.Length(c.ellipse.majorSd), 2).c_str(), Fixed(v.Length(c.ellipse.minorSd), 2).c_str(),
                  lu.c_str(), Fixed(c.ellipse.angleDeg, 1).c_str());
    } else {
      std::printf("  ellipse: none (fewer than 3 shots with carry and lateral)\n");
    }
    for (const SessionShot& s : c.shots) {
      // Marked shots are listed by their line in the file even when --keep-outliers leaves them in
      // the statistics.
      if (s.outlier) std::printf("  outlier: line %lld, carry %s %s\n", static_cast<long long>(s.line),
                                 Fixed(v.Length(s.value[kCarry]), 2).c_str(), lu.c_str());
    }
  }
  if (!gaps.empty()) {
    std::printf("\nGapping (median carry, longest first)\n");
    for (const Gap& g : gaps) {
      std::printf("  %s -> %s: %s %s\n", g.from.c_str(), g.to.c_str(), Fixed(v.Length(g.gapYards), 2).c_str(),
                  lu.c_str());
    }
  }
  if (!pairs.empty()) {
    std::printf("\nSide by side: %s\n", IntervalText().c_str());
    for (const auto& [a, b] : pairs) {
      std::printf("%s (%s) against %s (%s)\n", a.club->name.c_str(), a.name.c_str(), b.club->name.c_str(),
                  b.name.c_str());
      for (std::size_t k = 0; k < q.size(); ++k) {
        // The interval is worked out in the library's units and then converted. It uses the same
        // values as the clubs' statistics, so outliers left out there are left out here too.
        const Difference d = v(q[k].unit, MedianDifference(a.club->used[k], b.club->used[k]));
        // NaN means that one of the sides has no values of this quantity, so there is nothing to
        // set side by side.
        if (!std::isfinite(d.difference)) continue;
        std::printf("  %-22s %9s %9s %9s  [%s, %s]\n", (q[k].label + " (" + v.Unit(q[k].unit) + ")").c_str(),
                    Fixed(v(q[k].unit, a.club->stats[k].median), 2).c_str(),
                    Fixed(v(q[k].unit, b.club->stats[k].median), 2).c_str(),
                    SignedFixed(d.difference).c_str(),
                    std::isfinite(d.low) ? SignedFixed(d.low).c_str() : "-",
                    std::isfinite(d.high) ? SignedFixed(d.high).c_str() : "-");
      }
    }
  }
}

nlohmann::json SessionJson(const Session& session, SessionOptions& o, const LoadedTable& table,
                           const std::vector<Gap>& gaps, const std::vector<std::pair<Side, Side>>& pairs) {
  const std::vector<Quantity>& q = Quantities();
  const View v{o.options.units};
  nlohmann::json clubs = nlohmann::json::array();
  for (const Club& c : session.clubs) {
    nlohmann::json club = {{"club", c.name},
                           {"count", static_cast<std::int64_t>(c.shots.size())},
                           {"outliers", c.outliers}};
    nlohmann::json sources = nlohmann::json::object();
    for (std::size_t k = 0; k < q.size(); ++k) {
      club[v.Key(q[k])] = StatsJson(v(q[k].unit, c.stats[k]));
      // The same key names the statistics in the club and their source in sources, so a reader can
      // look one up from the other in either unit system.
      sources[v.Key(q[k])] = c.sources[k];
    }
    club["sources"] = sources;
    if (o.normalize) club[v.LengthKey("normalized_carry")] = StatsJson(v("yd", c.normalized));
    club["ellipse"] = EllipseJson(c.ellipse, v);
    nlohmann::json outliers = nlohmann::json::array();
    for (const SessionShot& s : c.shots) {
      if (s.outlier) outliers.push_back({{"line", s.line}, {v.LengthKey("carry"), JsonNumber(v.Length(s.value[kCarry]))}});
    }
    club["outlier_shots"] = outliers;
    clubs.push_back(club);
  }
  nlohmann::json gapping = nlohmann::json::array();
  for (const Gap& g : gaps) {
    gapping.push_back({{"from", g.from}, {"to", g.to}, {v.LengthKey("gap"), JsonNumber(v.Length(g.gapYards))}});
  }
  nlohmann::json rule = {{"outliers", RuleText()},
                         {"outlier_mads", kOutlierMads},
                         {"mad_scale", kMadScale},
                         {"outliers_kept", o.keepOutliers},
                         {"ellipse", EllipseText()}};
  if (o.conditions.Any()) rule["file_conditions"] = o.conditions.Text();
  if (o.normalize) {
    rule["normalized"] = NormalizeText(o.standard);
    rule["standard"] = {{"altitude_ft", o.standard.altitudeFeet},
                        {"temperature_f", o.standard.temperatureF},
                        {"humidity_pct", o.standard.humidityPercent},
                        {"wind_speed_mph", 0}};
  }
  nlohmann::json doc = {{"file", session.name}, {"units", UnitsName(o.options.units)}, {"clubs", clubs},
                        {"gapping", gapping}, {"rule", rule},
                        {"malformed_rows", session.malformed}, {"not_finite_shots", session.notFinite},
                        {"correction_table", TableJson(table)}};
  AddContextJson(doc, o.options.Context());
  if (!pairs.empty()) {
    nlohmann::json compared = nlohmann::json::array();
    for (const auto& [a, b] : pairs) {
      nlohmann::json entry = {{"first", {{"club", a.club->name}, {"from", a.name}}},
                              {"second", {{"club", b.club->name}, {"from", b.name}}}};
      for (std::size_t k = 0; k < q.size(); ++k) {
        const Difference d = v(q[k].unit, MedianDifference(a.club->used[k], b.club->used[k]));
        if (!std::isfinite(d.difference)) continue;
        entry[v.Key(q[k])] = {{"first_median", JsonNumber(v(q[k].unit, a.club->stats[k].median))},
                              {"second_median", JsonNumber(v(q[k].unit, b.club->stats[k].median))},
                           {"difference", JsonNumber(d.difference)},
                           {"ci_low", JsonNumber(d.low)},
                           {"ci_high", JsonNumber(d.high)}};
      }
      compared.push_back(entry);
    }
    doc["side_by_side"] = compared;
    // Written through doc because rule was copied into it above; a change to the local rule would
    // no longer reach the output.
    doc["rule"]["interval"] = IntervalText();
  }
  return doc;
}

// Gapping and comparisons are not part of this format. The comment lines and the header go through
// printf and the rows through std::cout; their order holds because the two are synchronised by
// default, and turning that off could put rows ahead of the header.
void PrintCsv(const Session& session, SessionOptions& o, const LoadedTable& table) {
  const std::vector<Quantity>& q = Quantities();
  const View v{o.options.units};
  std::printf("%s%s", TableComment(table).c_str(), ContextComment(o.options.Context()).c_str());
  std::printf("# %s\n# %s\n", RuleText().c_str(), EllipseText().c_str());
  if (o.normalize) std::printf("# %s\n", NormalizeText(o.standard).c_str());
  std::printf("club,quantity,source,count,outliers,mean,median,sd\n");
  for (const Club& c : session.clubs) {
    auto row = [&](const std::string& key, const std::string& source, const Stats& s) {
      std::cout << CsvField(c.name) << ',' << key << ',' << CsvField(source) << ',' << s.count << ','
                << c.outliers << ',' << CsvNumber(s.mean) << ',' << CsvNumber(s.median) << ','
                << CsvNumber(s.sd) << '\n';
    };
    for (std::size_t k = 0; k < q.size(); ++k) row(v.Key(q[k]), c.sources[k], v(q[k].unit, c.stats[k]));
    if (o.normalize) row(v.LengthKey("normalized_carry"), "standard conditions", v("yd", c.normalized));
  }
}

// The clubs' shots and ellipses as the dispersion plot draws them.
std::vector<DispersionClub> DispersionOf(const Session& session) {
  std::vector<DispersionClub> clubs;
  for (const Club& c : session.clubs) {
    DispersionClub d;
    d.name = c.name;
    // The count is that of the statistics, so it leaves marked shots out unless they are kept,
    // while d.shots below receives all of them with their mark. A shot may hold a NaN carry or
    // lateral.
    d.count = c.stats[kCarry].count;
    d.outliers = c.outliers;
    d.medianCarryYards = c.stats[kCarry].median;
    for (const SessionShot& s : c.shots) d.shots.push_back({s.value[kCarry], s.value[kLateral], s.outlier});
    if (c.ellipse.defined) {
      d.ellipse = DispersionEllipse{c.ellipse.centerCarry, c.ellipse.centerLateral, c.ellipse.majorSd,
                                    c.ellipse.minorSd, c.ellipse.angleDeg};
    }
    clubs.push_back(std::move(d));
  }
  return clubs;
}

// Accepts exactly one comma with text on both sides: 7i,PW gives 7i and PW. Spaces are kept as
// typed and must match the label. An empty text gives an empty list, which stands for no
// comparison asked for.
std::vector<std::string> SplitClubs(const std::string& text) {
  std::vector<std::string> clubs;
  if (text.empty()) return clubs;
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos ||
      comma == 0 || comma + 1 == text.size()) {
    throw std::runtime_error("--clubs: expected two clubs A,B, not '" + text + "'");
  }
  return {text.substr(0, comma), text.substr(comma + 1)};
}

// Returns 1 when the options or the preparation of the file are refused, 2 when a report was
// written but some rows or flights were faulty, and 0 otherwise. Other failures leave as
// exceptions. The checks on options and outputs stand ahead of the reading, so a refused run costs
// no flights.
int Run(SessionOptions& o) {
  if (!o.normalize && (o.toAltitude->count() > 0 || o.toTemp->count() > 0)) {
    std::cerr << "veldra session: --to-altitude and --to-temp set the standard of --normalize\n";
    return 1;
  }
  if (const std::string problem = o.conditions.Problem(o.options.allowExtreme); !problem.empty()) {
    std::cerr << "veldra session: " << problem << "\n";
    return 1;
  }
  const std::optional<ShotFileInputs> in = PrepareShotFile("session", o.options, o.file, o.plot);
  if (!in) return 1;
  RefuseSharedOutput({{"--plot", o.plot}, {"--gapping-plot", o.gappingPlot}});
  RefuseReadOnly(o.gappingPlot);
  // A chart written over a session file, the correction table or the column map would destroy what
  // the run reads.
  RefuseInputAsOutput(o.gappingPlot, {o.file, o.compareWith, o.options.table, o.options.columns});
  RefuseInputAsOutput(o.plot, {o.compareWith});
  if (o.file == "-" && o.compareWith == "-") {
    throw std::runtime_error("--compare-with -: the session already reads standard input");
  }
  const std::vector<std::string> twoClubs = SplitClubs(o.clubs);
  if (!twoClubs.empty() && !o.compareWith.empty()) {
    throw std::runtime_error("--clubs and --compare-with: one comparison at a time");
  }
  // Points into in, which therefore has to stay alive through both calls of ReadSession.
  const ColumnMap* map = in->map ? &*in->map : nullptr;
  const Session session = ReadSession(o.file, o, in->table, map);
  std::optional<Session> second;
  // Both sessions are read with the same table, column map and options, so what differs between
  // them comes from their files.
  if (!o.compareWith.empty()) second = ReadSession(o.compareWith, o, in->table, map);
  const std::vector<Gap> gaps = Gapping(session);
  // The pairs hold pointers into session and second, so both stay in place until the report is
  // written. Gapping covers the first session only.
  const std::vector<std::pair<Side, Side>> pairs = Pairs(session, second ? &*second : nullptr, twoClubs);
  // The plots are drawn before the report, so that a plot that cannot be written leaves a
  // failed run rather than a report that claims one.
  if (!o.plot.empty()) {
    WriteDispersionPlot(o.plot, DispersionOf(session), o.keepOutliers, o.options.Context(), o.options.units);
  }
  if (!o.gappingPlot.empty()) {
    const View v{o.options.units};
    std::vector<ClubBar> bars;
    for (std::size_t i : ByCarry(session)) {
      const Club& c = session.clubs[i];
      // Indices 2 and 1 are the apex and the total. Either median can be NaN, the total for
      // instance when the file measures none and no surface is given.
      bars.push_back({c.name, v.Length(c.stats[kCarry].median), v.Length(c.stats[2].median),
                      v.Length(c.stats[1].median)});
    }
    WriteGappingPlot(o.gappingPlot, bars, v.LengthUnit(), o.options.Context());
  }
  switch (o.options.format) {
    case Format::Table: PrintTable(session, o, in->table, gaps, pairs); break;
    case Format::Csv: PrintCsv(session, o, in->table); break;
    case Format::Json: std::cout << SessionJson(session, o, in->table, gaps, pairs).dump(2) << "\n"; break;
  }
  // Sends the report out before the note on skipped rows goes to standard error, so the two appear
  // in that order on a shared terminal.
  std::cout.flush();
  const std::int64_t skipped = session.malformed + (second ? second->malformed : 0);
  const std::int64_t notFinite = session.notFinite + (second ? second->notFinite : 0);
  if (skipped > 0) std::cerr << "veldra session: " << Counted(skipped, "malformed row") << " skipped\n";
  // One malformed row among 40 still gives a full report on the other 39, but the status of 2 lets
  // a script notice. The second session's rows and flights count as well.
  return skipped > 0 || notFinite > 0 ? 2 : 0;
}

}  // namespace

Command AddSessionCommand(CLI::App& app) {
  // The options write into this object when the command line is parsed, after this function has
  // returned. The callback's copy of the shared pointer keeps it alive until Run has used it.
  const auto o = std::make_shared<SessionOptions>();
  CLI::App* command = app.add_subcommand(
      "session", "Sum up a range session per club: statistics, outliers, dispersion, gapping");
  command->add_option("file", o->file, "CSV of the session's shots, the club in the label column "
                                       "(- reads standard input)")
      ->required()->check(kInputFile);
  command->add_flag("--keep-outliers", o->keepOutliers,
                    "Keep the shots marked as outliers in the statistics");
  command->add_flag("--normalize", o->normalize,
                    "Add the carry normalised to standard conditions (sea level, 75 F, 40 %, "
                    "still air unless --to-altitude, --to-temp)");
  AddNumber(*command, o->options, "--to-altitude", o->standard.altitudeFeet,
            "Standard altitude for --normalize, ft", kAltitudeRange);
  // Has to follow AddNumber, since get_option throws for a name that has not been added yet.
  o->toAltitude = command->get_option("--to-altitude");
  AddNumber(*command, o->options, "--to-temp", o->standard.temperatureF,
            "Standard temperature for --normalize, F", kTemperatureRange);
  o->toTemp = command->get_option("--to-temp");
  command->add_option("--compare-with", o->compareWith, "A second session set beside this one, club by club")
      ->check(kInputFile);
  command->add_option("--clubs", o->clubs, "Two clubs of the session set side by side: A,B");
  AddPlot(*command, o->plot, "Draw the clubs' dispersion ellipses from above into this SVG file");
  command->add_option("--gapping-plot", o->gappingPlot, "Draw the bag's gapping chart into this SVG file")
      ->check(kSvgName);
  o->conditions.Add(*command);
  AddModel(*command, o->options);
  AddFormat(*command, o->options);
  AddCommon(*command, o->options);
  AddSurface(*command, o->options);
  AddColumnMap(*command, o->options.columns);
  return {command, [o] { return Run(*o); }};
}

}  // namespace veldra_cli
