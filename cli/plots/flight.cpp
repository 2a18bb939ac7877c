/*
 * Draws a set of golf shots as one SVG picture, with a side view and a top view above a legend and
 * captions. The shots are first copied into the output units, then scanned for the axis limits,
 * and only then is the page laid out, because panel scales and page height depend on every shot.
 * Ground, track, style and caption position are kept in vectors indexed like the shots, so one
 * index ties them together while drawing. The markup collects in a string stream and goes to the
 * output path in a single step at the end.
 */
#include "plots/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <tuple>
#include <vector>

#include "io/fields.h"
#include "report/report.h"
#include "report/statistics.h"
#include "plots/svg.h"

namespace veldra_cli {

namespace {

using svg::CloseDocument;
using svg::Escape;
using svg::Number;
using svg::OpenDocument;
using svg::OpenPanel;
using svg::Panel;
using svg::WriteDocument;

// Ten colours, solid for the first ten shots, then dash-dotted and dotted.
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                                "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"};
// Taken from the array, as the dash count below is, so adding an entry lengthens the cycle of
// styles with no other change.
constexpr std::size_t kColourCount = sizeof kColours / sizeof *kColours;

struct Style {
  std::string colour, dash;  // dash: "" solid, else an SVG dash array
};

// Solid, dash-dot and dotted: thirty styles before one repeats.
const char* const kDashes[] = {"", "8 3 2 3", "2 3"};
constexpr std::size_t kDashCount = sizeof kDashes / sizeof *kDashes;

// The colour changes with each index and the dash after each full round of colours. Index 12 gives
// colour 12 % 10 = 2 and dash 12 / 10 = 1, the dash-dot one; index 30 gives the same style as
// index 0. The index may be a shot's or a label group's.
Style StyleOf(std::size_t shot) {
  return {kColours[shot % kColourCount], kDashes[(shot / kColourCount) % kDashCount]};
}

// Where the flight between two points crosses the ground, by linear interpolation.
double GroundCrossing(const Point& above, const Point& below, float Point::*field) {
  // The heights must lie on opposite sides of zero, which keeps the divisor positive and f between
  // 0 and 1. Heights 2 and -3 give f = 2 / 5 = 0.4, so downranges 200 and 210 cross at 204.
  const double f = above.heightYards / (above.heightYards - below.heightYards);
  return above.*field + f * (below.*field - above.*field);
}

// The ground a shot landed on, in the output units, for the side view: level at the tee's
// height without a terrain; a plane through the touchdown; or the file's heights.
struct Ground {
  // The default stays Level for a shot that has no terrain or is not finite, and the drawing code
  // reads that as "no ground line needed".
  enum class Kind { Level, Plane, File } kind = Kind::Level;
  double landingDownrange = 0, landingLateral = 0, landingHeight = 0;  // the touchdown (Plane)
  double grade = 0, directionRad = 0;                                   // the plane's fall
  // Borrowed, not owned: it must be set before At is called on a File ground, and must outlive
  // this object.
  const TerrainGrid* grid = nullptr;
  // Converts between the plot's units and yards, in which the grid is asked and answers.
  double unitsPerYard = 1.0;
  double At(double downrange, double lateral) const {
    switch (kind) {
      case Kind::Level: return 0.0;
      case Kind::Plane:
        // The ground falls for a positive grade along the direction, where 0 points downrange and
        // 90 degrees towards positive lateral. With a touchdown at 200 and height -2, grade 0.05
        // and direction 0, the height at 220 is -2 - 0.05 * 20 = -3.
        return landingHeight - grade * ((downrange - landingDownrange) * std::cos(directionRad) +
                                        (lateral - landingLateral) * std::sin(directionRad));
      case Kind::File:
        // The position goes back to yards for the lookup and the height returns to output units.
        // Leaving out either step would misplace the ground in a metric plot.
        return grid->HeightYards(downrange / unitsPerYard, lateral / unitsPerYard) * unitsPerYard;
    }
    // Reached by none of the three kinds; it gives the function a result after the switch.
    return 0.0;
  }
};

// The path's lateral at a downrange, linear between its points (held beyond its ends), over
// (downrange, lateral) pairs in the order the ball passed them.
double LateralAt(const std::vector<std::pair<double, double>>& path, double downrange) {
  if (path.empty()) return 0.0;
  for (std::size_t k = 1; k < path.size(); ++k) {
    const auto& [d0, l0] = path[k - 1];
    const auto& [d1, l1] = path[k];
    // The product is zero or negative when the downrange lies between the two ends, whichever way
    // the ball was moving, so a ball that spins back is handled too. The first matching stretch
    // wins. Stretches with equal downranges are passed over, as they would divide by zero. From
    // (0, 0) to (100, 4), a downrange of 25 gives 1.
    if ((downrange - d0) * (downrange - d1) <= 0.0 && d0 != d1) return l0 + (downrange - d0) / (d1 - d0) * (l1 - l0);
  }
  // No stretch holds the downrange, so the nearer end's lateral is used, and the last point's on a
  // tie. A path of one point also ends here.
  return std::fabs(downrange - path.front().first) < std::fabs(downrange - path.back().first) ? path.front().second
                                                                                               : path.back().second;
}

// The shot as its view in the output units: lengths, speeds, wind, altitude and temperature.
PlotShot InUnits(PlotShot shot, Units units) {
  if (units == Units::Imperial) return shot;
  ShotResult& r = shot.result;
  for (float* v : {&r.carryYards, &r.landingLateralYards, &r.apexYards}) *v = Length(*v, units);
  for (Point& p : r.points) {
    p.downrangeYards = Length(p.downrangeYards, units);
    p.heightYards = Length(p.heightYards, units);
    p.lateralYards = Length(p.lateralYards, units);
    p.speedMph = Speed(p.speedMph, units);
  }
  Metrics& m = r.metrics;
  m.landingSpeedMph = Speed(m.landingSpeedMph, units);
  // These are doubles while the group above are floats, so they need a loop of their own. Times,
  // angles and spin are the same in both unit systems and are left alone.
  for (double* v : {&m.greatestHeightYards, &m.lateralCurveYards, &r.rollYards, &r.totalYards,
                    &r.restDownrangeYards, &r.restLateralYards}) {
    *v = Length(*v, units);
  }
  for (veldra_path_point& g : r.groundPath) {
    g.downrange_yd = Length(g.downrange_yd, units);
    g.height_yd = Length(g.height_yd, units);
    g.lateral_yd = Length(g.lateral_yd, units);
  }
  for (std::optional<double>* v : {&shot.measuredCarryYards, &shot.measuredApexYards,
                                   &shot.measuredLateralYards}) {
    // Tests whether a value is present, not whether it is nonzero, so a measured lateral of 0
    // remains a measurement.
    if (*v) **v = Length(**v, units);
  }
  ShotInput& in = shot.input;
  in.ballSpeedMph = Speed(in.ballSpeedMph, units);
  in.windSpeedFeetPerSecond = Wind(in.windSpeedFeetPerSecond, units);
  in.altitudeFeet = Altitude(in.altitudeFeet, units);
  in.temperatureF = Temperature(in.temperatureF, units);
  return shot;
}

// The shots of each label, in the order the labels first appear.
struct LabelGroup {
  std::string label;
  std::vector<std::size_t> shots;
};

// Stores positions in the shots vector rather than copies, so the result is valid only for that
// vector in that order. Labels A, B, A give A with {0, 2} and B with {1}. Shots with an empty
// label form one group like any other.
std::vector<LabelGroup> GroupsByLabel(const std::vector<PlotShot>& shots) {
  std::vector<LabelGroup> groups;
  for (std::size_t s = 0; s < shots.size(); ++s) {
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const LabelGroup& g) { return g.label == shots[s].label; });
    // The iterator is taken from insert because growing the vector may move its elements and leave
    // the old one dangling.
    if (it == groups.end()) it = groups.insert(groups.end(), {shots[s].label, {}});
    it->shots.push_back(s);
  }
  return groups;
}

// The most shots a flight plot captions each with its summary, launch and conditions.
constexpr std::size_t kMostShotCaptions = 8;

// A club's line: its shots' count and the medians of the model's carry and apex and of the
// measured carry (a lone shot's own values), in the plot's units.
std::string GroupCaption(const LabelGroup& group, const std::vector<PlotShot>& shots,
                         const std::string& unit) {
  std::vector<double> carries, apexes, measured;
  std::size_t drawn = 0;
  for (const std::size_t s : group.shots) {
    const ShotResult& r = shots[s].result;
    // A shot that is not finite is left out of every median but still belongs to the count, and
    // the difference is reported below.
    if (!Finite(r)) continue;
    ++drawn;
    // A flight that never landed has no carry to offer but still has an apex, so the two lists can
    // differ in length.
    if (!NoLanding(r)) carries.push_back(r.carryYards);
    apexes.push_back(r.apexYards);
    if (shots[s].measuredCarryYards) measured.push_back(*shots[s].measuredCarryYards);
  }
  // Counts every shot of the group, drawn or not. Three shots with one not finite read "(3 shots,
  // 1 not finite, not drawn)", and the medians then come from the other two.
  const std::size_t count = group.shots.size();
  std::string text = (group.label.empty() ? std::string("unlabelled") : group.label) + " (" +
                     std::to_string(count) + (count == 1 ? " shot" : " shots");
  if (drawn < count) text += ", " + std::to_string(count - drawn) + " not finite, not drawn";
  text += ")";
  const std::string median = count > 1 ? " median " : " ";
  // Each part is written only when it has values, so no median is taken of an empty list.
  if (!carries.empty()) text += ": carry" + median + Number(Median(carries)) + " " + unit;
  if (!measured.empty()) text += ", measured " + Number(Median(measured)) + " " + unit;
  if (!apexes.empty()) text += "; apex" + median + Number(Median(apexes)) + " " + unit;
  return text;
}

}  // namespace

// The terrain file pointer may be null, and it is used only for a shot on a terrain whose context
// gives no plane. It is stored in the grounds below, so it must stay valid until this returns.
// Grouping takes effect only when byLabel is set and the groups call for it.
void WriteFlightPlot(const std::string& path, const std::vector<PlotShot>& given, Units units,
                     const RunContext& context, const TerrainGrid* terrainFile, bool byLabel) {
  // Drawn from the shots' view in the output units; the marks' data attributes name the unit.
  std::vector<PlotShot> shots;
  for (const PlotShot& shot : given) shots.push_back(InUnits(shot, units));
  const UnitNames& u = NamesOf(units);
  const std::string lu = u.length, ls = u.speed, lk = u.lengthKey;
  // Starting values rather than zeros, so that a putt or an empty list of shots still gets axes
  // with some length.
  double maxDownrange = 10.0, maxHeight = 5.0, maxLateral = 5.0;
  for (const PlotShot& shot : shots) {
    const ShotResult& r = shot.result;
    if (!Finite(r)) continue;
    for (int k = 0; k < r.pointCount; ++k) {
      const Point& p = r.points[static_cast<size_t>(k)];
      // Stops at the landing, since the path goes on below ground and would stretch the axes. On a
      // terrain with a known landing the index decides, because a ball may properly fly below the
      // tee's height there; otherwise the first point under the tee ends the flight.
      if (r.terrain && r.landingIndex >= 0 ? k >= r.landingIndex : p.heightYards < 0.0f) break;
      maxDownrange = std::max(maxDownrange, static_cast<double>(p.downrangeYards));
      maxHeight = std::max(maxHeight, static_cast<double>(p.heightYards));
      maxLateral = std::max(maxLateral, std::fabs(static_cast<double>(p.lateralYards)));
    }
    // The last point in the air comes before the touchdown, so the carry itself must be included
    // for the landing mark to fit.
    if (!NoLanding(r)) maxDownrange = std::max(maxDownrange, static_cast<double>(r.carryYards));
    maxDownrange = std::max(maxDownrange, shot.measuredCarryYards.value_or(0.0));
    for (const veldra_path_point& g : r.groundPath) {
      maxDownrange = std::max(maxDownrange, g.downrange_yd);
      maxHeight = std::max(maxHeight, g.height_yd);
      maxLateral = std::max(maxLateral, std::fabs(g.lateral_yd));
    }
    // Measured values widen the axes too, so their hollow marks stay inside the panels when they
    // exceed the model's.
    maxHeight = std::max(maxHeight, shot.measuredApexYards.value_or(0.0));
    if (!NoLanding(r)) maxLateral = std::max(maxLateral, std::fabs(static_cast<double>(r.landingLateralYards)));
    maxLateral = std::max(maxLateral, std::fabs(shot.measuredLateralYards.value_or(0.0)));
  }
  // Each shot's ground, and the ground line's path under it: the flight to the touchdown, then
  // the ground path to rest.
  const double unitsPerYard = Length(1.0, units);
  // Both get one entry for every shot, even one that is not finite, so that they can be read with
  // the shot's index later. This pass needs the final maxDownrange, so it cannot be merged into
  // the loop above.
  std::vector<Ground> grounds;
  std::vector<std::vector<std::pair<double, double>>> tracks;
  double minHeight = 0.0;
  for (const PlotShot& shot : shots) {
    const ShotResult& r = shot.result;
    Ground g;
    g.unitsPerYard = unitsPerYard;
    std::vector<std::pair<double, double>> track;
    // Takes the points in the air only. The touchdown and the ground path are added below for
    // shots on a terrain, the ones whose track is read.
    for (int k = 0; k < r.pointCount && (r.landingIndex < 0 || k < r.landingIndex); ++k) {
      const Point& p = r.points[static_cast<size_t>(k)];
      if (r.landingIndex < 0 && p.heightYards < 0.0f) break;
      track.emplace_back(p.downrangeYards, p.lateralYards);
    }
    if (r.terrain && context.terrain && Finite(r)) {
      // A plane in the context takes precedence over the terrain file.
      if (terrainFile != nullptr && !context.terrain->plane) {
        g.kind = Ground::Kind::File;
        g.grid = terrainFile;
      } else {
        g.kind = Ground::Kind::Plane;
        // A slope of 5 percent becomes a grade of 0.05, and the direction goes from degrees to the
        // radians that cos and sin take.
        g.grade = context.terrain->slopePct / 100.0;
        g.directionRad = context.terrain->slopeDirectionDeg * M_PI / 180.0;
        // Feet to yards, then to output units: 30 feet is 10 yards. This height stands at
        // downrange 0 when the flight never landed; otherwise the touchdown below replaces it and
        // anchors the plane.
        g.landingHeight = context.terrain->landingHeightFeet / 3.0 * unitsPerYard;
        if (!NoLanding(r)) {
          g.landingDownrange = r.core.landing_downrange_yd * unitsPerYard;
          g.landingLateral = r.core.landing_lateral_yd * unitsPerYard;
          g.landingHeight = r.core.landing_height_yd * unitsPerYard;
        }
      }
      if (!NoLanding(r)) track.emplace_back(r.core.landing_downrange_yd * unitsPerYard, r.core.landing_lateral_yd * unitsPerYard);
      // No unit factor here, unlike the core's values in the line above: InUnits has already
      // converted the ground path.
      for (const veldra_path_point& q : r.groundPath) track.emplace_back(q.downrange_yd, q.lateral_yd);
      // Samples the ground at 101 places across the whole axis, so that hills and hollows away
      // from the flight also fit in the panel. The span of 1.05 must match xMax below.
      for (int i = 0; i <= 100; ++i) {
        const double x = maxDownrange * 1.05 * i / 100.0;
        const double h = g.At(x, LateralAt(track, x));
        minHeight = std::min(minHeight, h);
        maxHeight = std::max(maxHeight, h * 1.1);
      }
    }
    grounds.push_back(g);
    tracks.push_back(std::move(track));
  }
  // Leaves 5 percent free at the far end and 25 percent above and to the sides. With a lowest
  // ground of -10 and a yMax of 50, the floor set below is -10 - 0.1 * 60 = -16.
  const double xMax = maxDownrange * 1.05, yMax = maxHeight * 1.25, zMax = maxLateral * 1.25;
  // Ground below the tee gets room beneath it.
  const double yMin = minHeight < 0.0 ? minHeight - 0.1 * (yMax - minHeight) : 0.0;
  const bool measured = std::any_of(shots.begin(), shots.end(), [](const PlotShot& s) {
    return s.measuredCarryYards.has_value();
  });
  const bool anyGround = std::any_of(shots.begin(), shots.end(), [](const PlotShot& s) {
    return s.result.hasGround;
  });
  const double width = 960, side = 300, top = 200, legend = 34;
  // The sum must follow the panels' positions below: 40 + 300 + 60 + 200 + 50 + 34 puts the first
  // caption at 684, under the legend at 644.
  const double captionTop = 40 + side + 60 + top + 50 + legend;
  // Each shot's caption: its summary, metrics and launch lines, and a line of its own for the
  // ground phase (beside the metrics it ran off the right edge).
  // A session's clubs: one style and one caption line each when some club has several shots.
  const std::vector<LabelGroup> groups = byLabel ? GroupsByLabel(shots) : std::vector<LabelGroup>{};
  // Past a few shots of their own, a line each keeps the picture a page.
  const bool byClub = std::any_of(groups.begin(), groups.end(),
                                  [](const LabelGroup& g) { return g.shots.size() > 1; }) ||
                      groups.size() > kMostShotCaptions;
  // Each shot begins with a style of its own. With clubs every index is overwritten, as each shot
  // is in exactly one group, and the same group number picks the legend's style, so lines and
  // legend agree.
  std::vector<std::size_t> styleIndex(shots.size());
  for (std::size_t s = 0; s < shots.size(); ++s) styleIndex[s] = s;
  if (byClub) {
    for (std::size_t g = 0; g < groups.size(); ++g) {
      for (const std::size_t s : groups[g].shots) styleIndex[s] = g;
    }
  }
  constexpr double kClubLine = 20.0;
  // Stays empty when captions go by club, so it may be indexed only in the other case.
  std::vector<double> captionYs;
  double nextCaptionY = captionTop;
  if (byClub) {
    nextCaptionY += kClubLine * static_cast<double>(groups.size());
  } else {
    for (const PlotShot& shot : shots) {
      captionYs.push_back(nextCaptionY);
      nextCaptionY += shot.result.hasGround && Finite(shot.result) ? 70.0 : 54.0;
    }
  }
  // Known only after all captions are placed, yet needed by the document's opening tag, so the
  // layout has to come before any output.
  const double height = nextCaptionY + 10;
  const Panel sideView{"side", 70, 40, width - 100, side, 0, xMax, yMin, yMax};
  Panel topView{"top", 70, 40 + side + 60, width - 100, top, 0, xMax, -zMax, zMax};
  // A positive lateral is a miss to the right, and drawing it downwards gives the view from above
  // with the ball flying from left to right.
  topView.yDown = true;

  std::ostringstream svg;
  OpenDocument(svg, width, height,
               std::string("Ball flight: side view and top view as seen from above (right of the line below "
                           "it), ") + (units == Units::Metric ? "metres" : "yards"),
               ContextCaption(context));
  OpenPanel(svg, sideView, "downrange (" + lu + ")", "height (" + lu + ")");
  // Ends the panel's group at once, so the marks drawn later are not nested in it and carry page
  // coordinates from the panel's X and Y.
  svg << "</g>\n";
  OpenPanel(svg, topView, "downrange (" + lu + ")", "lateral (" + lu + ", + right)");
  svg << "</g>\n";

  // The legend: what the lines and marks mean.
  const double legendY = 40 + side + 60 + top + 44;
  // The samples are dark grey because they explain line and mark shapes for all shots; colour
  // tells the shots apart.
  svg << "<g id=\"legend\" font-size=\"12\">\n"
      << "<line x1=\"70\" y1=\"" << legendY << "\" x2=\"100\" y2=\"" << legendY
      << "\" stroke=\"#333\" stroke-width=\"2\"/><text x=\"106\" y=\"" << legendY + 4
      << "\">in the air</text>\n"
      << "<line x1=\"190\" y1=\"" << legendY << "\" x2=\"220\" y2=\"" << legendY
      << "\" stroke=\"#333\" stroke-opacity=\"0.35\" stroke-dasharray=\"4 3\"/><text x=\"226\" y=\""
      << legendY + 4 << "\">"
      << (anyGround ? "the flight after the landing (below ground); bounce and roll solid"
                    : "the model after the landing (no ground: the ball flies on below it)")
      << "</text>\n"
      << "<circle cx=\"650\" cy=\"" << legendY << "\" r=\"5\" fill=\"#333\"/><text x=\"660\" y=\""
      << legendY + 4 << "\">landing</text>\n"
      << "<rect x=\"716\" y=\"" << legendY - 4 << "\" width=\"8\" height=\"8\" fill=\"white\" stroke=\"#333\" "
      << "stroke-width=\"2\"/><text x=\"730\" y=\"" << legendY + 4 << "\">apex</text>\n";
  if (measured) {
    svg << "<circle cx=\"786\" cy=\"" << legendY << "\" r=\"6\" fill=\"none\" stroke=\"#333\" "
        << "stroke-dasharray=\"2 2\"/><text x=\"796\" y=\"" << legendY + 4 << "\">measured</text>\n";
  }
  if (anyGround) {
    const double restX = measured ? 880 : 800;  // after "measured" when it is there
    svg << "<path d=\"M " << restX << ' ' << legendY - 5 << " l 5 5 l -5 5 l -5 -5 z\" fill=\"#333\"/><text x=\""
        << restX + 10 << "\" y=\"" << legendY + 4 << "\">at rest</text>\n";
  }
  svg << "</g>\n";
  if (byClub) {
    // The clubs' legend: each club's line in its style, its count and medians.
    svg << "<g id=\"clubs\">\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const Style style = StyleOf(g);
      const double y = captionTop + kClubLine * static_cast<double>(g);
      svg << "<line class=\"club-swatch\" x1=\"70\" y1=\"" << y - 4 << "\" x2=\"100\" y2=\"" << y - 4
          << "\" stroke=\"" << style.colour << "\" stroke-width=\"3\""
          << (style.dash.empty() ? "" : " stroke-dasharray=\"" + style.dash + "\"") << "/>\n"
          << "<text class=\"caption\" x=\"108\" y=\"" << y << "\" font-size=\"13\" fill=\"" << style.colour << "\">"
          << Escape(GroupCaption(groups[g], shots, lu)) << "</text>\n";
    }
    svg << "</g>\n";
  }

  // Later shots are painted over earlier ones, since SVG draws elements in document order.
  for (std::size_t s = 0; s < shots.size(); ++s) {
    const ShotResult& r = shots[s].result;
    const Style style = StyleOf(styleIndex[s]);
    const std::string& colour = style.colour;
    // The zero is a placeholder that no club caption reads; captionYs is empty in that case and
    // must not be indexed.
    const double captionY = byClub ? 0.0 : captionYs[s];
    const std::string name = shots[s].label.empty() ? "shot " + std::to_string(s + 1) : shots[s].label;
    // Comes before any coordinate is worked out, so no NaN or infinity reaches the markup.
    if (!Finite(r)) {
      if (byClub) continue;  // counted in its club's line
      svg << "<text class=\"caption\" x=\"70\" y=\"" << captionY << "\" font-size=\"13\" fill=\""
          << colour << "\">" << Escape(name) << ": the flight is not finite; nothing drawn</text>\n";
      continue;
    }
    // Point lists for the two views, each split at the touchdown so that the part after it can be
    // drawn fainter.
    std::ostringstream airSide, airTop, groundSide, groundTop;
    int apexPoint = 0;
    bool landed = false;
    const Ground& terrainGround = grounds[s];
    const bool onTerrain = terrainGround.kind != Ground::Kind::Level;
    const bool noLanding = NoLanding(r);
    // The touchdown: on a terrain the core's, else where the flight crosses the tee's height.
    const double landingHeight = onTerrain && !noLanding ? r.core.landing_height_yd * unitsPerYard : 0.0;
    if (onTerrain) {
      // The ground line under the path, and the ground filled below it.
      std::ostringstream line;
      // A plane is known at the touchdown, so its line begins just before it: with a landing at
      // 200 and xMax 210, at 200 - 12.6 = 187.4. A terrain file, or a plane that was never
      // reached, is drawn from the tee.
      const double start = terrainGround.kind == Ground::Kind::Plane && !noLanding
                               ? std::max(0.0, terrainGround.landingDownrange - 0.06 * xMax) : 0.0;
      for (int i = 0; i <= 240; ++i) {
        const double x = start + (xMax - start) * i / 240.0;
        line << sideView.X(x) << ',' << sideView.Y(terrainGround.At(x, LateralAt(tracks[s], x))) << ' ';
      }
      const std::string points = line.str();
      svg << "<g clip-path=\"url(#clip-side)\">\n";
      // A ground the flight never reached stays a line: filled, the flight would look buried.
      if (!noLanding) {
        // Runs from the bottom left corner along the ground line to the bottom right; SVG closes
        // the polygon along the panel's floor.
        svg << "<polygon class=\"ground-fill\" points=\"" << sideView.X(start) << ',' << sideView.Y(yMin) << ' '
            << points << sideView.X(xMax) << ',' << sideView.Y(yMin) << "\" fill=\"#7a9a52\" fill-opacity=\"0.18\"/>\n";
      }
      svg << "<polyline class=\"ground\" id=\"ground-" << s << "\" points=\"" << points
          << "\" fill=\"none\" stroke=\"#6b5a2e\" stroke-width=\"1.5\"" << (noLanding ? " stroke-dasharray=\"6 4\"" : "")
          << "/>\n";
      if (terrainGround.kind == Ground::Kind::Plane && start > 0.0) {
        // The tee's level, up to where the landing's plane is drawn.
        svg << "<line class=\"tee-ground\" x1=\"" << sideView.X(0.0) << "\" y1=\"" << sideView.Y(0.0) << "\" x2=\""
            << sideView.X(std::min(start, 0.05 * xMax)) << "\" y2=\"" << sideView.Y(0.0)
            << "\" stroke=\"#6b5a2e\" stroke-width=\"1.5\"/>\n";
      }
      // Named under its start, clear of the landing and rest marks.
      // Below the line where the panel has room, else just above it past the flight's start.
      const double startY = sideView.Y(terrainGround.At(start, LateralAt(tracks[s], start)));
      const bool below = startY + 14 < sideView.top + sideView.height;
      svg << "<text class=\"label\" x=\"" << sideView.X(start) + (below ? 4 : 40) << "\" y=\""
          << (below ? startY + 14 : startY - 5)
          << "\" font-size=\"11\" text-anchor=\"start\" fill=\"#6b5a2e\">"
          << (noLanding ? "ground (never reached)" : "ground") << "</text>\n</g>\n";
    }
    for (int k = 0; k < r.pointCount; ++k) {
      const Point& p = r.points[static_cast<size_t>(k)];
      // The touchdown falls between two samples, so it is added to both lists: it ends the line in
      // the air and begins the one after it, and the two meet without a gap. A negative landing
      // index never matches, which leaves the whole path in the air.
      if (onTerrain && !landed && k > 0 && k == r.landingIndex) {
        const double landingDownrange = r.core.landing_downrange_yd * unitsPerYard;
        const double landingLateral = r.core.landing_lateral_yd * unitsPerYard;
        airSide << sideView.X(landingDownrange) << ',' << sideView.Y(landingHeight);
        airTop << topView.X(landingDownrange) << ',' << topView.Y(landingLateral);
        groundSide << sideView.X(landingDownrange) << ',' << sideView.Y(landingHeight) << ' ';
        groundTop << topView.X(landingDownrange) << ',' << topView.Y(landingLateral) << ' ';
        // Must be set before the streams are chosen below, so that the current sample, already
        // past the touchdown, joins the second list.
        landed = true;
      } else if (!onTerrain && !landed && k > 0 && p.heightYards < 0.0f) {
        // The sample before this one is the last above the tee's height; k > 0 in the condition
        // guarantees that it exists.
        const Point& before = r.points[static_cast<size_t>(k - 1)];
        const double landingDownrange = GroundCrossing(before, p, &Point::downrangeYards);
        const double landingLateral = GroundCrossing(before, p, &Point::lateralYards);
        airSide << sideView.X(landingDownrange) << ',' << sideView.Y(0.0);
        airTop << topView.X(landingDownrange) << ',' << topView.Y(landingLateral);
        groundSide << sideView.X(landingDownrange) << ',' << sideView.Y(0.0) << ' ';
        groundTop << topView.X(landingDownrange) << ',' << topView.Y(landingLateral) << ' ';
        landed = true;
      }
      std::ostringstream& toSide = landed ? groundSide : airSide;
      std::ostringstream& toTop = landed ? groundTop : airTop;
      toSide << sideView.X(p.downrangeYards) << ',' << sideView.Y(p.heightYards) << ' ';
      toTop << topView.X(p.downrangeYards) << ',' << topView.Y(p.lateralYards) << ' ';
      // Looks at samples in the air only and keeps the first of equal heights. It supplies just
      // the apex's downrange; the height drawn is the result's own apex value.
      if (!landed && p.heightYards > r.points[static_cast<size_t>(apexPoint)].heightYards) apexPoint = k;
    }
    const std::string dash = style.dash.empty() ? "" : " stroke-dasharray=\"" + style.dash + "\"";
    // The cast gives both tuples the same type, which the list needs, as sideView is const and
    // topView is not. The panel's id also selects its clip path.
    for (const auto& [panel, air, ground] :
         {std::make_tuple(&sideView, airSide.str(), groundSide.str()),
          std::make_tuple(static_cast<const Panel*>(&topView), airTop.str(), groundTop.str())}) {
      svg << "<g clip-path=\"url(#clip-" << panel->id << ")\">\n"
          << "<polyline class=\"flight\" points=\"" << air << "\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"2\"" << dash << "/>\n"
          << "<polyline class=\"after-landing\" points=\"" << ground
          << "\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"1\" stroke-opacity=\"0.35\" stroke-dasharray=\"4 3\"/>\n</g>\n";
    }
    // Bounce and roll on the ground, to the rest point.
    if (r.hasGround && !r.groundPath.empty()) {
      std::ostringstream groundSideView, groundTopView;
      for (const veldra_path_point& g : r.groundPath) {
        groundSideView << sideView.X(g.downrange_yd) << ',' << sideView.Y(g.height_yd) << ' ';
        groundTopView << topView.X(g.downrange_yd) << ',' << topView.Y(g.lateral_yd) << ' ';
      }
      for (const auto& [panel, points] : {std::make_pair(&sideView, groundSideView.str()),
                                          std::make_pair(static_cast<const Panel*>(&topView), groundTopView.str())}) {
        svg << "<polyline class=\"ground-path\" points=\"" << points << "\" fill=\"none\" stroke=\""
            << colour << "\" stroke-width=\"2\"" << dash << "/>\n";
        // The side view places the rest mark at a height, the top view at a lateral. The core's
        // rest height is still in yards and needs the factor, while the rest position was
        // converted with the shot.
        const double restY = panel == &sideView ? panel->Y(onTerrain ? r.core.rest_height_yd * unitsPerYard : 0.0)
                                                : panel->Y(r.restLateralYards);
        svg << "<path class=\"rest\" id=\"rest-" << panel->id << "-" << s << "\" d=\"M "
            << panel->X(r.restDownrangeYards) << ' ' << restY - 6 << " l 6 6 l -6 6 l -6 -6 z\" fill=\""
            << colour << "\" data-downrange-" << lk << "=\"" << r.restDownrangeYards << "\" data-lateral-" << lk << "=\""
            << r.restLateralYards << "\"/>\n";
      }
    }
    // The landing from the summary: carry is the distance from the tee, so its downrange part
    // is sqrt(carry^2 - lateral^2).
    // On a terrain the touchdown is the core's landing point, at the ground's height there.
    const double carry = r.carryYards, lateral = r.landingLateralYards;
    // A carry of 200 with a lateral of 30 gives sqrt(40000 - 900), about 197.7. The floor of 0
    // keeps the root from becoming NaN when the lateral is larger than the carry.
    const double downrange = onTerrain ? r.core.landing_downrange_yd * unitsPerYard
                                       : std::sqrt(std::max(0.0, carry * carry - lateral * lateral));
    const double apexDownrange = r.points[static_cast<size_t>(apexPoint)].downrangeYards;
    if (!noLanding) {
      svg << "<circle class=\"landing\" id=\"landing-side-" << s << "\" cx=\"" << sideView.X(downrange)
          << "\" cy=\"" << sideView.Y(landingHeight) << "\" r=\"5\" fill=\"" << colour
          << "\" data-downrange-" << lk << "=\"" << downrange << "\" data-height-" << lk << "=\"" << landingHeight << "\"/>\n";
      svg << "<circle class=\"landing\" id=\"landing-top-" << s << "\" cx=\"" << topView.X(downrange)
          << "\" cy=\"" << topView.Y(lateral) << "\" r=\"5\" fill=\"" << colour
          << "\" data-downrange-" << lk << "=\"" << downrange << "\" data-lateral-" << lk << "=\"" << lateral << "\"/>\n";
    }
    svg << "<rect class=\"apex\" id=\"apex-" << s << "\" x=\"" << sideView.X(apexDownrange) - 4
        << "\" y=\"" << sideView.Y(r.apexYards) - 4 << "\" width=\"8\" height=\"8\" fill=\"white\" "
        << "stroke=\"" << colour << "\" stroke-width=\"2\" data-downrange-" << lk << "=\"" << apexDownrange
        << "\" data-height-" << lk << "=\"" << r.apexYards << "\"/>\n";
    // Measured landing and apex beside the model's: hollow, dotted marks of the same colour.
    if (shots[s].measuredCarryYards) {
      // Without a measured lateral the whole carry counts as downrange, and the top view's mark is
      // left out below rather than drawn on the centre line as if it had been measured.
      const double mLateral = shots[s].measuredLateralYards.value_or(0.0);
      const double mDownrange = std::sqrt(std::max(0.0, *shots[s].measuredCarryYards * *shots[s].measuredCarryYards - mLateral * mLateral));
      svg << "<circle class=\"measured-landing\" id=\"measured-landing-" << s << "\" cx=\""
          << sideView.X(mDownrange) << "\" cy=\"" << sideView.Y(0.0) << "\" r=\"6\" fill=\"none\" stroke=\""
          << colour << "\" stroke-width=\"1.5\" stroke-dasharray=\"2 2\" data-downrange-" << lk << "=\"" << mDownrange
          << "\"/>\n";
      if (shots[s].measuredLateralYards) {
        svg << "<circle class=\"measured-landing\" cx=\"" << topView.X(mDownrange) << "\" cy=\""
            << topView.Y(mLateral) << "\" r=\"6\" fill=\"none\" stroke=\"" << colour
            << "\" stroke-width=\"1.5\" stroke-dasharray=\"2 2\" data-lateral-" << lk << "=\"" << mLateral << "\"/>\n";
      }
    }
    if (shots[s].measuredApexYards) {
      // No downrange is measured for the apex, so the mark borrows the model's. At 12 wide it
      // frames the model's mark of 8 when the heights agree.
      svg << "<rect class=\"measured-apex\" id=\"measured-apex-" << s << "\" x=\""
          << sideView.X(apexDownrange) - 6 << "\" y=\"" << sideView.Y(*shots[s].measuredApexYards) - 6
          << "\" width=\"12\" height=\"12\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"1.5\" stroke-dasharray=\"2 2\" data-height-" << lk << "=\""
          << *shots[s].measuredApexYards << "\"/>\n";
    }
    // With several flights the captions name the numbers; labels on the marks would collide.
    // The apex label sits above its mark, the carry label below the ground line, so the two
    // never meet, not even for a putt whose apex and landing lie at the tee.
    if (shots.size() == 1) {
      const double ground = sideView.Y(landingHeight), landingX = sideView.X(downrange);
      const double apexX = sideView.X(apexDownrange);
      // A low apex puts its label a line above the carry label.
      const double apexY = std::min(sideView.Y(r.apexYards) - 10, ground - 28);
      // A centred label would run over the left axis here, so it starts to the right of the mark
      // instead.
      const bool apexNearLeft = apexX - 40 < sideView.left;
      svg << "<text class=\"label\" x=\"" << (apexNearLeft ? apexX + 6 : apexX) << "\" y=\"" << apexY
          << "\" font-size=\"11\" text-anchor=\"" << (apexNearLeft ? "start" : "middle") << "\" fill=\""
          << colour << "\">apex " << Number(r.apexYards) << "</text>\n";
      // The carry label normally ends just left of its mark; a landing within 90 of the panel's
      // left edge has no room for that, so the text goes to the right.
      const bool carryNearLeft = landingX - 90 < sideView.left;
      if (!noLanding) {
        svg << "<text class=\"label\" x=\"" << (carryNearLeft ? landingX + 10 : landingX - 8) << "\" y=\""
            << ground - 8 << "\" font-size=\"11\" text-anchor=\"" << (carryNearLeft ? "start" : "end")
            << "\" fill=\"" << colour << "\">carry " << Number(carry) << "</text>\n";
      }
    }

    if (byClub) continue;  // the club's line stands for its shots' captions
    const ShotInput& in = shots[s].input;
    svg << "<text class=\"caption\" x=\"70\" y=\"" << captionY << "\" font-size=\"13\" fill=\""
        << colour << "\">" << Escape(name) << ": "
        << (noLanding ? "did not land (never came down onto the ground)"
                      : "carry " + Number(carry) + " " + lu + (onTerrain ? " to ground at height " + Number(landingHeight) + " " + lu : ""))
        << ", apex " << Number(r.apexYards) << " " << lu
        << (noLanding ? std::string() : ", lateral " + Number(lateral) + " " + lu) << ", late spin "
        << Number(r.finalSpinRpm) << " rpm</text>\n";
    // Without a landing, hang time, descent angle and landing speed have no meaning, so the apex
    // time stands alone.
    if (r.hasMetrics && noLanding) {
      svg << "<text class=\"caption\" x=\"82\" y=\"" << captionY + 16
          << "\" font-size=\"12\" fill=\"#444\">apex at " << Number(r.metrics.apexTimeSeconds) << " s</text>\n";
    } else if (r.hasMetrics) {
      svg << "<text class=\"caption\" x=\"82\" y=\"" << captionY + 16
          << "\" font-size=\"12\" fill=\"#444\">hang " << Number(r.metrics.hangTimeSeconds)
          << " s, descent " << Number(r.metrics.descentAngleDeg) << " deg, landing "
          << Number(r.metrics.landingSpeedMph) << " " << ls << ", apex at " << Number(r.metrics.apexTimeSeconds)
          << " s, curve " << Number(r.metrics.lateralCurveYards) << " " << lu << "</text>\n";
    }
    if (r.hasGround) {
      // The result is already in output units, so Imperial is passed whatever the plot uses:
      // passing units would convert a metric shot twice.
      const GroundText text = TableGroundText(r, Units::Imperial);
      svg << "<text class=\"caption\" x=\"82\" y=\"" << captionY + 32 << "\" font-size=\"12\" fill=\""
          << colour << "\">" << r.surface << ": roll " << text.roll << ", total " << text.total
          << " " << lu << ", " << r.bounces << " bounces" << (r.spunBack ? ", back" : "")
          << "</text>\n";
    }
    // Moves down one line when the ground line above was written, in step with the 70 or 54
    // reserved for the caption. The input's speeds, altitude and temperature were converted with
    // the shot, so they match the unit names beside them.
    svg << "<text class=\"caption\" x=\"82\" y=\"" << captionY + (r.hasGround ? 48 : 32)
        << "\" font-size=\"12\" fill=\"#444\">launch " << Number(in.ballSpeedMph) << " " << ls << ", VLA "
        << Number(in.vlaDeg) << " deg, HLA " << Number(in.hlaDeg) << " deg, spin " << Number(in.spinRpm)
        << " rpm, axis " << Number(in.spinAxisDeg) << " deg; wind " << Number(in.windSpeedFeetPerSecond)
        << " " << u.wind << " at " << Number(in.windDirectionDeg) << " deg, " << Number(in.altitudeFeet)
        << " " << u.altitude << ", " << Number(in.temperatureF) << " " << u.temperature << ", " << Number(in.humidityPercent) << " % RH</text>\n";
  }
  CloseDocument(svg);
  // The output path is first used here, once the whole document has been built in memory.
  WriteDocument(path, svg.str());
}

}  // namespace veldra_cli
