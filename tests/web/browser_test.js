// The flight explorer in a real browser: puppeteer-core driving the system's Chromium
// headless, against the static site served on 127.0.0.1 for the test.
//   node browser_test.js SITE_DIR VELDRA_BINARY OUT_DIR
"use strict";
const {spawn, execFileSync} = require("child_process");
const fs = require("fs");
const net = require("net");
const path = require("path");
const puppeteer = require(path.resolve(__dirname, "../../web/node_modules/puppeteer-core"));

const [site, veldra, out] = process.argv.slice(2);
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

function nativeCarry(args) {
  const doc = JSON.parse(execFileSync(veldra, ["shot", ...args, "--format", "json"]).toString());
  return doc.summary.carry_yd.toFixed(2) + " yd";
}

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
  const browser = await puppeteer.launch({executablePath: chromium(), args,
                                          userDataDir: fs.mkdtempSync(path.join(out, "profile-"))});
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.setViewport({width: 1280, height: 800});
    const url = `http://127.0.0.1:${port}/`;
    await page.goto(url);
    await page.waitForSelector("body[data-ready='1']", {timeout: 20000});
    const carry = () => page.$eval("#carry", (e) => e.textContent);
    check(await carry() === "281.06 yd", `the driver on load carries ${await carry()} (281.06 yd)`);

    // A spin change: the carry the native command line gives.
    await page.$eval("#spin", (e) => { e.value = "3400"; e.dispatchEvent(new Event("input")); });
    const expected = nativeCarry(["--speed", "167", "--vla", "10.9", "--spin", "3400"]);
    check(await carry() === expected, `spin 3400 rpm: ${await carry()}, native veldra shot ${expected}`);

    // Three pinned shots, three paths.
    for (const spin of ["2600", "3000", "3400"]) {
      await page.$eval("#spin", (e, v) => { e.value = v; e.dispatchEvent(new Event("input")); }, spin);
      await page.click("#pin");
    }
    const paths = await page.$$eval("#side polyline.flight", (l) => l.filter((p) => p.dataset.shot !== "current").length);
    check(paths === 3, `three pinned shots draw ${paths} paths`);
    const legendItems = await page.$$eval("#legend li", (l) => l.length);
    check(legendItems === 3, `the legend lists ${legendItems} shots`);

    // A loaded table changes the carry as veldra shot --table does.
    const table = path.join(out, "scaled-table.csv");
    const builtin = execFileSync(veldra, ["table"]).toString().split("\n");
    fs.writeFileSync(table, [builtin[0], ...builtin.slice(1).filter((l) => l).map((l) => {
      const cells = l.split(",");
      return [cells[0], ...cells.slice(1).map((x) => String(Number(x) * 1.01))].join(",");
    })].join("\n") + "\n");
    const input = await page.$("#tablefile");
    await input.uploadFile(table);
    await page.waitForSelector("#carry-loaded", {timeout: 5000});
    const withTable = nativeCarry(["--speed", "167", "--vla", "10.9", "--spin", "3400", "--table", table]);
    check(await carry() === withTable, `with the loaded table: ${await carry()}, native --table ${withTable}`);
    const builtinCarry = await page.$eval("#carry-builtin", (e) => e.textContent);
    check(builtinCarry === expected, `beside it the built-in table's ${builtinCarry}`);

    // The URL round trip: a copied link reproduces the shot and the pins.
    await page.click("#builtin");
    await page.$eval("#vla", (e) => { e.value = "13.5"; e.dispatchEvent(new Event("input")); });
    const link = page.url(), before = await carry();
    const copy = await browser.newPage();
    copy.on("pageerror", (e) => errors.push(String(e)));
    await copy.setViewport({width: 390, height: 844});
    await copy.goto(link);
    await copy.waitForSelector("body[data-ready='1']", {timeout: 20000});
    const after = await copy.$eval("#carry", (e) => e.textContent);
    const copiedPins = await copy.$$eval("#legend li", (l) => l.length);
    check(after === before && copiedPins === 3, `the link gives ${after} (${before}) and ${copiedPins} pins`);
    await copy.screenshot({path: path.join(out, "explorer-phone.png"), fullPage: true});

    // Surface and roll.
    await page.select("#surface", "fairway-medium");
    const total = await page.$eval("#total", (e) => e.textContent).catch(() => "");
    check(/^\d+\.\d\d yd$/.test(total), `a surface adds the roll and the total ${total}`);
    await page.screenshot({path: path.join(out, "explorer-1280.png"), fullPage: true});

    // Speed: a shot in WebAssembly, and one input event's recomputation and redraw.
    const timing = await page.evaluate(() => {
      const spin = document.getElementById("spin");
      const t0 = performance.now();
      for (let i = 0; i < 20; ++i) { spin.value = String(2500 + i * 10); spin.dispatchEvent(new Event("input")); }
      return (performance.now() - t0) / 20;
    });
    const perShot = await page.evaluate(async () => {
      const m = VeldraApi.wrapVeldra(await createVeldra());
      const t0 = performance.now();
      for (let i = 0; i < 200; ++i) m.shot({speed: 150 + i % 20, vla: 12, spin: 3000});
      return (performance.now() - t0) / 200;
    });
    console.log(`speed: ${perShot.toFixed(3)} ms per shot in WebAssembly; an input event recomputes and redraws in ${timing.toFixed(2)} ms`);
    check(timing < 16, `an input event redraws within one frame (${timing.toFixed(2)} ms < 16 ms)`);
    check(errors.length === 0, `no console errors${errors.length ? ": " + errors.join("; ") : ""}`);
  } finally {
    await browser.close();
    server.kill();
  }
  console.log(failures ? `browser test: ${failures} failed` : "browser test: all passed");
  process.exit(failures ? 1 : 0);
}
main().catch((e) => { console.error(e); process.exit(1); });
