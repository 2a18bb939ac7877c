// Shots in and out of the page in the command line's CSV columns: measured shots and the tour
// averages read, pinned shots written so that `veldra batch` and `veldra compare` read them back.
(function (root) {
  "use strict";

  // The input columns of a shot CSV (each also the name of the core's range for it), the
  // page's key for the value, and whether the column is required.
  const INPUT_COLUMNS = [
    ["ball_speed_mph", "speed", true], ["vla_deg", "vla", true], ["hla_deg", "hla", true], ["spin_rpm", "spin", true],
    ["spin_axis_deg", "axis", true], ["wind_speed_ft_s", "windSpeed", false], ["wind_direction_deg", "windDir", false],
    ["altitude_ft", "altitude", false], ["temperature_f", "temp", false], ["humidity_pct", "humidity", false],
  ];
  const MPH_COLUMN = "wind_speed_mph";
  const FEET_PER_SECOND_PER_MPH = 5280 / 3600;
  const MEASURED_COLUMNS = ["carry_yd", "apex_yd", "lateral_yd", "descent_deg", "hang_time_s", "total_yd"];
  const DECIMAL = /^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$/;

  // One CSV line into fields with RFC 4180 quotes; null on an unclosed quote.
  function splitLine(line) {
    const fields = [];
    let field = "", quoted = false;
    for (let i = 0; i < line.length; ++i) {
      const c = line[i];
      if (quoted) {
        if (c === '"' && line[i + 1] === '"') { field += '"'; ++i; } else if (c === '"') quoted = false; else field += c;
      } else if (c === '"') quoted = true;
      else if (c === ",") { fields.push(field.trim()); field = ""; } else field += c;
    }
    if (quoted) return null;
    fields.push(field.trim());
    return fields;
  }

  // Reads shots: {rows: [{line, label, input, measured}], errors: ["line N: ..."]}. A bad header
  // throws; a bad row is reported and left out. ranges: the core's input ranges.
  function readShots(text, ranges) {
    const lines = text.replace(/^\ufeff/, "").split(/\r?\n/);
    let columns = null;
    const rows = [], errors = [];
    lines.forEach((raw, n) => {
      const line = raw.trim();
      if (line === "" || line.startsWith("#")) return;
      const where = "line " + (n + 1);
      const fields = splitLine(line);
      if (!fields) { if (columns) errors.push(where + ": unclosed quote"); else throw new Error(where + ": unclosed quote in the header"); return; }
      if (!columns) {
        const known = [...INPUT_COLUMNS.map((c) => c[0]), MPH_COLUMN, ...MEASURED_COLUMNS, "label"];
        columns = {};
        fields.forEach((name, i) => {
          if (!known.includes(name)) throw new Error(`${where}: column ${i + 1}: unknown column '${name}'; the known columns are ${known.join(", ")}`);
          if (name in columns) throw new Error(`${where}: column ${i + 1}: '${name}' repeats column ${columns[name] + 1}`);
          columns[name] = i;
        });
        const missing = INPUT_COLUMNS.filter((c) => c[2] && !(c[0] in columns)).map((c) => c[0]);
        if (missing.length) throw new Error(`${where}: the header lacks ${missing.join(", ")}`);
        if ("wind_speed_ft_s" in columns && MPH_COLUMN in columns) throw new Error(`${where}: wind_speed_ft_s and wind_speed_mph both give the wind speed`);
        return;
      }
      const value = (name) => (name in columns ? fields[columns[name]] ?? "" : "");
      const row = {line: n + 1, label: value("label"), input: {mode: "shot"}, measured: {}};
      const problems = [];
      const read = (name, rangeName, required, scale) => {
        const v = value(name);
        if (v === "") { if (required) problems.push(`${name}: missing value`); return undefined; }
        if (!DECIMAL.test(v)) { problems.push(`${name}: '${v}' is not a decimal number`); return undefined; }
        const x = Number(v) * (scale || 1);
        const range = rangeName ? ranges.find((r) => r.name === rangeName) : null;
        if (range && !(x >= range.low && x <= range.high)) problems.push(`${name}: ${v} is outside ${range.low} to ${range.high}${range.unit ? " " + range.unit : ""}`);
        return x;
      };
      for (const [name, key, required] of INPUT_COLUMNS) {
        const x = read(name, name, required);
        if (x !== undefined) row.input[key] = x;
      }
      if (MPH_COLUMN in columns) {
        const x = read(MPH_COLUMN, "wind_speed_ft_s", false, FEET_PER_SECOND_PER_MPH);
        if (x !== undefined) row.input.windSpeed = x;
      }
      for (const name of MEASURED_COLUMNS) {
        const x = read(name, undefined, false);
        if (x !== undefined) row.measured[name] = x;
      }
      if (problems.length) errors.push(`${where}: ${problems.join("; ")}`);
      else rows.push(row);
    });
    if (!columns) throw new Error("the file has no header line");
    return {rows, errors};
  }

  const field = (s) => (/[",\r\n]/.test(s) || /^\s|\s$/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s);
  const number = (x) => (Number.isFinite(x) ? String(x) : "");

  // Pinned shots as CSV in the batch reader's columns. What a column cannot hold (the mode,
  // club, surface, roll and bounces, the table) goes into a comment line above the rows, which
  // the reader skips. The label comes last so a label starting with # cannot hide a row.
  function writeShots(pins, greens, builtinHash) {
    const header = [...INPUT_COLUMNS.map((c) => c[0]), ...MEASURED_COLUMNS, "label"];
    const out = ["# Veldra flight explorer: pinned shots; the launch is the one computed (a mouse shot's synthesised one),",
                 "# carry_yd ... total_yd are the page's results. Read back: veldra batch FILE [--surface NAME] [--table FILE]"];
    pins.forEach((p, i) => {
      const r = p.result, g = r.ground;
      const parts = [`mode ${p.input.mode}`];
      if (p.input.mode === "mouse") parts.push(`club ${r.mouse.club}, power ${p.input.power}, draws ${r.mouse.spin_draw}/${r.mouse.speed_draw}`);
      parts.push(`surface ${p.input.surface || "none"}` + (greens.includes(p.input.surface) ? `, stimp ${p.input.stimp}` : ""));
      if (g) parts.push(`roll_yd ${number(g.roll_yd)}, bounces ${g.bounces}, rest_lateral_yd ${number(g.rest_lateral_yd)}`);
      parts.push(`table ${p.tableName || "built-in (" + builtinHash + ")"}`);
      if (p.measured && Object.keys(p.measured).length) parts.push("imported: " + Object.entries(p.measured).map(([k, v]) => `measured ${k} ${v}`).join(", "));
      out.push(`# pin ${i + 1} ${JSON.stringify(p.name)}: ${parts.join("; ")}`.replace(/[\r\n]/g, " "));
    });
    out.push(header.join(","));
    for (const p of pins) {
      const r = p.result, l = r.launch, s = p.input;
      out.push([l.ball_speed_mph, l.vla_deg, l.hla_deg, l.spin_rpm, l.spin_axis_deg, s.windSpeed ?? 0, s.windDir ?? 0,
                s.altitude ?? 0, s.temp ?? 75, s.humidity ?? 40].map(number).concat(
        [r.summary.carry_yd, r.summary.apex_yd, r.summary.landing_lateral_yd, r.metrics.descent_angle_deg,
         r.metrics.hang_time_s, r.ground ? r.ground.total_yd : NaN].map(number), [field(p.name)]).join(","));
    }
    return out.join("\n") + "\n";
  }

  const api = {splitLine, readShots, writeShots};
  if (typeof module !== "undefined" && module.exports) module.exports = api;
  else root.VeldraData = api;
})(typeof self !== "undefined" ? self : this);
