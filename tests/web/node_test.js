// The WebAssembly core against the native library: the reference shots the native build
// computed (veldra_make_reference), every float of every block compared.
//   node --no-experimental-fetch node_test.js SITE_DIR REFERENCE_FILE
"use strict";
const fs = require("fs");
const path = require("path");

// The browser's maths functions may differ from glibc's in the last bit, and a last-bit
// difference in one of 8000 derivative evaluations carries through the integration: allowed
// are 1e-5 relative (yards, mph, rpm) above 1e-4 absolute, the Windows host's tolerance.
const RELATIVE_TOLERANCE = 1e-5;
const ABSOLUTE_TOLERANCE = 1e-4;

function ulps(a, b) {
  const buffer = new DataView(new ArrayBuffer(8));
  buffer.setFloat32(0, a);
  buffer.setFloat32(4, b);
  let ia = buffer.getInt32(0), ib = buffer.getInt32(4);
  if (ia < 0) ia = 0x80000000 - ia;
  if (ib < 0) ib = 0x80000000 - ib;
  return Math.abs(ia - ib);
}

async function main() {
  const [site, referencePath] = process.argv.slice(2);
  const createVeldra = require(path.resolve(site, "veldra-core.js"));
  const {wrapVeldra} = require(path.resolve(site, "veldra.js"));
  const veldra = wrapVeldra(await createVeldra());

  const data = fs.readFileSync(referencePath);
  if (data.toString("latin1", 0, 8) !== "VLDRREF1") throw new Error("not a reference file");
  const count = data.readUInt32LE(8);
  let offset = 12, worstUlps = 0, worstRelative = 0, equal = 0, total = 0, failures = 0;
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
      const got = r.block[k], want = expected[k];
      ++total;
      if (Number.isNaN(got) && Number.isNaN(want)) { ++equal; continue; }
      if (Object.is(got, want)) ++equal;
      const difference = Math.abs(got - want);
      worstUlps = Math.max(worstUlps, ulps(got, want));
      if (difference > ABSOLUTE_TOLERANCE) worstRelative = Math.max(worstRelative, difference / Math.abs(want));
      if (difference > ABSOLUTE_TOLERANCE && difference > RELATIVE_TOLERANCE * Math.abs(want)) {
        if (failures++ < 10) console.log(`FAIL: shot ${shot} float ${k}: wasm ${got} native ${want}`);
      }
    }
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
      const fields = ({summary, metrics, launch, ground, finite}) => JSON.stringify({summary, metrics, launch, ground, finite});
      if (!same || fields(r) !== fields(alone) || r.points.length !== alone.points.length) {
        if (differing++ < 5) console.log(`FAIL: flight ${i} (table ${table ? table.hash : "built-in"}) differs from the shot alone`);
      }
    });
    if (table && together[0].summary.carry_yd === veldra.shot(launches[0]).summary.carry_yd) {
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
  if (bySecond.summary.carry_yd !== byDraws.summary.carry_yd) { console.log("FAIL: mouse draws"); ++failures; }
  const zero = veldra.mouse({club: "DR", spinDraw: 0, speedDraw: 0});
  if (zero.launch.ball_speed_mph !== 161.43333339691162 || zero.launch.spin_rpm !== 2470) {
    console.log(`FAIL: mouse launch ${zero.launch.ball_speed_mph} mph, ${zero.launch.spin_rpm} rpm`); ++failures;
  }
  const driver = veldra.shot({speed: 167, vla: 10.9, spin: 2600});
  if (driver.summary.carry_yd.toFixed(2) !== "281.06") { console.log("FAIL: driver carry " + driver.summary.carry_yd); ++failures; }
  console.log(`node test: ${count} reference shots, ${equal} of ${total} floats equal to the bit, ` +
              `largest difference ${worstUlps} ulp (relative ${worstRelative.toExponential(2)})`);
  if (failures) { console.log(`node test: ${failures} floats outside the tolerance`); process.exit(1); }
}
main().catch((e) => { console.error(e); process.exit(1); });
