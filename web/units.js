// Units of the page: the core computes in yards, mph, ft/s, feet and degrees Fahrenheit; the
// page shows them in imperial or metric units. Values keep the core's units everywhere but on
// the screen, so a link and an export mean the same whatever the reader's units.
(function (root) {
  "use strict";
  const METRES_PER_YARD = 0.9144;
  const METRES_PER_FOOT = 0.3048;
  const KMH_PER_MPH = 1.609344;
  const MPH_PER_FOOT_PER_SECOND = 3600 / 5280;

  // Each kind: its unit and the factor and offset from the core's unit (shown = core * f + o).
  const KINDS = {
    imperial: {
      distance: {unit: "yd", f: 1, digits: 2},
      height: {unit: "yd", f: 1, digits: 1},
      speed: {unit: "mph", f: 1, digits: 1},
      altitude: {unit: "ft", f: 1, digits: 0},
      elevation: {unit: "ft", f: 1, digits: 1},
      temperature: {unit: "°F", f: 1, digits: 0},
    },
    metric: {
      distance: {unit: "m", f: METRES_PER_YARD, digits: 1},
      height: {unit: "m", f: METRES_PER_YARD, digits: 1},
      speed: {unit: "km/h", f: KMH_PER_MPH, digits: 1},
      altitude: {unit: "m", f: METRES_PER_FOOT, digits: 0},
      elevation: {unit: "m", f: METRES_PER_FOOT, digits: 1},
      temperature: {unit: "°C", f: 5 / 9, o: -32 * 5 / 9, digits: 1},
    },
  };
  const WINDS = {
    "ft/s": {unit: "ft/s", f: 1, digits: 1},
    mph: {unit: "mph", f: MPH_PER_FOOT_PER_SECOND, digits: 1},
    "km/h": {unit: "km/h", f: MPH_PER_FOOT_PER_SECOND * KMH_PER_MPH, digits: 1},
  };
  const FIXED = {
    angle: {unit: "deg", f: 1, digits: 1},
    spin: {unit: "rpm", f: 1, digits: 0},
    percent: {unit: "%", f: 1, digits: 0},
    grade: {unit: "%", f: 1, digits: 1},
    factor: {unit: "", f: 1, digits: 2},
    stimp: {unit: "ft", f: 1, digits: 1},
    time: {unit: "s", f: 1, digits: 2},
    count: {unit: "", f: 1, digits: 0},
    second: {unit: "s", f: 1, digits: 0},
  };

  function makeUnits(system, wind) {
    const table = KINDS[system] || KINDS.imperial;
    const kind = (k) => (k === "wind" ? WINDS[wind] || WINDS.mph : table[k] || FIXED[k]);
    const units = {
      system: KINDS[system] ? system : "imperial",
      wind: WINDS[wind] ? wind : "mph",
      unit: (k) => kind(k).unit,
      digits: (k) => kind(k).digits,
      show: (k, core) => core * kind(k).f + (kind(k).o || 0),
      core: (k, shown) => (shown - (kind(k).o || 0)) / kind(k).f,
      // A number as the page prints it, with its unit; never a non-finite value as a number.
      text(k, core, digits) {
        const d = digits ?? kind(k).digits;
        if (!Number.isFinite(core)) return "not finite";
        const v = units.show(k, core);
        const rounded = Math.abs(v) < 0.5 * 10 ** -d ? 0 : v;
        const u = kind(k).unit;
        return rounded.toFixed(d) + (u ? (u.startsWith("°") ? "" : " ") + u : "");
      },
    };
    return units;
  }

  const api = {makeUnits, WIND_UNITS: Object.keys(WINDS), SYSTEMS: Object.keys(KINDS)};
  if (typeof module !== "undefined" && module.exports) module.exports = api;
  else root.VeldraUnits = api;
})(typeof self !== "undefined" ? self : this);
