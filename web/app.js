// The flight explorer: inputs, views, pinned shots, tour gapping, tables, export and the URL.
"use strict";

const INPUTS = {
  launch: [
    ["speed", "Ball speed", "mph", 0, 250, 0.5, 167],
    ["vla", "Vertical launch", "deg", -20, 80, 0.1, 10.9],
    ["hla", "Horizontal launch", "deg", -45, 45, 0.1, 0],
    ["spin", "Spin", "rpm", 0, 15000, 10, 2600],
    ["axis", "Spin axis", "deg", -90, 90, 0.5, 0],
  ],
  mouse: [
    ["power", "Power", "", 0, 1.5, 0.01, 1],
    ["launchFactor", "Launch factor", "", 0, 2, 0.01, 1],
    ["launchOffset", "Launch offset", "deg", -30, 30, 0.1, 0],
    ["second", "Second (seed)", "s", 0, 2000000000, 1, 1767225600],
  ],
  conditions: [
    ["windSpeed", "Wind speed", "ft/s", 0, 100, 0.5, 0],
    ["windDir", "Wind direction", "deg (0 head)", -360, 360, 1, 0],
    ["altitude", "Altitude", "ft", -1500, 15000, 10, 0],
    ["temp", "Temperature", "F", -40, 130, 1, 75],
    ["humidity", "Humidity", "%", 0, 100, 1, 40],
  ],
  ground: [["stimp", "Stimp (greens)", "ft", 4, 16, 0.5, 10]],
};
const COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"];
const state = {};
const pinned = [];
let veldra, loadedTable = null, loadedName = "", tourRows = {};

function number(id) { return Number(document.getElementById(id).value); }

function buildInputs() {
  for (const [group, list] of Object.entries(INPUTS)) {
    const box = document.getElementById(group);
    for (const [id, label, unit, min, max, step, value] of list) {
      const row = document.createElement("div");
      row.className = "row";
      const slider = id === "second" ? "" :
        `<input type="range" id="${id}-range" min="${min}" max="${max}" step="${step}" value="${value}" aria-label="${label} slider">`;
      row.innerHTML = `<label for="${id}">${label}${unit ? " (" + unit + ")" : ""}</label>${slider || "<span></span>"}` +
        `<input type="number" id="${id}" min="${min}" max="${max}" step="${step}" value="${value}">`;
      box.appendChild(row);
      const field = row.querySelector(`#${id}`), range = row.querySelector(`#${id}-range`);
      field.addEventListener("input", () => { if (range) range.value = field.value; update(); });
      if (range) range.addEventListener("input", () => { field.value = range.value; update(); });
    }
  }
  const club = document.getElementById("club");
  veldra.CLUBS.forEach((code, i) => club.add(new Option(code, i)));
  for (const id of ["club", "surface"]) document.getElementById(id).addEventListener("change", update);
  for (const radio of document.querySelectorAll("input[name=mode]")) radio.addEventListener("change", update);
}

function inputs() {
  const s = {mode: document.querySelector("input[name=mode]:checked").value,
             club: Number(document.getElementById("club").value), surface: document.getElementById("surface").value};
  for (const list of Object.values(INPUTS)) for (const [id] of list) s[id] = number(id);
  return s;
}

function compute(s, table) {
  if (table) veldra.setTable(table); else veldra.resetTable();
  const r = s.mode === "mouse" ? veldra.mouse(s) : veldra.shot(s);
  veldra.resetTable();
  return r;
}

// One SVG view: a linear map from yards to pixels; the top view has + right downwards.
function view(svg, xMax, yMin, yMax, down, caption) {
  const w = svg.clientWidth || 800, h = svg.clientHeight || 200, left = 40, bottom = 20;
  const X = (x) => left + (x / xMax) * (w - left - 10);
  const Y = down ? (y) => 8 + ((y - yMin) / (yMax - yMin)) * (h - bottom - 8)
                 : (y) => h - bottom - ((y - yMin) / (yMax - yMin)) * (h - bottom - 8);
  let grid = "";
  const step = xMax > 200 ? 50 : xMax > 60 ? 20 : 5;
  for (let x = 0; x <= xMax; x += step) grid += `<line x1="${X(x)}" y1="0" x2="${X(x)}" y2="${h - bottom}" stroke="#eee"/><text x="${X(x)}" y="${h - 5}" font-size="10" text-anchor="middle">${x}</text>`;
  grid += `<line x1="${left}" y1="${Y(0)}" x2="${w}" y2="${Y(0)}" stroke="#999"/>`;
  const topValue = down ? yMin : yMax, bottomValue = down ? yMax : yMin;
  grid += `<text x="4" y="18" font-size="10">${Math.round(topValue)}</text>` +
          `<text x="4" y="${h - bottom}" font-size="10">${Math.round(bottomValue)}</text>` +
          `<text x="${left + 6}" y="14" font-size="11" fill="#555">${caption}</text>`;
  svg.setAttribute("viewBox", `0 0 ${w} ${h}`);
  return {X, Y, grid};
}

function path(points, X, Y, field) {
  return points.map((p) => `${X(p.downrange_yd).toFixed(1)},${Y(p[field]).toFixed(1)}`).join(" ");
}

function inAir(r) {
  const air = [];
  for (const p of r.points) { air.push(p); if (p.height_yd < 0) break; }
  return air;
}

function draw(current) {
  const shots = [...pinned.map((p, i) => ({r: p.result, colour: COLOURS[i % 10], dash: i >= 10 ? "6 3" : "", id: i})),
                 {r: current, colour: "#111", dash: "2 2", id: "current"}];
  let xMax = 50, hMax = 10, zMax = 5;
  for (const {r} of shots) {
    for (const p of inAir(r).concat(r.groundPath)) {
      xMax = Math.max(xMax, p.downrange_yd); hMax = Math.max(hMax, p.height_yd); zMax = Math.max(zMax, Math.abs(p.lateral_yd));
    }
  }
  xMax *= 1.05; hMax *= 1.2; zMax *= 1.25;
  const side = document.getElementById("side"), top = document.getElementById("top");
  const sv = view(side, xMax, 0, hMax, false, "side view: height (yd) against downrange (yd)");
  const tv = view(top, xMax, -zMax, zMax, true, "top view, seen from above: lateral (yd), right of the line below it");
  let s = sv.grid, t = tv.grid;
  for (const {r, colour, dash, id} of shots) {
    const air = inAir(r), attrs = `fill="none" stroke="${colour}" stroke-width="2" ${dash ? `stroke-dasharray="${dash}"` : ""}`;
    s += `<polyline class="flight" data-shot="${id}" points="${path(air, sv.X, sv.Y, "height_yd")}" ${attrs}/>`;
    t += `<polyline class="flight" data-shot="${id}" points="${path(air, tv.X, tv.Y, "lateral_yd")}" ${attrs}/>`;
    if (r.groundPath.length) {
      s += `<polyline class="ground" points="${path(r.groundPath, sv.X, sv.Y, "height_yd")}" ${attrs}/>`;
      t += `<polyline class="ground" points="${path(r.groundPath, tv.X, tv.Y, "lateral_yd")}" ${attrs}/>`;
    }
  }
  side.innerHTML = s;
  top.innerHTML = t;
}

const fmt = (x, d = 2) => (Number.isFinite(x) ? (Math.abs(x) < 0.5 * 10 ** -d ? 0 : x).toFixed(d) : "not finite");

function summarise(r, withTable) {
  const m = r.metrics, g = r.ground;
  let html = `<div>Carry <b id="carry">${fmt(r.summary.carry_yd)} yd</b></div>` +
    `<div>Apex <b id="apex">${fmt(r.summary.apex_yd)} yd</b></div>` +
    `<div>Lateral <b>${fmt(r.summary.landing_lateral_yd)} yd</b></div>` +
    `<div>Hang time <b>${fmt(m.hang_time_s)} s</b></div>` +
    `<div>Descent <b>${fmt(m.descent_angle_deg, 1)} deg</b></div>` +
    `<div>Landing speed <b>${fmt(m.landing_speed_mph, 1)} mph</b></div>` +
    `<div>Curve <b>${fmt(m.lateral_curve_yd)} yd</b></div>` +
    `<div>Final spin <b>${fmt(r.summary.final_spin_rpm, 0)} rpm</b></div>`;
  if (g) html += `<div>Roll <b id="roll">${fmt(g.roll_yd)} yd</b></div><div>Total <b id="total">${fmt(g.total_yd)} yd</b></div>` +
    `<div>Bounces <b>${g.bounces}${g.spun_back ? " (spun back)" : ""}</b></div>`;
  if (r.mouse) html += `<div>Mouse: ${r.mouse.club}, draws <b>${r.mouse.spin_draw}/${r.mouse.speed_draw}</b></div>` +
    `<div>Launch <b>${fmt(r.launch.ball_speed_mph, 1)} mph, ${fmt(r.launch.spin_rpm, 0)} rpm</b></div>`;
  if (withTable) html += `<div>Carry, built-in table <b id="carry-builtin">${fmt(withTable.builtin)} yd</b></div>` +
    `<div>Carry, ${loadedName} <b id="carry-loaded">${fmt(withTable.loaded)} yd</b></div>`;
  document.getElementById("summary").innerHTML = html;
}

function writeUrl(s) {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(s)) q.set(k, v);
  q.set("pins", JSON.stringify(pinned.map((p) => p.input)));
  history.replaceState(null, "", "?" + q.toString());
}

function readUrl() {
  const q = new URLSearchParams(location.search);
  for (const list of Object.values(INPUTS)) {
    for (const [id] of list) {
      if (q.has(id)) {
        document.getElementById(id).value = q.get(id);
        const range = document.getElementById(id + "-range");
        if (range) range.value = q.get(id);
      }
    }
  }
  for (const id of ["club", "surface"]) if (q.has(id)) document.getElementById(id).value = q.get(id);
  if (q.get("mode") === "mouse") document.querySelector("input[name=mode][value=mouse]").checked = true;
  try {
    for (const input of JSON.parse(q.get("pins") || "[]")) pinned.push({input, result: compute(input, loadedTable)});
  } catch (e) { /* a malformed link keeps no pins */ }
}

let current = null;
function update() {
  const s = inputs();
  document.getElementById("mouse").hidden = s.mode !== "mouse";
  current = compute(s, loadedTable);
  const withTable = loadedTable ? {builtin: compute(s, null).summary.carry_yd, loaded: current.summary.carry_yd} : null;
  summarise(current, withTable);
  draw(current);
  writeUrl(s);
}

function legend() {
  const ul = document.getElementById("legend");
  ul.innerHTML = pinned.map((p, i) => `<li class="pin"><span class="swatch" style="background:${COLOURS[i % 10]}"></span>` +
    `${p.input.mode === "mouse" ? veldra.CLUBS[p.input.club] : fmt(p.input.speed, 1) + " mph, " + fmt(p.input.vla, 1) + " deg, " + fmt(p.input.spin, 0) + " rpm"}: ` +
    `carry ${fmt(p.result.summary.carry_yd)} yd</li>`).join("");
}

// Pinned shots in the command line's batch formats.
function exportRows() {
  return pinned.map((p, i) => ({line: i + 1, label: "pin " + (i + 1), input: {
    ball_speed_mph: p.result.launch.ball_speed_mph, vla_deg: p.result.launch.vla_deg, hla_deg: p.result.launch.hla_deg,
    spin_rpm: p.result.launch.spin_rpm, spin_axis_deg: p.result.launch.spin_axis_deg, wind_speed_ft_s: p.input.windSpeed,
    wind_direction_deg: p.input.windDir, altitude_ft: p.input.altitude, temperature_f: p.input.temp, humidity_pct: p.input.humidity},
    summary: p.result.summary, metrics: p.result.metrics, ground: p.result.ground}));
}

function download(name, type, text) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([text], {type}));
  a.download = name;
  a.click();
}

function exportCsv() {
  const header = "line,label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_ft_s,wind_direction_deg," +
    "altitude_ft,temperature_f,humidity_pct,carry_yd,landing_lateral_yd,apex_yd,final_spin_rpm,hang_time_s," +
    "descent_angle_deg,landing_speed_mph,total_yd";
  const lines = exportRows().map((r) => [r.line, r.label, ...Object.values(r.input), r.summary.carry_yd, r.summary.landing_lateral_yd,
    r.summary.apex_yd, r.summary.final_spin_rpm, r.metrics.hang_time_s, r.metrics.descent_angle_deg, r.metrics.landing_speed_mph,
    r.ground ? r.ground.total_yd : ""].join(","));
  return [header, ...lines].join("\n") + "\n";
}

async function loadTour(name) {
  if (!tourRows[name]) {
    const text = await (await fetch("data/" + name)).text();
    const lines = text.split(/\r?\n/).filter((l) => l.trim() && !l.startsWith("#"));
    const head = lines[0].split(",");
    tourRows[name] = lines.slice(1).map((l) => Object.fromEntries(l.split(",").map((v, i) => [head[i], v])));
  }
  return tourRows[name];
}

async function drawGapping() {
  const rows = await loadTour(document.getElementById("tour").value);
  const svg = document.getElementById("gapping");
  const w = svg.clientWidth || 800, h = svg.clientHeight || 240, left = 40, bottom = 30;
  const results = rows.map((row) => compute({mode: "shot", speed: +row.ball_speed_mph, vla: +row.vla_deg, hla: 0,
    spin: +row.spin_rpm, axis: 0, temp: 75, humidity: 40}, loadedTable).summary.carry_yd);
  const max = Math.max(...results, ...rows.map((r) => +r.carry_yd)) * 1.1;
  const bw = (w - left) / rows.length;
  const Y = (v) => h - bottom - (v / max) * (h - bottom - 10);
  let s = "";
  rows.forEach((row, i) => {
    const x = left + i * bw;
    s += `<rect class="model" x="${x + bw * 0.15}" y="${Y(results[i])}" width="${bw * 0.7}" height="${Y(0) - Y(results[i])}" fill="#9ecae1"><title>model ${fmt(results[i])} yd</title></rect>`;
    s += `<circle class="measured" cx="${x + bw / 2}" cy="${Y(+row.carry_yd)}" r="4" fill="#d62728"><title>measured ${row.carry_yd} yd</title></circle>`;
    s += `<text x="${x + bw / 2}" y="${h - 12}" font-size="10" text-anchor="middle">${row.label}</text>`;
  });
  s += `<text x="${left}" y="12" font-size="11">bars: model carry (yd); dots: measured tour average</text>`;
  svg.setAttribute("viewBox", `0 0 ${w} ${h}`);
  svg.innerHTML = s;
}

createVeldra().then((module) => {
  veldra = VeldraApi.wrapVeldra(module);
  buildInputs();
  readUrl();
  document.getElementById("pin").addEventListener("click", () => {
    const input = inputs();
    pinned.push({input, result: compute(input, loadedTable)});
    legend(); update();
  });
  document.getElementById("clear").addEventListener("click", () => { pinned.length = 0; legend(); update(); });
  document.getElementById("csv").addEventListener("click", () => download("pinned.csv", "text/csv", exportCsv()));
  document.getElementById("json").addEventListener("click", () =>
    download("pinned.jsonl", "application/json", exportRows().map((r) => JSON.stringify(r)).join("\n") + "\n"));
  document.getElementById("link").addEventListener("click", () => navigator.clipboard && navigator.clipboard.writeText(location.href));
  document.getElementById("tour").addEventListener("change", drawGapping);
  document.getElementById("tablefile").addEventListener("change", async (e) => {
    const file = e.target.files[0];
    const status = document.getElementById("tablestatus");
    try {
      loadedTable = VeldraApi.parseTable(await file.text());
      loadedName = file.name;
      status.textContent = "loaded " + file.name;
      status.className = "";
    } catch (error) {
      loadedTable = null;
      status.textContent = file.name + ": " + error.message;
      status.className = "error";
    }
    update();
    drawGapping();
  });
  document.getElementById("builtin").addEventListener("click", () => {
    loadedTable = null;
    document.getElementById("tablestatus").textContent = "built-in table";
    update();
    drawGapping();
  });
  window.veldraExplorer = {exportCsv, exportRows, pinned};
  legend();
  update();
  drawGapping().then(() => { document.body.dataset.ready = "1"; });
});
