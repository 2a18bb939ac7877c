// The flight explorer: checked inputs, the shot and its views, pins, clubs, units and the URL.
"use strict";

// Each input: its page id, the name of the core's range for it, the kind of unit, the slider
// step in the shown unit, and its default in the core's units.
const FIELDS = {
  launch: [["speed", "ball_speed_mph", "speed", 0.5, 167], ["vla", "vla_deg", "angle", 0.1, 10.9], ["hla", "hla_deg", "angle", 0.1, 0],
           ["spin", "spin_rpm", "spin", 10, 2600], ["axis", "spin_axis_deg", "angle", 0.5, 0]],
  mouse: [["power", "power", "factor", 0.01, 1], ["launchFactor", "launch_factor", "factor", 0.01, 1],
          ["launchOffset", "launch_offset_deg", "angle", 0.1, 0], ["second", "", "second", 1, 1767225600]],
  conditions: [["windSpeed", "wind_speed_ft_s", "wind", 0.5, 0], ["windDir", "wind_direction_deg", "angle", 1, 0],
               ["altitude", "altitude_ft", "altitude", 10, 0], ["temp", "temperature_f", "temperature", 1, 75],
               ["humidity", "humidity_pct", "percent", 1, 40]],
  ground: [["stimp", "stimp_ft", "stimp", 0.5, 10], ["landingHeight", "landing_height_ft", "elevation", 1, 0],
           ["slope", "slope_pct", "grade", 0.5, 0], ["slopeDir", "slope_direction_deg", "angle", 5, 0]],
};
// The landing plane's inputs: a link or a file from before the page had them lands on level
// ground at the tee's height.
const TERRAIN_FIELDS = ["landingHeight", "slope", "slopeDir"];
const ALL_FIELDS = Object.values(FIELDS).flat();
const SECOND_RANGE = {name: "second", label: "second (seed)", unit: "s", low: 0, high: 2147483647};
const MOUSE_IGNORES = ["speed", "vla", "spin"];  // the club sets them
const NOTES = ["units", "wind", "tour", "pins"];   // problems of a link that leave the shot computable
const DATA_SETS = {"pga-2019": "tour-averages-pga-2019.csv", "pga-2023": "tour-averages-pga-2023.csv",
                   "lpga-2023": "tour-averages-lpga-2023.csv"};
const COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"];
const DECIMAL = /^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$/;
// A decimal comma, as many keyboards type it, is read as the point.
const DECIMAL_COMMA = /^([+-]?[0-9]*),([0-9]*)$/;
// What a field holds while a number is being typed: nothing yet, a sign or a separator alone.
const UNFINISHED = /^[+-]?[.,]?$/;
// A pause in typing this long computes the value typed; leaving the field computes it at once,
// so a number typed digit by digit (145) is never flown at its first digits (1, 14).
const TYPING_MS = 300;
const STORE_KEY = "veldra-explorer-pins";
const FRAMES_PER_SECOND = 30;
// The most characters the pins take in a link; more stay in this browser and the exports.
const LINK_PINS_CHARS = 6000;

const $ = (id) => document.getElementById(id);
const esc = (s) => String(s).replace(/[&<>"]/g, (c) => ({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;"})[c]);
const capital = (s) => s.charAt(0).toUpperCase() + s.slice(1);

let veldra, units;
const values = {};           // every input in the core's units
const problems = {};         // input id -> message, for values that cannot be computed
const pins = [];
let reference = 0;           // the pin the comparison is taken against
let linkHoldsPins = true;
let loadedTable = null, loadedName = "", current = null, presetLabel = "", computations = 0, typing = 0;
const tourRows = {};

const windDefault = (system) => (system === "metric" ? "km/h" : "mph");
// How a result is shown: by the kind of its unit in the core's list, heights to their own digits.
const KIND_OF_UNIT = {yd: "distance", deg: "angle", s: "time", mph: "speed", rpm: "spin", "": "count"};
const HEIGHTS = ["apex_yd", "greatest_height_yd"];
const resultField = (name) => {
  const f = veldra.RESULTS.find((x) => x.name === name);
  if (!f) throw new Error(`the core has no result ${name}`);
  return f;
};
const kindOf = (name) => (HEIGHTS.includes(name) ? "height" : KIND_OF_UNIT[resultField(name).unit] || "count");
const resultLabel = (name) => capital(resultField(name).label);
// The core's range of an input by its name; the mouse shot's seed second is the page's own.
const rangeOf = (name) => (name ? veldra.RANGES.find((r) => r.name === name) : SECOND_RANGE);
const labelOf = (id) => { const f = ALL_FIELDS.find((x) => x[0] === id); return capital(rangeOf(f[1]).label); };

// ---------------------------------------------------------------- inputs

function rangeText(range, kind) {
  const lo = units.show(kind, range.low), hi = units.show(kind, range.high), d = units.digits(kind);
  const u = units.unit(kind);
  return `${+lo.toFixed(d)} to ${+hi.toFixed(d)}${u ? " " + u : ""}`;
}

// Checks a shown value of input id; sets values[id] or problems[id].
function accept(id, text) {
  const [, rangeName, kind] = ALL_FIELDS.find((f) => f[0] === id);
  const range = rangeOf(rangeName), t = String(text).trim().replace(DECIMAL_COMMA, "$1.$2");
  delete problems[id];
  if (!DECIMAL.test(t)) { problems[id] = `${labelOf(id)}: '${t}' is not a number; expected ${rangeText(range, kind)}`; return; }
  const shown = Number(t);
  const lo = units.show(kind, range.low), hi = units.show(kind, range.high), slack = 0.5 * 10 ** -units.digits(kind);
  if (!(shown >= Math.min(lo, hi) - slack && shown <= Math.max(lo, hi) + slack) || (kind === "second" && !Number.isInteger(shown))) {
    problems[id] = `${labelOf(id)}: ${t} is outside ${rangeText(range, kind)}`;
    return;
  }
  // A shown value rounded at the range's edge stays inside the range in the core's units.
  values[id] = Math.min(range.high, Math.max(range.low, units.core(kind, shown)));
}

// Checks a value given in the core's units (a link's); kept exactly as given.
function acceptCore(id, text) {
  const [, rangeName] = ALL_FIELDS.find((f) => f[0] === id);
  const range = rangeOf(rangeName), t = String(text).trim();
  const where = `${labelOf(id)} in the link`, expected = `${range.low} to ${range.high}${range.unit ? " " + range.unit : ""}`;
  delete problems[id];
  if (!DECIMAL.test(t)) problems[id] = `${where}: '${t}' is not a number; expected ${expected}`;
  else if (!(Number(t) >= range.low && Number(t) <= range.high) || (!rangeName && !Number.isInteger(Number(t)))) problems[id] = `${where}: ${t} is outside ${expected}`;
  else values[id] = Number(t);
}

function showValue(id) {
  const [, rangeName, kind] = ALL_FIELDS.find((f) => f[0] === id);
  const field = $(id), slider = $(id + "-range");
  if (problems[id]) return;
  const shown = units.show(kind, values[id]);
  field.value = kind === "second" ? String(values[id]) : String(+shown.toFixed(Math.max(units.digits(kind), 2)));
  if (slider) {
    const range = rangeOf(rangeName);
    slider.min = units.show(kind, range.low);
    slider.max = units.show(kind, range.high);
    slider.value = shown;
  }
}

function labelText(id) {
  const [, , kind] = ALL_FIELDS.find((f) => f[0] === id);
  const u = units.unit(kind);
  return labelOf(id) + (u ? ` (${u})` : "") + (id === "windDir" ? ", 0 head" : id === "slopeDir" ? ", 0 away" : "");
}

function buildInputs() {
  for (const [group, list] of Object.entries(FIELDS)) {
    const box = $(group);
    for (const [id, , kind, step, value] of list) {
      values[id] = value;
      const row = document.createElement("div");
      row.className = "row";
      const slider = kind === "second" ? "<span></span>" :
        `<input type="range" id="${id}-range" step="${step}" aria-label="${esc(labelOf(id))} slider">`;
      row.innerHTML = `<label for="${id}" id="${id}-label"></label>${slider}` +
        `<input type="text" inputmode="decimal" id="${id}" autocomplete="off" aria-describedby="alert">`;
      box.appendChild(row);
      const field = row.querySelector("#" + id), range = row.querySelector(`#${id}-range`);
      field.addEventListener("input", () => {
        presetLabel = "";
        clearTimeout(typing);
        if (UNFINISHED.test(field.value.trim())) return;  // the last shot stays until a number is there
        accept(id, field.value);
        if (range && !problems[id]) range.value = units.show(kind, values[id]);
        typing = setTimeout(update, TYPING_MS);
      });
      field.addEventListener("change", () => { clearTimeout(typing); accept(id, field.value); update(); showValue(id); });
      if (range) range.addEventListener("input", () => { presetLabel = ""; field.value = range.value; accept(id, range.value); update(); });
    }
  }
  veldra.CLUBS.forEach((code, i) => $("club").add(new Option(code, i)));
  $("surface").add(new Option("none (flight only)", "none"));
  // A name the core keeps for another surface says which.
  veldra.SURFACES.forEach((name, i) => {
    const same = veldra.SURFACE_SAME_AS[i];
    $("surface").add(new Option(same >= 0 ? `${name} (= ${veldra.SURFACES[same]})` : name, name));
  });
  // A fairway by default, so the first view has the roll and the rest.
  if (veldra.SURFACES.includes("fairway")) $("surface").value = "fairway";
  // The models the core computes can be chosen; one it does not yet is listed, disabled.
  for (const name of veldra.MODELS) {
    const computed = veldra.MODELS_COMPUTED.includes(name);
    const option = new Option(computed ? name : `${name} (not in this build)`, name);
    option.disabled = !computed;
    $("model").add(option);
  }
  for (const id of ["club", "surface", "model"]) $(id).addEventListener("change", () => { delete problems[id]; update(); });
  for (const radio of document.querySelectorAll("input[name=mode]")) radio.addEventListener("change", () => { delete problems.mode; presetLabel = ""; update(); });
}

function relabel() {
  for (const [id] of ALL_FIELDS) { $(id + "-label").textContent = labelText(id); showValue(id); }
}

// The state of the inputs as one shot's description, in the core's units.
function inputs() {
  const s = {mode: document.querySelector("input[name=mode]:checked").value, club: Number($("club").value),
             surface: $("surface").value === "none" ? "" : $("surface").value};
  // The classic model is the default: a shot, pin or link names another only.
  if ($("model").value !== "classic") s.model = $("model").value;
  for (const [id] of ALL_FIELDS) s[id] = values[id];
  return s;
}

// The problems that stop a computation of s: those of the inputs it uses.
function blocking(s) {
  return Object.entries(problems).filter(([id]) => {
    if (NOTES.includes(id)) return false;
    if (s.mode === "mouse" && MOUSE_IGNORES.includes(id)) return false;
    if (s.mode !== "mouse" && FIELDS.mouse.some((f) => f[0] === id)) return false;
    if (id === "stimp" && !veldra.GREENS.includes(s.surface)) return false;
    return true;
  }).map(([, message]) => message);
}

function compute(s, table) {
  ++computations;
  return s.mode === "mouse" ? veldra.mouse(s, table) : veldra.shot(s, table);
}

// ---------------------------------------------------------------- results

const finite = VeldraApi.finite;

// The results the summary shows, by the core's names: the element's id, the result, and what
// its tooltip adds. Ground results show only after a ground phase.
const SUMMARY = [["carry", "carry_yd", "distance in the air, tee to landing"], ["total", "total_yd", "tee to rest"],
  ["roll", "roll_yd", "total − carry, so carry + roll = total"], ["apex", "apex_yd"],
  ["lateral", "landing_lateral_yd", "R right, L left of the target line"], ["rest-lateral", "rest_lateral_yd", "R right, L left of the target line"],
  ["descent", "descent_deg", "below the horizontal"], ["hang", "hang_time_s"], ["landing-speed", "landing_speed_mph"],
  ["landing-spin", "landing_spin_rpm", "backspin as the ball comes down"], ["curve", "lateral_curve_yd", "off the launch line"],
  ["bounces", "bounces"]];
// The pins table's columns, by the core's names.
const PIN_COLUMNS = ["carry_yd", "total_yd", "roll_yd", "apex_yd", "landing_lateral_yd", "rest_lateral_yd", "descent_deg",
  "hang_time_s", "landing_speed_mph", "landing_spin_rpm"];

// The roll as the shown total less the shown carry, so the three agree digit for digit.
function rollText(carry, total) {
  const d = units.digits("distance"), shown = (v) => Number(units.show("distance", v).toFixed(d));
  return units.text("distance", units.core("distance", shown(total) - shown(carry)), d);
}

const FEET_PER_YARD = 3;
const level = (t) => !t || (t.landing_height_ft === 0 && t.slope_pct === 0);

// Where a slope falls, in words where it is one of the four ways, else in degrees.
function fallText(deg) {
  const d = ((deg % 360) + 360) % 360;
  const named = {0: "away from the tee", 90: "to the right", 180: "toward the tee", 270: "to the left"}[d];
  return named || `toward ${+d.toFixed(1)}° (0 away, 90 right)`;
}

// The landing ground of a shot, as the summary and the pins state it.
function terrainText(t) {
  if (level(t)) return "level with the tee";
  const h = t.landing_height_ft, height = h === 0 ? "at the tee's height" :
    `${units.text("elevation", Math.abs(h))} ${h > 0 ? "above" : "below"} the tee`;
  return height + (t.slope_pct === 0 ? ", level" : `, ${units.text("grade", t.slope_pct)} falling ${fallText(t.slope_direction_deg)}`);
}
const reached = (r) => r.results.landed === 1;

// A lateral distance as a golfer reads it: how far, and to which side of the target line.
const LATERALS = ["landing_lateral_yd", "rest_lateral_yd", "lateral_curve_yd"];
function lateralText(v) {
  const d = units.digits("distance");
  if (Math.abs(units.show("distance", v)) < 0.5 * 10 ** -d) return units.text("distance", 0);
  return `${units.text("distance", Math.abs(v))} ${v > 0 ? "R" : "L"}`;
}

// The shot's shape as a right-handed golfer names it: where it starts (the horizontal launch)
// and how it bends off that line (the core's lateral curve), right positive.
const START_DEG = 2, CURVE_YD = 3, BIG_CURVE_YD = 15;
function shapeName(r) {
  const start = r.launch.hla_deg >= START_DEG ? "push" : r.launch.hla_deg <= -START_DEG ? "pull" : "";
  const c = r.results.lateral_curve_yd;
  const bend = c >= BIG_CURVE_YD ? "slice" : c >= CURVE_YD ? "fade" : c <= -BIG_CURVE_YD ? "hook" : c <= -CURVE_YD ? "draw" : "";
  return start && bend ? `${start}-${bend}` : start || bend || "straight";
}

// A launch so steep that the ball comes down behind the tee: the core's carry is the distance
// from the tee to the landing, which read alone says the ball went that far forward.
// The same of the total when the ball comes to rest behind the tee. The glance is short of room:
// "back" says it there.
const behindTee = (r) => reached(r) && r.results.landing_downrange_yd < 0;
const restsBehind = (r) => reached(r) && r.results.total_yd !== null && r.results.rest_downrange_yd < 0;
const carryText = (r, back = " behind the tee") => units.text("distance", r.results.carry_yd) + (behindTee(r) ? back : "");
const totalText = (r, back = " behind the tee") => units.text("distance", r.results.total_yd) + (restsBehind(r) ? back : "");

// The compact line of carry, total and apex that stays in view on a small screen.
function glance(r) {
  const v = r && r.results, landed = r && reached(r);
  const cell = (id, name, text) => `<span><small>${esc(name)}</small> <b id="glance-${id}">${esc(text)}</b></span>`;
  $("glance").innerHTML = cell("carry", resultLabel("carry_yd"), !r ? "—" : landed ? carryText(r, " back") : "no landing") +
    cell("total", resultLabel("total_yd"), landed && v.total_yd !== null ? totalText(r, " back") : "—") +
    cell("apex", resultLabel("apex_yd"), r ? units.text("height", v.apex_yd) : "—");
}

function summarise(r, blocked) {
  const t = (kind, v, d) => units.text(kind, v, d);
  const item = (id, name, value, title) => `<div class="metric${id === "carry" ? " main" : id === "terrain" ? " wide" : ""}"${title ? ` title="${esc(title)}"` : ""}>` +
    `<span>${name}</span><b id="${id}">${value}</b></div>`;
  if (blocked) { $("summary").innerHTML = item("carry", resultLabel("carry_yd"), "—") + `<p class="hint">No shot computed: fix the input named above.</p>`; return; }
  const v = r.results;
  const terrain = item("terrain", "Landing ground", esc(terrainText(r.terrain)));
  if (!reached(r)) {
    // No landing, so no carry: the flight never comes down to the ground it was to land on.
    $("summary").innerHTML = item("carry", resultLabel("carry_yd"), "no landing") + terrain +
      item("apex", resultLabel("apex_yd"), t("height", v.apex_yd)) +
      `<p class="hint" id="unreached">The ball never reaches the landing ${esc(t("elevation", r.terrain.landing_height_ft))} above the tee: ` +
      `its flight peaks at ${esc(t("elevation", v.greatest_height_yd * FEET_PER_YARD))}, so it has no carry.</p>`;
    return;
  }
  let html = "";
  for (const [id, name, title] of SUMMARY) {
    if (v[name] === null) continue;
    let text = LATERALS.includes(name) ? lateralText(v[name]) : t(kindOf(name), v[name]), label = resultLabel(name);
    if (name === "roll_yd") { text = rollText(v.carry_yd, v.total_yd); label += " (total − carry)"; }
    if (name === "carry_yd") text = carryText(r);
    if (name === "total_yd") text = totalText(r);
    if (name === "bounces") text = v.bounces + (v.spun_back ? " (spun back)" : "");
    html += item(id, label, text, title);
  }
  html += item("shape", "Shot shape", shapeName(r), `for a right-handed golfer: push or pull starts ${START_DEG}° or more right or left; ` +
    `fade or draw bends ${CURVE_YD} yd or more right or left, slice or hook ${BIG_CURVE_YD} yd or more`);
  html += terrain;
  if (behindTee(r)) {
    html += `<p class="hint" id="behind-tee">This launch is so steep that the ball comes down behind the tee: it lands ` +
      `${esc(t("distance", -v.landing_downrange_yd))} back from where it was struck, not in front of it` +
      (restsBehind(r) ? `, and comes to rest ${esc(t("distance", -v.rest_downrange_yd))} behind the tee.</p>` : ".</p>");
  }
  if (r.mouse) html += item("mouse-launch", `Launch of the ${r.mouse.club}`, `${t("speed", r.launch.ball_speed_mph)}, ${t("angle", r.launch.vla_deg)}, ${t("spin", r.launch.spin_rpm)}`);
  if (loadedTable) {
    const builtin = compute(inputs(), null).results.carry_yd;
    html += item("carry-builtin", "Carry, built-in table", t("distance", builtin)) +
            item("carry-loaded", "Carry, " + esc(loadedName), t("distance", v.carry_yd));
  }
  $("summary").innerHTML = html;
}

let bag = {key: null, shots: []};
// The bag's clubs fly in the page's conditions and with its model: each row's launch, the
// wind, air and model of the shot being edited.
function bagShots() {
  const rows = tourRows[$("tour").value] || [];
  const s = inputs(), conditions = Object.fromEntries(FIELDS.conditions.map(([id]) => [id, s[id]]));
  const key = JSON.stringify([conditions, s.model || ""]);
  if (bag.rows !== rows || bag.table !== loadedTable || bag.key !== key) {
    // The whole bag in one call: the core advances several flights together.
    computations += rows.length;
    const list = rows.map((row) => ({...row.input, ...conditions, ...(s.model ? {model: s.model} : {})}));
    const flights = veldra.flights(list, loadedTable);
    bag = {rows, table: loadedTable, key, shots: rows.map((row, i) => ({r: flights[i], input: list[i], colour: "#b8b8b8",
      width: 1.2, id: "bag", label: row.label, bag: true}))};
  }
  return bag.shots;
}

// The down-the-line view, and its replay: the ball frame by frame at the core's rate, or, for
// a reader who asks for reduced motion, at rest at once.
let playing = 0;
// Drawn from the shot's own path (flight, then ground) until a replay asks for its frames.
function drawBehind(at, frames, size) {
  if (!current) { $("behind").innerHTML = ""; return; }
  const path = frames || VeldraPlots.shotPath(current).map((p) => ({downrange_yd: p.x, height_yd: p.h, lateral_yd: p.z}));
  VeldraPlots.drawBehind($("behind"), path, units, at, size);
}
// The shot being edited at the replay's frame rate: computed again, its path read at once
// (the next computation replaces it).
function shotFrames() {
  compute(inputs(), loadedTable);
  return veldra.frames(FRAMES_PER_SECOND);
}
function play() {
  cancelAnimationFrame(playing);
  if (!current) return;
  const frames = shotFrames(), shot = current;
  if (matchMedia("(prefers-reduced-motion: reduce)").matches) {
    drawBehind(frames.length - 1, frames);
    say("playstatus", "Reduced motion: the ball is shown at rest.");
    return;
  }
  say("playstatus", "");
  const start = performance.now();
  const step = (now) => {
    const at = Math.max(0, Math.min(frames.length - 1, Math.floor((now - start) / 1000 * FRAMES_PER_SECOND)));
    drawBehind(at, frames);
    if (at < frames.length - 1 && current === shot) playing = requestAnimationFrame(step);
  };
  playing = requestAnimationFrame(step);
}

// A dispersion: DISPERSION_SHOTS launches drawn around the shot being edited, each value from
// a normal spread (its sigma per setting), kept inside the core's ranges, flown together in the
// page's conditions (no ground phase); their landings, mean and covariance give the ellipses
// in which 1 and 2 sigma of a two-dimensional normal spread land (39 % and 86 %).
const DISPERSION_SHOTS = 200, DISPERSION_SEED = 20270102;
const SPREADS = {tight: {speed: 1, vla: 0.7, hla: 1, spin: 150, axis: 2}, wide: {speed: 3, vla: 1.5, hla: 3, spin: 400, axis: 5}};
let cloud = {key: null};
function normals(seed) {
  let a = seed >>> 0;
  const uniform = () => { a = (a + 0x6d2b79f5) >>> 0; let t = a; t = Math.imul(t ^ (t >>> 15), t | 1); t ^= t + Math.imul(t ^ (t >>> 7), t | 61); return ((t ^ (t >>> 14)) >>> 0) / 4294967296; };
  return () => Math.sqrt(-2 * Math.log(1 - uniform())) * Math.cos(2 * Math.PI * uniform());
}
// The cloud's launches depend on the launch, the conditions and the spread alone: the ground
// (surface, Stimp, landing height, slope) is left out of its key, so a change of those reuses it.
function cloudKey() {
  const spread = SPREADS[$("spread").value];
  if (!spread || !current || current.mouse) return null;
  const {surface, stimp, landingHeight, slope, slopeDir, ...flight} = inputs();
  return JSON.stringify([flight, $("spread").value]);
}
// The cloud already flown for the page's inputs, or null when it is not (yet).
function cloudReady() {
  const key = cloudKey();
  return key !== null && cloud.key === key && cloud.table === loadedTable ? cloud.value : null;
}
// The launches of the cloud around the page's shot.
function cloudLaunches() {
  const s = inputs(), spread = SPREADS[$("spread").value];
  const normal = normals(DISPERSION_SEED), list = [];
  const field = (id) => FIELDS.launch.find((f) => f[0] === id);
  for (let i = 0; i < DISPERSION_SHOTS; ++i) {
    const shot = {...s, surface: "", landingHeight: 0, slope: 0, slopeDir: 0};
    for (const [id, sigma] of Object.entries(spread)) {
      const range = rangeOf(field(id)[1]);
      shot[id] = Math.min(range.high, Math.max(range.low, s[id] + sigma * normal()));
    }
    list.push(shot);
  }
  computations += list.length;
  return list;
}
// The cloud flown on the page's thread: at the first load, with a loaded table, without workers.
function dispersion() {
  const key = cloudKey();
  if (key === null) return null;
  if (cloud.key === key && cloud.table === loadedTable) return cloud.value;
  cloud = {key, table: loadedTable, value: cloudOf(VeldraApi.landings(veldra, cloudLaunches(), loadedTable))};
  return cloud.value;
}
// The cloud's 200 flights split between workers of their own, each with the core's module: the
// same WebAssembly computes the same bits there, in parallel and without holding the page's
// thread. A loaded correction table lives in the page's module, so with one the page flies them.
// One worker per spare core, up to four (50 flights each).
const CLOUD_WORKERS = Math.max(1, Math.min(4, (navigator.hardwareConcurrency || 2) - 1));
let cloudWorkers = null, cloudJob = 0, cloudFlying = null;
function workerPool() {
  if (cloudWorkers === null) {
    cloudWorkers = [];
    try {
      for (let i = 0; i < CLOUD_WORKERS; ++i) {
        const worker = new Worker("cloud-worker.js");
        worker.onmessage = ({data}) => landedOnWorker(data);
        worker.onerror = () => withoutWorkers();
        cloudWorkers.push(worker);
      }
    } catch (error) {
      cloudWorkers = [];
    }
  }
  return cloudWorkers;
}
// A worker that cannot fly (its script or module not loaded) gives the cloud back to the page.
function withoutWorkers() {
  for (const worker of cloudWorkers || []) worker.terminate();
  cloudWorkers = [];
  cloudFlying = null;
  ++cloudJob;
  drawFlightViews(true);
}
let cloudParts = [];
// Posted once the script that changed the inputs has run (two changes in one go fly one cloud),
// and one cloud at a time: a change while one is in flight is flown when it lands, so the
// workers never queue clouds nobody will see.
let cloudPosting = false;
function flyOnWorkers() {
  if (cloudPosting) return;
  cloudPosting = true;
  queueMicrotask(() => {
    cloudPosting = false;
    const key = cloudKey();
    if (key !== null && cloudFlying === null && !cloudReady()) postCloud(key);
  });
}
function postCloud(key) {
  cloudFlying = key;
  const list = cloudLaunches(), pool = workerPool(), job = ++cloudJob, share = Math.ceil(list.length / pool.length);
  cloudParts = pool.map(() => null);
  pool.forEach((worker, part) => worker.postMessage({job, part, list: list.slice(part * share, (part + 1) * share)}));
}
function landedOnWorker({job, part, landed, error}) {
  if (job !== cloudJob) return;  // from workers given up on
  if (error) { withoutWorkers(); return; }
  cloudParts[part] = landed;
  if (cloudParts.some((p) => p === null)) return;
  // A cloud whose inputs changed in flight is kept too (a change back finds it); the redraw
  // sends the current inputs' cloud when it is not this one.
  cloud = {key: cloudFlying, table: null, value: cloudOf(cloudParts.flat())};
  cloudFlying = null;
  drawFlightViews(true);
}
// The landings' mean and covariance, and the 1 and 2 sigma rings drawn from them.
function cloudOf(landed) {
  const n = landed.length, mx = landed.reduce((a, p) => a + p.x, 0) / n, mz = landed.reduce((a, p) => a + p.z, 0) / n;
  let sxx = 0, szz = 0, sxz = 0;
  for (const p of landed) { sxx += (p.x - mx) ** 2; szz += (p.z - mz) ** 2; sxz += (p.x - mx) * (p.z - mz); }
  [sxx, szz, sxz] = [sxx, szz, sxz].map((v) => v / (n - 1));
  // The covariance's axes: its eigenvalues and the angle of the first.
  const half = (sxx + szz) / 2, root = Math.sqrt(((sxx - szz) / 2) ** 2 + sxz ** 2);
  const l1 = half + root, l2 = Math.max(0, half - root), angle = 0.5 * Math.atan2(2 * sxz, sxx - szz);
  // The radius holding a fraction p of a 2-D normal spread is sqrt(-2 ln(1 - p)) sigma: 1 and 2
  // sigma are the rings of 39.3 % and 86.5 %.
  const ring = (k) => Array.from({length: 73}, (_, i) => {
    const t = (i / 72) * 2 * Math.PI, u = k * Math.sqrt(l1) * Math.cos(t), v = k * Math.sqrt(l2) * Math.sin(t);
    return {x: mx + u * Math.cos(angle) - v * Math.sin(angle), z: mz + u * Math.sin(angle) + v * Math.cos(angle)};
  });
  return {points: landed, ellipses: [ring(1), ring(2)], mean: {x: mx, z: mz}, sd: {x: Math.sqrt(sxx), z: Math.sqrt(szz)}};
}

function drawShots() {
  const shots = $("bag").checked ? [...bagShots()] : [];
  pins.forEach((p, i) => shots.push({r: p.result, colour: COLOURS[i % 10], width: 2, dash: i >= 10 ? "6 3" : "", id: String(i),
                                     label: p.name, measured: p.measured}));
  const blank = {points: [], groundPath: [], results: {carry_yd: NaN, landing_lateral_yd: NaN}, hasGround: false};
  shots.push({r: current || blank, colour: "#111", width: 3.5, id: "current", label: "this shot"});
  cancelAnimationFrame(playing);
  // Every size read before anything is drawn: one layout for all the views.
  const behind = {w: $("behind").clientWidth, h: $("behind").clientHeight};
  gappingWidth = $("gapping").clientWidth;
  flightShots = shots.filter((s) => s.id === "current" || finite(s.r));
  drawFlightViews(deferCloud);
  drawBehind(undefined, undefined, behind);
}

// The side and top views. The 200 flights of a dispersion take several times the rest of an
// input's redraw, so after an input change the shot is painted first and its cloud follows,
// flown on the workers meanwhile (or on the page's thread in the next task, once the browser
// has painted). Until it comes the top view keeps the last cloud's extent (not its marks), so
// its scale does not jump twice. The first load draws the cloud at once.
let flightShots = [], deferCloud = false, cloudFrame = 0, cloudTimer = 0;
function drawFlightViews(defer) {
  cancelAnimationFrame(cloudFrame);
  clearTimeout(cloudTimer);
  const wind = current ? {speed_ft_s: values.windSpeed, direction_deg: values.windDir} : null;
  const wanted = cloudKey() !== null;
  if (wanted) workerPool();  // started with the first cloud, so that they are ready for the next
  let shown = wanted && !defer ? dispersion() : cloudReady();
  const waiting = wanted && !shown;
  if (waiting && cloud.value) shown = {...cloud.value, extentOnly: true};
  VeldraPlots.drawFlights($("side"), $("top"), flightShots, units, wind, shown);
  $("top").dataset.cloud = waiting ? "pending" : wanted ? "drawn" : "none";
  showSpread(wanted ? shown : null, waiting);
  if (waiting && !loadedTable && workerPool().length) flyOnWorkers();
  else if (waiting) {
    // A frame's callback runs before its paint; the timeout set there runs after it.
    cloudFrame = requestAnimationFrame(() => { cloudTimer = setTimeout(() => drawFlightViews(false), 0); });
  }
}

// The cloud's spread in numbers: the standard deviations of its landings' carry (downrange) and
// lateral. While a new cloud is flown the last one's numbers stay, marked as not yet this shot's.
function showSpread(value, waiting) {
  const line = $("spread-numbers");
  line.hidden = !value;
  line.classList.toggle("pending", waiting);
  if (!value || waiting) return;
  line.textContent = `Dispersion of ${value.points.length} shots: carry ±${units.text("distance", value.sd.x)}, ` +
    `lateral ±${units.text("distance", value.sd.z)} (1 sigma; the ellipses hold about 39 % and 86 % of them)`;
}

// The bag's flights, computed once for the tour set and the table, also give the chart.
let gappingDrawn = null, gappingWidth = 0;
async function drawGapping() {
  const rows = tourRows[$("tour").value] || [];
  const shots = bagShots();
  // Drawn again only when the bag's flights, the units or the chart's width changed.
  const drawn = [shots, units, gappingWidth];
  if (gappingDrawn && drawn.every((x, i) => x === gappingDrawn[i])) return;
  gappingDrawn = drawn;
  VeldraPlots.drawGapping($("gapping"), rows.map((row, i) => ({label: row.label, measured: row.measured.carry_yd,
    model: shots[i].r.results.carry_yd})), units);
}

function update() {
  const s = inputs();
  $("mouse").hidden = s.mode !== "mouse";
  for (const id of MOUSE_IGNORES) {
    for (const e of [$(id), $(id + "-range")]) e.disabled = s.mode === "mouse";
    $(id + "-label").classList.toggle("ignored", s.mode === "mouse");
  }
  const green = veldra.GREENS.includes(s.surface);
  for (const e of [$("stimp"), $("stimp-range")]) e.disabled = !green;
  const caution = veldra.caution(s);
  $("surfacecaution").textContent = caution ? "Caution: " + caution + "." : "";
  $("surfacecaution").hidden = !caution;
  for (const [id] of ALL_FIELDS) $(id).setAttribute("aria-invalid", problems[id] ? "true" : "false");
  const messages = blocking(s);
  current = null;
  if (messages.length === 0) {
    const r = compute(s, loadedTable);
    if (finite(r)) current = r; else messages.push("The shot's results are not finite (an extreme input): nothing is shown.");
  }
  const notes = NOTES.filter((id) => problems[id]).map((id) => problems[id]);
  $("alert").innerHTML = messages.concat(notes).map((m) => `<p>${esc(m)}</p>`).join("");
  summarise(current, !current);
  $("pin").disabled = !current;
  $("play").disabled = !current;
  glance(current);
  drawShots();
  drawGapping();
  writeUrl(s);
}

// ---------------------------------------------------------------- pins

function pinShot(input, name, measured, table, tableName) {
  const result = compute(input, table);
  if (!finite(result)) return false;
  pins.push({input, name, measured: measured || null, table, tableName, result});
  return true;
}

function pinTable() {
  const cols = PIN_COLUMNS.map((name) => [name, resultLabel(name), kindOf(name)]);
  const measured = pins.some((p) => p.measured && Number.isFinite(p.measured.carry_yd));
  if (pins.length === 0) { $("pins").innerHTML = ""; return; }
  if (reference >= pins.length) reference = 0;
  const ref = pins[reference].result;
  let html = `<thead><tr><th>Ref.</th><th>Name</th>${cols.map((c) => `<th>${c[1]} (${units.unit(c[2])})</th>`).join("")}` +
    `${measured ? `<th>Measured carry (${units.unit("distance")})</th>` : ""}<th>Landing ground</th><th>Surface</th><th>Table</th><th><span class="visually-hidden">Remove</span></th></tr></thead><tbody>`;
  pins.forEach((p, i) => {
    html += `<tr class="pin" data-pin="${i}"><td><input type="radio" name="reference" value="${i}" ${i === reference ? "checked" : ""} aria-label="Compare against ${esc(p.name)}"></td>` +
      `<td><span class="swatch" style="background:${COLOURS[i % 10]}"></span><input type="text" class="pin-name" value="${esc(p.name)}" aria-label="Name of pin ${i + 1}"></td>`;
    for (const [name, , kind] of cols) {
      const landed = (x) => (x.results.landed === 1 || ["apex_yd"].includes(name) ? x.results[name] : null);
      const v = landed(p.result), base = landed(ref);
      const text = v === null || v === undefined ? "—" : units.text(kind, v).replace(/ \S+$|°\S$/, "");
      const diff = i !== reference && Number.isFinite(v) && Number.isFinite(base)
        ? `<small>${units.show(kind, v) - units.show(kind, base) >= 0 ? "+" : ""}${(units.show(kind, v) - units.show(kind, base)).toFixed(units.digits(kind))}</small>` : "";
      html += `<td>${text}${diff}</td>`;
    }
    if (measured) html += `<td>${p.measured && Number.isFinite(p.measured.carry_yd) ? units.text("distance", p.measured.carry_yd).replace(/ \S+$/, "") : "—"}</td>`;
    const surface = (p.input.surface ? p.input.surface + (veldra.GREENS.includes(p.input.surface) ? ` (Stimp ${p.input.stimp})` : "") : "none") +
      (p.input.model ? `; ${p.input.model} model` : "");
    html += `<td class="pin-terrain">${esc(terrainText(p.result.terrain))}</td><td>${esc(surface)}</td><td>${esc(p.tableName || "built-in")}</td>` +
      `<td><button type="button" class="remove" data-pin="${i}" aria-label="Remove ${esc(p.name)}">Remove</button></td></tr>`;
  });
  $("pins").innerHTML = html + "</tbody>";
}

function pinsChanged() { pinTable(); update(); store(); }

// The pins as a link or the browser keeps them: each its name, table's name, what was measured
// and the page's input.
const pinRecords = (list) => list.map((p) => ({name: p.name, table: p.tableName || undefined, measured: p.measured || undefined, ...p.input}));

// The pins kept in this browser for the next visit; a browser that keeps nothing (a private
// window's full storage) leaves the link and the exports.
function store() {
  try { localStorage.setItem(STORE_KEY, JSON.stringify(pinRecords(pins))); } catch (e) { /* nothing kept */ }
}

// Pins read back from a link or the browser's store: those out of range are counted, not pinned.
function restorePins(records) {
  let dropped = 0;
  for (const p of Array.isArray(records) ? records : [records]) {
    // A pin's table is not kept: it is computed with the built-in one, and says so.
    const measured = p && typeof p.measured === "object" && p.measured ? VeldraData.measuredOf(p.measured) : null;
    const ok = p && typeof p === "object" && checkPin(p) &&
      pinShot(withoutKept(p), String(p.name || "pin " + (pins.length + 1)) + (p.table ? ` (table ${p.table} not loaded)` : ""), measured, null, "");
    if (!ok) ++dropped;
  }
  return dropped;
}
const withoutKept = (p) => { const {name, table, measured, ...input} = p; return input; };

// ---------------------------------------------------------------- the URL

function writeUrl(s) {
  const q = new URLSearchParams();
  q.set("mode", s.mode);
  const used = ALL_FIELDS.filter(([id]) => !(s.mode !== "mouse" && FIELDS.mouse.some((f) => f[0] === id)));
  for (const [id] of used) q.set(id, problems[id] ? $(id).value : values[id]);
  if (s.mode === "mouse") q.set("club", veldra.CLUBS[s.club]);
  if (s.surface) q.set("surface", s.surface);
  if (s.model) q.set("model", s.model);
  if (units.system !== "imperial") q.set("units", units.system);
  if (units.wind !== windDefault(units.system)) q.set("wind", units.wind);
  q.set("tour", $("tour").value);
  if ($("bag").checked) q.set("bag", "1");
  if ($("spread").value) q.set("spread", $("spread").value);
  // Every pin where they fit, else those computed from a launch alone; the browser keeps all.
  const all = JSON.stringify(pinRecords(pins)), launched = JSON.stringify(pinRecords(pins.filter((p) => !p.measured)));
  linkHoldsPins = all.length <= LINK_PINS_CHARS;
  if (pins.length) q.set("pins", linkHoldsPins ? all : launched.length <= LINK_PINS_CHARS ? launched : "[]");
  history.replaceState(null, "", "?" + q.toString());
}

// Reads the link's values through the same checks as typed ones.
function readUrl() {
  const q = new URLSearchParams(location.search);
  const system = q.get("units") || "imperial", wind = q.get("wind") || windDefault(system);
  if (!VeldraUnits.SYSTEMS.includes(system)) problems.units = `Units: '${system}' is neither imperial nor metric`;
  if (!VeldraUnits.WIND_UNITS.includes(wind)) problems.wind = `Wind unit: '${wind}' is not one of ${VeldraUnits.WIND_UNITS.join(", ")}`;
  units = VeldraUnits.makeUnits(system, wind);
  $("units").value = units.system;
  $("windunit").value = units.wind;
  const mode = q.get("mode") || "shot";
  if (mode === "mouse") document.querySelector("input[name=mode][value=mouse]").checked = true;
  else if (mode !== "shot") problems.mode = `Mode: '${mode}' is neither shot nor mouse`;
  for (const [id] of ALL_FIELDS) {
    if (!q.has(id)) continue;
    // Link values are in the core's units: checked as the imperial page would check them.
    const raw = q.get(id);
    acceptCore(id, raw);
    if (problems[id]) $(id).value = raw;
  }
  if (q.has("club")) {
    const raw = q.get("club"), code = veldra.CLUBS.indexOf(raw.toUpperCase());
    const index = /^[0-9]+$/.test(raw) ? Number(raw) : code;
    if (index >= 0 && index < veldra.CLUBS.length) $("club").value = String(index);
    else problems.club = `Club: '${raw}' is not a club; expected 0 to ${veldra.CLUBS.length - 1} or one of ${veldra.CLUBS.join(", ")}`;
  }
  if (q.has("surface")) {
    const name = q.get("surface");
    if (name === "none" || veldra.SURFACES.includes(name)) $("surface").value = name;
    else problems.surface = `Surface: '${name}' is not one of none, ${veldra.SURFACES.join(", ")}`;
  }
  if (q.has("model")) {
    const name = q.get("model");
    if (veldra.MODELS_COMPUTED.includes(name)) $("model").value = name;
    else if (veldra.MODELS.includes(name)) problems.model = `Model: this build of the library does not compute the ${name} model`;
    else problems.model = `Model: '${name}' is not one of ${veldra.MODELS.join(", ")}`;
  }
  if (q.has("tour")) {
    if (DATA_SETS[q.get("tour")]) $("tour").value = q.get("tour");
    else problems.tour = `Data set: '${q.get("tour")}' is not one of ${Object.keys(DATA_SETS).join(", ")}`;
  }
  $("bag").checked = q.get("bag") === "1";
  if (SPREADS[q.get("spread")]) $("spread").value = q.get("spread");
  // The link's pins, else those this browser kept from the last visit.
  let dropped = 0, kept = null, where = "the link's";
  if (!q.has("pins")) {
    try { kept = localStorage.getItem(STORE_KEY); } catch (e) { kept = null; }
    where = "the pins kept from the last visit";
  }
  try { dropped = restorePins(JSON.parse(q.has("pins") ? q.get("pins") : kept || "[]")); } catch (e) { ++dropped; }
  if (dropped) problems.pins = `Pins: ${dropped} of ${where} pins are malformed or out of range and were left out`;
}

// A pin from a link: every value a number within its range, the mode, club and surface known.
function checkPin(p) {
  if (p.mode !== "shot" && p.mode !== "mouse") return false;
  if (p.mode === "mouse" && !(Number.isInteger(p.club) && p.club >= 0 && p.club < veldra.CLUBS.length)) return false;
  if (p.surface && !veldra.SURFACES.includes(p.surface)) return false;
  if (p.model !== undefined && !veldra.MODELS_COMPUTED.includes(p.model)) return false;
  for (const id of TERRAIN_FIELDS) if (p[id] === undefined) p[id] = 0;
  for (const [id, rangeName] of ALL_FIELDS) {
    if (p.mode !== "mouse" && FIELDS.mouse.some((f) => f[0] === id)) continue;
    const r = rangeOf(rangeName);
    if (typeof p[id] !== "number" || !(p[id] >= r.low && p[id] <= r.high)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- clubs, files, link

async function loadTour(key) {
  if (!tourRows[key]) {
    const text = await (await fetch("data/" + DATA_SETS[key])).text();
    tourRows[key] = VeldraData.readShots(text, veldra.RANGES).rows.map((row) => ({label: row.label, measured: row.measured,
      input: {windSpeed: 0, windDir: 0, altitude: 0, temp: 75, humidity: 40, ...row.input}}));
  }
  return tourRows[key];
}

async function showTour() {
  const rows = await loadTour($("tour").value);
  $("presets").innerHTML = rows.map((row, i) => `<button type="button" class="preset" data-row="${i}">${esc(row.label)}</button>`).join("");
  drawGapping();
  update();
}

function usePreset(i) {
  const row = tourRows[$("tour").value][i];
  document.querySelector("input[name=mode][value=shot]").checked = true;
  // The launch only: the conditions are the golfer's, not the tour event's.
  for (const [id] of FIELDS.launch) { values[id] = row.input[id]; delete problems[id]; showValue(id); }
  presetLabel = row.label;
  update();
}

function download(name, type, text) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([text], {type}));
  a.download = name;
  a.click();
}

function say(id, text, error) { $(id).textContent = text; $(id).className = error ? "error" : ""; }

async function copyLink() {
  let reason = "the browser offers no clipboard to pages on plain http (only on https and on this computer's own address)";
  if (navigator.clipboard && window.isSecureContext) {
    const held = linkHoldsPins ? "with its pins and units" : "and its units; the pins are too many for a link: this browser keeps them, the exports carry them";
    try { await navigator.clipboard.writeText(location.href); say("linkstatus", `Link copied: it opens this shot ${held}.`); return; }
    catch (e) { reason = "the browser refused the clipboard (" + e.message + ")"; }
  }
  $("linkstatus").className = "error";
  $("linkstatus").innerHTML = `Not copied: ${esc(reason)}. Copy the link from here: <input type="text" id="linktext" readonly value="${esc(location.href)}" aria-label="Link to this view">`;
  $("linktext").select();
}

// The table a pin read back from a file is computed with: the loaded one when the file names
// it, else the built-in one, and the pin's name says when the file's table is not loaded.
function tableFor(name) {
  if (loadedTable && name === loadedName) return {table: loadedTable, tableName: loadedName, note: ""};
  return {table: null, tableName: "", note: !name || name === "built-in" ? "" : ` (table ${name} not loaded)`};
}

// The column map the next import reads through: one of the documented layouts the site holds
// in maps/, or a file the golfer chose; null for our own columns.
let columnMap = null;  // {name, text}
// The rows an import's message names when many are left out: the first few say what is wrong.
const SHOWN_ERRORS = 5;

async function chooseLayout() {
  const choice = $("layout").value;
  // The map's picker and its button are there only while a file is the choice.
  $("mapbutton").hidden = $("mapfile").hidden = $("mapfile").disabled = choice !== "file";
  if (choice === "") { columnMap = null; say("importstatus", ""); return; }
  if (choice === "file") { columnMap = null; say("importstatus", "Choose the column map's JSON file, then the export."); return; }
  try {
    const reply = await fetch("maps/" + choice);
    if (!reply.ok) throw new Error(`the site has no ${choice} (${reply.status})`);
    columnMap = {name: choice, text: await reply.text()};
    say("importstatus", `Exports are read through ${choice}.`);
  } catch (error) {
    columnMap = null;
    say("importstatus", `The column map ${choice} could not be loaded: ${error.message}`, true);
  }
}

async function loadMapFile(input) {
  const file = input.files[0];
  if (!file) return;
  columnMap = {name: file.name, text: await file.text()};
  input.value = "";
  say("importstatus", `Exports are read through ${file.name}.`);
}

// The shot-file reader's module, loaded at the first import so that the first load waits for
// the core alone.
let shotReader = null;
function reader() {
  if (!shotReader) {
    shotReader = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "veldra-reader.js";
      script.onload = () => createVeldraReader().then((m) => resolve(VeldraApi.wrapReader(m)), reject);
      script.onerror = () => reject(new Error("the shot-file reader (veldra-reader.js) could not be loaded"));
      document.head.appendChild(script);
    });
    shotReader.catch(() => { shotReader = null; });  // tried again at the next import
  }
  return shotReader;
}

// The input of a shot the command line's reader gave, as the page computes it: on the page's
// surface and level ground, with the row's flight model where it names one.
function readerInput(shot) {
  const i = shot.input;
  return {mode: "shot", speed: i.ball_speed_mph, vla: i.vla_deg, hla: i.hla_deg, spin: i.spin_rpm, axis: i.spin_axis_deg,
          windSpeed: i.wind_speed_ft_s, windDir: i.wind_direction_deg, altitude: i.altitude_ft, temp: i.temperature_f,
          humidity: i.humidity_pct, surface: inputs().surface, stimp: values.stimp, landingHeight: 0, slope: 0, slopeDir: 0,
          ...(shot.model && shot.model !== "classic" ? {model: shot.model} : {})};
}
const measuredValues = (m) => VeldraData.measuredOf(Object.fromEntries(Object.entries(m).filter(([, v]) => v !== null)));

// A shot file: the page's JSON Lines export read here; CSV (ours, the page's own export, or a
// launch monitor's through the chosen column map, in any separator, decimal mark and encoding)
// read by the command line's reader in the module, whose messages name the line and column.
async function importShots(file) {
  let added = 0, errors = [], notes = [];
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const text = new TextDecoder().decode(bytes.subarray(0, Math.min(bytes.length, 4096)));
    const jsonLines = !columnMap && /^\ufeff?\s*\{/.test(text);
    let again = jsonLines;
    if (jsonLines) {
      const read = VeldraData.readLines(new TextDecoder().decode(bytes));
      errors = read.errors;
      for (const row of read.rows) {
        const {table, tableName, note} = tableFor(row.table);
        const ok = checkPin(row.input) && pinShot(row.input, (row.label || `${file.name} line ${row.line}`) + note, row.measured, table, tableName);
        if (ok) ++added; else errors.push(`line ${row.line}: an input is missing or out of range`);
      }
    } else {
      const read = (await reader()).readShotFile(bytes, file.name, columnMap ? columnMap.text : null, columnMap ? columnMap.name : "",
                                                 {separator: Number($("separator").value), decimal: Number($("decimal").value)});
      // The reader's words, its options named as the page's controls.
      read.refused = read.refused && VeldraData.pageWords(read.refused);
      read.errors = read.errors.map(VeldraData.pageWords);
      read.notes = read.notes.map(VeldraData.pageWords);
      if (read.refused) {
        const hint = !columnMap && /unknown column|not a known column|known columns/i.test(read.refused)
          ? " A launch monitor's export needs its column map: pick its layout under \"Columns of the file\"." : "";
        throw new Error(read.refused + hint);
      }
      errors = read.errors;
      notes = read.notes;
      // The page's own CSV: its rows are the pins it wrote, their surface, landing ground,
      // model and table in the comment lines, the result columns the page's and no measurement.
      const pinNotes = columnMap ? null : VeldraData.readPinNotes(new TextDecoder().decode(bytes));
      again = Boolean(pinNotes);
      read.shots.forEach((shot, i) => {
        const note = pinNotes && pinNotes[i + 1];
        const base = readerInput(shot);
        if (note) {
          const input = {...base, surface: note.surface, stimp: note.stimp ?? values.stimp, ...(note.terrain || {}),
                         ...(note.model && note.model !== "classic" ? {model: note.model} : {})};
          const {table, tableName, note: missing} = tableFor(note.table);
          if (checkPin(input) && pinShot(input, note.name + missing, note.measured, table, tableName)) ++added;
          else errors.push(`line ${shot.line}: the pin's surface, ground or model is not one this page knows`);
        } else {
          // An export names its club on every row: the line tells its shots apart.
          const name = shot.label ? (columnMap ? `${shot.label} (line ${shot.line})` : shot.label) : `${file.name} line ${shot.line}`;
          const measured = measuredValues(shot.measured);
          if (checkPin(base) && pinShot(base, name, measured, loadedTable, loadedTable ? loadedName : "")) ++added;
          else errors.push(`line ${shot.line}: the shot is outside what the page computes`);
        }
      });
    }
    const what = again ? "pinned again" : "pinned beside the model";
    say("importstatus", `${file.name}: ${added} ${again ? "" : "measured "}shot${added === 1 ? "" : "s"} ${what}` +
        (errors.length ? `; ${errors.length} row${errors.length === 1 ? "" : "s"} left out: ${errors.slice(0, SHOWN_ERRORS).join("; ")}` +
          (errors.length > SHOWN_ERRORS ? `; and ${errors.length - SHOWN_ERRORS} more` : "") : "") +
        (notes.length ? `. ${notes.map((n) => capital(n.replace(/^[^:]*: (note: )?/, ""))).join(". ")}.` : ""), errors.length > 0);
  } catch (error) {
    // The reader's messages name the file themselves.
    say("importstatus", error.message.startsWith(file.name + ":") ? error.message : `${file.name}: ${error.message}`, true);
  }
  pinsChanged();
}

async function loadTable(input) {
  const file = input.files[0];
  if (!file) return;
  try {
    loadedTable = veldra.parseTable(await file.text());
    loadedName = `${file.name} (${loadedTable.hash})`;
    say("tablestatus", `loaded ${file.name}, ${loadedTable.hash}`);
  } catch (error) {
    loadedTable = null;
    loadedName = "";
    input.value = "";  // the picker keeps no rejected file's name
    say("tablestatus", `${file.name} not loaded (built-in table in use): ${error.message}`, true);
  }
  update();
  drawGapping();
}

function wire() {
  $("pin").addEventListener("click", () => {
    if (!current) return;
    // A mouse shot is named by its club, a launch-monitor shot by the preset it came from.
    const s = inputs();
    pinShot(s, (s.mode === "mouse" ? current.mouse.club : presetLabel) || `pin ${pins.length + 1}`, null, loadedTable, loadedTable ? loadedName : "");
    pinsChanged();
  });
  $("clear").addEventListener("click", () => { pins.length = 0; reference = 0; pinsChanged(); });
  $("pins").addEventListener("click", (e) => {
    if (e.target.classList.contains("remove")) {
      // The reference stays the same shot when one above it goes.
      const gone = Number(e.target.dataset.pin);
      pins.splice(gone, 1);
      if (gone < reference) --reference; else if (gone === reference || reference >= pins.length) reference = 0;
      pinsChanged();
    }
  });
  $("pins").addEventListener("change", (e) => {
    if (e.target.name === "reference") { reference = Number(e.target.value); pinTable(); }
    if (e.target.classList.contains("pin-name")) { pins[Number(e.target.closest("tr").dataset.pin)].name = e.target.value; update(); store(); }
  });
  $("presets").addEventListener("click", (e) => { if (e.target.dataset.row !== undefined) usePreset(Number(e.target.dataset.row)); });
  const exported = (name) => say("linkstatus", `${pins.length} pin${pins.length === 1 ? "" : "s"} exported as ${name}.`);
  $("csv").addEventListener("click", () => {
    if (!pins.length) { say("linkstatus", "Nothing to export: pin a shot first.", true); return; }
    download("pinned.csv", "text/csv", VeldraData.writeShots(pins, veldra.GREENS, veldra.builtinHash, veldra.RESULTS));
    exported("pinned.csv");
  });
  $("json").addEventListener("click", () => {
    if (!pins.length) { say("linkstatus", "Nothing to export: pin a shot first.", true); return; }
    download("pinned.jsonl", "application/json", VeldraData.writeLines(pins));
    exported("pinned.jsonl");
  });
  $("link").addEventListener("click", copyLink);
  $("play").addEventListener("click", play);
  $("shotfile").addEventListener("change", (e) => { if (e.target.files[0]) importShots(e.target.files[0]).then(() => { e.target.value = ""; }); });
  $("tablefile").addEventListener("change", (e) => loadTable(e.target));
  $("layout").addEventListener("change", chooseLayout);
  $("mapfile").addEventListener("change", (e) => loadMapFile(e.target));
  $("builtin").addEventListener("click", () => { loadedTable = null; loadedName = ""; $("tablefile").value = ""; say("tablestatus", "built-in table"); update(); drawGapping(); });
  $("units").addEventListener("change", () => {
    delete problems.units;
    if ($("windunit").value === windDefault(units.system)) $("windunit").value = windDefault($("units").value);
    units = VeldraUnits.makeUnits($("units").value, $("windunit").value); relabel(); pinTable(); update(); drawGapping(); });
  $("windunit").addEventListener("change", () => { delete problems.wind; units = VeldraUnits.makeUnits($("units").value, $("windunit").value); relabel(); update(); });
  $("tour").addEventListener("change", () => { delete problems.tour; showTour(); });
  $("bag").addEventListener("change", update);
  $("spread").addEventListener("change", () => { update(); });
  let pending = false;
  window.addEventListener("resize", () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; drawShots(); drawGapping(); });
  });
}

createVeldra().then(async (module) => {
  veldra = VeldraApi.wrapVeldra(module);
  units = VeldraUnits.makeUnits("imperial", "mph");
  buildInputs();
  readUrl();
  relabel();
  wire();
  pinTable();
  window.veldraExplorer = {pins, current: () => current, frames: shotFrames, dispersion,
    cloudHere: () => VeldraApi.landings(veldra, cloudLaunches(), loadedTable), computations: () => computations,
    bag: () => ({rows: tourRows[$("tour").value], shots: bagShots()}), writeShots: () => VeldraData.writeShots(pins, veldra.GREENS, veldra.builtinHash, veldra.RESULTS),
    writeLines: () => VeldraData.writeLines(pins)};
  await showTour();
  document.body.dataset.ready = "1";
  deferCloud = true;
}).catch((error) => {
  const banner = $("startup");
  banner.hidden = false;
  if (!banner.textContent) banner.textContent = "The flight core could not be loaded: " + error.message;
});
