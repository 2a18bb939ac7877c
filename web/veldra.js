// The flight core in WebAssembly, wrapped for the page and for Node: shots, mouse shots with
// an explicit second, the metrics, the ground phase and the correction table.
(function (root) {
  "use strict";
  const POINT_FIELDS = 5, POINT_SLOTS = 255, BLOCK_FLOATS = 1280;
  const SUMMARY = 1275;  // point count, carry, landing lateral, final spin, apex
  // The command line's surface names; the module numbers them 1 to 6 (0: flight only).
  const SURFACES = ["fairway", "fairway-firm", "fairway-medium", "fairway-soft", "rough", "green", "green-firm", "green-soft"];
  const SURFACE_INDEX = {"fairway": 2, "fairway-firm": 1, "fairway-medium": 2, "fairway-soft": 3, "rough": 4,
                         "green": 5, "green-firm": 5, "green-soft": 6};
  // The plausible range of every input, in the command line's units and order.
  const RANGES = [
    ["ball_speed_mph", "ball speed", "mph", 0, 250], ["vla_deg", "vertical launch", "deg", -20, 80],
    ["hla_deg", "horizontal launch", "deg", -45, 45], ["spin_rpm", "spin", "rpm", 0, 15000],
    ["spin_axis_deg", "spin axis", "deg", -90, 90], ["wind_speed_ft_s", "wind speed", "ft/s", 0, 100],
    ["wind_direction_deg", "wind direction", "deg", -360, 360], ["altitude_ft", "altitude", "ft", -1500, 15000],
    ["temperature_f", "temperature", "F", -40, 130], ["humidity_pct", "humidity", "%", 0, 100],
    ["power", "power", "", 0, 1.5], ["launch_factor", "launch factor", "", 0, 2],
    ["launch_offset_deg", "launch offset", "deg", -30, 30], ["stimp_ft", "Stimp reading", "ft", 4, 16],
  ].map(([name, label, unit, low, high]) => ({name, label, unit, low, high}));
  const CLUBS = ["DR", "W2", "W3", "W4", "W5", "W6", "W7", "I1", "I2", "I3", "I4", "I5", "I6", "I7",
                 "I8", "I9", "H2", "H3", "H4", "H5", "H6", "H7", "PW", "GW", "SW", "LW", "PT"];

  // The spin of the flight's points at time t, between the two points around it.
  function spinAt(points, t) {
    for (let k = 1; k < points.length; ++k) {
      const a = points[k - 1], b = points[k];
      if (b.time_s >= t) return a.spin_rpm + (b.spin_rpm - a.spin_rpm) * (t - a.time_s) / (b.time_s - a.time_s);
    }
    return points.length ? points[points.length - 1].spin_rpm : NaN;
  }

  function wrapVeldra(m) {
    const f32 = (ptr, n) => Array.from(m.HEAPF32.subarray(ptr >> 2, (ptr >> 2) + n));
    const f64 = (ptr, n) => Array.from(m.HEAPF64.subarray(ptr >> 3, (ptr >> 3) + n));

    // What the last computation left, copied out of the module's memory.
    function read() {
      const block = f32(m._veldra_block(), BLOCK_FLOATS);
      const count = block[SUMMARY];
      const points = [];
      for (let k = 0; k < count; ++k) {
        const p = block.slice(k * POINT_FIELDS, (k + 1) * POINT_FIELDS);
        points.push({time_s: k + 1 === count ? 19.99 : Math.round(k * 10) / 100,
                     downrange_yd: p[0], height_yd: p[1], lateral_yd: p[2], speed_mph: p[3], spin_rpm: p[4]});
      }
      const mt = f64(m._veldra_metrics(), 7);
      const g = f64(m._veldra_ground(), 9);
      const path = f64(m._veldra_ground_path(), 4 * m._veldra_ground_points());
      const groundPath = [];
      for (let i = 0; i < path.length; i += 4) {
        groundPath.push({time_s: path[i], downrange_yd: path[i + 1], height_yd: path[i + 2], lateral_yd: path[i + 3]});
      }
      const launch = f64(m._veldra_launch(), 5);
      const hang = Math.round(mt[1] * 100) / 100;
      return {
        block, points,
        launch: {ball_speed_mph: launch[0], vla_deg: launch[1], hla_deg: launch[2], spin_rpm: launch[3], spin_axis_deg: launch[4]},
        summary: {carry_yd: block[SUMMARY + 1], landing_lateral_yd: block[SUMMARY + 2],
                  late_spin_rpm: block[SUMMARY + 3], apex_yd: block[SUMMARY + 4], point_count: count},
        metrics: {landed: mt[0] === 1, hang_time_s: Math.round(mt[1] * 100) / 100, descent_angle_deg: mt[2],
                  landing_speed_mph: mt[3], apex_time_s: Math.round(mt[4] * 100) / 100,
                  greatest_height_yd: mt[5], lateral_curve_yd: mt[6], landing_spin_rpm: spinAt(points, hang)},
        // The roll is the total less the block's carry, so carry + roll = total to every digit.
        ground: g[0] === 1 ? {roll_yd: g[2] - block[SUMMARY + 1], total_yd: g[2], rest_downrange_yd: g[3], rest_lateral_yd: g[4],
                              bounces: g[5], time_to_rest_s: g[6], spun_back: g[7] === 1, landed: g[8] === 1} : null,
        groundPath,
      };
    }

    const surfaceIndex = (name) => SURFACE_INDEX[name] || 0;
    // A table (299 factors, row after row) into the module for one computation; null: built-in.
    function withTable(table) {
      if (table) m.HEAPF64.set(table, m._veldra_table() >> 3); else m._veldra_reset_table();
    }
    return {
      SURFACES, CLUBS, POINT_SLOTS, RANGES, GREENS: ["green", "green-firm", "green-soft"],
      // A launch-monitor shot: ball speed mph, angles deg, spin rpm, wind ft/s and deg, altitude
      // ft, temperature F, humidity %.
      shot(s, table) {
        withTable(table);
        m._veldra_shot(s.speed, s.vla, s.hla ?? 0, s.spin, s.axis ?? 0, s.windSpeed ?? 0, s.windDir ?? 0,
                       s.altitude ?? 0, s.temp ?? 75, s.humidity ?? 40, surfaceIndex(s.surface), s.stimp ?? 10);
        withTable(null);
        return read();
      },
      // A mouse shot: club code or index, swing factors, and the calendar second of its draws
      // (or the two draws themselves, spinDraw and speedDraw, 0 to 32767).
      mouse(s, table) {
        const club = typeof s.club === "number" ? s.club : CLUBS.indexOf(String(s.club).toUpperCase());
        withTable(table);
        const computed = m._veldra_mouse(club, s.power ?? 1, s.launchFactor ?? 1, s.launchOffset ?? 0, s.hla ?? 0, s.axis ?? 0,
                             s.second ?? 0, s.spinDraw ?? -1, s.speedDraw ?? -1, s.windSpeed ?? 0, s.windDir ?? 0,
                             s.altitude ?? 0, s.temp ?? 75, s.humidity ?? 40, surfaceIndex(s.surface), s.stimp ?? 10);
        withTable(null);
        if (!computed) throw new Error("no club " + s.club);
        const r = read();
        const d = m.HEAP32.subarray(m._veldra_draws() >> 2, (m._veldra_draws() >> 2) + 2);
        r.mouse = {club: CLUBS[club], club_index: club, second: s.second ?? 0, spin_draw: d[0], speed_draw: d[1]};
        return r;
      },
      // A correction table from its CSV text; throws with the line and column of a fault.
      parseTable,
    };
  }

  // Strict reading of a correction-table CSV, by the command line's rules.
  function parseTable(text) {
    text = text.replace(/^\ufeff/, "");
    const header = "speed_mph," + Array.from({length: 13}, (_, c) => c * 1000).join(",");
    const lines = text.split(/\r?\n/);
    const factors = [];
    let row = -1;
    for (let n = 0; n < lines.length; ++n) {
      const line = lines[n].trim();
      if (line === "" || line.startsWith("#")) continue;
      const fields = line.split(",").map((x) => x.trim());
      const where = "line " + (n + 1) + ": ";
      if (row === -1) {
        if (fields.join(",") !== header) throw new Error(where + "the header must be " + header);
        row = 0;
        continue;
      }
      if (row > 22) throw new Error(where + "a row after the 23 rows of 0 to 220 mph");
      if (fields.length !== 14) throw new Error(where + fields.length + " cells, expected 14");
      if (fields[0] !== String(row * 10)) throw new Error(where + "column 1 (speed_mph): expected " + row * 10);
      for (let c = 1; c <= 13; ++c) {
        const cell = fields[c];
        const column = "column " + (c + 1) + " (" + (c - 1) * 1000 + " rpm): ";
        if (!/^[+-]?[0-9]+(\.[0-9]+)?$/.test(cell)) throw new Error(where + column + "'" + cell + "' is not a decimal number");
        const value = Number(cell);
        if (!(value > 0 && value <= 2)) throw new Error(where + column + cell + " is outside (0, 2]");
        factors.push(value);
      }
      ++row;
    }
    if (row < 23) throw new Error(row < 0 ? "the file is empty" : row + " rows, expected 23");
    return factors;
  }

  const api = {wrapVeldra, parseTable, SURFACES, CLUBS, RANGES};
  if (typeof module !== "undefined" && module.exports) module.exports = api;
  else root.VeldraApi = api;
})(typeof self !== "undefined" ? self : this);
