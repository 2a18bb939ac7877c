#include "plot.h"

#include "table_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace veldra_cli {

namespace {

const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                "#ff7f0e", "#17becf", "#8c564b", "#e377c2"};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A round step for about `ticks` grid lines over `span`.
double NiceStep(double span, int ticks) {
  const double raw = span / ticks;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (raw <= m * magnitude) return m * magnitude;
  }
  return 10.0 * magnitude;
}

// A rectangle of the drawing with a linear map from yards to pixels (y grows upwards).
struct Panel {
  std::string id;
  double left, top, width, height;
  double xMin, xMax, yMin, yMax;
  double X(double yards) const { return left + (yards - xMin) * XScale(); }
  double Y(double yards) const { return top + height - (yards - yMin) * YScale(); }
  double XScale() const { return width / (xMax - xMin); }
  double YScale() const { return height / (yMax - yMin); }
};

void OpenPanel(std::ostream& svg, const Panel& p, const std::string& xLabel,
               const std::string& yLabel, bool xGrid = true) {
  svg << "<g class=\"panel\" id=\"" << p.id << "\" data-x0=\"" << p.X(0.0) << "\" data-x-scale=\""
      << p.XScale() << "\" data-y0=\"" << p.Y(0.0) << "\" data-y-scale=\"" << p.YScale() << "\">\n";
  svg << "<clipPath id=\"clip-" << p.id << "\"><rect x=\"" << p.left << "\" y=\"" << p.top
      << "\" width=\"" << p.width << "\" height=\"" << p.height << "\"/></clipPath>\n";
  svg << "<rect x=\"" << p.left << "\" y=\"" << p.top << "\" width=\"" << p.width << "\" height=\""
      << p.height << "\" fill=\"#fbfbf8\" stroke=\"#999\"/>\n";
  const double xStep = NiceStep(p.xMax - p.xMin, 8), yStep = NiceStep(p.yMax - p.yMin, 5);
  for (double x = std::ceil(p.xMin / xStep) * xStep; xGrid && x <= p.xMax + 1e-9; x += xStep) {
    svg << "<line x1=\"" << p.X(x) << "\" y1=\"" << p.top << "\" x2=\"" << p.X(x) << "\" y2=\""
        << p.top + p.height << "\" stroke=\"#e4e4e0\"/>\n";
    svg << "<text x=\"" << p.X(x) << "\" y=\"" << p.top + p.height + 14
        << "\" font-size=\"11\" text-anchor=\"middle\">" << x << "</text>\n";
  }
  for (double y = std::ceil(p.yMin / yStep) * yStep; y <= p.yMax + 1e-9; y += yStep) {
    svg << "<line x1=\"" << p.left << "\" y1=\"" << p.Y(y) << "\" x2=\"" << p.left + p.width
        << "\" y2=\"" << p.Y(y) << "\" stroke=\"" << (y == 0.0 ? "#888" : "#e4e4e0") << "\"/>\n";
    svg << "<text x=\"" << p.left - 6 << "\" y=\"" << p.Y(y) + 4
        << "\" font-size=\"11\" text-anchor=\"end\">" << y << "</text>\n";
  }
  svg << "<text x=\"" << p.left + p.width / 2 << "\" y=\"" << p.top + p.height + 30
      << "\" font-size=\"12\" text-anchor=\"middle\">" << xLabel << "</text>\n";
  svg << "<text x=\"" << p.left - 40 << "\" y=\"" << p.top + p.height / 2
      << "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 " << p.left - 40 << ' '
      << p.top + p.height / 2 << ")\">" << yLabel << "</text>\n";
}

// The document element, a white background and the title.
void OpenSvg(std::ostream& svg, double width, double height, const char* title) {
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height << "\" font-family=\"sans-serif\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"70\" y=\"24\" font-size=\"15\" font-weight=\"bold\">" << title << "</text>\n";
}

// Where the flight between two points crosses the ground, by linear interpolation.
double GroundCrossing(const Point& above, const Point& below, float Point::*field) {
  const double f = above.heightYards / (above.heightYards - below.heightYards);
  return above.*field + f * (below.*field - above.*field);
}

void WriteFile(const std::string& path, const std::string& content) {
  WriteFileAtomically(path, content);
}

// White at no change, red for factors that grew, blue for factors that shrank.
std::string ChangeColour(double change, double largest) {
  const double t = largest > 0.0 ? std::min(1.0, std::fabs(change) / largest) : 0.0;
  const int fade = static_cast<int>(std::lround(255.0 * (1.0 - t)));
  char colour[16];
  if (change > 0.0) {
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", 255, fade, fade);
  } else {
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", fade, fade, 255);
  }
  return colour;
}

}  // namespace

void WriteFlightPlot(const std::string& path, const std::vector<PlotShot>& shots) {
  double maxDownrange = 10.0, maxHeight = 5.0, maxLateral = 5.0;
  for (const PlotShot& shot : shots) {
    const ShotResult& r = shot.result;
    for (int k = 0; k < r.pointCount; ++k) {
      const Point& p = r.points[static_cast<size_t>(k)];
      if (p.heightYards < 0.0f) break;
      maxDownrange = std::max(maxDownrange, static_cast<double>(p.downrangeYards));
      maxHeight = std::max(maxHeight, static_cast<double>(p.heightYards));
      maxLateral = std::max(maxLateral, std::fabs(static_cast<double>(p.lateralYards)));
    }
    maxDownrange = std::max(maxDownrange, static_cast<double>(r.carryYards));
    maxLateral = std::max(maxLateral, std::fabs(static_cast<double>(r.landingLateralYards)));
  }
  const double xMax = maxDownrange * 1.05, yMax = maxHeight * 1.2, zMax = maxLateral * 1.25;
  const int captionLines = 2 * static_cast<int>(shots.size());
  const double width = 960, side = 300, top = 200;
  const double height = 60 + side + 60 + top + 50 + 18.0 * captionLines;
  const Panel sideView{"side", 70, 40, width - 100, side, 0, xMax, 0, yMax};
  const Panel topView{"top", 70, 40 + side + 60, width - 100, top, 0, xMax, -zMax, zMax};

  std::ostringstream svg;
  OpenSvg(svg, width, height, "Ball flight: side view (height) and top view (lateral), yards");
  OpenPanel(svg, sideView, "downrange (yd)", "height (yd)");
  svg << "</g>\n";
  OpenPanel(svg, topView, "downrange (yd)", "lateral (yd, + right)");
  svg << "</g>\n";

  for (std::size_t s = 0; s < shots.size(); ++s) {
    const ShotResult& r = shots[s].result;
    const std::string colour = kColours[s % (sizeof kColours / sizeof *kColours)];
    std::ostringstream airSide, airTop, groundSide, groundTop;
    int apexPoint = 0;
    bool landed = false;
    double landingDownrange = 0.0, landingLateral = 0.0;
    for (int k = 0; k < r.pointCount; ++k) {
      const Point& p = r.points[static_cast<size_t>(k)];
      if (!landed && k > 0 && p.heightYards < 0.0f) {
        const Point& before = r.points[static_cast<size_t>(k - 1)];
        landingDownrange = GroundCrossing(before, p, &Point::downrangeYards);
        landingLateral = GroundCrossing(before, p, &Point::lateralYards);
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
      if (!landed && p.heightYards > r.points[static_cast<size_t>(apexPoint)].heightYards) apexPoint = k;
    }
    for (const auto& [panel, air, ground] :
         {std::make_tuple(&sideView, airSide.str(), groundSide.str()),
          std::make_tuple(&topView, airTop.str(), groundTop.str())}) {
      svg << "<g clip-path=\"url(#clip-" << panel->id << ")\">\n"
          << "<polyline class=\"flight\" points=\"" << air << "\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"2\"/>\n"
          << "<polyline class=\"after-landing\" points=\"" << ground
          << "\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"1\" stroke-opacity=\"0.25\" stroke-dasharray=\"4 3\"/>\n</g>\n";
    }
    // The landing from the summary: carry is the ground distance, so its downrange part is
    // sqrt(carry^2 - lateral^2).
    const double carry = r.carryYards, lateral = r.landingLateralYards;
    const double downrange = std::sqrt(std::max(0.0, carry * carry - lateral * lateral));
    const double apexDownrange = r.points[static_cast<size_t>(apexPoint)].downrangeYards;
    svg << "<circle class=\"landing\" id=\"landing-side-" << s << "\" cx=\"" << sideView.X(downrange)
        << "\" cy=\"" << sideView.Y(0.0) << "\" r=\"5\" fill=\"" << colour
        << "\" data-downrange-yd=\"" << downrange << "\" data-height-yd=\"0\"/>\n";
    svg << "<circle class=\"landing\" id=\"landing-top-" << s << "\" cx=\"" << topView.X(downrange)
        << "\" cy=\"" << topView.Y(lateral) << "\" r=\"5\" fill=\"" << colour
        << "\" data-downrange-yd=\"" << downrange << "\" data-lateral-yd=\"" << lateral << "\"/>\n";
    svg << "<rect class=\"apex\" id=\"apex-" << s << "\" x=\"" << sideView.X(apexDownrange) - 4
        << "\" y=\"" << sideView.Y(r.apexYards) - 4 << "\" width=\"8\" height=\"8\" fill=\"white\" "
        << "stroke=\"" << colour << "\" stroke-width=\"2\" data-downrange-yd=\"" << apexDownrange
        << "\" data-height-yd=\"" << r.apexYards << "\"/>\n";
    // With several flights the captions name the numbers; labels on the marks would collide.
    if (shots.size() == 1) {
      svg << "<text x=\"" << sideView.X(apexDownrange) << "\" y=\"" << sideView.Y(r.apexYards) - 10
          << "\" font-size=\"11\" text-anchor=\"middle\" fill=\"" << colour << "\">apex "
          << Number(r.apexYards) << "</text>\n";
      svg << "<text x=\"" << sideView.X(downrange) - 8 << "\" y=\"" << sideView.Y(0.0) - 8
          << "\" font-size=\"11\" text-anchor=\"end\" fill=\"" << colour << "\">carry "
          << Number(carry) << "</text>\n";
    }

    const double captionY = 40 + side + 60 + top + 50 + 36.0 * static_cast<double>(s);
    svg << "<text class=\"caption\" x=\"70\" y=\"" << captionY << "\" font-size=\"13\" fill=\""
        << colour << "\">" << Escape(shots[s].label.empty() ? "shot " + std::to_string(s + 1) : shots[s].label)
        << ": carry " << Number(carry) << " yd, apex " << Number(r.apexYards)
        << " yd, lateral " << Number(lateral) << " yd, final spin " << Number(r.finalSpinRpm)
        << " rpm";
    svg << "</text>\n";
    if (r.hasMetrics) {
      svg << "<text class=\"caption\" x=\"82\" y=\"" << captionY + 16
          << "\" font-size=\"12\" fill=\"#444\">hang time " << Number(r.metrics.HangTimeSeconds)
          << " s, descent " << Number(r.metrics.DescentAngleDeg) << " deg, landing speed "
          << Number(r.metrics.LandingSpeedMph) << " mph, apex at " << Number(r.metrics.ApexTimeSeconds)
          << " s, curve " << Number(r.metrics.LateralCurveYards) << " yd</text>\n";
    }
  }
  svg << "</svg>\n";
  WriteFile(path, svg.str());
}

void WriteGappingPlot(const std::string& path, const std::vector<ClubBar>& clubs) {
  double maxCarry = 10.0, maxApex = 5.0;
  for (const ClubBar& c : clubs) {
    maxCarry = std::max(maxCarry, c.carryYards);
    maxApex = std::max(maxApex, c.apexYards);
  }
  const double width = 40.0 * static_cast<double>(clubs.size()) + 120, height = 640;
  const Panel carryPanel{"carry", 70, 40, width - 100, 300, 0, static_cast<double>(clubs.size()), 0, maxCarry * 1.1};
  const Panel apexPanel{"apex", 70, 400, width - 100, 180, 0, static_cast<double>(clubs.size()), 0, maxApex * 1.2};
  std::ostringstream svg;
  OpenSvg(svg, width, height, "Gapping: carry and apex of every club, yards");
  for (const auto& [panel, label, apex] :
       {std::make_tuple(&carryPanel, "carry (yd)", false), std::make_tuple(&apexPanel, "apex (yd)", true)}) {
    OpenPanel(svg, *panel, "", label, false);
    for (std::size_t i = 0; i < clubs.size(); ++i) {
      const double value = apex ? clubs[i].apexYards : clubs[i].carryYards;
      const double x = panel->X(static_cast<double>(i) + 0.15);
      svg << "<rect class=\"bar\" id=\"" << (apex ? "apex-" : "carry-") << i << "\" x=\"" << x
          << "\" y=\"" << panel->Y(value) << "\" width=\"" << panel->XScale() * 0.7
          << "\" height=\"" << value * panel->YScale() << "\" fill=\""
          << (apex ? "#ff7f0e" : "#1f77b4") << "\" data-yd=\"" << value << "\"/>\n";
      svg << "<text x=\"" << x + panel->XScale() * 0.35 << "\" y=\"" << panel->Y(value) - 4
          << "\" font-size=\"9\" text-anchor=\"middle\">" << std::lround(value) << "</text>\n";
      svg << "<text x=\"" << x + panel->XScale() * 0.35 << "\" y=\"" << panel->top + panel->height + 28
          << "\" font-size=\"11\" text-anchor=\"middle\">" << Escape(clubs[i].code) << "</text>\n";
    }
    svg << "</g>\n";
  }
  svg << "</svg>\n";
  WriteFile(path, svg.str());
}

void WriteTableChangePlot(const std::string& path, const veldra::CorrectionTable& before,
                          const veldra::CorrectionTable& after, const std::vector<TableMark>& marks,
                          const std::string& title) {
  constexpr int kRows = veldra::kCorrectionRows, kColumns = veldra::kCorrectionColumns;
  constexpr double kCellWidth = 56.0, kCellHeight = 26.0, kLeft = 90.0, kTop = 50.0;
  const double width = kColumns * kCellWidth, height = kRows * kCellHeight;
  double largest = 0.0;
  for (int i = 0; i < veldra::kCorrectionCells; ++i) {
    largest = std::max(largest, std::fabs(after.Factors[i] - before.Factors[i]));
  }
  std::ostringstream svg;
  OpenSvg(svg, kLeft + width + 150, kTop + height + 70, Escape(title).c_str());
  // Cell (r, c) is centred on its grid point: c * 1000 rpm across, r * 10 mph up.
  auto x = [&](double spin) { return kLeft + (spin / 1000.0 + 0.5) * kCellWidth; };
  auto y = [&](double speed) { return kTop + height - (speed / 10.0 + 0.5) * kCellHeight; };
  svg << "<g id=\"cells\" data-x0=\"" << kLeft + 0.5 * kCellWidth << "\" data-x-scale=\""
      << kCellWidth / 1000.0 << "\" data-y0=\"" << kTop + height - 0.5 * kCellHeight
      << "\" data-y-scale=\"" << kCellHeight / 10.0 << "\">\n";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int i = r * kColumns + c;
      const double change = after.Factors[i] - before.Factors[i];
      svg << "<rect x=\"" << x(c * 1000.0) - kCellWidth / 2 << "\" y=\""
          << y(r * 10.0) - kCellHeight / 2 << "\" width=\"" << kCellWidth << "\" height=\""
          << kCellHeight << "\" fill=\"" << ChangeColour(change, largest)
          << "\" stroke=\"#dddddd\" data-speed=\"" << r * 10 << "\" data-spin=\"" << c * 1000
          << "\" data-change=\"" << change << "\"/>\n";
      if (std::fabs(change) >= 0.0005) {
        char text[16];
        std::snprintf(text, sizeof text, "%+.3f", change);
        svg << "<text x=\"" << x(c * 1000.0) << "\" y=\"" << y(r * 10.0) + 4
            << "\" font-size=\"10\" text-anchor=\"middle\">" << text << "</text>\n";
      }
    }
  }
  svg << "</g>\n";
  // Axes: spin across the bottom, speed up the left.
  for (int c = 0; c < kColumns; c += 2) {
    svg << "<text x=\"" << x(c * 1000.0) << "\" y=\"" << kTop + height + 18
        << "\" font-size=\"12\" text-anchor=\"middle\">" << c * 1000 << "</text>\n";
  }
  for (int r = 0; r < kRows; r += 2) {
    svg << "<text x=\"" << kLeft - 8 << "\" y=\"" << y(r * 10.0) + 4
        << "\" font-size=\"12\" text-anchor=\"end\">" << r * 10 << "</text>\n";
  }
  svg << "<text x=\"" << kLeft + width / 2 << "\" y=\"" << kTop + height + 40
      << "\" font-size=\"13\" text-anchor=\"middle\">spin rate, rpm</text>\n"
      << "<text x=\"24\" y=\"" << kTop + height / 2
      << "\" font-size=\"13\" text-anchor=\"middle\" transform=\"rotate(-90 24 " << kTop + height / 2
      << ")\">ball speed, mph</text>\n";
  // The shots where they read the table.
  svg << "<g id=\"shots\">\n";
  for (const TableMark& mark : marks) {
    svg << "<circle cx=\"" << x(mark.spinRpm) << "\" cy=\"" << y(mark.speedMph)
        << "\" r=\"3.5\" fill=\"black\" data-speed=\"" << mark.speedMph << "\" data-spin=\""
        << mark.spinRpm << "\"><title>" << Escape(mark.label) << "</title></circle>\n";
  }
  svg << "</g>\n";
  // Legend: the colour scale and the marks.
  const double legendX = kLeft + width + 30;
  const double steps[] = {1.0, 0.5, 0.0, -0.5, -1.0};
  for (int k = 0; k < 5; ++k) {
    const double value = steps[k] * largest;
    const double top = kTop + 20 + k * 26;
    svg << "<rect x=\"" << legendX << "\" y=\"" << top << "\" width=\"20\" height=\"20\" fill=\""
        << ChangeColour(value, largest) << "\" stroke=\"#999999\"/>\n";
    char text[24];
    std::snprintf(text, sizeof text, "%+.4f", value);
    svg << "<text x=\"" << legendX + 28 << "\" y=\"" << top + 15 << "\" font-size=\"12\">" << text
        << "</text>\n";
  }
  svg << "<text x=\"" << legendX << "\" y=\"" << kTop + 10
      << "\" font-size=\"12\" font-weight=\"bold\">factor change</text>\n"
      << "<circle cx=\"" << legendX + 10 << "\" cy=\"" << kTop + 170 << "\" r=\"3.5\" fill=\"black\"/>\n"
      << "<text x=\"" << legendX + 28 << "\" y=\"" << kTop + 174 << "\" font-size=\"12\">a shot</text>\n";
  svg << "</svg>\n";
  WriteFile(path, svg.str());
}

}  // namespace veldra_cli
