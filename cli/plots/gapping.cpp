/*
 * Draws a bar chart of carry above one of apex, with the clubs in the same left-to-right order in
 * both. The clubs are ranked through a vector of indices, so the caller's vector stays as it is
 * and the ids in the markup keep the caller's numbering. One loop draws both panels, switched by a
 * flag, into a string stream, and the file is written last, when the document is complete.
 */
#include "plots/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <tuple>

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

}  // namespace

void WriteGappingPlot(const std::string& path, const std::vector<ClubBar>& clubs,
                      const std::string& unit, const RunContext& context) {
  // Sorted by carry, longest first, with the gap to the next club written between the bars.
  std::vector<std::size_t> order(clubs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return clubs[a].carryYards > clubs[b].carryYards; });
  // The starting values keep the axes from having a zero span when there are no clubs or no finite
  // values. Totals raise the carry axis too, since the hollow bars stand on it.
  double maxCarry = 10.0, maxApex = 5.0;
  for (const ClubBar& c : clubs) {
    if (std::isfinite(c.carryYards)) maxCarry = std::max(maxCarry, c.carryYards);
    if (std::isfinite(c.totalYards)) maxCarry = std::max(maxCarry, c.totalYards);
    if (std::isfinite(c.apexYards)) maxApex = std::max(maxApex, c.apexYards);
  }
  // Wide enough for the title however few the clubs.
  const double width = std::max(44.0 * static_cast<double>(clubs.size()) + 120, 960.0), height = 660;
  // The x axis counts places, one unit a club. The extra 15 % above the tallest bar leaves room
  // for its figures.
  const Panel carryPanel{"carry", 70, 40, width - 100, 300, 0, static_cast<double>(clubs.size()), 0, maxCarry * 1.15};
  const Panel apexPanel{"apex", 70, 420, width - 100, 180, 0, static_cast<double>(clubs.size()), 0, maxApex * 1.2};
  std::ostringstream svg;
  const bool totals = std::any_of(clubs.begin(), clubs.end(),
                                  [](const ClubBar& c) { return std::isfinite(c.totalYards); });
  OpenDocument(svg, width, height,
               "Gapping: carry and apex of every club, longest first, " + unit +
                   "; the gap to the next club's carry in italics" +
                   (totals ? "; light: the total after bounce and roll" : ""),
               ContextCaption(context));
  for (const auto& [panel, label, apex] :
       {std::make_tuple(&carryPanel, "carry (" + unit + ")", false),
        std::make_tuple(&apexPanel, "apex (" + unit + ")", true)}) {
    // The x ticks are off because a place is not a quantity; the codes under the bars name them
    // instead.
    OpenPanel(svg, *panel, "", label, false);
    for (std::size_t place = 0; place < order.size(); ++place) {
      const std::size_t i = order[place];
      const double value = apex ? clubs[i].apexYards : clubs[i].carryYards;
      // A bar fills 0.15 to 0.85 of its place, so its middle, where the texts are anchored, is
      // 0.35 further on.
      const double x = panel->X(static_cast<double>(place) + 0.15);
      // A missing value becomes a bar of no height at the axis, since NaN would spoil the
      // coordinates; its text reads n/f.
      const double shown = std::isfinite(value) ? value : 0.0;
      svg << "<rect class=\"bar\" id=\"" << (apex ? "apex-" : "carry-") << i << "\" x=\"" << x
          << "\" y=\"" << panel->Y(shown) << "\" width=\"" << panel->XScale() * 0.7
          << "\" height=\"" << shown * panel->YScale() << "\" fill=\""
          << (apex ? "#ff7f0e" : "#1f77b4") << "\" data-yd=\"" << value << "\"/>\n";
      const double total = clubs[i].totalYards;
      const bool withTotal = !apex && std::isfinite(total);
      if (withTotal) {
        // The total as a hollow bar over the carry: the roll on top.
        svg << "<rect class=\"total\" id=\"total-" << i << "\" x=\"" << x << "\" y=\"" << panel->Y(total)
            << "\" width=\"" << panel->XScale() * 0.7 << "\" height=\"" << std::max(0.0, total - shown) * panel->YScale()
            << "\" fill=\"#aec7e8\" stroke=\"#1f77b4\" data-yd=\"" << total << "\"/>\n";
      }
      // The text clears whichever bar is taller. A carry of 251.6 with a total of 270.2 reads
      // 252/270.
      svg << "<text x=\"" << x + panel->XScale() * 0.35 << "\" y=\"" << panel->Y(withTotal ? std::max(total, shown) : shown) - 4
          << "\" font-size=\"9\" text-anchor=\"middle\">"
          << (std::isfinite(value) ? std::to_string(std::lround(value)) : "n/f")
          << (withTotal ? "/" + std::to_string(std::lround(total)) : "") << "</text>\n";
      svg << "<text x=\"" << x + panel->XScale() * 0.35 << "\" y=\"" << panel->top + panel->height + 28
          << "\" font-size=\"11\" text-anchor=\"middle\">" << Escape(clubs[i].code) << "</text>\n";
      // The gap is written on the boundary between two places, at place + 1, and the last club has
      // no neighbour to compare with. Carries of 250 and 238.5 give 11.5.
      if (!apex && place + 1 < order.size()) {
        const double gap = clubs[i].carryYards - clubs[order[place + 1]].carryYards;
        svg << "<text class=\"gap\" x=\"" << panel->X(static_cast<double>(place) + 1.0)
            << "\" y=\"" << panel->top + panel->height + 44 << "\" font-size=\"9\" font-style=\"italic\" "
            << "text-anchor=\"middle\" fill=\"#555\" data-gap=\"" << gap << "\">" << Fixed(gap, 1)
            << "</text>\n";
      }
    }
    // Closes the group that OpenPanel leaves open.
    svg << "</g>\n";
  }
  CloseDocument(svg);
  WriteDocument(path, svg.str());
}

}  // namespace veldra_cli
