// Shots in and out of the page in the command line's CSV columns: measured shots and the tour
// averages read, pinned shots written so that `veldra batch` and `veldra compare` read them back;
// the pins as JSON Lines, written and read back. Results go by the core's names.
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
  // The results a shot CSV holds as columns (measured values when read), by the core's names.
  const MEASURED_COLUMNS = ["carry_yd", "apex_yd", "landing_lateral_yd", "descent_deg", "hang_time_s", "total_yd"];
  // Names the page's files used before they took the core's, still read.
  const ALIASES = {lateral_yd: "landing_lateral_yd"};
  const canonical = (name) => ALIASES[name] || name;
  const DECIMAL = /^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$/;
  // Text of quotes and then a character a spreadsheet starts a formula with.
  const FORMULA_START = /^'*[=+\-@\t\r]/;

  // A label's text as writeShots (and the command line) quoted it: the quote put before a
  // formula's first character taken away again.
  const fieldText = (s) => (s.startsWith("'") && FORMULA_START.test(s) ? s.slice(1) : s);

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
        fields.forEach((given, i) => {
          const name = canonical(given);
          if (!known.includes(name)) throw new Error(`${where}: column ${i + 1}: unknown column '${given}'; the known columns are ${known.join(", ")}`);
          if (name in columns) throw new Error(`${where}: column ${i + 1}: '${given}' repeats column ${columns[name] + 1}`);
          columns[name] = i;
        });
        const missing = INPUT_COLUMNS.filter((c) => c[2] && !(c[0] in columns)).map((c) => c[0]);
        if (missing.length) throw new Error(`${where}: the header lacks ${missing.join(", ")}`);
        if ("wind_speed_ft_s" in columns && MPH_COLUMN in columns) throw new Error(`${where}: wind_speed_ft_s and wind_speed_mph both give the wind speed`);
        return;
      }
      const value = (name) => (name in columns ? fields[columns[name]] ?? "" : "");
      const row = {line: n + 1, label: fieldText(value("label")), input: {mode: "shot"}, measured: {}};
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

  // A spreadsheet takes a cell that begins with =, +, -, @, TAB or CR for a formula: such text
  // is written with a ' before it, inside quotes, and text that begins with quotes before one
  // of those gets one quote more, as the command line writes and reads it; numbers are no text.
  const field = (s) => {
    const guarded = FORMULA_START.test(s);
    if (!guarded && !/[",\r\n]/.test(s) && !/^\s|\s$/.test(s)) return s;
    return '"' + (guarded ? "'" : "") + s.replace(/"/g, '""') + '"';
  };
  const number = (x) => (Number.isFinite(x) ? String(x) : "");

  // Pinned shots as CSV in the batch reader's columns. What a column cannot hold (the mode,
  // club, surface, landing plane, the other results, the table) goes into a comment line above the rows, which
  // the reader skips. The label comes last so a label starting with # cannot hide a row.
  // fields: the core's result fields, whose names every result goes by.
  function writeShots(pins, greens, builtinHash, fields) {
    const names = fields.map((f) => f.name);
    const lacking = MEASURED_COLUMNS.filter((name) => !names.includes(name));
    if (lacking.length) throw new Error(`the core has no result ${lacking.join(", ")}`);
    const header = [...INPUT_COLUMNS.map((c) => c[0]), ...MEASURED_COLUMNS, "label"];
    const out = [PAGE_CSV + "; the launch is the one computed (a mouse shot's synthesised one),",
                 `# ${MEASURED_COLUMNS[0]} ... ${MEASURED_COLUMNS[MEASURED_COLUMNS.length - 1]} and each pin's other results are the page's. ` +
                 "Read back: veldra batch FILE [--surface NAME] [--table FILE]"];
    pins.forEach((p, i) => {
      const r = p.result;
      const parts = [`mode ${p.input.mode}`];
      if (p.input.mode === "mouse") parts.push(`club ${r.mouse.club}, power ${p.input.power}, draws ${r.mouse.spin_draw}/${r.mouse.speed_draw}`);
      parts.push(`surface ${p.input.surface || "none"}` + (greens.includes(p.input.surface) ? `, stimp ${p.input.stimp}` : ""));
      if (p.input.model) parts.push(`model ${p.input.model}`);
      const t = r.terrain;
      if (t && (t.landing_height_ft !== 0 || t.slope_pct !== 0)) {
        parts.push(`terrain landing_height_ft ${t.landing_height_ft}, slope_pct ${t.slope_pct}, slope_direction_deg ${t.slope_direction_deg}`);
      }
      const others = names.filter((name) => !MEASURED_COLUMNS.includes(name) && r.results[name] !== null);
      parts.push("results " + others.map((name) => `${name} ${number(r.results[name])}`).join(", "));
      parts.push(`table ${p.tableName || "built-in (" + builtinHash + ")"}`);
      if (p.measured && Object.keys(p.measured).length) parts.push("imported: " + Object.entries(p.measured).map(([k, v]) => `measured ${k} ${v}`).join(", "));
      out.push(`# pin ${i + 1} ${JSON.stringify(p.name)}: ${parts.join("; ")}`.replace(/[\r\n]/g, " "));
    });
    out.push(header.join(","));
    for (const p of pins) {
      const r = p.result, l = r.launch, s = p.input;
      out.push([l.ball_speed_mph, l.vla_deg, l.hla_deg, l.spin_rpm, l.spin_axis_deg, s.windSpeed ?? 0, s.windDir ?? 0,
                s.altitude ?? 0, s.temp ?? 75, s.humidity ?? 40].map(number).concat(
        MEASURED_COLUMNS.map((name) => number(r.results[name])), [field(p.name)]).join(","));
    }
    return out.join("\n") + "\n";
  }

  // The pins as JSON Lines: each its label, the page's input (as a link holds it), table,
  // launch, every result by the core's name (null where there is none) and what was measured.
  function writeLines(pins) {
    return pins.map((p) => JSON.stringify({label: p.name, input: p.input, table: p.tableName || "built-in",
      launch: p.result.launch, results: p.result.results, mouse: p.result.mouse, measured: p.measured})).join("\n") + "\n";
  }

  // The measured values of an object by the core's names (older names read too); null for none.
  function measuredOf(given) {
    const measured = {};
    for (const [key, value] of Object.entries(given)) {
      if (MEASURED_COLUMNS.includes(canonical(key)) && Number.isFinite(value)) measured[canonical(key)] = value;
    }
    return Object.keys(measured).length ? measured : null;
  }

  const PAGE_CSV = "# Veldra flight explorer: pinned shots";
  // What writeShots' comment lines say of each pin beyond its columns, by the pin's number
  // (1 up): {name, surface, stimp, terrain, model, table, measured}; null for a CSV the page
  // did not write, whose rows are measured shots.
  function readPinNotes(text) {
    const lines = text.replace(/^\ufeff/, "").split(/\r?\n/);
    if (!lines[0].startsWith(PAGE_CSV)) return null;
    const notes = {};
    for (const line of lines) {
      const m = /^# pin (\d+) ("(?:[^"\\]|\\.)*"): (.*)$/.exec(line);
      if (!m) continue;
      const note = {name: JSON.parse(m[2]), surface: "", stimp: undefined, terrain: null, model: undefined, table: "built-in", measured: null};
      for (const part of m[3].split("; ")) {
        const [word, ...rest] = part.split(" ");
        const value = rest.join(" ");
        if (word === "surface") {
          const [name, stimp] = value.split(", stimp ");
          note.surface = name === "none" ? "" : name;
          if (stimp !== undefined) note.stimp = Number(stimp);
        } else if (word === "terrain") {
          const t = Object.fromEntries(value.split(", ").map((kv) => kv.split(" ")).map(([k, v]) => [k, Number(v)]));
          note.terrain = {landingHeight: t.landing_height_ft, slope: t.slope_pct, slopeDir: t.slope_direction_deg};
        } else if (word === "model") note.model = value;
        else if (word === "table") note.table = /^built-in/.test(value) ? "built-in" : value;
        else if (word === "imported:") {
          note.measured = measuredOf(Object.fromEntries(value.split(", ").map((kv) => kv.split(" ")).map(([, k, v]) => [k, Number(v)])));
        }
      }
      notes[Number(m[1])] = note;
    }
    return notes;
  }

  // Reads writeLines' text back: {rows: [{line, label, input, table, measured}], errors}. The
  // shots are computed again from their inputs, so results are not read; measured values under
  // their old names are. A line that is not such an object is reported and left out.
  function readLines(text) {
    const rows = [], errors = [];
    text.replace(/^\ufeff/, "").split(/\r?\n/).forEach((raw, n) => {
      const line = raw.trim();
      if (line === "") return;
      const where = "line " + (n + 1);
      let shot;
      try { shot = JSON.parse(line); } catch (e) { errors.push(`${where}: not JSON`); return; }
      if (!shot || typeof shot !== "object" || !shot.input || typeof shot.input !== "object") { errors.push(`${where}: no input`); return; }
      rows.push({line: n + 1, label: typeof shot.label === "string" ? shot.label : "", input: shot.input,
                 table: typeof shot.table === "string" ? shot.table : "built-in",
                 measured: shot.measured && typeof shot.measured === "object" ? measuredOf(shot.measured) : null});
    });
    return {rows, errors};
  }

  // The shot reader's messages are the command line's, whose hints name its options; on the
  // page each option is one of the page's own controls. Every option the reader's messages
  // mention has its line here.
  const PAGE_WORDS = [
    [/say which the file uses with --decimal point or --decimal comma/g, 'say which the file uses under "Decimal mark" (point or comma)'],
    [/--decimal comma reads it/g, 'the decimal mark "comma" reads it'],
    [/--decimal point reads decimal points/g, 'the decimal mark "point" reads decimal points'],
    [/\(--delimiter\)/g, '(choose it under "Separator")'],
    [/read through --columns MAP\.json/g, 'read through a column map chosen under "Columns of the file"'],
    [/ \(--allow-extreme computes it anyway\)/g, " (the page computes shots in the plausible ranges only)"],
  ];
  function pageWords(message) {
    return PAGE_WORDS.reduce((text, [pattern, words]) => text.replace(pattern, words), message);
  }

  const api = {pageWords, PAGE_WORDS, splitLine, readShots, writeShots, writeLines, readLines, readPinNotes, measuredOf, MEASURED_COLUMNS};
  if (typeof module !== "undefined" && module.exports) module.exports = api;
  else root.VeldraData = api;
})(typeof self !== "undefined" ? self : this);
