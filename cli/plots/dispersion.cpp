/*
 * Draws clubs' shots and their ellipses as one SVG panel with a legend. It first converts a copy
 * of the data to output units, then finds the ranges, fits the panel to them, and draws shots,
 * ellipses and legend rows in that order. All passes over the shots skip non-finite positions by
 * the same test, so ranges, counts and marks agree. The number of drawable shots decides, for all
 * clubs together, between single marks and a density map.
 */
#include "plots/plot.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "io/fields.h"
#include "plots/svg.h"

namespace veldra_cli {

// The clubs' shots and ellipses from above: downrange across, lateral down (right of the
// target line below it), one scale for both.
void WriteDispersionPlot(const std::string& path, const std::vector<DispersionClub>& given, bool keepOutliers,
                         const RunContext& context, Units units) {
  // Drawn in the output's lengths; the marks' data attributes name the unit.
  std::vector<DispersionClub> clubs = given;
  // From here on the fields named Yards hold output units and must not be converted again. The
  // ellipse's angle stays as it is, because both axes scale by the same factor.
  for (DispersionClub& c : clubs) {
    c.medianCarryYards = Length(c.medianCarryYards, units);
    for (DispersionShot& s : c.shots) {
      s.carryYards = Length(s.carryYards, units);
      s.lateralYards = Length(s.lateralYards, units);
    }
    if (c.ellipse) {
      for (double* v : {&c.ellipse->centerCarry, &c.ellipse->centerLateral, &c.ellipse->majorSd, &c.ellipse->minorSd}) {
        *v = Length(*v, units);
      }
    }
  }
  const std::string lu = NamesOf(units).length, lk = NamesOf(units).lengthKey;
  // The downrange limits start inverted, so the first value replaces both and an empty plot can be
  // recognised by minX > maxX. The lateral limits start at -5 and 5, which keeps the target line
  // in view.
  double minX = 1e300, maxX = -1e300, minY = -5, maxY = 5;
  for (const DispersionClub& c : clubs) {
    for (const DispersionShot& s : c.shots) {
      if (!std::isfinite(s.carryYards) || !std::isfinite(s.lateralYards)) continue;
      minX = std::min(minX, s.carryYards);
      maxX = std::max(maxX, s.carryYards);
      minY = std::min(minY, s.lateralYards);
      maxY = std::max(maxY, s.lateralYards);
    }
    if (c.ellipse) {
      // Twice the major deviation bounds the 2 sigma ellipse at any angle, so the rotation need
      // not be worked out here.
      const double r = 2.0 * c.ellipse->majorSd;
      minX = std::min(minX, c.ellipse->centerCarry - r);
      maxX = std::max(maxX, c.ellipse->centerCarry + r);
      minY = std::min(minY, c.ellipse->centerLateral - r);
      maxY = std::max(maxY, c.ellipse->centerLateral + r);
    }
  }
  // With no finite shot and no ellipse the limits are still inverted; 0 to 100 gives the scale
  // below a usable span.
  if (minX > maxX) {
    minX = 0;
    maxX = 100;
  }
  // The margins also give a lone shot a span: a carry of 150 on the target line gets 140 to 160
  // across and -10 to 10 laterally, at 38 pixels per unit.
  minX = std::max(0.0, minX - 10);
  maxX += 10;
  minY -= 5;
  maxY += 5;
  // Equal scales: the panel's height follows from its width and the spans.
  const double width = 760, pixelsPerYard = width / (maxX - minX);
  // The lower bound keeps a narrow pattern readable: 20 units of lateral over 200 of downrange
  // would take 76 pixels at 3.8 per unit and get 120.
  const double height = std::clamp((maxY - minY) * pixelsPerYard, 120.0, 900.0);
  // Widen the lateral span to fill the clamped height at the same scale.
  const double lateralSpan = height / pixelsPerYard, middle = 0.5 * (minY + maxY);
  // Recomputed around the same middle, so the lateral scale equals the downrange one; in a panel
  // of 120 pixels at 3.8 per unit the span becomes about 31.6.
  minY = middle - 0.5 * lateralSpan;
  maxY = middle + 0.5 * lateralSpan;
  const svg::Panel panel{"dispersion", 70, 50, width, height, minX, maxX, minY, maxY, true};
  long long drawable = 0;
  for (const DispersionClub& c : clubs) {
    // Each finite shot adds 1 and any other adds 0.
    for (const DispersionShot& s : c.shots) drawable += std::isfinite(s.carryYards) && std::isfinite(s.lateralYards);
  }
  const bool density = drawable > kMostDrawnShots;
  std::ostringstream out;
  // The page grows by 16 pixels per club, the same step as the legend rows at the end; change both
  // together.
  svg::OpenDocument(out, width + 100, height + 130 + 16.0 * static_cast<double>(clubs.size()),
                    "Dispersion from above: carry x lateral, 1 and 2 sigma ellipses per club",
                    lu + ", one scale across and down; right of the target line below it; " +
                        (density ? "grey: the density of all " + std::to_string(drawable) +
                                       " shots, darker where more landed"
                                 : "x: an outlier") +
                        (ContextCaption(context).empty() ? "" : "; " + ContextCaption(context)));
  svg::OpenPanel(out, panel, "downrange (" + lu + ")", "lateral (" + lu + ")");
  if (density) {
    // Shots counted in square cells of the panel; each cell's shade grows with its count.
    constexpr double kCell = 6.0;
    std::map<std::pair<int, int>, long long> cells;
    for (const DispersionClub& c : clubs) {
      for (const DispersionShot& s : c.shots) {
        if (!std::isfinite(s.carryYards) || !std::isfinite(s.lateralYards)) continue;
        // Measured from the panel's corner so that the cells line up with its edges: a shot 13
        // pixels across and 5 down falls in cell (2, 0), drawn from 12 across.
        const double x = panel.X(s.carryYards) - panel.left, y = panel.Y(s.lateralYards) - panel.top;
        ++cells[{static_cast<int>(std::floor(x / kCell)), static_cast<int>(std::floor(y / kCell))}];
      }
    }
    // Starting at 1 keeps the divisor below from being zero.
    long long most = 1;
    for (const auto& cell : cells) most = std::max(most, cell.second);
    // With 100 shots in the busiest cell, a cell of one gets 0.12 + 0.88 * 0.1 = 0.208, where a
    // plain share would give about 0.129.
    for (const auto& [at, count] : cells) {
      // A square root of the share: a cell of one shot stays visible beside the busiest.
      const double opacity = 0.12 + 0.88 * std::sqrt(static_cast<double>(count) / static_cast<double>(most));
      out << "<rect class=\"density\" x=\"" << panel.left + at.first * kCell << "\" y=\""
          << panel.top + at.second * kCell << "\" width=\"" << kCell << "\" height=\"" << kCell
          << "\" fill=\"#404040\" fill-opacity=\"" << svg::Number(opacity) << "\" data-shots=\"" << count
          << "\"/>\n";
    }
  }
  static const char* colours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                  "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
  // Colours repeat after ten clubs. The legend picks them by the same index, so both loops must
  // run over clubs in the same order.
  for (std::size_t i = 0; i < clubs.size(); ++i) {
    const DispersionClub& c = clubs[i];
    const char* colour = colours[i % 10];
    // Stands in for the shots when the density map has already shown them, so the loop draws no
    // marks but the ellipses below still appear.
    static const std::vector<DispersionShot> kNone;
    for (const DispersionShot& s : density ? kNone : c.shots) {
      if (!std::isfinite(s.carryYards) || !std::isfinite(s.lateralYards)) continue;
      const double x = panel.X(s.carryYards), y = panel.Y(s.lateralYards);
      if (s.outlier) {
        // Two crossing strokes of 8 pixels each way, centred on the shot. The data attributes hold
        // output units rather than pixels, and their names end in the unit, as in data-carry-m.
        out << "<path class=\"outlier\" d=\"M" << x - 4 << ' ' << y - 4 << "L" << x + 4 << ' ' << y + 4 << "M"
            << x - 4 << ' ' << y + 4 << "L" << x + 4 << ' ' << y - 4 << "\" stroke=\"" << colour
            << "\" stroke-width=\"1.5\" data-carry-" << lk << "=\"" << Shortest(s.carryYards) << "\" data-lateral-" << lk << "=\""
            << Shortest(s.lateralYards) << "\"/>\n";
      } else {
        out << "<circle class=\"shot\" cx=\"" << x << "\" cy=\"" << y << "\" r=\"2.5\" fill=\"" << colour
            << "\" data-carry-" << lk << "=\"" << Shortest(s.carryYards) << "\" data-lateral-" << lk << "=\"" << Shortest(s.lateralYards)
            << "\"/>\n";
      }
    }
    // A club without an ellipse keeps its marks and its legend row.
    if (!c.ellipse) continue;
    const DispersionEllipse& e = *c.ellipse;
    // The angle turns the major axis from downrange towards positive lateral: at 90 degrees it
    // lies wholly along the lateral axis.
    const double a = e.angleDeg * M_PI / 180.0;
    for (int k : {1, 2}) {
      out << "<path class=\"ellipse\" id=\"ellipse-" << i << "-" << k << "\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"" << (k == 1 ? 1.5 : 1.0) << "\"" << (k == 2 ? " stroke-dasharray=\"5,3\"" : "")
          << " data-sigma=\"" << k << "\" data-center-carry-" << lk << "=\"" << Shortest(e.centerCarry) << "\" data-center-lateral-" << lk << "=\""
          << Shortest(e.centerLateral) << "\" data-semi-major-" << lk << "=\"" << Shortest(k * e.majorSd) << "\" data-semi-minor-" << lk << "=\""
          << Shortest(k * e.minorSd) << "\" d=\"";
      // Points 5 degrees apart; step 72 returns to the start, so the outline meets itself before Z
      // closes it.
      for (int step = 0; step <= 72; ++step) {
        const double t = 2.0 * M_PI * step / 72.0;
        const double u = k * e.majorSd * std::cos(t), v = k * e.minorSd * std::sin(t);
        // u and v run along the ellipse's own axes; these two lines rotate them by the angle and
        // move them to the centre. At t = 0 the point is k major deviations from the centre.
        const double carry = e.centerCarry + u * std::cos(a) - v * std::sin(a);
        const double lateral = e.centerLateral + u * std::sin(a) + v * std::cos(a);
        out << (step == 0 ? "M" : "L") << panel.X(carry) << ' ' << panel.Y(lateral);
      }
      out << "Z\"/>\n";
    }
  }
  out << "</g>\n";
  for (std::size_t i = 0; i < clubs.size(); ++i) {
    const DispersionClub& c = clubs[i];
    const double y = panel.top + panel.height + 50 + 16.0 * static_cast<double>(i);
    // The deviations listed are those of the 1 sigma ellipse. In this function keepOutliers
    // affects only the wording here; outliers are drawn as crosses either way unless the density
    // map is used.
    out << "<rect x=\"70\" y=\"" << y - 9 << "\" width=\"10\" height=\"10\" fill=\"" << colours[i % 10] << "\"/>\n"
        << "<text x=\"86\" y=\"" << y << "\" font-size=\"11\">" << svg::Escape(c.name) << ": "
        << c.count << " shots, median carry " << svg::Number(c.medianCarryYards) << " " << lu
        << (c.ellipse ? ", sd " + svg::Number(c.ellipse->majorSd) + " x " + svg::Number(c.ellipse->minorSd) + " " + lu
                              : "")
        << (c.outliers > 0 ? ", " + Counted(c.outliers, "outlier") + (keepOutliers ? " kept" : " left out") : "")
        << "</text>\n";
  }
  svg::CloseDocument(out);
  // The document is built whole in memory and handed over in one piece, after all the drawing is
  // done.
  svg::WriteDocument(path, out.str());
}

}  // namespace veldra_cli
