// The flight explorer in a real browser: puppeteer-core driving the system's Chromium
// headless, against the static site served on 127.0.0.1 for the test. Expected figures come
// from the native command line at test time.
//   node browser_test.js SITE_DIR VELDRA_BINARY OUT_DIR
"use strict";
const {spawn, spawnSync, execFileSync} = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const puppeteer = require(path.resolve(__dirname, "../../web/node_modules/puppeteer-core"));

const [site, veldra, out] = process.argv.slice(2);
// Read-back of an export: the CSV holds the page's floats in full, batch prints its floats in
// their shortest form, so the two agree far below a printed hundredth.
const READ_BACK_TOLERANCE_YD = 1e-4;
// The command line's machine formats give totals to 0.001 yd.
const TOTAL_PRINT_TOLERANCE_YD = 0.0005 + 1e-9;
// The shot's line may touch the ground line; a tenth of a pixel is round-off of the SVG text.
const GROUND_TOLERANCE_PX = 0.1;
const TOUCH_TARGET_PX = 44;
// The spin axis of an export's back and side spin is an arc tangent: the browser's C library
// and the host's may round its last bit apart, everything else the reader computes is exact.
const LIBM_RELATIVE_TOLERANCE = 1e-14;
const FRAME_MS = 16;
// A desktop's redraw after an input change, the cloud of a dispersion shown.
const REDRAW_BUDGET_MS = 50;

let failures = 0;
function check(ok, what) {
  console.log((ok ? "ok: " : "FAIL: ") + what);
  if (!ok) ++failures;
}

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer().listen(0, "127.0.0.1", () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

function native(command, args) {
  return execFileSync(veldra, [command, ...args]).toString();
}
const nativeShot = (args) => JSON.parse(native("shot", [...args, "--format", "json"]));
// A command that refuses its input fails its check, not the whole run: its message instead of
// its output.
function tryNative(command, args) {
  try {
    return {out: execFileSync(veldra, [command, ...args], {stdio: ["ignore", "pipe", "pipe"]}).toString(), error: ""};
  } catch (e) {
    return {out: "", error: String(e.stderr || e.message).trim()};
  }
}
const yd = (x) => x.toFixed(2) + " yd";

function chromium() {
  if (process.env.VELDRA_CHROMIUM) return process.env.VELDRA_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
    }
  }
  throw new Error("no chromium on PATH (set VELDRA_CHROMIUM)");
}

async function main() {
  fs.mkdirSync(out, {recursive: true});
  const port = await freePort();
  const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", site],
                       {stdio: "ignore"});
  await new Promise((r) => setTimeout(r, 700));
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // Chromium refuses root otherwise
  // The browser's profile and downloads in folders of their own, removed at the end: only the
  // screenshots stay in `out`.
  const scratch = [];
  const scratchDir = (name) => { scratch.push(fs.mkdtempSync(path.join(os.tmpdir(), `veldra-${name}-`))); return scratch[scratch.length - 1]; };
  const browser = await puppeteer.launch({executablePath: chromium(), args, userDataDir: scratchDir("profile")});
  const errors = [];
  const base = `http://127.0.0.1:${port}/`;
  async function open(query, width = 1280, height = 800, page = null) {
    if (!page) {
      page = await browser.newPage();
      page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
      page.on("pageerror", (e) => errors.push(String(e)));
    }
    await page.setViewport({width, height});
    await page.goto(base + query);
    await page.waitForSelector("body[data-ready='1']", {timeout: 20000});
    return page;
  }
  const text = (page, selector) => page.$eval(selector, (e) => e.textContent.trim()).catch(() => "");
  // A value typed and the field left (Enter or Tab): computed at once.
  const type = (page, id, value) => page.$eval("#" + id, (e, v) => { e.value = v; e.dispatchEvent(new Event("input")); e.dispatchEvent(new Event("change")); }, value);

  try {
    // ---- the default page and a computed change
    const page = await open("");
    check(await text(page, "#carry") === "281.06 yd" && await text(page, "#alert") === "",
          `the driver on load carries ${await text(page, "#carry")} (281.06 yd), no alert`);
    await page.screenshot({path: path.join(out, "default-1280.png")});
    await type(page, "spin", "3400");
    const spin3400 = yd(nativeShot(["--speed", "167", "--vla", "10.9", "--spin", "3400"]).result.carry_yd);
    check(await text(page, "#carry") === spin3400, `spin 3400 rpm: ${await text(page, "#carry")}, native veldra shot ${spin3400}`);
    const gappingValues = await page.$$eval("#gapping text.bar-value", (l) => l.length);
    const gappingBars = await page.$$eval("#gapping rect.model", (l) => l.length);
    check(gappingBars > 0 && gappingValues === gappingBars, `the gapping chart prints ${gappingValues} values on ${gappingBars} bars`);
    // The whole bag: one line a club of the tour set, the flights computed together as each
    // club's shot alone gives it.
    await page.click("#bag");
    const bag = await page.evaluate(async () => {
      const {rows, shots} = window.veldraExplorer.bag();
      const alone = VeldraApi.wrapVeldra(await createVeldra());
      const differing = rows.filter((row, i) => !alone.shot(shots[i].input).block.every((x, k) => Object.is(x, shots[i].r.block[k])));
      return {rows: rows.length, lines: document.querySelectorAll("#side polyline[data-shot=bag]").length,
              differing: differing.map((row) => row.label)};
    });
    check(bag.rows > 0 && bag.lines === bag.rows && bag.differing.length === 0,
          `the bag overlay draws ${bag.lines} lines for ${bag.rows} clubs, each as the club's shot alone (differing: ${bag.differing})`);
    await page.click("#bag");

    // ---- bad values typed in: an alert naming the input and its range, nothing computed
    for (const [id, value, words] of [["speed", "9999", ["Ball speed", "0 to 250 mph"]], ["speed", "abc", ["Ball speed", "not a number"]],
                                       ["temp", "-500", ["Temperature", "-40 to 130"]], ["humidity", "", ["Humidity", "not a number"]],
                                       ["landingHeight", "600", ["Landing height", "-500 to 500 ft"]], ["slope", "41", ["Slope", "0 to 40 %"]],
                                       ["slopeDir", "x", ["Slope direction", "not a number"]]]) {
      const before = await page.evaluate(() => window.veldraExplorer.computations());
      await type(page, id, value);
      const alert = await text(page, "[role=alert]#alert");
      const after = await page.evaluate(() => window.veldraExplorer.computations());
      const drawn = await page.$$eval("#side polyline.current", (l) => l.length);
      check(words.every((w) => alert.includes(w)) && after === before && drawn === 0 && await text(page, "#carry") === "—",
            `${id} = '${value}': alert '${alert}', ${after - before} computations, ${drawn} current lines`);
      await type(page, id, {speed: "167", temp: "75", humidity: "40", landingHeight: "0", slope: "0", slopeDir: "0"}[id]);
    }
    check(await text(page, "#alert") === "" && await text(page, "#carry") === spin3400, "a valid value clears the alert and computes again");

    // ---- bad values in the link, the same way
    for (const query of ["?speed=9999", "?temp=-500", "?speed=abc", "?surface=fairway-wet", "?mode=mouse&club=99",
                         "?mode=mouse&power=5", "?mode=putt", "?landingHeight=9999", "?slope=-1", "?slopeDir=400"]) {
      const p = await open(query, 1280, 800, page);
      const alert = await text(p, "#alert");
      check(alert.length > 0 && await text(p, "#carry") === "—", `${query}: alert '${alert}', carry ${await text(p, "#carry")}`);
    }
    // Mouse mode: the inputs the club sets are disabled, the others not.
    await open("?mode=mouse&club=I7&second=1767225600", 1280, 800, page);
    const disabled = await page.evaluate(() => ["speed", "vla", "spin", "hla", "axis", "power"].map((id) => document.getElementById(id).disabled));
    check(JSON.stringify(disabled) === JSON.stringify([true, true, true, false, false, false]),
          `mouse mode disables speed, vla, spin only: ${disabled}`);
    check(/^\d+\.\d\d yd$/.test(await text(page, "#carry")), `the 7-iron mouse shot carries ${await text(page, "#carry")}`);

    // ---- every surface of the command line, in the link, totals as the native command computes them
    const surfaces = native("shot", ["--help"]).match(/--surface ([a-z|-]+)/)[1].split("|");
    const wrong = [];
    for (const surface of surfaces) {
      await open(`?surface=${surface}&stimp=12`, 1280, 800, page);
      const stimp = surface.startsWith("green") ? ["--stimp", "12"] : [];
      const want = nativeShot(["--speed", "167", "--vla", "10.9", "--spin", "2600", "--surface", surface, ...stimp]).result.total_yd;
      const got = await page.evaluate(() => window.veldraExplorer.current().results.total_yd);
      const shown = await text(page, "#total");
      if (!(Math.abs(got - want) <= TOTAL_PRINT_TOLERANCE_YD) || shown !== yd(got)) wrong.push(`${surface}: ${got} shown as ${shown} (native ${want})`);
      const [carry, roll] = [await text(page, "#carry"), await text(page, "#roll")].map(parseFloat);
      if ((carry * 100 + roll * 100).toFixed(0) !== (parseFloat(shown) * 100).toFixed(0)) wrong.push(`${surface}: carry ${carry} + roll ${roll} is not ${shown}`);
    }
    check(surfaces.length >= 8 && wrong.length === 0, `${surfaces.length} surfaces give the native totals, carry + roll = total as shown${wrong.length ? ": " + wrong.join("; ") : ""}`);

    // ---- the caution under the ground box: the command line's warning for the same surface,
    // word for word, and nothing where it warns of nothing; it follows the surface and reading
    // as they change
    const nativeWarning = (args) => {
      const run = spawnSync(veldra, ["shot", "--speed", "167", "--vla", "10.9", "--spin", "2600", ...args], {encoding: "utf8"});
      const line = run.stderr.split("\n").find((l) => l.startsWith("veldra shot: warning: "));
      return line ? line.slice("veldra shot: warning: ".length) : "";
    };
    const caution = (p) => p.$eval("#surfacecaution", (e) => (e.hidden ? "" : e.textContent.trim()));
    const cautionWrong = [];
    for (const [query, args, says] of [["?surface=rough", ["--surface", "rough"], "no published source"],
                                       ["?surface=green&stimp=14", ["--surface", "green", "--stimp", "14"], "Stimp 14 ft is outside the 10-12 ft"],
                                       ["?surface=green-soft&stimp=9.5", ["--surface", "green-soft", "--stimp", "9.5"], "Stimp 9.5 ft"],
                                       ["?surface=green&stimp=11", ["--surface", "green", "--stimp", "11"], ""],
                                       ["?surface=fairway-firm", ["--surface", "fairway-firm"], ""],
                                       ["?surface=none", [], ""]]) {
      await open(query, 1280, 800, page);
      const shown = await caution(page), warned = nativeWarning(args);
      const want = warned ? `Caution: ${warned}.` : "";
      if (shown !== want || !warned.includes(says)) cautionWrong.push(`${query}: page '${shown}', command line '${warned}'`);
    }
    check(cautionWrong.length === 0, `the page's surface cautions are the command line's${cautionWrong.length ? ": " + cautionWrong.join("; ") : ""}`);
    await open("?surface=fairway", 1280, 800, page);
    const steps = [await caution(page)];
    await page.select("#surface", "rough");
    steps.push(await caution(page));
    await page.select("#surface", "green");
    steps.push(await caution(page));
    await type(page, "stimp", "13");
    steps.push(await caution(page));
    check(steps[0] === "" && /no published source/.test(steps[1]) && steps[2] === "" && /Stimp 13 ft is outside/.test(steps[3]),
          `the caution follows the choice: fairway, rough, green at 10 ft, at 13 ft: ${JSON.stringify(steps)}`);
    await page.$eval("#ground", (e) => e.scrollIntoView({block: "center"}));
    await page.screenshot({path: path.join(out, "caution-1280.png")});
    const cautionPhone = await open("?surface=rough", 390, 844);
    const fits = await cautionPhone.$eval("#surfacecaution", (e) => e.getBoundingClientRect().right <= 390 && e.scrollWidth <= e.clientWidth);
    check(fits && /no published source/.test(await caution(cautionPhone)), "phone: the rough's caution fits the screen");
    await cautionPhone.$eval("#ground", (e) => e.scrollIntoView());
    await cautionPhone.screenshot({path: path.join(out, "caution-390.png")});
    await cautionPhone.close();

    // ---- units
    await open("?units=metric", 1280, 800, page);
    const metricCarry = await text(page, "#carry");
    const axis = await text(page, "#side text.axis");
    check(metricCarry === "257.0 m" && axis.includes("(m)"), `units=metric: carry ${metricCarry} (257.0 m), axis '${axis}'`);
    await page.screenshot({path: path.join(out, "metric-1280.png")});
    await open("?units=metric", 390, 844, page);
    await page.screenshot({path: path.join(out, "metric-390.png")});

    // ---- a landing plane: the numbers the native library gives, the ground drawn where the ball
    // lands, the terrain stated, kept by pins and the link, and one the ball never reaches said so
    const fiveIron = ["--speed", "140", "--vla", "12", "--spin", "5000"];
    const greenUp = "?speed=140&vla=12&spin=5000&surface=green-firm&landingHeight=30&slope=2&slopeDir=90";
    await open(greenUp, 1280, 800, page);
    const terrainShot = await page.evaluate(() => window.veldraExplorer.current().results);
    const level = await page.evaluate(async () => VeldraApi.wrapVeldra(await createVeldra()).shot({speed: 140, vla: 12, spin: 5000}).results);
    check(terrainShot.landed === 1 && terrainShot.carry_yd < level.carry_yd - 5 && Math.abs(terrainShot.landing_height_yd - 10) <= 1e-9 &&
          /30\.0 ft above the tee, 2\.0 % falling to the right/.test(await text(page, "#terrain")),
          `a green 30 ft up: carry ${terrainShot.carry_yd} (level ${level.carry_yd}), landing height ${terrainShot.landing_height_yd} yd, ` +
          `stated '${await text(page, "#terrain")}'`);
    if (/--landing-height/.test(native("shot", ["--help"]))) {
      const want = nativeShot([...fiveIron, "--surface", "green-firm", "--landing-height", "30", "--slope", "2", "--slope-direction", "90"]).result;
      check(await text(page, "#carry") === yd(want.carry_yd) && Math.abs(terrainShot.total_yd - want.total_yd) <= TOTAL_PRINT_TOLERANCE_YD,
            `the green 30 ft up: carry ${await text(page, "#carry")}, total ${terrainShot.total_yd}; native veldra shot ${want.carry_yd}, ${want.total_yd}`);
    } else {
      console.log("skipped: the page's landing plane against the command line (its shot takes no --landing-height)");
    }
    // The touchdown and rest markers sit on the landing ground as drawn; the ball is never
    // drawn under it.
    const onGround = await page.evaluate(() => {
      const svg = document.getElementById("side"), line = svg.querySelector(".landing-ground");
      if (!line) return null;
      const [x1, y1, x2, y2] = ["x1", "y1", "x2", "y2"].map((a) => Number(line.getAttribute(a)));
      const y = (x) => y1 + (y2 - y1) * (x - x1) / (x2 - x1);
      const off = (c) => Number(c.getAttribute("cy")) - y(Number(c.getAttribute("cx")));
      const points = svg.querySelector("polyline.current").getAttribute("points").split(" ").map((p) => p.split(",").map(Number));
      return {landing: off(svg.querySelector("circle.landing[data-shot=current]")), rest: off(svg.querySelector("circle.rest[data-shot=current]")),
              below: Math.max(...points.filter(([x]) => x >= x1 && x <= x2).map(([x, py]) => py - y(x)))};
    });
    check(onGround !== null && Math.abs(onGround.landing) <= GROUND_TOLERANCE_PX && Math.abs(onGround.rest) <= 3 &&
          onGround.below <= 3, `the green 30 ft up as drawn: ${JSON.stringify(onGround)} px off its ground line`);
    await page.screenshot({path: path.join(out, "terrain-1280.png")});
    await page.click("#pin");
    const terrainLink = page.url();
    const linkPins = JSON.parse(new URL(terrainLink).searchParams.get("pins"));
    const phoneTerrain = await open(terrainLink.slice(base.length), 390, 844);
    const pinTerrain = await text(phoneTerrain, "#pins td.pin-terrain");
    check(linkPins[0].landingHeight === 30 && linkPins[0].slopeDir === 90 && /30\.0 ft above/.test(pinTerrain) &&
          await phoneTerrain.evaluate(() => window.veldraExplorer.pins[0].result.results.carry_yd) === terrainShot.carry_yd,
          `the pin and the link keep the terrain: ${JSON.stringify(linkPins[0])}, the phone's pin '${pinTerrain}'`);
    await phoneTerrain.screenshot({path: path.join(out, "terrain-390.png")});
    // A link's pin from before the page had a terrain lands on level ground.
    const oldPin = encodeURIComponent(JSON.stringify([{name: "old", mode: "shot", speed: 140, vla: 12, hla: 0, spin: 5000, axis: 0, windSpeed: 0,
      windDir: 0, altitude: 0, temp: 75, humidity: 40, stimp: 10}]));
    await open(`?pins=${oldPin}`, 390, 844, phoneTerrain);
    check(await text(phoneTerrain, "#alert") === "" && await phoneTerrain.evaluate(() => window.veldraExplorer.pins[0].result.results.carry_yd) === level.carry_yd,
          `an old link's pin without terrain: alert '${await text(phoneTerrain, "#alert")}', carries the level shot's ${level.carry_yd}`);
    await open("?units=metric&landingHeight=30", 390, 844, phoneTerrain);
    check(await phoneTerrain.$eval("#landingHeight", (e) => e.value) === "9.14" && /\(m\)/.test(await text(phoneTerrain, "#landingHeight-label")),
          `metric: the landing height shows ${await phoneTerrain.$eval("#landingHeight", (e) => e.value)} under '${await text(phoneTerrain, "#landingHeight-label")}'`);
    await phoneTerrain.close();
    await open("?speed=140&vla=12&spin=5000&landingHeight=400", 1280, 800, page);
    const unreached = await page.evaluate(() => ({landed: window.veldraExplorer.current().results.landed,
      markers: document.querySelectorAll("#side circle.landing[data-shot=current]").length}));
    check(await text(page, "#carry") === "no landing" && /never reaches the landing 400\.0 ft above the tee/.test(await text(page, "#unreached")) &&
          unreached.landed === 0 && unreached.markers === 0 && await page.$eval("#pin", (e) => !e.disabled),
          `a landing 400 ft up: carry '${await text(page, "#carry")}', '${await text(page, "#unreached")}', ${JSON.stringify(unreached)}`);
    await page.screenshot({path: path.join(out, "terrain-unreached-1280.png")});

    // ---- the current shot's line never below the ground, flights behind the tee inside the view
    for (const query of ["?surface=fairway", "?speed=100&vla=30&spin=9500&surface=green-firm", "?speed=250&vla=80",
                         "?speed=120&vla=16&spin=7000&axis=20&windSpeed=30&windDir=90"]) {
      await open(query, 1280, 800, page);
      const fit = await page.evaluate(() => {
        const svg = document.getElementById("side"), ground = Number(svg.querySelector(".ground-line").getAttribute("y1"));
        const width = svg.viewBox.baseVal.width;
        const points = svg.querySelector("polyline.current").getAttribute("points").split(" ").map((p) => p.split(",").map(Number));
        return {below: Math.max(...points.map(([, y]) => y - ground)), left: Math.min(...points.map(([x]) => x)),
                right: Math.max(...points.map(([x]) => x)), width};
      });
      check(fit.below <= GROUND_TOLERANCE_PX && fit.left >= 0 && fit.right <= fit.width,
            `${query}: the line reaches ${fit.below.toFixed(2)} px below the ground, spans ${fit.left.toFixed(0)} to ${fit.right.toFixed(0)} of ${fit.width} px`);
    }

    // ---- a launch so steep it lands behind the tee says so beside its carry; a drive has no such note
    {
      const behind = [];
      for (const [query, args] of [["?speed=250&vla=80", ["--speed", "250", "--vla", "80", "--spin", "2600"]],
                                   ["?speed=100&vla=78&spin=9000&windSpeed=40", ["--speed", "100", "--vla", "78", "--spin", "9000", "--wind-speed", "40"]],
                                   ["", ["--speed", "167", "--vla", "10.9", "--spin", "2600"]]]) {
        await open(query, 390, 844, page);
        const landing = nativeShot(args).result.landing_downrange_yd;
        const note = await text(page, "#behind-tee"), carry = await text(page, "#carry"), glanced = await text(page, "#glance-carry");
        const label = await text(page, "#side text.carry-label");
        const says = landing < 0
          ? note.includes(`lands ${yd(-landing)} back`) && /behind the tee$/.test(carry) && / back$/.test(glanced) && /behind the tee$/.test(label)
          : note === "" && !/behind/.test(carry + label) && !/ back$/.test(glanced);
        behind.push({query, landing, note, carry, glanced, label});
        if (behind.length === 1) await page.screenshot({path: path.join(out, "behind-tee-390.png")});
        if (!says) check(false, `${query || "the default drive"}: lands at ${landing} yd downrange; note '${note}', carry '${carry}', glance '${glanced}', label '${label}'`);
      }
      check(behind.some((b) => b.landing < 0) && behind.some((b) => b.landing > 0),
            `carries behind the tee stated as such: ${behind.map((b) => `${b.query || "default"} ${b.landing.toFixed(2)} yd '${b.carry}'`).join("; ")}`);
    }

    // ---- pins: named, removable, compared, each with its surface; exported and read back by batch
    await page.evaluate(() => localStorage.clear());
    await open("?surface=fairway-medium", 1280, 800, page);
    for (const spin of ["2600", "3000", "3400"]) { await type(page, "spin", spin); await page.click("#pin"); }
    await page.select("#surface", "none");
    await page.click(".preset[data-row='6']");  // a club preset: one click sets the launch
    await page.click("#pin");
    let rows = await page.$$eval("#pins tbody tr", (l) => l.length);
    const lines = await page.$$eval("#side polyline.flight:not(.current)", (l) => l.length);
    check(rows === 4 && lines === 4, `four pins: ${rows} table rows, ${lines} lines`);
    await page.$eval("#pins tbody tr:nth-child(2) .pin-name", (e) => { e.value = "more spin, \"quoted\""; e.dispatchEvent(new Event("change", {bubbles: true})); });
    await page.click("#pins tbody tr:nth-child(3) .remove");
    rows = await page.$$eval("#pins tbody tr", (l) => l.length);
    const names = await page.$$eval("#pins .pin-name", (l) => l.map((e) => e.value));
    const surfacesPinned = await page.$$eval("#pins tbody tr td:nth-last-child(3)", (l) => l.map((e) => e.textContent));
    check(rows === 3 && names[1] === "more spin, \"quoted\"" && surfacesPinned.join() === "fairway-medium,fairway-medium,none",
          `after a rename and a removal: ${rows} rows named ${JSON.stringify(names)} on ${surfacesPinned}`);
    const diff = await text(page, "#pins tbody tr:nth-child(2) td:nth-child(3) small");
    check(/^[+-]\d+\.\d\d$/.test(diff), `the second pin's carry differs from the reference by ${diff}`);

    const downloads = scratchDir("download");
    const cdp = await page.target().createCDPSession();
    await cdp.send("Page.setDownloadBehavior", {behavior: "allow", downloadPath: downloads});
    await page.click("#csv");
    const exported = path.join(downloads, "pinned.csv");
    for (let i = 0; i < 50 && !fs.existsSync(exported); ++i) await new Promise((r) => setTimeout(r, 100));
    const pinsOnPage = await page.evaluate(() => window.veldraExplorer.pins.map((p) => ({carry: p.result.results.carry_yd,
      total: p.result.results.total_yd})));
    const batchRun = tryNative("batch", [exported, "--format", "jsonl", "--surface", "fairway-medium"]);
    const batch = batchRun.error ? [] : batchRun.out.trim().split("\n").map((l) => JSON.parse(l));
    const carriesAgree = batch.length === pinsOnPage.length &&
      batch.every((b, i) => Math.abs(b.result.carry_yd - pinsOnPage[i].carry) <= READ_BACK_TOLERANCE_YD);
    const totalsAgree = carriesAgree && pinsOnPage.every((p, i) => p.total === null || Math.abs(batch[i].result.total_yd - p.total) <= TOTAL_PRINT_TOLERANCE_YD);
    check(carriesAgree && totalsAgree && batch[1].label === "more spin, \"quoted\"",
          `veldra batch reads the export back${batchRun.error ? " (" + batchRun.error + ")" : ""}: carries ${batch.map((b) => b.result.carry_yd)} against ${pinsOnPage.map((p) => p.carry)}, ` +
          `totals ${batch.map((b) => b.result.total_yd)} against ${pinsOnPage.map((p) => p.total)}`);
    // compare takes the page's results as the measured values: nothing between them.
    const compareRun = tryNative("compare", [exported, "--format", "json", "--surface", "fairway-medium"]);
    const compared = compareRun.error ? {} : JSON.parse(compareRun.out);
    check(compared.carry_rmse_yd <= READ_BACK_TOLERANCE_YD && compared.total_rmse_yd <= TOTAL_PRINT_TOLERANCE_YD && compared.total_compared === 2,
          `veldra compare of the export${compareRun.error ? " (" + compareRun.error + ")" : ""}: carry RMSE ${compared.carry_rmse_yd} yd, total RMSE ${compared.total_rmse_yd} yd over ${compared.total_compared}`);
    // Wider than its column at 1280 px, the table scrolls sideways with the names in view.
    const named = async (where) => page.$eval("#pins", (t, where) => {
      t.parentElement.scrollLeft = where === "end" ? t.parentElement.scrollWidth : 0;
      const box = t.parentElement.getBoundingClientRect(), name = t.querySelector("tbody tr .pin-name").getBoundingClientRect();
      return {visible: name.left >= box.left - 0.5 && name.right <= box.right + 0.5, name: name.left, box: box.left};
    }, where);
    const atEnd = await named("end"), atStart = await named("start");
    check(atEnd.visible && atStart.visible, `the pins' names stay in view scrolled sideways: ${JSON.stringify([atStart, atEnd])}`);
    await page.screenshot({path: path.join(out, "surface-pins-1280.png"), fullPage: true});
    const link = page.url();

    // ---- measured shots imported as pins beside the model
    const measured = path.join(downloads, "measured.csv");
    // lateral_yd: the name the page's CSV gave the landing lateral before it took the core's.
    fs.writeFileSync(measured, "label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,lateral_yd\n7-iron,120,16.3,0,7097,0,172,-3.5\nbad,120,16.3,0,99999,0,170,0\n");
    await (await page.$("#shotfile")).uploadFile(measured);
    await page.waitForFunction(() => document.getElementById("importstatus").textContent !== "", {timeout: 5000});
    const status = await text(page, "#importstatus");
    const markers = await page.$$eval("#side path.measured", (l) => l.length);
    const imported = await page.evaluate(() => window.veldraExplorer.pins[3].measured);
    check(/1 measured shot/.test(status) && /measured\.csv:3: /.test(status) && markers === 1 && imported.landing_lateral_yd === -3.5,
          `import: '${status}', ${markers} measured marker, measured ${JSON.stringify(imported)}`);

    // ---- the exports name every result as the core does; the JSON Lines read back as the same pins
    await page.click("#json");
    const jsonPath = path.join(downloads, "pinned.jsonl");
    for (let i = 0; i < 50 && !fs.existsSync(jsonPath); ++i) await new Promise((r) => setTimeout(r, 100));
    const core = await page.evaluate(async () => {
      const fresh = VeldraApi.wrapVeldra(await createVeldra());
      return {results: fresh.RESULTS.map((f) => f.name), inputs: fresh.RANGES.map((r) => r.name)};
    });
    const jsonRows = fs.readFileSync(jsonPath, "utf8").trim().split("\n").map((l) => JSON.parse(l));
    const strangeKeys = jsonRows.flatMap((r) => Object.keys(r.results).filter((k) => !core.results.includes(k)));
    const csvHeader = fs.readFileSync(exported, "utf8").split("\n").find((l) => !l.startsWith("#")).split(",");
    const strangeColumns = csvHeader.filter((c) => c !== "label" && !core.results.includes(c) && !core.inputs.includes(c));
    // The command line names its results by the same list: one name per quantity in both tools.
    const nativeNames = Object.keys(nativeShot(["--speed", "167", "--vla", "10.9", "--spin", "2600"]).result).sort();
    check(jsonRows.length === 4 && jsonRows.every((r) => Object.keys(r.results).length === core.results.length) &&
          strangeKeys.length === 0 && strangeColumns.length === 0 && JSON.stringify(nativeNames) === JSON.stringify([...core.results].sort()),
          `the exports use the core's names: ${jsonRows.length} JSON lines of ${core.results.length} results, ` +
          `other keys ${JSON.stringify(strangeKeys)}, other CSV columns ${JSON.stringify(strangeColumns)}; ` +
          `veldra shot's results ${nativeNames}`);
    const before = await page.evaluate(() => window.veldraExplorer.pins.map((p) => ({carry: p.result.results.carry_yd, measured: p.measured})));
    // A line as the page wrote it before its keys were the core's: measured lateral_yd.
    const old = {label: "old", input: {...jsonRows[3].input}, table: "built-in", summary: {carry_yd: 1}, metrics: {descent_angle_deg: 1},
                 measured: {carry_yd: 171, lateral_yd: 2.5}};
    fs.appendFileSync(jsonPath, JSON.stringify(old) + "\n");
    await page.$eval("#importstatus", (e) => { e.textContent = ""; });
    await (await page.$("#shotfile")).uploadFile(jsonPath);
    await page.waitForFunction(() => document.getElementById("importstatus").textContent !== "", {timeout: 5000});
    const after = await page.evaluate(() => window.veldraExplorer.pins.map((p) => ({carry: p.result.results.carry_yd, measured: p.measured})));
    const oldMeasured = JSON.stringify({carry_yd: 171, landing_lateral_yd: 2.5});
    check(after.length === 9 && JSON.stringify(after.slice(4, 8)) === JSON.stringify(before) && JSON.stringify(after[8].measured) === oldMeasured,
          `JSON Lines import: '${await text(page, "#importstatus")}', ${after.length} pins, read back ${JSON.stringify(after.slice(4))} ` +
          `against ${JSON.stringify(before)} and an old line's ${oldMeasured}`);

    // ---- tables: a loaded one as the native --table computes; a rejected one leaves no name behind
    const table = path.join(out, "scaled-table.csv");
    const builtin = native("table", []).split("\n");
    fs.writeFileSync(table, [builtin[0], ...builtin.slice(1).filter((l) => l).map((l) => {
      const cells = l.split(",");
      return [cells[0], ...cells.slice(1).map((x) => String(Number(x) * 1.01))].join(",");
    })].join("\n") + "\n");
    await open("?spin=3400", 1280, 800, page);
    await (await page.$("#tablefile")).uploadFile(table);
    await page.waitForSelector("#carry-loaded", {timeout: 5000});
    const withTable = yd(nativeShot(["--speed", "167", "--vla", "10.9", "--spin", "3400", "--table", table]).result.carry_yd);
    check(await text(page, "#carry") === withTable && await text(page, "#carry-builtin") === spin3400,
          `with the loaded table: ${await text(page, "#carry")} (native ${withTable}), built-in ${await text(page, "#carry-builtin")}`);
    const broken = path.join(out, "broken-table.csv");
    fs.writeFileSync(broken, "speed_mph,0,1000\n0,1,1\n");
    await (await page.$("#tablefile")).uploadFile(broken);
    await page.waitForFunction(() => document.getElementById("tablestatus").className === "error", {timeout: 5000});
    const picker = await page.$eval("#tablefile", (e) => e.files.length);
    const refusal = await text(page, "#tablestatus");
    check(picker === 0 && /line 1, column \d+/.test(refusal) && await text(page, "#carry") === spin3400,
          `a rejected table: '${refusal}', the picker holds ${picker} files, carry ${await text(page, "#carry")}`);

    // ---- copy link: copied on this secure origin and said so
    await browser.defaultBrowserContext().overridePermissions(base, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    await page.click("#link");
    await page.waitForFunction(() => document.getElementById("linkstatus").textContent !== "", {timeout: 5000});
    const clip = await page.evaluate(() => navigator.clipboard.readText());
    check(/copied/i.test(await text(page, "#linkstatus")) && clip === page.url(), `copy link: '${await text(page, "#linkstatus")}'`);

    // On plain http from another address the browser gives no clipboard: the page says why and
    // offers the link to copy by hand.
    const lan = Object.values(os.networkInterfaces()).flat().find((a) => a.family === "IPv4" && !a.internal);
    if (lan) {
      const insecurePort = await freePort();
      const insecure = spawn("python3", ["-m", "http.server", String(insecurePort), "--bind", lan.address, "--directory", site], {stdio: "ignore"});
      await new Promise((r) => setTimeout(r, 700));
      try {
        const plain = await browser.newPage();
        await plain.goto(`http://${lan.address}:${insecurePort}/?spin=3000`);
        await plain.waitForSelector("body[data-ready='1']", {timeout: 20000});
        await plain.click("#link");
        const said = await text(plain, "#linkstatus");
        const offered = await plain.$eval("#linktext", (e) => e.value).catch(() => "");
        check(/Not copied: .*plain http/.test(said) && offered === plain.url(), `copy link on plain http: '${said.slice(0, 70)}...'`);
        await plain.close();
      } finally { insecure.kill(); }
    } else {
      console.log("skipped: copy link on plain http (no address other than loopback)");
    }

    // ---- the phone: the link reproduces the pins; carry above the fold; 44 px targets; nothing wider than the screen
    const phone = await open(link.slice(base.length), 390, 844);
    const phoneRows = await phone.$$eval("#pins tbody tr", (l) => l.length);
    const layout = await phone.evaluate((target) => {
      const carry = document.getElementById("carry").getBoundingClientRect();
      const side = document.getElementById("side").getBoundingClientRect();
      const small = [...document.querySelectorAll("button, select, input[type=text], input[type=range], label.button, label.check")]
        .filter((e) => e.offsetParent !== null && !e.closest(".scroll"))
        .map((e) => [e.id || e.className || e.tagName, e.getBoundingClientRect().height])
        .filter(([, h]) => h < target);
      return {carryBottom: carry.bottom, sideTop: side.top, small, scrollWidth: document.documentElement.scrollWidth};
    }, TOUCH_TARGET_PX);
    check(phoneRows === 3, `the link gives the phone ${phoneRows} pins`);
    check(layout.carryBottom < 844 && layout.sideTop < 844, `phone: carry ends at ${layout.carryBottom.toFixed(0)} px, the side view starts at ${layout.sideTop.toFixed(0)} px (fold 844)`);
    check(layout.small.length === 0, `phone: touch targets under ${TOUCH_TARGET_PX} px: ${JSON.stringify(layout.small)}`);
    check(layout.scrollWidth <= 390, `phone: the page is ${layout.scrollWidth} px wide (390)`);
    await phone.screenshot({path: path.join(out, "surface-pins-390.png"), fullPage: true});
    await open("", 390, 844, phone);
    await phone.screenshot({path: path.join(out, "default-390.png")});
    // Rotation or a resize redraws the views at their new width.
    await phone.setViewport({width: 844, height: 390});
    await phone.waitForFunction(() => Math.abs(document.getElementById("side").viewBox.baseVal.width - document.getElementById("side").clientWidth) < 1, {timeout: 5000})
      .then(() => check(true, "a rotated phone redraws the side view at its new width"), () => check(false, "the side view was not redrawn after rotation"));

    // ---- what a golfer sees first: a fairway under the shot, so a total, roll and rest
    await open("", 1280, 800, page);
    const firstTotal = yd(nativeShot(["--speed", "167", "--vla", "10.9", "--spin", "2600", "--surface", "fairway"]).result.total_yd);
    check(await text(page, "#total") === firstTotal && await page.$$eval("#side circle.rest[data-shot=current]", (l) => l.length) === 1 &&
          await text(page, "#glance-total") === firstTotal,
          `first load: total ${await text(page, "#total")} (native on the fairway ${firstTotal}), glance ${await text(page, "#glance-total")}`);
    const surfaceNames = await page.$$eval("#surface option", (l) => Object.fromEntries(l.map((o) => [o.value, o.textContent])));
    check(/fairway-medium/.test(surfaceNames.fairway) && /green-firm/.test(surfaceNames.green) && surfaceNames.rough === "rough",
          `the surfaces the core keeps as others say which: ${JSON.stringify(surfaceNames)}`);

    // ---- the views never lie: "to scale" only where a yard is as long on both axes (measured
    // from the tick marks drawn), else the ratio said; the touchdown and the rest marked where
    // the core puts them
    const views = async (p) => p.evaluate(() => {
      const out = {};
      for (const id of ["side", "top"]) {
        const svg = document.getElementById(id);
        const ticks = [...svg.querySelectorAll("text.tick")];
        const value = (t) => { const m = /^(-?[\d.]+)( [LR])?$/.exec(t.textContent); const v = Number(m[1]); return m[2] === " R" ? -v : v; };
        const xs = ticks.filter((t) => t.getAttribute("text-anchor") === "middle").map((t) => [value(t), Number(t.getAttribute("x"))]);
        const ys = ticks.filter((t) => t.getAttribute("text-anchor") === "end").map((t) => [value(t), Number(t.getAttribute("y")) - 3.5]);
        const fit = (pts) => { const [a, b] = [pts[0], pts[pts.length - 1]]; const k = (b[1] - a[1]) / (b[0] - a[0]); return {k, at: (px) => a[0] + (px - a[1]) / k}; };
        const fx = fit(xs), fy = fit(ys);
        const marker = (cls) => { const c = svg.querySelector(`circle.${cls}[data-shot=current]`);
          return c ? {x: fx.at(Number(c.getAttribute("cx"))), y: fy.at(Number(c.getAttribute("cy")))} : null; };
        out[id] = {ratio: Math.abs(fy.k) / Math.abs(fx.k), title: svg.querySelector("text.y-title").textContent, landing: marker("landing"), rest: marker("rest")};
      }
      return out;
    });
    const SCALE_TOLERANCE = 0.02;  // equal scales, as the page says "to scale"
    const STATED_RATIO_TOLERANCE = 0.05;  // the ratio said has two figures
    const MARKER_TOLERANCE_YD = 0.5;
    const lying = [];
    for (const [what, query] of [["a slice in a crosswind", "?speed=120&vla=16&spin=7000&axis=20&windSpeed=30&windDir=90"],
                                 ["a 10 deg push", "?hla=10"], ["an 80 deg launch", "?speed=250&vla=80"], ["a 60 mph lob", "?speed=60&vla=45&spin=6000"]]) {
      for (const [w, h] of [[1280, 800], [390, 844]]) {
        await open(query, w, h, page);
        const v = await views(page), r = await page.evaluate(() => window.veldraExplorer.current().results);
        for (const [id, view] of Object.entries(v)) {
          const stated = /×([\d.]+)/.exec(view.title);
          const equal = Math.abs(view.ratio - 1) <= SCALE_TOLERANCE;
          if (/to scale/.test(view.title) ? !equal : !stated || Math.abs(Number(stated[1]) / view.ratio - 1) > STATED_RATIO_TOLERANCE) {
            lying.push(`${what} at ${w}: ${id} says '${view.title}', measured ratio ${view.ratio.toFixed(3)}`);
          }
          const across = id === "side" ? r.landing_height_yd : -r.landing_lateral_yd;
          const restAcross = id === "side" ? r.rest_height_yd : -r.rest_lateral_yd;
          const off = (m, x, y) => (m ? Math.hypot(m.x - x, m.y - y) : Infinity);
          const dl = off(view.landing, r.landing_downrange_yd, across), dr = off(view.rest, r.rest_downrange_yd, restAcross);
          if (!(dl <= MARKER_TOLERANCE_YD) || !(dr <= MARKER_TOLERANCE_YD)) {
            lying.push(`${what} at ${w}: ${id} landing marker ${dl.toFixed(2)} yd, rest marker ${dr.toFixed(2)} yd from the core's`);
          }
        }
        if (w === 1280 && what.startsWith("a slice")) await page.screenshot({path: path.join(out, "slice-1280.png")});
        if (w === 390 && what.startsWith("an 80")) await page.screenshot({path: path.join(out, "vertical-390.png")});
      }
    }
    check(lying.length === 0, `the views' scales and markers are what they say${lying.length ? ": " + lying.join("; ") : ""}`);
    const labelsInside = await page.evaluate(() => {
      const svg = document.getElementById("side"), box = svg.getBoundingClientRect();
      const l = [...svg.querySelectorAll("text.marker-label")].map((t) => t.getBoundingClientRect());
      const overlap = l.some((a, i) => l.some((b, k) => k > i && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom));
      return {inside: l.every((a) => a.left >= box.left && a.right <= box.right && a.top >= box.top && a.bottom <= box.bottom), overlap, count: l.length};
    });
    check(labelsInside.count === 2 && labelsInside.inside && !labelsInside.overlap, `the carry and total labels inside the side view, apart: ${JSON.stringify(labelsInside)}`);
    // No text of any chart runs past its edge on a phone, for a shot with every view busy.
    await open("?speed=120&vla=16&spin=7000&axis=20&windSpeed=30&windDir=90&spread=wide&bag=1", 390, 844, page);
    const clipped = await page.evaluate(() => ["side", "top", "behind", "gapping"].flatMap((id) => {
      const svg = document.getElementById(id), box = svg.getBoundingClientRect();
      return [...svg.querySelectorAll("text")].filter((t) => { const r = t.getBoundingClientRect();
        return r.left < box.left - 1 || r.right > box.right + 1 || r.top < box.top - 1 || r.bottom > box.bottom + 1; }).map((t) => `${id}: '${t.textContent}'`);
    }));
    check(clipped.length === 0, `phone: no chart text past its edge${clipped.length ? ": " + clipped.join("; ") : ""}`);

    // ---- the shot's shape in a golfer's words, and the wind's arrow the way it blows
    const shapes = [];
    for (const [query, want] of [["?hla=0", "straight"], ["?hla=10", "push"], ["?hla=-6", "pull"], ["?axis=5", "fade"], ["?axis=-5", "draw"],
                                 ["?axis=25", "slice"], ["?axis=-25", "hook"], ["?hla=4&axis=-5", "push-draw"]]) {
      await open(query, 1280, 800, page);
      const got = await text(page, "#shape");
      if (got !== want) shapes.push(`${query}: '${got}', not '${want}'`);
    }
    check(shapes.length === 0, `shot shapes named${shapes.length ? ": " + shapes.join("; ") : ""}`);
    const arrows = {};
    for (const [dir, blows] of [["90", "down"], ["270", "up"], ["0", "left"], ["180", "right"]]) {
      await open(`?windSpeed=20&windDir=${dir}`, 1280, 800, page);
      arrows[dir] = await page.evaluate(() => {
        const line = document.querySelector("#top g.wind line"), tip = document.querySelector("#top g.wind polygon");
        if (!line) return "none";
        const [x1, y1, x2, y2] = ["x1", "y1", "x2", "y2"].map((a) => Number(line.getAttribute(a)));
        const [dx, dy] = [x2 - x1, y2 - y1];
        return Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? "right" : "left") : (dy > 0 ? "down" : "up");
      });
      arrows[dir] = arrows[dir] === blows ? "ok" : `${arrows[dir]} (want ${blows})`;
    }
    await open("", 1280, 800, page);
    const calm = await page.$$eval("#top g.wind", (l) => l.length);
    check(Object.values(arrows).every((a) => a === "ok") && calm === 0,
          `the wind arrow blows from where the wind comes from: ${JSON.stringify(arrows)}; ${calm} arrows in still air`);

    // ---- down the line: the core's path at 30 frames a second, the ball replayed along it, or
    // put at rest at once for a reader who asks for reduced motion
    const FRAME_RATE = 30;
    const behind = async (p) => p.evaluate(() => {
      const ball = document.querySelector("#behind circle.behind-ball"), path = document.querySelector("#behind polyline.behind-path");
      const last = path.getAttribute("points").split(" ").pop().split(",").map(Number);
      return {ball: ball && [Number(ball.getAttribute("cx")), Number(ball.getAttribute("cy"))], last, mid: document.getElementById("behind").viewBox.baseVal.width / 2};
    });
    await open("?hla=4&axis=8", 1280, 800, page);
    const framed = await page.evaluate(() => ({n: window.veldraExplorer.frames().length, end: window.veldraExplorer.current().results.time_to_rest_s}));
    const atRest = await behind(page);
    await page.click("#play");
    await new Promise((r) => setTimeout(r, 400));
    const early = await behind(page);
    await page.waitForFunction(() => { const b = document.querySelector("#behind circle.behind-ball"), pts = document.querySelector("#behind polyline.behind-path").getAttribute("points").split(" ");
      return b && pts[pts.length - 1] === b.getAttribute("cx") + "," + b.getAttribute("cy"); }, {timeout: 20000}).catch(() => {});
    const ended = await behind(page);
    const reduced = await browser.newPage();
    await reduced.emulateMediaFeatures([{name: "prefers-reduced-motion", value: "reduce"}]);
    await open("?hla=-4&axis=-8", 1280, 800, reduced);
    await reduced.click("#play");
    const still = await behind(reduced);
    const reducedSaid = await text(reduced, "#playstatus");
    await reduced.close();
    await page.bringToFront();  // a tab left in the background draws no frames
    const same = (a, b) => a && b && Math.hypot(a[0] - b[0], a[1] - b[1]) < 0.2;
    check(Math.abs(framed.n - (framed.end * FRAME_RATE + 1)) <= 1 && same(atRest.ball, atRest.last) && !same(early.ball, early.last) &&
          same(ended.ball, ended.last) && atRest.last[0] > atRest.mid && still.last[0] < still.mid && same(still.ball, still.last) && /at rest/.test(reducedSaid),
          `down the line: ${framed.n} frames for ${framed.end.toFixed(2)} s to rest; the ball at rest ${JSON.stringify(atRest.ball)}, ` +
          `0.4 s into the replay ${JSON.stringify(early.ball)}, at its end ${JSON.stringify(ended.ball)}; a push-fade rests right of the middle (${atRest.last[0].toFixed(0)} > ${atRest.mid}), ` +
          `a pull-draw left (${still.last[0].toFixed(0)}); reduced motion: '${reducedSaid}'`);

    // ---- a dispersion: 200 shots flown together around this one, the 1 and 2 sigma ellipses
    // holding about the 39 % and 86 % of their landings that a normal spread puts there
    const ONE_SIGMA = [0.30, 0.49], TWO_SIGMA = [0.80, 0.93];
    await open("?spread=wide&surface=none", 1280, 800, page);
    const spreadShown = await page.evaluate(() => {
      const inside = (poly, [x, y]) => { let c = false; for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
        const [xi, yi] = poly[i], [xj, yj] = poly[j]; if ((yi > y) !== (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) c = !c; } return c; };
      const dots = [...document.querySelector("#top path.cloud-dots").getAttribute("d").matchAll(/M([-\d.]+),([-\d.]+)/g)].map((m) => [Number(m[1]), Number(m[2])]);
      const rings = [1, 2].map((k) => document.querySelector(`#top polygon.sigma[data-sigma="${k}"]`).getAttribute("points").split(" ").map((p) => p.split(",").map(Number)));
      // The summary's spread is the standard deviation of the landings the core gave.
      const landed = window.veldraExplorer.dispersion().points;
      const sd = (k) => { const m = landed.reduce((a, p) => a + p[k], 0) / landed.length;
        return Math.sqrt(landed.reduce((a, p) => a + (p[k] - m) ** 2, 0) / (landed.length - 1)); };
      return {dots: dots.length, shares: rings.map((r) => dots.filter((d) => inside(r, d)).length / dots.length),
              said: document.getElementById("spread-numbers").textContent, sdCarry: sd("x"), sdLateral: sd("z")};
    });
    // Two decimals of a yard, as the page prints distances.
    const SPREAD_PRINTED_YD = 0.005 + 1e-9;
    const [, saidCarry, saidLateral] = (spreadShown.said.match(/carry ±([\d.]+) yd, lateral ±([\d.]+) yd/) || []).map(Number);
    check(Math.abs(saidCarry - spreadShown.sdCarry) <= SPREAD_PRINTED_YD && Math.abs(saidLateral - spreadShown.sdLateral) <= SPREAD_PRINTED_YD,
          `the dispersion's numbers: '${spreadShown.said}' against carry sd ${spreadShown.sdCarry.toFixed(4)} yd, lateral sd ${spreadShown.sdLateral.toFixed(4)} yd`);
    await open("?surface=none", 1280, 800, page);
    const noCloud = await page.$$eval("#top .cloud-dots, #top .sigma", (l) => l.length);
    const spreadHidden = await page.$eval("#spread-numbers", (e) => e.hidden);
    check(spreadShown.dots === 200 && spreadShown.shares[0] >= ONE_SIGMA[0] && spreadShown.shares[0] <= ONE_SIGMA[1] &&
          spreadShown.shares[1] >= TWO_SIGMA[0] && spreadShown.shares[1] <= TWO_SIGMA[1] && noCloud === 0 && spreadHidden,
          `a wide dispersion: ${spreadShown.dots} landings, ${spreadShown.shares.map((x) => (100 * x).toFixed(0) + " %").join(" and ")} inside the 1 and 2 sigma ellipses; ` +
          `${noCloud} marks without one, its numbers ${spreadHidden ? "hidden" : "still shown"}`);

    // ---- presets set the launch only; the bag and the gapping chart fly in the page's conditions
    await open("?altitude=5000&temp=50", 1280, 800, page);
    await page.click(".preset[data-row='0']");
    const driver = await page.evaluate(() => window.veldraExplorer.bag().rows[0].input);
    const high = nativeShot(["--speed", String(driver.speed), "--vla", String(driver.vla), "--spin", String(driver.spin),
                             "--altitude", "5000", "--temp", "50"]).result.carry_yd;
    const kept = await page.evaluate(() => [document.getElementById("altitude").value, document.getElementById("temp").value]);
    const bagHigh = await page.evaluate(() => window.veldraExplorer.bag().shots[0].r.results.carry_yd);
    const bar = await page.$eval("#gapping text.bar-value", (e) => e.textContent);
    check(kept.join() === "5000,50" && await text(page, "#carry") === yd(high) && Math.abs(bagHigh - high) <= READ_BACK_TOLERANCE_YD &&
          bar === high.toFixed(0),
          `the Driver preset at 5000 ft and 50 F keeps ${kept}: carry ${await text(page, "#carry")}, the bag's ${bagHigh}, the chart's bar ${bar} (native ${high})`);

    // ---- typing as a golfer types: a decimal comma, a sign on its own, a number digit by digit
    await open("", 1280, 800, page);
    await type(page, "vla", "12,5");
    const comma = await page.evaluate(() => window.veldraExplorer.current().launch.vla_deg);
    check(comma === 12.5 && await text(page, "#alert") === "", `'12,5' is read as ${comma}, alert '${await text(page, "#alert")}'`);
    const carryBefore = await text(page, "#carry");
    await page.$eval("#hla", (e) => { e.value = "-"; e.dispatchEvent(new Event("input")); });
    await new Promise((r) => setTimeout(r, 500));
    check(await text(page, "#alert") === "" && await text(page, "#carry") === carryBefore && await page.$$eval("#side polyline.current", (l) => l.length) === 1,
          `a '-' being typed: alert '${await text(page, "#alert")}', carry ${await text(page, "#carry")} stays, the line stays`);
    await type(page, "hla", "0");
    await page.click("#speed", {clickCount: 3});
    const computedBefore = await page.evaluate(() => window.veldraExplorer.computations());
    await page.keyboard.type("145", {delay: 40});
    await new Promise((r) => setTimeout(r, 700));
    const typed = await page.evaluate((n) => ({n: window.veldraExplorer.computations() - n, speed: window.veldraExplorer.current().launch.ball_speed_mph}), computedBefore);
    check(typed.n === 1 && typed.speed === 145, `145 typed digit by digit flies once, at ${typed.speed} mph (${typed.n} computations)`);

    // ---- the keyboard: Tab starts at the inputs; the file picker's focus shows; a disabled button looks it
    await open("", 1280, 800, page);
    await page.keyboard.press("Tab");
    const firstFocus = await page.evaluate(() => [document.activeElement.id, !!document.activeElement.closest("#controls")]);
    let tabs = 0;
    while (tabs++ < 120 && await page.evaluate(() => document.activeElement.id) !== "shotfile") await page.keyboard.press("Tab");
    const ring = await page.$eval("label[for=shotfile]", (e) => getComputedStyle(e).outlineStyle + " " + getComputedStyle(e).outlineWidth);
    check(firstFocus[1] && tabs < 120 && !/^none/.test(ring), `Tab starts at #${firstFocus[0]} in the controls; the import's focus ring '${ring}' after ${tabs} tabs`);
    await open("?speed=abc", 1280, 800, page);
    const look = await page.$eval("#pin", (e) => [e.disabled, Number(getComputedStyle(e).opacity)]);
    check(look[0] && look[1] < 0.6, `a disabled 'Pin this shot' is drawn faint: ${look}`);

    // ---- pins: the reference stays its shot, a mouse shot is named by its club, an export says it is done
    await page.evaluate(() => localStorage.clear());
    await open("?surface=none", 1280, 800, page);
    await page.click("#csv");
    const nothing = await text(page, "#linkstatus");
    for (const spin of ["2600", "3000", "3400"]) { await type(page, "spin", spin); await page.click("#pin"); }
    await page.click("#pins tbody tr:nth-child(3) input[name=reference]");
    await page.click("#pins tbody tr:nth-child(1) .remove");
    const refName = await page.$eval("#pins input[name=reference]:checked", (e) => e.closest("tr").querySelector(".pin-name").value);
    await page.click("#csv");
    const done = await text(page, "#linkstatus");
    check(refName === "pin 3" && /Nothing/.test(nothing) && !/Nothing/.test(done) && /exported/.test(done),
          `removing a pin above the reference keeps it on '${refName}'; export says '${nothing}' then '${done}'`);
    await page.click(".preset[data-row='12']").catch(() => page.click(".preset:last-child"));
    await page.click("input[name=mode][value=mouse]");
    await page.select("#club", "0");
    await page.click("#pin");
    const mouseName = await page.$eval("#pins tbody tr:last-child .pin-name", (e) => e.value);
    check(mouseName === await page.evaluate(() => window.veldraExplorer.current().mouse.club), `a mouse shot pinned after a preset is named '${mouseName}'`);

    // ---- the phone: carry, total and apex stay in view while an input is edited, upright and on its side
    for (const [w, h] of [[390, 844], [844, 390]]) {
      const p = await open("", w, h);
      await p.focus("#speed");
      await p.keyboard.press("End");
      await p.keyboard.press("Backspace");
      await p.keyboard.press("Backspace");
      await p.keyboard.type("50");
      await p.keyboard.press("Tab");
      const seen = await p.evaluate((vh) => {
        const g = document.getElementById("glance-carry").getBoundingClientRect(), f = document.getElementById("speed").getBoundingClientRect();
        const bar = document.getElementById("glance").getBoundingClientRect();
        return {carry: document.getElementById("glance-carry").textContent, inView: g.top >= 0 && g.bottom <= vh && g.height > 0,
                speedTop: f.top, barBottom: bar.bottom, scrolled: window.scrollY};
      }, h);
      const want = yd(nativeShot(["--speed", "150", "--vla", "10.9", "--spin", "2600"]).result.carry_yd);
      // The field scrolled to is then the hla one, below the ball speed: the line stays over it.
      await p.focus("#speed");
      const focused = await p.evaluate((vh) => {
        const g = document.getElementById("glance-carry").getBoundingClientRect(), f = document.getElementById("speed").getBoundingClientRect();
        return {inView: g.top >= 0 && g.bottom <= vh, fieldVisible: f.top >= document.getElementById("glance").getBoundingClientRect().bottom - 1 && f.bottom <= vh};
      }, h);
      check(seen.inView && seen.carry === want && seen.scrolled > 0 && focused.inView && focused.fieldVisible,
            `${w}x${h}: with the ball speed being edited (page scrolled ${seen.scrolled} px) the carry ${seen.carry} (native ${want}) is in view, ` +
            `the field below the line: ${JSON.stringify(focused)}`);
      await p.screenshot({path: path.join(out, `editing-${w}x${h}.png`)});
      await p.close();
    }

    // ---- sessions that stay: pins and imported shots kept over three visits; the page's CSV
    // read back as the pins it wrote, surface and all, none of them turned into a measurement
    {
      const context = await browser.createIncognitoBrowserContext();
      const visit = async () => {
        const p = await context.newPage();
        p.on("pageerror", (e) => errors.push(String(e)));
        await p.setViewport({width: 1280, height: 800});
        await p.goto(base);
        await p.waitForSelector("body[data-ready='1']", {timeout: 20000});
        return p;
      };
      const state = (p) => p.evaluate(() => window.veldraExplorer.pins.map((x) => ({name: x.name, surface: x.input.surface,
        carry: x.result.results.carry_yd, total: x.result.results.total_yd, measured: x.measured})));
      let p = await visit();
      await type(p, "spin", "3000");
      await p.click("#pin");
      await p.select("#surface", "green");
      await p.click(".preset[data-row='12']").catch(() => p.click(".preset:last-child"));
      await p.click("#pin");
      const sessionCsv = path.join(scratchDir("session"), "measured.csv");
      fs.writeFileSync(sessionCsv, "label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd\nmy 7,120,16.3,0,7097,0,171.5\n");
      await (await p.$("#shotfile")).uploadFile(sessionCsv);
      await p.waitForFunction(() => document.getElementById("importstatus").textContent !== "", {timeout: 5000});
      const first = await state(p);
      await p.close();
      const visits = [];
      for (let i = 0; i < 3; ++i) {
        p = await visit();
        visits.push(await state(p));
        if (i < 2) await p.close();
      }
      check(first.length === 3 && first[2].measured && first[2].measured.carry_yd === 171.5 &&
            visits.every((v) => JSON.stringify(v) === JSON.stringify(first)),
            `three visits find the pins: ${JSON.stringify(first.map((x) => x.name))} then ${visits.map((v) => v.length).join(", ")} pins, alike: ` +
            `${visits.map((v) => JSON.stringify(v) === JSON.stringify(first))}`);
      // The page's CSV back in: the same pins again, surfaces kept, no measurement made up.
      const downloadsS = scratchDir("session-download");
      const cdpS = await p.target().createCDPSession();
      await cdpS.send("Page.setDownloadBehavior", {behavior: "allow", downloadPath: downloadsS});
      await p.click("#csv");
      const csvS = path.join(downloadsS, "pinned.csv");
      for (let i = 0; i < 50 && !fs.existsSync(csvS); ++i) await new Promise((r) => setTimeout(r, 100));
      await p.click("#clear");
      await p.$eval("#importstatus", (e) => { e.textContent = ""; });
      await (await p.$("#shotfile")).uploadFile(csvS);
      await p.waitForFunction(() => document.getElementById("importstatus").textContent !== "", {timeout: 5000});
      const back = await state(p);
      const sameTotals = back.length === first.length && back.every((b, i) => b.name === first[i].name && b.surface === first[i].surface &&
        JSON.stringify(b.measured) === JSON.stringify(first[i].measured) && Math.abs(b.carry - first[i].carry) <= READ_BACK_TOLERANCE_YD &&
        (first[i].total === null ? b.total === null : Math.abs(b.total - first[i].total) <= READ_BACK_TOLERANCE_YD));
      check(sameTotals, `the page's CSV read back: '${await text(p, "#importstatus")}', ${JSON.stringify(back)} against ${JSON.stringify(first)}`);
      await p.close();
      await context.close();
    }

    // ---- installable and offline: a manifest, a service worker, and the page from its cache
    // with the server stopped
    {
      const offlinePort = await freePort();
      const offlineServer = spawn("python3", ["-m", "http.server", String(offlinePort), "--bind", "127.0.0.1", "--directory", site], {stdio: "ignore"});
      await new Promise((r) => setTimeout(r, 700));
      const p = await browser.newPage();
      let offline = {};
      try {
        await p.goto(`http://127.0.0.1:${offlinePort}/?spin=3400`);
        await p.waitForSelector("body[data-ready='1']", {timeout: 20000});
        const manifest = await p.evaluate(async () => {
          const m = await (await fetch(document.querySelector("link[rel=manifest]").href)).json();
          return {name: m.name, display: m.display, start: m.start_url, icons: m.icons.map((i) => i.sizes)};
        });
        await p.evaluate(() => navigator.serviceWorker.ready);
        await p.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 10000});
        offlineServer.kill();
        await new Promise((r) => setTimeout(r, 300));
        await p.reload();
        await p.waitForSelector("body[data-ready='1']", {timeout: 20000});
        offline = {manifest, carry: await text(p, "#carry"), gapping: await p.$$eval("#gapping rect.model", (l) => l.length)};
      } catch (e) {
        offline.error = e.message;
      } finally { offlineServer.kill(); await p.close(); }
      check(offline.manifest && offline.manifest.display === "standalone" && offline.manifest.icons.includes("512x512") &&
            offline.carry === spin3400 && offline.gapping > 0,
            `installable and offline: ${JSON.stringify(offline)} (carry ${spin3400} wanted)`);
    }

    // ---- the dark theme follows the screen's preference; axe finds nothing in either theme
    const axeSource = require.resolve(path.resolve(__dirname, "../../web/node_modules/axe-core/axe.min.js"));
    const axeFindings = async (p) => {
      await p.addScriptTag({path: axeSource});
      return p.evaluate(async () => (await axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ")}`));
    };
    for (const [scheme, w, h] of [["light", 1280, 800], ["dark", 1280, 800], ["light", 390, 844], ["dark", 390, 844], ["light", 1920, 1080]]) {
      const p = await browser.newPage();
      await p.emulateMediaFeatures([{name: "prefers-color-scheme", value: scheme}]);
      await open("?hla=4&axis=6&windSpeed=15&windDir=300", w, h, p);
      await p.click("#pin");
      const background = await p.evaluate(() => getComputedStyle(document.body).backgroundColor);
      const dark = (/(\d+), (\d+), (\d+)/.exec(background) || []).slice(1).reduce((a, x) => a + Number(x), 0) < 150;
      const findings = await axeFindings(p);
      check(dark === (scheme === "dark") && findings.length === 0,
            `${scheme} at ${w}x${h}: background ${background}; axe: ${findings.length ? findings.join("; ") : "no violations"}`);
      await p.screenshot({path: path.join(out, `${scheme}-${w}.png`)});
      await p.close();
    }

    // ---- a launch monitor's export through a column map: the shots the command line reads
    // from it (inputs to the bit, the model's carries as `veldra compare --columns` gives them,
    // the measured ones as `veldra convert` writes them), summary rows none of them, kept over a
    // reload; the reader's row errors named by line and column as the command line names them
    {
      const data = path.resolve(__dirname, "../cli/data"), maps = path.resolve(__dirname, "../../examples/column-maps");
      const work = scratchDir("export");
      const bad = path.join(work, "radar-bad.csv");
      fs.writeFileSync(bad, fs.readFileSync(path.join(data, "radar-session.csv"), "utf8").replace(",245.4,5.7 R,", ",2x5.4,5.7 R,"));
      // Each export: the file, how the page is given its map (a layout it offers, or a file), the map.
      const cases = [
        {file: path.join(data, "radar-session.csv"), layout: "radar-session.json", map: path.join(maps, "radar-session.json")},
        {file: path.join(data, "camera-export.csv"), layout: "camera-export.json", map: path.join(maps, "camera-export.json")},
        {file: path.join(data, "german-sheet.utf16.txt"), layout: "file", map: path.join(data, "german.json")},
        {file: bad, layout: "radar-session.json", map: path.join(maps, "radar-session.json")},
      ];
      // Every layout the repository documents is offered, and kept for offline use.
      const offered = await page.$$eval("#layout option", (l) => l.map((o) => o.value).filter((v) => v && v !== "file"));
      const shipped = fs.readdirSync(maps).filter((f) => f.endsWith(".json")), worker = fs.readFileSync(path.join(site, "sw.js"), "utf8");
      check(JSON.stringify([...offered].sort()) === JSON.stringify([...shipped].sort()) && shipped.every((f) => worker.includes(`"maps/${f}"`)),
            `the import offers the layouts ${offered} of examples/column-maps' ${shipped}, all in the offline cache`);
      const context = await browser.createIncognitoBrowserContext();
      const visit = async (w = 1280, h = 800) => {
        const p = await context.newPage();
        p.on("pageerror", (e) => errors.push(String(e)));
        await p.setViewport({width: w, height: h});
        await p.goto(base);
        await p.waitForSelector("body[data-ready='1']", {timeout: 20000});
        return p;
      };
      const pinsOf = (p) => p.evaluate(() => window.veldraExplorer.pins.map((x) => ({name: x.name, input: x.input,
        carry: x.result.results.carry_yd, measured: x.measured})));
      let p = await visit();
      for (const c of cases) {
        await p.click("#clear");
        await p.select("#layout", c.layout);
        if (c.layout === "file") await (await p.$("#mapfile")).uploadFile(c.map);
        await p.waitForFunction(() => /read through/.test(document.getElementById("importstatus").textContent), {timeout: 5000});
        await (await p.$("#shotfile")).uploadFile(c.file);
        await p.waitForFunction(() => /pinned|left out|:\d+:/.test(document.getElementById("importstatus").textContent), {timeout: 5000});
        const status = await text(p, "#importstatus"), pinned = await pinsOf(p);
        // The command line in the file's folder, so that its messages name the file as the page does.
        const run = (command, extra) => spawnSync(path.resolve(veldra), [command, "--columns", c.map, path.basename(c.file), ...extra], {cwd: path.dirname(c.file)});
        const compared = JSON.parse(run("compare", ["--format", "json"]).stdout.toString()).shots;
        const converted = run("convert", ["-o", path.join(work, "converted.csv"), "--force"]);
        const rows = fs.readFileSync(path.join(work, "converted.csv"), "utf8").split("\n").filter((l) => l && !l.startsWith("#"));
        const header = rows[0].split(","), convert = rows.slice(1).map((l) => Object.fromEntries(l.split(",").map((v, i) => [header[i], v])));
        const rowErrors = converted.stderr.toString().split("\n").filter((l) => /^veldra convert: .*:\d+: /.test(l)).map((l) => l.replace("veldra convert: ", ""));
        const sameShots = pinned.length === compared.length && pinned.length === convert.length && pinned.every((x, i) => {
          const want = compared[i].input, row = convert[i];
          return x.name.endsWith(`(line ${compared[i].line})`) && String(compared[i].line) === row.line &&
            x.input.speed === want.ball_speed_mph && x.input.vla === want.vla_deg && x.input.hla === want.hla_deg &&
            x.input.spin === want.spin_rpm && Math.abs(x.input.axis - want.spin_axis_deg) <= LIBM_RELATIVE_TOLERANCE * Math.abs(want.spin_axis_deg) &&
            x.input.temp === want.temperature_f &&
            Math.abs(x.carry - compared[i].carry_yd) <= READ_BACK_TOLERANCE_YD && x.measured.carry_yd === Number(row.carry_yd);
        });
        const summaries = pinned.filter((x) => /average|mittelwert|std/i.test(x.name));
        check(pinned.length > 0 && sameShots && summaries.length === 0 && rowErrors.every((e) => status.includes(e)) &&
              (rowErrors.length > 0) === (c.file === bad),
              `${path.basename(c.file)} through ${path.basename(c.map)}: ${pinned.length} pins, ${compared.length} compared and ${convert.length} converted by the ` +
              `command line, alike ${sameShots}; summary rows pinned: ${summaries.length}; the command line's row errors ${JSON.stringify(rowErrors)} in '${status}'`);
        if (c.file === bad) {
          const findings = await axeFindings(p);
          check(findings.length === 0, `axe with an export's row error shown: ${findings.length ? findings.join("; ") : "no violations"}`);
        }
      }
      // A launch monitor's header read as our own columns is refused, saying where a map is picked.
      await p.click("#clear");
      await p.select("#layout", "");
      await p.$eval("#importstatus", (e) => { e.textContent = ""; });
      await (await p.$("#shotfile")).uploadFile(cases[0].file);
      await p.waitForFunction(() => document.getElementById("importstatus").textContent !== "", {timeout: 5000});
      const refused = await text(p, "#importstatus");
      check(/radar-session\.csv:1: column 1: unknown column 'Date'/.test(refused) && /Columns of the file/.test(refused) &&
            (await pinsOf(p)).length === 0, `an export without its map: '${refused}'`);
      // A file whose first rows mix a decimal point and a decimal comma is refused until its
      // mark is chosen; with it chosen, the page reads it as the command line reads it with that
      // choice. Both messages are the command line's, its options named as the page's controls.
      const mixed = path.join(work, "mixed.csv");
      fs.writeFileSync(mixed, "ball_speed_mph;vla_deg;hla_deg;spin_rpm;spin_axis_deg\n150,5;12,5;0;3000;0\n160.5;11;1;2800;2\n");
      const pageWords = (m) => p.evaluate((x) => VeldraData.pageWords(x), m);
      const cliMessages = (extra) => spawnSync(path.resolve(veldra), ["batch", ...extra, "mixed.csv"], {cwd: work}).stderr.toString()
        .split("\n").filter((l) => /^veldra( batch)?: mixed\.csv[:]/.test(l) && !/note:/.test(l)).map((l) => l.replace(/^veldra( batch)?: /, ""));
      const importMixed = async (decimal) => {
        await p.click("#clear");
        await p.select("#decimal", decimal);
        await p.$eval("#importstatus", (e) => { e.textContent = ""; });
        await (await p.$("#shotfile")).uploadFile(mixed);
        await p.waitForFunction(() => document.getElementById("importstatus").textContent !== "", {timeout: 5000});
        return {status: await text(p, "#importstatus"), pins: await pinsOf(p)};
      };
      await p.select("#layout", "");
      const auto = await importMixed("0"), autoCli = cliMessages([]);
      const chosen = await importMixed("2"), chosenCli = cliMessages(["--decimal", "comma"]);
      const chosenWords = await Promise.all(chosenCli.map(pageWords));
      check(autoCli.length === 1 && auto.status === await pageWords(autoCli[0]) && /"Decimal mark"/.test(auto.status) && auto.pins.length === 0,
            `mixed decimal marks found from the file: refused, '${auto.status}' (the command line: ${JSON.stringify(autoCli)})`);
      check(chosen.pins.length === 1 && chosen.pins[0].input.speed === 150.5 && chosen.pins[0].input.vla === 12.5 &&
            chosenCli.length === 1 && chosenWords.every((m) => chosen.status.includes(m)) && /decimal mark "point"/.test(chosen.status) && !/--/.test(chosen.status),
            `mixed marks read with the decimal comma chosen: ${chosen.pins.length} pin ${JSON.stringify(chosen.pins.map((x) => [x.input.speed, x.input.vla]))}, ` +
            `'${chosen.status}' (the command line: ${JSON.stringify(chosenCli)})`);
      const mixedFindings = await axeFindings(p);
      check(mixedFindings.length === 0, `axe with the separator and decimal mark chosen: ${mixedFindings.length ? mixedFindings.join("; ") : "no violations"}`);
      await p.select("#decimal", "0");
      await p.click("#clear");
      // Every option the reader's messages name is one the page puts in its own words.
      const readerSources = fs.readFileSync(path.resolve(__dirname, "../../cli/io/shot_readers.cmake"), "utf8").match(/[\w/]+\.cpp/g)
        .map((f) => fs.readFileSync(path.resolve(__dirname, "../../cli/io", path.basename(f)), "utf8")).join("\n");
      const named = [...new Set([...readerSources.matchAll(/"[^"\n]*?(--[a-z][a-z-]+)/g)].map((m) => m[1]))];
      const mapped = await p.evaluate(() => VeldraData.PAGE_WORDS.map(([pattern]) => pattern.source));
      const unmapped = named.filter((flag) => !mapped.some((source) => source.includes(flag)));
      check(named.length > 0 && unmapped.length === 0, `the reader's options ${named.join(", ")} named as the page's controls; left as they are: ${unmapped.join(", ") || "none"}`);
      // The camera export again, then a reload: the same pins, measured values and all.
      await p.select("#layout", "camera-export.json");
      await p.waitForFunction(() => /read through/.test(document.getElementById("importstatus").textContent), {timeout: 5000});
      await (await p.$("#shotfile")).uploadFile(cases[1].file);
      await p.waitForFunction(() => /pinned/.test(document.getElementById("importstatus").textContent), {timeout: 5000});
      const before = await pinsOf(p);
      for (const [scheme, w, h] of [["light", 1280, 800], ["dark", 1280, 800], ["light", 390, 844], ["dark", 390, 844]]) {
        await p.emulateMediaFeatures([{name: "prefers-color-scheme", value: scheme}]);
        await p.setViewport({width: w, height: h});
        await p.$eval("#layoutrow", (e) => e.scrollIntoView({block: "center"}));
        await p.screenshot({path: path.join(out, `import-${scheme}-${w}.png`)});
      }
      const findings = await axeFindings(p);
      await p.close();
      p = await visit();
      const after = await pinsOf(p);
      check(before.length > 0 && JSON.stringify(after) === JSON.stringify(before) && findings.length === 0,
            `an imported export after a reload: ${after.length} of ${before.length} pins, alike ${JSON.stringify(after) === JSON.stringify(before)}; ` +
            `axe after the import: ${findings.length ? findings.join("; ") : "no violations"}`);
      await p.close();
      await context.close();
    }

    // ---- opened from disk: the page says it needs a web server
    const disk = await browser.newPage();
    await disk.goto("file://" + path.resolve(site, "index.html"));
    const banner = await disk.$eval("#startup", (e) => (e.hidden ? "" : e.textContent));
    check(/needs a web server/.test(banner), `file:// explains: '${banner.slice(0, 60)}...'`);

    // ---- speed: one input event's recomputation and redraw within a frame, on the default
    // page; the best of ten rounds, so a busy machine's pauses do not count
    await open("", 1280, 800, page);
    const timing = await page.evaluate(() => {
      const spin = document.getElementById("spin");
      let best = Infinity;
      for (let round = 0; round < 10; ++round) {
        const t0 = performance.now();
        for (let i = 0; i < 5; ++i) { spin.value = String(2500 + i * 10); spin.dispatchEvent(new Event("input")); spin.dispatchEvent(new Event("change")); }
        best = Math.min(best, (performance.now() - t0) / 5);
      }
      return best;
    });
    // With a wide dispersion shown, what a golfer sees after an input change: the browser's
    // next painted frame holding the new shot (a timeout set in the frame's callback runs
    // after its paint, the frame's wait for the screen included), and the time until the new
    // cloud is drawn too. The cloud left on screen must be the one the settled inputs fly, its
    // landings the same bits as the page's own thread computes.
    await open("?spread=wide", 1280, 800, page);
    await page.bringToFront();  // a tab in the background paints no frames
    const cloudTimes = await page.evaluate(async () => {
      const spin = document.getElementById("spin"), top = document.getElementById("top"), rounds = [];
      const settled = () => new Promise((done) => { const poll = () => (top.dataset.cloud === "drawn" ? done(performance.now()) : setTimeout(poll, 1)); poll(); });
      // The first change starts the workers' modules; the rounds after it are what a golfer meets.
      spin.value = "2590"; spin.dispatchEvent(new Event("change"));
      await settled();
      for (let round = 0; round < 9; ++round) {
        const paint = new Promise((done) => requestAnimationFrame(() => setTimeout(() => done({at: performance.now(), carry: document.getElementById("carry").textContent}), 0)));
        const t0 = performance.now();
        spin.value = String(2600 + round * 10); spin.dispatchEvent(new Event("input")); spin.dispatchEvent(new Event("change"));
        const [painted, drawn] = await Promise.all([paint, settled()]);
        rounds.push({paint: painted.at - t0, cloud: drawn - t0, carry: painted.carry, current: window.veldraExplorer.current().results.carry_yd.toFixed(2) + " yd"});
        await new Promise((r) => setTimeout(r, 50));
      }
      // Two changes in one frame: two shots, and only the last one's cloud is flown; asking for
      // the settled inputs' cloud afterwards flies nothing more (the one drawn is theirs).
      const before = window.veldraExplorer.computations();
      spin.value = "2000"; spin.dispatchEvent(new Event("change"));
      spin.value = "2900"; spin.dispatchEvent(new Event("change"));
      await settled();
      const afterTwo = window.veldraExplorer.computations() - before;
      const shown = [...top.querySelector("path.cloud-dots").getAttribute("d").matchAll(/M([-\d.]+),([-\d.]+)/g)].length;
      const drawnCloud = window.veldraExplorer.dispersion().points;
      const more = window.veldraExplorer.computations() - before - afterTwo;
      const here = window.veldraExplorer.cloudHere();
      return {rounds, afterTwo, shown, flown: drawnCloud.length, more, sameBits: JSON.stringify(drawnCloud) === JSON.stringify(here)};
    });
    const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const paintMs = median(cloudTimes.rounds.map((r) => r.paint)), cloudMs = median(cloudTimes.rounds.map((r) => r.cloud));
    const stalePaints = cloudTimes.rounds.filter((r) => r.carry !== r.current).map((r) => `${r.carry} for ${r.current}`);
    check(paintMs < REDRAW_BUDGET_MS && cloudMs < REDRAW_BUDGET_MS && stalePaints.length === 0,
          `with a wide dispersion an input change is painted in ${paintMs.toFixed(1)} ms and its cloud drawn in ${cloudMs.toFixed(1)} ms ` +
          `(medians of ${cloudTimes.rounds.length}, < ${REDRAW_BUDGET_MS} ms); frames painted with an old carry: ${stalePaints.join(", ") || "none"}`);
    check(cloudTimes.afterTwo === 2 + 200 && cloudTimes.more === 0 && cloudTimes.shown === cloudTimes.flown && cloudTimes.sameBits,
          `two changes in one frame: ${cloudTimes.afterTwo} computations (2 shots and one cloud of 200), ${cloudTimes.more} more for the settled cloud, ` +
          `${cloudTimes.shown} of its ${cloudTimes.flown} landings drawn, the same bits as the page's thread flies: ${cloudTimes.sameBits}`);
    const cloudFindings = await axeFindings(page);
    check(cloudFindings.length === 0, `axe with a dispersion's cloud drawn: ${cloudFindings.length ? cloudFindings.join("; ") : "no violations"}`);
    const perShot = await page.evaluate(async () => {
      const m = VeldraApi.wrapVeldra(await createVeldra());
      const t0 = performance.now();
      for (let i = 0; i < 200; ++i) m.shot({speed: 150 + i % 20, vla: 12, spin: 3000});
      return (performance.now() - t0) / 200;
    });
    console.log(`speed: ${perShot.toFixed(3)} ms per shot in WebAssembly`);
    check(timing < FRAME_MS, `an input event recomputes and redraws in ${timing.toFixed(2)} ms (< ${FRAME_MS} ms)`);
    check(errors.length === 0, `no console errors${errors.length ? ": " + errors.join("; ") : ""}`);
  } finally {
    await browser.close();
    server.kill();
    for (const dir of scratch) fs.rmSync(dir, {recursive: true, force: true});
  }
  console.log(failures ? `browser test: ${failures} failed` : "browser test: all passed");
  process.exit(failures ? 1 : 0);
}
main().catch((e) => { console.error(e); process.exit(1); });
