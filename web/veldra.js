// The library's core in WebAssembly, wrapped for the page and for Node: shots, mouse shots from
// a calendar second or two draws given, their results and ground phase, correction tables, and
// the core's own names, input ranges and result fields (the page defines none of its own); and
// the shot-file reader's module.
(function (root) {
  "use strict";
  const POINT_FIELDS = 5, BLOCK_FLOATS = 1280;
  const SUMMARY = 1275;  // the block's point count
  const OK = 0, NOT_FINITE = 3;
  const FLAG = "ground_computed";  // the result field saying whether a ground phase ran

  function wrapVeldra(m) {
    const f32 = (ptr, n) => Array.from(m.HEAPF32.subarray(ptr >> 2, (ptr >> 2) + n));
    const f64 = (ptr, n) => Array.from(m.HEAPF64.subarray(ptr >> 3, (ptr >> 3) + n));
    const text = (ptr) => (ptr ? m.UTF8ToString(ptr) : null);
    const list = (get) => { const out = []; for (let i = 0; text(get(i)) !== null; ++i) out.push(text(get(i))); return out; };

    const RANGES = [];
    for (let i = 0; i < m._web_input_count(); ++i) {
      RANGES.push({name: text(m._web_input_name(i)), label: text(m._web_input_label(i)), unit: text(m._web_input_unit(i)),
                   low: m._web_input_low(i), high: m._web_input_high(i)});
    }
    // The core's result quantities, in its order: every result the page shows or writes is
    // named by this list.
    const RESULTS = [];
    for (let i = 0; i < m._web_result_count(); ++i) {
      RESULTS.push({name: text(m._web_result_name(i)), label: text(m._web_result_label(i)), unit: text(m._web_result_unit(i)),
                    ground: m._web_result_ground(i) === 1});
    }
    if (!RESULTS.some((f) => f.name === FLAG)) throw new Error(`the core's results lack ${FLAG}`);
    const PATH_FIELDS = list((i) => m._web_path_field_name(i));
    const SURFACES = list((i) => m._web_surface_name(i));
    const GREENS = SURFACES.filter((_, i) => m._web_surface_takes_stimp(i) === 1);
    // For each surface, the index of another the core gives the same parameters (-1: none).
    const SURFACE_SAME_AS = SURFACES.map((_, i) => m._web_surface_same_as(i));
    const CLUBS = list((i) => m._web_club_code(i));
    // The flight models by name, index the core's number, and those the core computes.
    const MODELS = list((i) => m._web_model_name(i));
    const MODELS_COMPUTED = MODELS.filter((_, i) => m._web_model_computed(i) === 1);

    function fail(status) {
      throw new Error(text(m._web_status_text(status)));
    }

    // The results by the core's names. After a flight without a ground phase the ground's
    // quantities are null: the core leaves them at 0, which is no roll of 0 yd.
    function results(values) {
      const grounded = values[RESULTS.findIndex((f) => f.name === FLAG)] === 1;
      return Object.fromEntries(RESULTS.map((f, i) => [f.name, f.ground && f.name !== FLAG && !grounded ? null : values[i]]));
    }

    // A shot's block, results, launch, ground path, flight path (from the workspace's path: to
    // the touchdown on the terrain, where the block's points end at the tee's height; empty for
    // flights computed together) and terrain, copied out of the module's memory.
    function readShot(status, blockPointer, resultsPointer, launch, groundPath, flightPath, terrain) {
      const block = blockPointer ? f32(blockPointer, BLOCK_FLOATS) : null;
      const count = block ? block[SUMMARY] : 0;
      const points = [];
      for (let k = 0; k < count; ++k) {
        const p = block.slice(k * POINT_FIELDS, (k + 1) * POINT_FIELDS);
        points.push({time_s: k + 1 === count ? 19.99 : k / 10, downrange_yd: p[0], height_yd: p[1], lateral_yd: p[2],
                     speed_mph: p[3], spin_rpm: p[4]});
      }
      const r = results(f64(resultsPointer, RESULTS.length));
      return {
        block, points, finite: status === OK, results: r, hasGround: r[FLAG] === 1,
        launch: {ball_speed_mph: launch[0], vla_deg: launch[1], hla_deg: launch[2], spin_rpm: launch[3], spin_axis_deg: launch[4]},
        groundPath, flightPath, terrain,
      };
    }

    const pathPoints = (pointer, count) => {
      const n = PATH_FIELDS.length, path = f64(pointer, n * count), out = [];
      for (let i = 0; i < path.length; i += n) out.push(Object.fromEntries(PATH_FIELDS.map((name, k) => [name, path[i + k]])));
      return out;
    };

    // What the last shot left.
    function read(status, terrain) {
      return readShot(status, m._web_block(), m._web_results(), f64(m._web_launch(), 5),
                      pathPoints(m._web_ground_path(), m._web_ground_points()), pathPoints(m._web_flight_path(), m._web_flight_points()), terrain);
    }
    // The landing plane of a shot, in the core's units (ft, %, deg); level ground by default.
    const terrainOf = (s) => ({landing_height_ft: s.landingHeight ?? 0, slope_pct: s.slope ?? 0, slope_direction_deg: s.slopeDir ?? 0});
    const LEVEL = terrainOf({});

    // A surface name to the core's index (-1: flight only); the Stimp reading only for greens.
    function surfaceIndex(name) {
      if (!name || name === "none") return -1;
      const i = SURFACES.indexOf(name);
      if (i < 0) throw new Error("unknown surface " + name);
      return i;
    }
    const stimp = (s) => (GREENS.includes(s.surface) ? s.stimp ?? 10 : 0);
    const handle = (table) => (table ? table.handle : 0);
    // The flight model of a shot by name (the core's VELDRA_MODEL_*): classic unless told.
    const modelOf = (s) => {
      const model = MODELS.indexOf(s.model ?? "classic");
      if (model < 0) throw new Error("unknown model " + s.model + "; the models are " + MODELS.join(", "));
      return model;
    };

    return {
      SURFACES, SURFACE_SAME_AS, GREENS, CLUBS, RANGES, RESULTS, MODELS, MODELS_COMPUTED, version: text(m._web_version()),
      // A launch-monitor shot: ball speed mph, angles deg, spin rpm, wind ft/s and deg, altitude
      // ft, temperature F, humidity %; table from parseTable or null for the built-in one.
      shot(s, table) {
        const t = terrainOf(s);
        const status = m._web_shot(s.speed, s.vla, s.hla ?? 0, s.spin, s.axis ?? 0, s.windSpeed ?? 0, s.windDir ?? 0,
                                   s.altitude ?? 0, s.temp ?? 75, s.humidity ?? 40, surfaceIndex(s.surface), stimp(s),
                                   t.landing_height_ft, t.slope_pct, t.slope_direction_deg, handle(table), modelOf(s));
        if (status !== OK && status !== NOT_FINITE) fail(status);
        return read(status, t);
      },
      // The flights of many launch-monitor shots (each as shot() takes it, without a surface,
      // on level ground) computed together, each the same as shot() gives it; throws if any is
      // refused. blocks false: the results alone (block null, no points), each flight followed
      // to its landing only.
      flights(list, table, {blocks = true} = {}) {
        if (list.some((s) => s.surface && s.surface !== "none")) throw new Error("flights() computes no ground phase");
        if (list.some((s) => JSON.stringify(terrainOf(s)) !== JSON.stringify(LEVEL))) throw new Error("flights() lands on level ground only");
        const FIELDS = 10;
        const input = m._web_flights_input(list.length);
        if (!input) throw new Error("out of memory");
        const inputs = m.HEAPF64.subarray(input >> 3, (input >> 3) + FIELDS * list.length);
        list.forEach((s, i) => inputs.set([s.speed, s.vla, s.hla ?? 0, s.spin, s.axis ?? 0, s.windSpeed ?? 0, s.windDir ?? 0,
                                           s.altitude ?? 0, s.temp ?? 75, s.humidity ?? 40], i * FIELDS));
        const models = new Set(list.map(modelOf));
        if (models.size > 1) throw new Error("flights() computes every shot with one model");
        m._web_flights(list.length, handle(table), list.length ? modelOf(list[0]) : 0, blocks ? 1 : 0);
        const statuses = m.HEAP32.subarray(m._web_flights_statuses() >> 2, (m._web_flights_statuses() >> 2) + list.length);
        const refused = statuses.find((status) => status !== OK && status !== NOT_FINITE);
        if (refused !== undefined) fail(refused);
        const blockPointer = m._web_flights_blocks(), results = m._web_flights_results();
        return list.map((s, i) => readShot(statuses[i], blocks ? blockPointer + 4 * BLOCK_FLOATS * i : 0, results + 8 * RESULTS.length * i,
          Array.from(inputs.subarray(i * FIELDS, i * FIELDS + 5)), [], [], LEVEL));
      },
      // A mouse shot: club code or index, swing factors, and the calendar second of its draws
      // (or the two draws themselves, spinDraw and speedDraw, 0 to 32767).
      mouse(s, table) {
        const club = typeof s.club === "number" ? s.club : CLUBS.indexOf(String(s.club).toUpperCase());
        const t = terrainOf(s);
        const status = m._web_mouse(club, s.power ?? 1, s.launchFactor ?? 1, s.launchOffset ?? 0, s.hla ?? 0, s.axis ?? 0,
                                    s.second ?? 0, s.spinDraw ?? -1, s.speedDraw ?? -1, s.windSpeed ?? 0, s.windDir ?? 0,
                                    s.altitude ?? 0, s.temp ?? 75, s.humidity ?? 40, surfaceIndex(s.surface), stimp(s),
                                    t.landing_height_ft, t.slope_pct, t.slope_direction_deg, handle(table), modelOf(s));
        if (status !== OK && status !== NOT_FINITE) fail(status);
        const r = read(status, t);
        const d = m.HEAP32.subarray(m._web_draws() >> 2, (m._web_draws() >> 2) + 2);
        r.mouse = {club: CLUBS[club], club_index: club, second: s.second ?? 0, spin_draw: d[0], speed_draw: d[1]};
        return r;
      },
      // The last shot's path (the one shot() or mouse() computed last) at a frame rate, tee to
      // rest, by the path's field names; throws when the core refuses.
      frames(framesPerSecond) {
        const status = m._web_path_frames(framesPerSecond);
        if (status !== OK) fail(status);
        return pathPoints(m._web_frames(), m._web_frame_count());
      },
      // A correction table from CSV text by the core's parser: {handle, hash}; throws with the
      // line and column of the first fault.
      parseTable(csv) {
        const bytes = m.lengthBytesUTF8(csv);
        const buffer = m._web_text_buffer(bytes + 1);
        if (!buffer) throw new Error("out of memory");
        m.stringToUTF8(csv, buffer, bytes + 1);
        const table = m._web_table_new();
        const status = m._web_table_parse(table, bytes);
        if (status !== OK) {
          m._web_table_free(table);
          const line = m._web_error_line(), column = m._web_error_column();
          throw new Error((line ? `line ${line}${column ? ", column " + column : ""}: ` : "") + text(m._web_error_message()));
        }
        return {handle: table, hash: text(m._web_table_hash(table))};
      },
      get builtinHash() { return text(m._web_table_hash(0)); },
      // What the core says of a shot's surface (as shot() takes it: surface and stimp) when it
      // lies outside what its sources validated; null inside, without a surface, or when the
      // core refuses the surface (shot() says why).
      caution(s) {
        const i = surfaceIndex(s.surface);
        if (i < 0) return null;
        return text(m._web_surface_caution(i, stimp(s))) || null;
      },
    };
  }

  // The shot-file reader's module (veldra-reader.js, loaded when the first file is imported):
  // the command line's readers, which the page does not copy.
  function wrapReader(m) {
    const text = (ptr) => (ptr ? m.UTF8ToString(ptr) : null);
    return {
      // A shot file read by the command line's reader: bytes (a Uint8Array, any encoding the
      // reader takes) named name, through a column map's JSON text named mapName (null: our own
      // columns). {shots: [{line, label, input, measured, model}], errors: [...], notes: [...],
      // refused}: the reader's own messages, each naming the file, line and column. separator
      // (0 found from the file, 1 comma, 2 semicolon, 3 tab) and decimal (0 found, 1 point,
      // 2 comma) say how the file is written when its first rows cannot tell.
      readShotFile(bytes, name, map, mapName, {separator = 0, decimal = 0} = {}) {
        const file = m._web_import_file_buffer(bytes.length);
        if (!file) throw new Error("out of memory");
        m.HEAPU8.set(bytes, file);
        let mapBytes = -1;
        if (map !== null && map !== undefined) {
          mapBytes = m.lengthBytesUTF8(map);
          const room = m._web_import_map_buffer(mapBytes + 1);
          if (!room) throw new Error("out of memory");
          m.stringToUTF8(map, room, mapBytes + 1);
        }
        const strings = [name, mapName || ""].map((s) => {
          const size = m.lengthBytesUTF8(s) + 1, at = m._malloc(size);
          m.stringToUTF8(s, at, size);
          return at;
        });
        try {
          return JSON.parse(text(m._web_import(strings[0], bytes.length, mapBytes, strings[1], separator, decimal)));
        } finally {
          strings.forEach((at) => m._free(at));
        }
      },
    };
  }

  // A flight the page shows: the core computed it to finite numbers.
  const finite = (r) => r.finite !== false && [r.results.carry_yd, r.results.apex_yd, r.results.landing_lateral_yd].every(Number.isFinite);
  // The landings {x, z} (downrange and lateral, yd) of the finite flights of a list as flights()
  // takes it, their results alone: a dispersion's cloud, flown on the page's thread or a worker's.
  const landings = (veldra, list, table) => veldra.flights(list, table, {blocks: false}).filter(finite)
    .map((r) => ({x: r.results.landing_downrange_yd, z: r.results.landing_lateral_yd}));

  const api = {wrapVeldra, wrapReader, finite, landings};
  if (typeof module !== "undefined" && module.exports) module.exports = api;
  else root.VeldraApi = api;
})(typeof self !== "undefined" ? self : this);
