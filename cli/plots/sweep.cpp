#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <tuple>

#include "fields.h"
#include "svg.h"

namespace veldra_cli {

namespace {

using svg::CloseDocument;
using svg::OpenDocument;
using svg::OpenPanel;
using svg::Panel;
using svg::WriteDocument;

}  // namespace

void WriteSweepPlot(const std::string& path, const std::string& parameter,
                    const std::vector<SweepPoint>& points, const std::string& unit) {
  double xMin = 0.0, xMax = 1.0, maxCarry = 10.0, maxApex = 5.0;
  if (!points.empty()) {
    xMin = points.front().value;
    xMax = points.back().value > xMin ? points.back().value : xMin + 1.0;
  }
  for (const SweepPoint& p : points) {
    maxCarry = std::max(maxCarry, static_cast<double>(p.carry));
    maxApex = std::max(maxApex, static_cast<double>(p.apex));
  }
  const double width = 900, height = 620;
  const Panel carryPanel{"carry", 80, 40, width - 120, 280, xMin, xMax, 0, maxCarry * 1.1};
  const Panel apexPanel{"apex", 80, 380, width - 120, 180, xMin, xMax, 0, maxApex * 1.2};
  std::ostringstream svg;
  OpenDocument(svg, width, height, "Sweep: carry and apex against " + parameter + ", " + unit);
  for (const auto& [panel, label, apex] :
       {std::make_tuple(&carryPanel, "carry (" + unit + ")", false),
        std::make_tuple(&apexPanel, "apex (" + unit + ")", true)}) {
    OpenPanel(svg, *panel, parameter, label);
    std::ostringstream line;
    for (const SweepPoint& p : points) {
      const double value = apex ? p.apex : p.carry;
      line << panel->X(p.value) << ',' << panel->Y(value) << ' ';
      svg << "<circle class=\"" << (apex ? "apex" : "carry") << "\" cx=\"" << panel->X(p.value)
          << "\" cy=\"" << panel->Y(value) << "\" r=\"3\" fill=\"" << (apex ? "#ff7f0e" : "#1f77b4")
          << "\" data-value=\"" << p.value << "\" data-yd=\"" << value << "\"/>\n";
    }
    svg << "<polyline points=\"" << line.str() << "\" fill=\"none\" stroke=\"" << (apex ? "#ff7f0e" : "#1f77b4")
        << "\" stroke-width=\"2\"/>\n</g>\n";
  }
  CloseDocument(svg);
  WriteDocument(path, svg.str());
}

}  // namespace veldra_cli
