/*
 * Turns a grid of objective values over launch angle and spin into a contour map with a legend.
 * The layers are painted from the bottom up: coloured cells, hatching, contour lines, the band's
 * outline, contour labels, shots and the best launch, so a later block covers an earlier one. The
 * range from low to high is fixed first, and the colours, contour levels and legend ticks derive
 * from it, so they agree. Grids are stored with the launch angle fastest, index j * nx + i, and
 * one panel turns launches into pixels.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "io/fields.h"
#include "plots/plot.h"
#include "plots/svg.h"

namespace veldra_cli {

namespace {

using svg::CloseDocument;
using svg::Escape;
using svg::OpenDocument;
using svg::OpenPanel;
using svg::Panel;
using svg::WriteDocument;

// A sequential scale from dark blue-violet (short) through green to yellow (long): every step
// lighter than the last, so it reads in grey too.
constexpr const char* kScale[] = {"#440154", "#482878", "#3e4989", "#31688e", "#26828e",
                                  "#1f9e89", "#35b779", "#6ece58", "#b5de2b", "#fde725"};
constexpr int kScaleStops = sizeof kScale / sizeof *kScale;

// k is 0, 1 or 2 for red, green or blue; the offset skips the hash and two digits a channel.
// Channel("#31688e", 1) reads 68 hexadecimal, which is 104.
int Channel(const char* hex, int k) {
  unsigned value = 0;
  std::sscanf(hex + 1 + 2 * k, "%2x", &value);
  return static_cast<int>(value);
}

// The colour of t in 0..1 along the scale.
std::string Colour(double t) {
  // t becomes a position among the stops, and the index is held one short of the last so that i +
  // 1 exists even at t = 1. For t = 0.5 the position is 4.5, halfway between #26828e and #1f9e89,
  // which gives #23908c. NaN passes through clamp and must not reach the cast, so the caller tests
  // for it first.
  t = std::clamp(t, 0.0, 1.0) * (kScaleStops - 1);
  const int i = std::min(kScaleStops - 2, static_cast<int>(t));
  const double f = t - i;
  // Room for a hash, six digits and the terminating null. A mix of two channels stays within
  // 0..255, so two digits each are enough.
  char text[8];
  int c[3];
  for (int k = 0; k < 3; ++k) {
    c[k] = static_cast<int>(std::lround(Channel(kScale[i], k) * (1 - f) + Channel(kScale[i + 1], k) * f));
  }
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c[0], c[1], c[2]);
  return text;
}

// Where a level crosses between two grid points, as a fraction of the way from a to b.
double Crossing(double a, double b, double level) { return (level - a) / (b - a); }

}  // namespace

// The grid needs at least one launch angle and one spin, ascending and evenly spaced, because
// front(), back() and the first step stand for the whole axis. values, meets and inBand need nx *
// ny entries each.
void WriteOptimumPlot(const std::string& path, const OptimumPlot& p, const std::string& title,
                      const RunContext& context) {
  const std::size_t nx = p.vlas.size(), ny = p.spins.size();
  auto value = [&](std::size_t i, std::size_t j) { return p.values[j * nx + i]; };
  // A single row or column has no step to measure, so it takes 1 and its cells still get a size.
  const double dx = nx > 1 ? p.vlas[1] - p.vlas[0] : 1.0, dy = ny > 1 ? p.spins[1] - p.spins[0] : 1.0;
  double low = INFINITY, high = -INFINITY;
  for (double v : p.values) {
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // Without a finite value low is still infinite, and a flat grid has no span. Both end up with a
  // span above zero, so that shade does not divide by zero and NiceStep has something to round. A
  // grid of 250 throughout becomes 250 to 251.
  if (!std::isfinite(low)) low = 0, high = 1;
  if (high <= low) high = low + 1;
  auto shade = [&](double v) { return (v - low) / (high - low); };

  constexpr double kWidth = 980, kHeight = 600;
  // Each launch's cell is centred on it: the axes run half a step beyond the grid.
  const Panel panel{"objective", 80, 50, 660, 500,
                    p.vlas.front() - dx / 2, p.vlas.back() + dx / 2, p.spins.front() - dy / 2, p.spins.back() + dy / 2};
  std::ostringstream svg;
  OpenDocument(svg, kWidth, kHeight, title, ContextCaption(context));
  // The gradient runs from the bottom (y1 = 1) to the top, so low values lie at the foot of the
  // legend's bar, where its ticks expect them.
  svg << "<defs><pattern id=\"outside-limits\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
         "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#ffffff\" fill-opacity=\"0.45\"/>"
         "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#333\" stroke-width=\"1.5\"/></pattern>\n"
         "<linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">";
  for (int k = 0; k < kScaleStops; ++k) {
    svg << "<stop offset=\"" << static_cast<double>(k) / (kScaleStops - 1) << "\" stop-color=\"" << kScale[k] << "\"/>";
  }
  svg << "</linearGradient></defs>\n";
  OpenPanel(svg, panel, "launch angle, deg", "spin, rpm");
  // The size of a cell in pixels. Launch angles 10 to 20 in steps of 1 give an axis from 9.5 to
  // 20.5, so eleven cells of 660 / 11 = 60 pixels.
  const double cellWidth = dx * panel.XScale(), cellHeight = dy * panel.height / (panel.yMax - panel.yMin);
  // OpenPanel makes the clip path's id from the panel's id, so renaming the panel breaks this
  // reference.
  svg << "<g id=\"cells\" clip-path=\"url(#clip-objective)\">\n";
  for (std::size_t j = 0; j < ny; ++j) {
    for (std::size_t i = 0; i < nx; ++i) {
      const double v = value(i, j);
      // The extra 0.3 makes neighbours overlap, or hairlines could show between them. Grey marks a
      // launch without a finite value, whose data-yd is empty.
      svg << "<rect x=\"" << panel.X(p.vlas[i]) - cellWidth / 2 << "\" y=\"" << panel.Y(p.spins[j]) - cellHeight / 2
          << "\" width=\"" << cellWidth + 0.3 << "\" height=\"" << cellHeight + 0.3 << "\" fill=\""
          << (std::isfinite(v) ? Colour(shade(v)) : "#cccccc") << "\" data-vla=\"" << p.vlas[i] << "\" data-spin=\""
          << p.spins[j] << "\" data-yd=\"" << (std::isfinite(v) ? Shortest(v) : "") << "\"/>\n";
    }
  }
  // Launches outside the limits, hatched over their colour. Around the best the finer grid
  // judges them, so that a best found inside a coarse cell that fails the limits is not drawn
  // on hatching: the coarse hatching leaves the fine grid's area out.
  const std::size_t fnx = p.fineVlas.size(), fny = p.fineSpins.size();
  const bool refined = fnx > 0 && fny > 0;
  const double fdx = fnx > 1 ? p.fineVlas[1] - p.fineVlas[0] : dx;
  const double fdy = fny > 1 ? p.fineSpins[1] - p.fineSpins[0] : dy;
  if (refined) {
    // Pixel y grows downwards, so the highest spin gives the top edge and the lowest the bottom.
    const double l = panel.X(p.fineVlas.front() - fdx / 2), r = panel.X(p.fineVlas.back() + fdx / 2);
    const double t = panel.Y(p.fineSpins.back() + fdy / 2), b = panel.Y(p.fineSpins.front() - fdy / 2);
    const double pl = panel.left, pr = panel.left + panel.width, pt = panel.top, pb = panel.top + panel.height;
    // Two nested rectangles under the even-odd rule: a point in the fine grid's area lies in both
    // and is left out, a point elsewhere in the panel lies in one and is kept.
    svg << "<clipPath id=\"coarse-judged\"><path clip-rule=\"evenodd\" d=\"M" << pl << ',' << pt << 'H' << pr << 'V'
        << pb << 'H' << pl << "Z M" << l << ',' << t << 'H' << r << 'V' << b << 'H' << l << "Z\"/></clipPath>\n";
  }
  svg << "<g" << (refined ? " clip-path=\"url(#coarse-judged)\"" : "") << ">\n";
  for (std::size_t j = 0; j < ny; ++j) {
    for (std::size_t i = 0; i < nx; ++i) {
      // Cells without a value are grey already and take no hatching.
      if (p.meets[j * nx + i] || !std::isfinite(value(i, j))) continue;
      svg << "<rect class=\"outside-limits\" x=\"" << panel.X(p.vlas[i]) - cellWidth / 2 << "\" y=\""
          << panel.Y(p.spins[j]) - cellHeight / 2 << "\" width=\"" << cellWidth + 0.3 << "\" height=\""
          << cellHeight + 0.3 << "\" fill=\"url(#outside-limits)\"/>\n";
    }
  }
  svg << "</g>\n";
  // The fine grid's launches outside as one path, a rectangle for each run of them along a row:
  // one path paints its overlaps once, so the rows show no seams.
  const double fineWidth = fdx * panel.XScale(), fineHeight = fdy * panel.height / (panel.yMax - panel.yMin);
  std::ostringstream fine;
  for (std::size_t j = 0; j < fny; ++j) {
    // The header has no increment: either the skip or the run's inner loop advances i. Flags 0 1 1
    // 0 1 give a run of two from index 1 and a run of one from index 4.
    for (std::size_t i = 0; i < fnx;) {
      if (!p.fineOutside[j * fnx + i]) {
        ++i;
        continue;
      }
      const std::size_t first = i;
      while (i < fnx && p.fineOutside[j * fnx + i]) ++i;
      fine << 'M' << panel.X(p.fineVlas[first]) - fineWidth / 2 << ',' << panel.Y(p.fineSpins[j]) - fineHeight / 2
           << 'h' << fineWidth * static_cast<double>(i - first) << 'v' << fineHeight << 'h'
           << -fineWidth * static_cast<double>(i - first) << 'Z';
    }
  }
  if (!fine.str().empty()) {
    svg << "<path id=\"outside-limits-fine\" d=\"" << fine.str() << "\" fill=\"url(#outside-limits)\"/>\n";
  }
  // Ends the cells group, which holds both kinds of hatching as well, so that the panel's clip
  // applies to them.
  svg << "</g>\n";

  // Contour lines by marching squares over the grid's points, every round step of the objective.
  const double step = svg::NiceStep(high - low, 8);
  svg << "<g id=\"contours\" clip-path=\"url(#clip-objective)\">\n";
  std::ostringstream labels;
  std::vector<std::pair<double, double>> placed;  // the labels' centres
  for (double level = std::ceil(low / step) * step; level < high; level += step) {
    std::vector<std::pair<double, double>> ends;  // pairs of points, pixels
    for (std::size_t j = 0; j + 1 < ny; ++j) {
      for (std::size_t i = 0; i + 1 < nx; ++i) {
        // Corners counter-clockwise from the lower left: (i, j), (i+1, j), (i+1, j+1), (i, j+1).
        const double v[4] = {value(i, j), value(i + 1, j), value(i + 1, j + 1), value(i, j + 1)};
        // A cell with a missing corner is skipped, so the lines end where the launches with values
        // end.
        if (!std::all_of(v, v + 4, [](double x) { return std::isfinite(x); })) continue;
        const double x[4] = {p.vlas[i], p.vlas[i + 1], p.vlas[i + 1], p.vlas[i]};
        const double y[4] = {p.spins[j], p.spins[j], p.spins[j + 1], p.spins[j + 1]};
        std::vector<std::pair<double, double>> crossings;
        for (int e = 0; e < 4; ++e) {
          const int f = (e + 1) % 4;
          // A corner exactly on the level counts as above. That keeps the number of crossed edges
          // even, and the two ends of a crossed edge differ, so Crossing does not divide by zero.
          // Corners 240, 250, 250, 240 at level 245 cross the bottom and top edges at 0.5, which
          // gives an upright line.
          if ((v[e] >= level) == (v[f] >= level)) continue;
          const double t = Crossing(v[e], v[f], level);
          crossings.emplace_back(panel.X(x[e] + t * (x[f] - x[e])), panel.Y(y[e] + t * (y[f] - y[e])));
        }
        // Two crossings join; four (a saddle) pair up in order around the cell.
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
          ends.push_back(crossings[k]);
          ends.push_back(crossings[k + 1]);
        }
      }
    }
    // A level equal to low has no value below it, so no edge crosses it and no empty path is
    // written.
    if (ends.empty()) continue;
    svg << "<path class=\"contour\" data-yd=\"" << Shortest(level) << "\" d=\"";
    for (std::size_t k = 0; k < ends.size(); k += 2) {
      svg << 'M' << ends[k].first << ',' << ends[k].second << 'L' << ends[k + 1].first << ',' << ends[k + 1].second;
    }
    svg << "\" fill=\"none\" stroke=\"#000\" stroke-opacity=\"0.55\" stroke-width=\"1\"/>\n";
    // The label on the level's segment nearest the panel's right edge, where the lines fan out,
    // that keeps clear of the labels already placed; none where every segment is crowded.
    std::vector<std::size_t> order;
    // Each entry is the index of a segment's first end, hence the step of 2.
    for (std::size_t k = 0; k < ends.size(); k += 2) order.push_back(k);
    // The sum of the two ends is twice the midpoint and sorts the same.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return ends[a].first + ends[a + 1].first > ends[b].first + ends[b + 1].first;
    });
    for (std::size_t k : order) {
      const double lx = std::min((ends[k].first + ends[k + 1].first) / 2, panel.left + panel.width - 14);
      const double ly = (ends[k].second + ends[k + 1].second) / 2;
      // Two labels clash when they are close both across and down, so labels may share a column if
      // they are 16 pixels apart in height.
      const bool clear = std::none_of(placed.begin(), placed.end(), [&](const std::pair<double, double>& q) {
        return std::fabs(q.first - lx) < 34 && std::fabs(q.second - ly) < 16;
      });
      // The labels are drawn without the panel's clip, so segments too near the top or bottom are
      // passed over here, as lx is held 14 pixels inside the right edge.
      if (!clear || ly < panel.top + 10 || ly > panel.top + panel.height - 6) continue;
      placed.emplace_back(lx, ly);
      labels << "<text class=\"contour-label\" x=\"" << lx << "\" y=\"" << ly + 4
             << "\" font-size=\"11\" text-anchor=\"middle\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">"
             << Shortest(level) << "</text>\n";
      break;
    }
  }
  svg << "</g>\n";

  // The band: the outline of its launches' cells.
  auto inBand = [&](long i, long j) {
    return i >= 0 && j >= 0 && i < static_cast<long>(nx) && j < static_cast<long>(ny) && p.inBand[j * nx + i];
  };
  svg << "<path id=\"band\" d=\"";
  for (long j = 0; j < static_cast<long>(ny); ++j) {
    for (long i = 0; i < static_cast<long>(nx); ++i) {
      if (!inBand(i, j)) continue;
      const double l = panel.X(p.vlas[i]) - cellWidth / 2, r = l + cellWidth;
      const double t = panel.Y(p.spins[j]) - cellHeight / 2, b = t + cellHeight;
      // A side is drawn where the neighbour across it is not in the band, so sides between two
      // band cells vanish. j + 1 is the higher spin and therefore the upper side.
      if (!inBand(i - 1, j)) svg << 'M' << l << ',' << t << 'L' << l << ',' << b;
      if (!inBand(i + 1, j)) svg << 'M' << r << ',' << t << 'L' << r << ',' << b;
      if (!inBand(i, j + 1)) svg << 'M' << l << ',' << t << 'L' << r << ',' << t;
      if (!inBand(i, j - 1)) svg << 'M' << l << ',' << b << 'L' << r << ',' << b;
    }
  }
  svg << "\" fill=\"none\" stroke=\"#000\" stroke-width=\"2.5\" stroke-linecap=\"square\"/>\n";
  // Held back until now so that neither the contour lines nor the band's outline runs across the
  // figures.
  svg << labels.str();

  // The golfer's shots, then the best launch above them.
  int outside = 0;
  svg << "<g id=\"shots\" clip-path=\"url(#clip-objective)\">\n";
  for (const LaunchMark& m : p.shots) {
    // A shot beyond the axes is still written, under the clip, and counted for the note in the
    // legend.
    const bool inside = m.vlaDeg >= panel.xMin && m.vlaDeg <= panel.xMax && m.spinRpm >= panel.yMin && m.spinRpm <= panel.yMax;
    if (!inside) ++outside;
    svg << "<circle class=\"shot\" cx=\"" << panel.X(m.vlaDeg) << "\" cy=\"" << panel.Y(m.spinRpm)
        << "\" r=\"4.5\" fill=\"#e4003a\" stroke=\"#ffffff\" stroke-width=\"1.2\" data-vla=\"" << m.vlaDeg
        << "\" data-spin=\"" << m.spinRpm << "\"><title>" << Escape(m.label) << ": " << Fixed(m.vlaDeg, 1) << " deg, "
        << Fixed(m.spinRpm, 0) << " rpm at " << Fixed(m.ballSpeedMph, 1) << " mph"
        << (m.measuredCarryYards ? ", carried " + Fixed(*m.measuredCarryYards, 1) + " yd" : "") << "</title></circle>\n";
  }
  svg << "</g>\n";
  // Ten points 36 degrees apart, starting straight up and alternating between the outer radius and
  // 0.45 of it, make a five-pointed star.
  auto star = [](double cx, double cy, double outer) {
    std::ostringstream points;
    for (int k = 0; k < 10; ++k) {
      const double r = k % 2 == 0 ? outer : outer * 0.45, a = -M_PI / 2 + k * M_PI / 5;
      points << cx + r * std::cos(a) << ',' << cy + r * std::sin(a) << ' ';
    }
    return points.str();
  };
  // Drawn after the clipped group has ended, so a best launch near the panel's edge keeps its
  // whole star.
  svg << "<polygon id=\"best\" points=\"" << star(panel.X(p.bestVlaDeg), panel.Y(p.bestSpinRpm), 10)
      << "\" fill=\"#ffffff\" stroke=\"#000\" stroke-width=\"1.5\" data-vla=\"" << p.bestVlaDeg << "\" data-spin=\""
      << p.bestSpinRpm << "\" data-yd=\"" << Shortest(p.bestValue) << "\"/>\n";
  // Closes the group from OpenPanel; the legend lies outside it.
  svg << "</g>\n";

  // Legend: the colour scale, then the marks.
  const double lx = panel.left + panel.width + 40, top = panel.top;
  svg << "<text x=\"" << lx << "\" y=\"" << top + 6 << "\" font-size=\"12\" font-weight=\"bold\">"
      << Escape(p.objective) << ", yd</text>\n";
  const double barTop = top + 18, barHeight = 220;
  svg << "<rect x=\"" << lx << "\" y=\"" << barTop << "\" width=\"18\" height=\"" << barHeight
      << "\" fill=\"url(#scale)\" stroke=\"#999\"/>\n";
  // The contours' levels again, but with the top of the range included and a small margin for the
  // rounding of repeated additions. For 230 to 260 in steps of 5 the bar is marked at both ends,
  // though neither has a contour line.
  for (double level = std::ceil(low / step) * step; level <= high + 1e-9; level += step) {
    const double y = barTop + barHeight * (1 - shade(level));
    svg << "<line x1=\"" << lx + 18 << "\" y1=\"" << y << "\" x2=\"" << lx + 23 << "\" y2=\"" << y
        << "\" stroke=\"#333\"/><text x=\"" << lx + 27 << "\" y=\"" << y + 4 << "\" font-size=\"11\">"
        << Shortest(level) << "</text>\n";
  }
  // y is the running position down the legend. Each later entry moves it before drawing, so an
  // entry left out leaves no hole.
  double y = barTop + barHeight + 30;
  svg << "<polygon points=\"" << star(lx + 9, y, 8) << "\" fill=\"#ffffff\" stroke=\"#000\" stroke-width=\"1.5\"/>"
      << "<text x=\"" << lx + 26 << "\" y=\"" << y + 4 << "\" font-size=\"12\">best: " << Fixed(p.bestVlaDeg, 1)
      << " deg, " << Fixed(p.bestSpinRpm, 0) << " rpm</text>\n";
  y += 26;
  svg << "<rect x=\"" << lx << "\" y=\"" << y - 8 << "\" width=\"18\" height=\"16\" fill=\"none\" stroke=\"#000\" "
         "stroke-width=\"2.5\"/><text x=\"" << lx + 26 << "\" y=\"" << y + 4 << "\" font-size=\"12\">within "
      << Shortest(p.withinPct) << " % of the best</text>\n";
  if (!p.limits.empty()) {
    y += 26;
    // The hatching is partly transparent, so the swatch lays it over grey to look as it does over
    // a coloured cell.
    svg << "<rect x=\"" << lx << "\" y=\"" << y - 8 << "\" width=\"18\" height=\"16\" fill=\"#7f7f7f\"/>"
        << "<rect x=\"" << lx << "\" y=\"" << y - 8 << "\" width=\"18\" height=\"16\" fill=\"url(#outside-limits)\" "
           "stroke=\"#999\"/><text x=\"" << lx + 26 << "\" y=\"" << y + 4 << "\" font-size=\"12\">outside the limits</text>\n";
    // One limit a line: "apex at most 30.00 yd", "descent at least 40.00 deg".
    std::string rest = p.limits;
    while (!rest.empty()) {
      // The text up to the separator is one limit; without a separator, npos takes all that
      // remains and the loop ends. In "apex at most 30.00 yd, descent at least 40.00 deg" the
      // comma is at 21 and the next round starts at 23.
      const std::size_t comma = rest.find(", ");
      y += 16;
      svg << "<text x=\"" << lx + 26 << "\" y=\"" << y + 4 << "\" font-size=\"11\" fill=\"#444\">"
          << Escape(rest.substr(0, comma)) << "</text>\n";
      rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
    }
  }
  if (!p.shots.empty()) {
    y += 26;
    svg << "<circle cx=\"" << lx + 9 << "\" cy=\"" << y << "\" r=\"4.5\" fill=\"#e4003a\" stroke=\"#ffffff\"/>"
        << "<text x=\"" << lx + 26 << "\" y=\"" << y + 4 << "\" font-size=\"12\">" << p.shots.size()
        << (p.shots.size() == 1 ? " shot" : " shots") << " of the golfer</text>\n";
    // The note sits below its entry without moving y, which works because nothing follows it in
    // the legend.
    if (outside > 0) {
      svg << "<text x=\"" << lx + 26 << "\" y=\"" << y + 20 << "\" font-size=\"11\" fill=\"#444\">(" << outside
          << " outside the grid)</text>\n";
    }
  }
  CloseDocument(svg);
  WriteDocument(path, svg.str());
}

}  // namespace veldra_cli
