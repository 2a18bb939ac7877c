/*
 * Draws a parameter sweep as an SVG with three panels stacked over one horizontal range: carry
 * (with total when some point has one), apex and lateral. WriteSweepPlot gets each panel's
 * vertical range from Fitted, then walks one table of panels and series to emit circles, lines and
 * a legend. Values that are not finite are left out of the ranges and the marks alike. The drawing
 * grows in a string stream and reaches WriteDocument only when it is complete.
 */
#include "plots/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "io/fields.h"
#include "plots/svg.h"

namespace veldra_cli {

namespace {

using svg::CloseDocument;
using svg::Escape;
using svg::OpenDocument;
using svg::OpenPanel;
using svg::Panel;
using svg::WriteDocument;

struct Series {
  const char* name;
  const char* colour;
  // A plain function pointer, so the lambdas stored here must capture nothing and return exactly
  // double; hence the double(...) casts below.
  double (*value)(const SweepPoint&);
};

// The range a panel shows: its values with a margin of a tenth of their spread (at least one
// unit), so a sweep that moves carry by 3 yd shows the 3 yd rather than a flat line near 280.
void Fitted(const std::vector<SweepPoint>& points, const std::vector<Series>& series, double& low,
            double& high) {
  low = INFINITY;
  high = -INFINITY;
  for (const SweepPoint& p : points) {
    for (const Series& s : series) {
      const double v = s.value(p);
      if (!std::isfinite(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (!std::isfinite(low)) {
    low = 0.0;
    high = 1.0;
  }
  // The minimum of 1 also keeps high above low, so the panel's scale never divides by zero: equal
  // values of 280 give 279 to 281, while 250 to 300 gives 245 to 305.
  const double margin = std::max(1.0, (high - low) * 0.1);
  low -= margin;
  high += margin;
}

}  // namespace

void WriteSweepPlot(const std::string& path, const std::string& parameter,
                    const std::vector<SweepPoint>& points, const std::string& unit,
                    const std::vector<std::string>& sweptShot, const RunContext& context) {
  double xMin = 0.0, xMax = 1.0;
  if (!points.empty()) {
    // Only the first and last points are read, so the points have to ascend in value. A single
    // point at 12 gets the range 12 to 13, as equal ends would make XScale divide by zero.
    xMin = points.front().value;
    xMax = points.back().value > xMin ? points.back().value : xMin + 1.0;
  }
  const bool ground = std::any_of(points.begin(), points.end(),
                                  [](const SweepPoint& p) { return std::isfinite(p.total); });
  std::vector<Series> distance = {{"carry", "#1f77b4", [](const SweepPoint& p) { return double(p.carry); }}};
  if (ground) distance.push_back({"total", "#2ca02c", [](const SweepPoint& p) { return p.total; }});
  const std::vector<Series> apex = {{"apex", "#ff7f0e", [](const SweepPoint& p) { return double(p.apex); }}};
  const std::vector<Series> lateral = {
      {"lateral", "#9467bd", [](const SweepPoint& p) { return double(p.lateral); }}};

  // The swept shot's lines sit under the title; the panels start below them.
  constexpr double kShotLine = 16;
  // Added to the height and to each panel's top alike: three lines add 48 px, so the first panel
  // starts at 88, below the last line's baseline at 74.
  const double shotLines = kShotLine * static_cast<double>(sweptShot.size());
  const double width = 900, height = 800 + shotLines;
  double low = 0, high = 1;
  Fitted(points, distance, low, high);
  const Panel distancePanel{"carry", 80, 40 + shotLines, width - 120, 260, xMin, xMax, low, high};
  Fitted(points, apex, low, high);
  const Panel apexPanel{"apex", 80, 360 + shotLines, width - 120, 160, xMin, xMax, low, high};
  Fitted(points, lateral, low, high);
  const Panel lateralPanel{"lateral", 80, 580 + shotLines, width - 120, 160, xMin, xMax, low, high};
  std::ostringstream svg;
  OpenDocument(svg, width, height,
               std::string("Sweep: ") + (ground ? "carry, total" : "carry") + ", apex and lateral against " +
                   parameter + ", " + unit,
               ContextCaption(context));
  for (std::size_t line = 0; line < sweptShot.size(); ++line) {
    svg << "<text class=\"swept-shot\" x=\"70\" y=\"" << 42 + kShotLine * static_cast<double>(line)
        << "\" font-size=\"12\" fill=\"#444\">" << Escape(sweptShot[line]) << "</text>\n";
  }
  const struct {
    const Panel* panel;
    std::string label;
    const std::vector<Series>* series;
  } panels[] = {{&distancePanel, (ground ? "carry, total (" : "carry (") + unit + ")", &distance},
                {&apexPanel, "apex (" + unit + ")", &apex},
                {&lateralPanel, "lateral (" + unit + ", + right)", &lateral}};
  for (const auto& entry : panels) {
    const Panel& panel = *entry.panel;
    OpenPanel(svg, panel, parameter, entry.label);
    for (const Series& s : *entry.series) {
      std::ostringstream line;
      for (const SweepPoint& p : points) {
        const double value = s.value(p);
        if (!std::isfinite(value)) continue;
        // Collected apart because the circles go out in the same pass. A skipped point leaves no
        // gap: the line joins its neighbours directly.
        line << panel.X(p.value) << ',' << panel.Y(value) << ' ';
        // unit becomes part of an attribute name here, as in data-yd, so it has to be a bare word.
        svg << "<circle class=\"" << s.name << "\" cx=\"" << panel.X(p.value) << "\" cy=\""
            << panel.Y(value) << "\" r=\"3\" fill=\"" << s.colour << "\" data-value=\"" << p.value
            << "\" data-" << unit << "=\"" << value << "\"/>\n";
      }
      svg << "<polyline points=\"" << line.str() << "\" fill=\"none\" stroke=\"" << s.colour
          << "\" stroke-width=\"2\"/>\n";
    }
    if (entry.series->size() > 1) {
      double x = panel.left + 10;
      for (const Series& s : *entry.series) {
        svg << "<line x1=\"" << x << "\" y1=\"" << panel.top + 14 << "\" x2=\"" << x + 24
            << "\" y2=\"" << panel.top + 14 << "\" stroke=\"" << s.colour
            << "\" stroke-width=\"2\"/><text x=\"" << x + 30 << "\" y=\"" << panel.top + 18
            << "\" font-size=\"12\">" << s.name << "</text>\n";
        x += 90;
      }
    }
    svg << "</g>\n";
  }
  CloseDocument(svg);
  WriteDocument(path, svg.str());
}

}  // namespace veldra_cli
