// The WebAssembly core against the native library: the reference shots the native build
// computed (veldra_make_reference), every float of every block compared to the bit; the
// results the module lists against the blocks and the ground path they describe.
//   node --no-experimental-fetch node_test.js SITE_DIR REFERENCE_FILE
"use strict";
const fs = require("fs");
const path = require("path");

// The block's summary floats that the results repeat, by the core's names (block.h's offsets).
const BLOCK_SUMMARY = {carry_yd: 1276, landing_lateral_yd: 1277, late_spin_rpm: 1278, apex_yd: 1279};
// The ground's roll is its total less the carry, computed in doubles: their sum gives the total
// back to round-off.
const ROUND_OFF_YD = 1e-9;
const PHASE_REST = 3;
const GROUND_RESULTS = ["roll_yd", "total_yd", "rest_downrange_yd", "rest_lateral_yd", "time_to_rest_s", "bounces", "spun_back"];
const sameFloat = (a, b) => Object.is(a, b) || (Number.isNaN(a) && Number.isNaN(b));

async function main() {
  const [site, referencePath] = process.argv.slice(2);
  const createVeldra = require(path.resolve(site, "veldra-core.js"));
  const {wrapVeldra} = require(path.resolve(site, "veldra.js"));
  const veldra = wrapVeldra(await createVeldra());

  const data = fs.readFileSync(referencePath);
  if (data.toString("latin1", 0, 8) !== "VLDRREF1") throw new Error("not a reference file");
  const count = data.readUInt32LE(8);
  let offset = 12, equal = 0, total = 0, failures = 0;
  const fail = (message) => { if (failures++ < 10) console.log("FAIL: " + message); };
  const launches = [];
  for (let shot = 0; shot < count; ++shot) {
    const a = [];
    for (let i = 0; i < 14; ++i, offset += 8) a.push(data.readDoubleLE(offset));
    const expected = [];
    for (let i = 0; i < 1280; ++i, offset += 4) expected.push(data.readFloatLE(offset));
    const r = veldra.shot({speed: a[0], vla: a[1], hla: a[2], spin: a[3], windSpeed: a[5], windDir: a[6],
                           altitude: a[9], temp: a[10], axis: a[13], humidity: 40});
    launches.push({speed: a[0], vla: a[1], hla: a[2], spin: a[3], windSpeed: a[5], windDir: a[6],
                   altitude: a[9], temp: a[10], axis: a[13], humidity: 40});
    for (let k = 0; k < 1280; ++k) {
      ++total;
      if (sameFloat(r.block[k], expected[k])) ++equal;
      else fail(`shot ${shot} float ${k}: wasm ${r.block[k]} native ${expected[k]}`);
    }
    // The results are read by the core's list of names: those the block also holds must be
    // its floats, whatever order the list has.
    for (const [name, k] of Object.entries(BLOCK_SUMMARY)) {
      if (!sameFloat(r.results[name], r.block[k])) fail(`shot ${shot}: ${name} ${r.results[name]}, the block's ${r.block[k]}`);
    }
    // Without a surface the ground's results are none, not the zeros the core leaves there.
    const groundValues = GROUND_RESULTS.map((name) => r.results[name]);
    if (r.hasGround || groundValues.some((v) => v !== null)) fail(`shot ${shot} without a surface has ground results ${groundValues}`);
  }
  const names = veldra.RESULTS.map((f) => f.name);
  if (new Set(names).size !== names.length || !names.includes("total_yd") || !names.includes("late_spin_rpm")) {
    fail(`the result fields ${names}`);
  }
  // The flights computed together (the page's bag overlay) are the shots computed alone, bit
  // for bit, with the built-in table and a loaded one; flights that are not finite among them.
  launches.splice(5, 0, {speed: 167, vla: 10.9, spin: 2600, temp: -500}, {speed: NaN, vla: 10.9, spin: 2600});
  const builtinTable = fs.readFileSync(path.resolve(__dirname, "../../data/correction-table.csv"), "latin1").trim().split("\n");
  const scaled = veldra.parseTable([builtinTable[0], ...builtinTable.slice(1).map((line) =>
    line.split(",").map((x, i) => (i === 0 ? x : String(Number(x) * 1.01))).join(","))].join("\n") + "\n");
  for (const table of [null, scaled]) {
    const together = veldra.flights(launches, table);
    let differing = 0;
    together.forEach((r, i) => {
      const alone = veldra.shot(launches[i], table);
      const same = r.block.every((x, k) => Object.is(x, alone.block[k]) || (Number.isNaN(x) && Number.isNaN(alone.block[k])));
      const fields = ({results, launch, hasGround, finite}) => JSON.stringify({results, launch, hasGround, finite});
      if (!same || fields(r) !== fields(alone) || r.points.length !== alone.points.length) {
        if (differing++ < 5) console.log(`FAIL: flight ${i} (table ${table ? table.hash : "built-in"}) differs from the shot alone`);
      }
    });
    // Asked for results alone (the dispersion cloud), the same results to the bit and no block.
    const resultsOnly = veldra.flights(launches, table, {blocks: false});
    const unlike = resultsOnly.filter((r, i) => r.block !== null || r.finite !== together[i].finite ||
      Object.entries(together[i].results).some(([name, x]) => !Object.is(x, r.results[name])));
    if (unlike.length) { console.log(`FAIL: ${unlike.length} flights asked for results alone differ from those with blocks`); ++failures; }
    if (table && together[0].results.carry_yd === veldra.shot(launches[0]).results.carry_yd) {
      console.log("FAIL: the scaled table did not change the carry"); ++failures;
    }
    const flagged = together.filter((r) => !r.finite).length;
    if (flagged < 2) { console.log(`FAIL: ${flagged} flights flagged not finite (at least 2)`); ++failures; }
    failures += differing;
  }
  // A mouse shot: the draws of a second, and the same draws given, make the same shot; the
  // driver with both draws 0 launches at 161.43333339691162 mph and 2470 rpm.
  const bySecond = veldra.mouse({club: "DR", second: 1767225600});
  const byDraws = veldra.mouse({club: "DR", spinDraw: bySecond.mouse.spin_draw, speedDraw: bySecond.mouse.speed_draw});
  if (bySecond.results.carry_yd !== byDraws.results.carry_yd) { console.log("FAIL: mouse draws"); ++failures; }
  const zero = veldra.mouse({club: "DR", spinDraw: 0, speedDraw: 0});
  if (zero.launch.ball_speed_mph !== 161.43333339691162 || zero.launch.spin_rpm !== 2470) {
    console.log(`FAIL: mouse launch ${zero.launch.ball_speed_mph} mph, ${zero.launch.spin_rpm} rpm`); ++failures;
  }
  const driver = veldra.shot({speed: 167, vla: 10.9, spin: 2600});
  if (driver.results.carry_yd.toFixed(2) !== "281.06") fail("driver carry " + driver.results.carry_yd);
  // On a surface: the ground results and the ground path, read by their names, meet at rest.
  for (const surface of ["fairway", "green-firm"]) {
    const r = veldra.shot({speed: 167, vla: 10.9, spin: 2600, surface, stimp: 12});
    const v = r.results, rest = r.groundPath[r.groundPath.length - 1] || {};
    if (!r.hasGround || !(Math.abs(v.carry_yd + v.roll_yd - v.total_yd) <= ROUND_OFF_YD)) {
      fail(`${surface}: carry ${v.carry_yd} + roll ${v.roll_yd} is not total ${v.total_yd}`);
    }
    if (rest.downrange_yd !== v.rest_downrange_yd || rest.lateral_yd !== v.rest_lateral_yd || rest.time_s !== v.time_to_rest_s ||
        rest.phase !== PHASE_REST || rest.height_yd !== 0) {
      fail(`${surface}: the ground path ends at ${JSON.stringify(rest)}, the results rest at ` +
           `${v.rest_downrange_yd}, ${v.rest_lateral_yd} after ${v.time_to_rest_s} s`);
    }
  }
  // Labels a spreadsheet would run as formulas are written as text and read back as they were.
  const VeldraData = require(path.resolve(site, "data.js"));
  const labels = ['=HYPERLINK("x")', "@SUM(1+1)", "+1", "-x", "'=a", "''@b", "\tTAB", "'plain", "7-iron"];
  const pins = labels.map((name) => ({name, input: {mode: "shot", surface: ""}, result: driver, measured: {}}));
  const csv = VeldraData.writeShots(pins, veldra.GREENS, veldra.builtinHash, veldra.RESULTS);
  const cells = csv.split("\n").filter((line) => line && !line.startsWith("#")).slice(1)
    .map((line) => VeldraData.splitLine(line).pop());
  cells.forEach((cell, i) => {
    if (/^[=+\-@\t\r]/.test(cell)) fail(`label ${JSON.stringify(labels[i])} written as the formula cell ${JSON.stringify(cell)}`);
  });
  const readBack = VeldraData.readShots(csv, veldra.RANGES).rows.map((row) => row.label);
  if (JSON.stringify(readBack) !== JSON.stringify(labels)) {
    fail(`labels read back as ${JSON.stringify(readBack)}, not ${JSON.stringify(labels)}`);
  }
  console.log(`node test: ${count} reference shots, ${equal} of ${total} floats equal to the bit`);
  if (failures) { console.log(`node test: ${failures} failed`); process.exit(1); }
}
main().catch((e) => { console.error(e); process.exit(1); });
