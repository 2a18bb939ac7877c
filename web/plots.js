// The page's charts as SVG: the side and top views of the flights and the gapping chart.
// Distances arrive in yards and are drawn in the units chosen.
(function (root) {
  "use strict";

  // Round tick steps (1, 2 or 5 times a power of ten) giving about count ticks over [lo, hi].
  function ticks(lo, hi, count) {
    const raw = (hi - lo) / Math.max(1, count);
    const power = 10 ** Math.floor(Math.log10(raw));
    const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw) || 10 * power;
    const out = [];
    for (let v = Math.ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) out.push(Math.abs(v) < step * 1e-9 ? 0 : v);
    return out;
  }

  const esc = (s) => String(s).replace(/[&<>"]/g, (c) => ({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;"})[c]);
  const num = (x) => x.toFixed(1);

  const FEET_PER_YARD = 3;
  // The touchdown lies on the plane to round-off of the path's doubles.
  const GROUND_ROUND_OFF_YD = 1e-6;
  const TOP_GROWTH = 1.8;

  // The path a golfer sees: the flight down to the ground, then along it to rest. A shot's own
  // flight path (the workspace's) ends at its touchdown on the terrain, heights above the tee,
  // and joins the ground path there; one that never lands is cut where it falls back through
  // the tee's height. Flights computed together carry the block's points only: on level ground
  // the last segment is cut where it meets the ground, and heights never go below it.
  function shotPath(r) {
    const path = [];
    if (r.flightPath && r.flightPath.length) {
      let top = 0;
      for (const p of r.flightPath) {
        if (r.results.landed !== 1 && p.height_yd < 0 && top > 0) break;
        top = Math.max(top, p.height_yd);
        path.push({x: p.downrange_yd, h: p.height_yd, z: p.lateral_yd});
      }
      for (const g of r.groundPath) path.push({x: g.downrange_yd, h: g.height_yd, z: g.lateral_yd});
      return path;
    }
    const points = r.points;
    for (let k = 0; k < points.length; ++k) {
      const p = points[k];
      if (p.height_yd >= 0 || k === 0) { path.push({x: p.downrange_yd, h: Math.max(0, p.height_yd), z: p.lateral_yd}); continue; }
      if (r.groundPath.length === 0) {
        const a = points[k - 1], t = a.height_yd / (a.height_yd - p.height_yd);
        path.push({x: a.downrange_yd + t * (p.downrange_yd - a.downrange_yd), h: 0,
                   z: a.lateral_yd + t * (p.lateral_yd - a.lateral_yd)});
      }
      break;
    }
    for (const g of r.groundPath) path.push({x: g.downrange_yd, h: Math.max(0, g.height_yd), z: g.lateral_yd});
    return path;
  }

  // The landing plane along the ball's run, as a function of downrange: through the touchdown
  // (x0, h0), falling slope_pct per cent toward slope_direction_deg from the target line. The
  // run's lateral drift per downrange yard is the touchdown-to-rest line's, or the flight's
  // heading at the touchdown when the ball did not run.
  function groundProfile(r, path) {
    const t = r.terrain, v = r.results;
    if (!t || (t.landing_height_ft === 0 && t.slope_pct === 0) || v.landed !== 1) return null;
    const x0 = v.landing_downrange_yd, z0 = v.landing_lateral_yd, h0 = v.landing_height_yd;
    let drift = 0;
    if (r.hasGround && Math.abs(v.rest_downrange_yd - x0) > 0.5) drift = (v.rest_lateral_yd - z0) / (v.rest_downrange_yd - x0);
    else {
      const flight = path.filter((p, i) => i < r.flightPath.length);
      const a = flight[flight.length - 2], b = flight[flight.length - 1];
      if (a && b && Math.abs(b.x - a.x) > 1e-9) drift = (b.z - a.z) / (b.x - a.x);
    }
    const angle = t.slope_direction_deg * Math.PI / 180, grade = t.slope_pct / 100;
    const rise = -grade * (Math.cos(angle) + Math.sin(angle) * drift);
    return {x0, h0, at: (x) => h0 + rise * (x - x0)};
  }

  // Two scales count as equal, and a view as drawn to scale, within this fraction.
  const SCALE_TOLERANCE = 0.02;
  // A plot area of w x h pixels with margins, mapping yards to pixels. One yard is drawn the
  // same length on both axes when that leaves the data filling at least minFill of the height
  // (a flat flight) or half the width (a tall or wide one, the downrange range widened);
  // otherwise each axis fits its data and the ratio of the scales is returned to be said.
  function frame(w, h, xLo, xHi, yLo, yHi, margin, minFill) {
    const pw = w - margin.left - margin.right, ph = h - margin.top - margin.bottom;
    let sx = pw / (xHi - xLo), sy = ph / (yHi - yLo);
    if (sy > sx && (yHi - yLo) * sx >= minFill * ph) {  // the data at the bottom or centred
      const mid = (yLo + yHi) / 2, half = ph / sx / 2;
      if (yLo >= 0) { yHi = yLo + ph / sx; } else { yLo = mid - half; yHi = mid + half; }
      sy = sx;
    } else if (sy < sx && (xHi - xLo) * sy >= 0.5 * pw) {
      xHi = xLo + pw / sy;
      sx = sy;
    }
    return {
      X: (x) => margin.left + (x - xLo) * sx,
      Y: (y) => margin.top + ph - (y - yLo) * sy,
      xLo, xHi, yLo, yHi, ratio: sy / sx, pw, ph, margin, w, h,
    };
  }

  // What a view says of its scales: to scale, or how much its vertical axis is stretched
  // (x3.2) or squeezed (x0.23) against the downrange one.
  function scaleNote(f, what) {
    if (Math.abs(f.ratio - 1) <= SCALE_TOLERANCE) return "to scale";
    const r = f.ratio >= 10 ? f.ratio.toFixed(0) : f.ratio.toPrecision(2) === "1.0" ? f.ratio.toFixed(2) : f.ratio.toPrecision(2);
    return `${what} \u00d7${r}`;
  }

  // Labels kept inside the plot, off each other and off the lines drawn. Each label names the
  // point it marks (x, y in pixels) and is tried at places around it, nearest first: the first
  // place inside the bounds that meets no label placed before and no point of the lines is
  // taken, else the one crossing the fewest points. A box is estimated from the text's length
  // at its font size.
  const AROUND = [[-9, -14, "end"], [9, -14, "start"], [-9, -30, "end"], [9, -30, "start"], [0, -46, "middle"],
                  [-9, -46, "end"], [9, -46, "start"], [-9, -62, "end"], [9, -62, "start"], [-9, -78, "end"], [9, -78, "start"]];
  function placeLabels(labels, f, lines) {
    const placed = [];
    const points = [];
    for (const line of lines) {
      for (let k = 1; k < line.length; ++k) {
        const [a, b] = [line[k - 1], line[k]], n = Math.max(1, Math.ceil(Math.hypot(b[0] - a[0], b[1] - a[1]) / 3));
        for (let i = 0; i <= n; ++i) points.push([a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n]);
      }
    }
    let out = "";
    for (const l of labels) {
      const width = l.text.length * l.size * 0.58, height = l.size + 3;
      let best = null;
      for (const [dx, dy, anchor] of l.fixed ? [[0, 0, l.anchor]] : AROUND) {
        const x = l.x + dx, y = l.y + dy;
        let left = anchor === "end" ? x - width : anchor === "middle" ? x - width / 2 : x;
        left = Math.max(f.margin.left + 2, Math.min(left, f.w - f.margin.right - width - 2));
        const top = Math.max(f.margin.top - 6, Math.min(y - l.size, f.h - height - 2));
        const meets = placed.some((b) => left < b.left + b.width && b.left < left + width && top < b.top + b.height && b.top < top + height);
        const crossed = points.filter(([px, py]) => px >= left - 1 && px <= left + width + 1 && py >= top - 1 && py <= top + height + 1).length;
        const cost = (meets ? 1e6 : 0) + crossed;
        if (!best || cost < best.cost) best = {left, top, cost};
        if (cost === 0) break;
      }
      if (l.optional && best.cost >= 1e6) continue;  // a bag label with no room is left out
      placed.push({left: best.left, top: best.top, width, height});
      out += `<text class="${l.cls}" x="${num(best.left)}" y="${num(best.top + l.size)}">${esc(l.text)}</text>`;
    }
    return out;
  }

  function axes(f, units, xTitle, yTitle, w, h, flipLabels) {
    const k = units.show("distance", 1);
    let s = "";
    for (const t of ticks(f.xLo * k, f.xHi * k, Math.max(3, Math.floor(f.pw / 70)))) {
      const x = f.X(t / k);
      s += `<line x1="${num(x)}" y1="${f.margin.top}" x2="${num(x)}" y2="${f.margin.top + f.ph}" stroke="#e4e4e4"/>` +
           `<text class="tick" x="${num(x)}" y="${f.margin.top + f.ph + 13}" text-anchor="middle">${t}</text>`;
    }
    for (const t of ticks(f.yLo * k, f.yHi * k, Math.max(5, Math.floor(f.ph / 35)))) {
      const y = f.Y(t / k);
      s += `<line x1="${f.margin.left}" y1="${num(y)}" x2="${f.margin.left + f.pw}" y2="${num(y)}" stroke="#e4e4e4"/>` +
           `<text class="tick" x="${f.margin.left - 4}" y="${num(y + 3.5)}" text-anchor="end">${flipLabels ? (t === 0 ? 0 : Math.abs(t) + (t < 0 ? " R" : " L")) : t}</text>`;
    }
    // The downrange title under its ticks, the other at the top: the two never meet.
    s += `<text class="axis x-title" x="${f.margin.left + f.pw}" y="${f.margin.top + f.ph + 26}" text-anchor="end">${esc(xTitle)}</text>` +
         `<text class="axis y-title" x="4" y="12">${esc(yTitle)}</text>`;
    return s;
  }

  function polyline(points, f, field, attrs) {
    return `<polyline ${attrs} points="${points.map((p) => num(f.X(p.x)) + "," + num(f.Y(p[field]))).join(" ")}"/>`;
  }

  // shots: [{r, colour, width, id, label, measured}] with the current shot last.
  // wind: {speed_ft_s, direction_deg} of the shot being edited, drawn as an arrow in the top view.
  // cloud: {points: [{x, z}], ellipses: [[{x, z}]]} landings of a dispersion, drawn in the top view;
  // with extentOnly its extent sets the view's scale and nothing of it is drawn.
  function drawFlights(side, top, shots, units, wind, cloud) {
    const paths = shots.map((s) => shotPath(s.r));
    if (cloud) paths.push(cloud.points.concat(...cloud.ellipses).map((p) => ({x: p.x, h: 0, z: p.z})));
    let xLo = 0, xHi = 50, hLo = 0, hHi = 10, zHi = 5;
    paths.forEach((path, i) => {
      for (const p of path) {
        xLo = Math.min(xLo, p.x); xHi = Math.max(xHi, p.x); hLo = Math.min(hLo, p.h); hHi = Math.max(hHi, p.h); zHi = Math.max(zHi, Math.abs(p.z));
      }
      const m = shots[i] && shots[i].measured;  // none for the cloud
      if (m && Number.isFinite(m.carry_yd)) xHi = Math.max(xHi, m.carry_yd);
    });
    if (cloud) paths.pop();  // its extent counted, the cloud is not a flight
    const pad = (xHi - xLo) * 0.04;
    xLo = xLo < 0 ? xLo - pad : 0;
    xHi += pad;
    const u = units.unit("distance");
    const current = shots[shots.length - 1];
    // The ground drawn is the current shot's: the tee's, and the landing plane from where the
    // flight is last above it to past the rest.
    const cr = current.r, cpath = paths[paths.length - 1];
    const profile = cr.flightPath ? groundProfile(cr, cpath) : null;
    let plane = null;
    if (profile) {
      let from = profile.x0;
      for (let k = cpath.length - 1; k >= 0; --k) {
        if (cpath[k].x > profile.x0 + 1e-9) continue;
        if (cpath[k].h < profile.at(cpath[k].x) - GROUND_ROUND_OFF_YD) break;
        from = cpath[k].x;
      }
      const reach = Math.max(profile.x0, cr.hasGround ? cr.results.rest_downrange_yd : profile.x0);
      plane = {from: Math.max(from, profile.x0 - 0.4 * Math.abs(profile.x0)), to: Math.min(xHi, reach + 0.15 * (xHi - xLo))};
      plane.to = Math.max(plane.to, plane.from);
      for (const x of [plane.from, plane.to]) { hLo = Math.min(hLo, profile.at(x)); hHi = Math.max(hHi, profile.at(x)); }
    } else if (cr.terrain && cr.results && cr.results.landed === 0 && cr.terrain.landing_height_ft > 0) {
      hHi = Math.max(hHi, cr.terrain.landing_height_ft / FEET_PER_YARD);  // the landing the shot never reached
    }
    const span = hHi - hLo;
    const labels = [];  // the side view's, placed last against the bounds and each other

    const sw = side.clientWidth || 800, sh = side.clientHeight || 260;
    const sf = frame(sw, sh, xLo, xHi, hLo < 0 ? hLo - 0.1 * span : 0, hHi + 0.25 * span, {left: 40, right: 12, top: 20, bottom: 32}, 0.4);
    // The top view grows (up to TOP_GROWTH times its height in the style sheet) as far as a
    // wide flight needs to be drawn to scale.
    // The style sheet's height is read once per window size: reading it means a layout.
    const size = typeof innerWidth === "number" ? innerWidth + "x" + innerHeight : "";
    if (top.dataset.baseFor !== size) {
      top.style.height = "";
      top.dataset.base = top.clientHeight || 170;
      top.dataset.baseFor = size;
    }
    const tw = top.clientWidth || 800, base = Number(top.dataset.base);
    const toScale = Math.ceil(2.6 * zHi * (tw - 52) / (xHi - xLo)) + 50;
    const th = Math.round(Math.min(Math.max(base, toScale), TOP_GROWTH * base));
    if (th !== base) top.style.height = th + "px";
    const tf = frame(tw, th, xLo, xHi, -zHi * 1.3, zHi * 1.3, {left: 40, right: 12, top: 20, bottom: 30}, 0.25);
    let s = axes(sf, units, `downrange (${u})`, `height (${u}), ${scaleNote(sf, "height")}`, sw, sh, false);
    // Top view seen from above, the target to the right: right of the line is drawn below it.
    let t = axes(tf, units, `downrange (${u})`, `lateral (${u}), right below the line, ${scaleNote(tf, "lateral")}`, tw, th, true);
    const groundLine = (cls, x1, y1, x2, y2, extra) => `<line class="${cls}" x1="${num(x1)}" y1="${num(y1)}" x2="${num(x2)}" y2="${num(y2)}" ` +
      `stroke="#6b8f3a" stroke-width="1.5"${extra || ""}/>`;
    if (plane) {
      // The tee's ground, the landing plane, and between them ground the shot does not model.
      const teeEnd = Math.min(sf.X(Math.max(0, plane.from) * 0.25), sf.X(plane.from));
      const a = {x: sf.X(plane.from), y: sf.Y(profile.at(plane.from))}, b = {x: sf.X(plane.to), y: sf.Y(profile.at(plane.to))};
      s += groundLine("ground-line tee-ground", sf.margin.left, sf.Y(0), teeEnd, sf.Y(0));
      s += groundLine("ground-gap", teeEnd, sf.Y(0), a.x, a.y, ` stroke-dasharray="3 4" stroke-opacity="0.6"`);
      s += groundLine("ground-line landing-ground", a.x, a.y, b.x, b.y, ` stroke-width="2.5"`);
    } else {
      s += groundLine("ground-line", sf.margin.left, sf.Y(0), sw - 12, sf.Y(0));
      if (cr.terrain && cr.results && cr.results.landed === 0 && cr.terrain.landing_height_ft > 0) {
        const y = sf.Y(cr.terrain.landing_height_ft / FEET_PER_YARD);
        s += groundLine("ground-unreached", sf.X(xLo + 0.55 * (xHi - xLo)), y, sw - 12, y, ` stroke-dasharray="6 4"`);
        labels.push({cls: "marker-label", x: sw - 14, y: y - 6, anchor: "end", size: 12, fixed: true,
                     text: `landing ${units.text("elevation", cr.terrain.landing_height_ft)} up: not reached`});
      }
    }
    t += `<line x1="${tf.margin.left}" y1="${num(tf.Y(0))}" x2="${tw - 12}" y2="${num(tf.Y(0))}" stroke="#999" stroke-dasharray="4 3"/>`;
    if (cloud && !cloud.extentOnly) {
      // Every landing a dot of one path (a round-capped stroke of no length): one node for the
      // browser to lay out and paint instead of one per landing.
      t += `<path class="cloud-dots" fill="none" stroke="#d9822b" stroke-opacity="0.55" stroke-width="3.6" stroke-linecap="round" d="` +
           cloud.points.map((p) => `M${num(tf.X(p.x))},${num(tf.Y(-p.z))}h0`).join("") + `"/>`;
      cloud.ellipses.forEach((ring, k) => {
        t += `<polygon class="sigma" data-sigma="${k + 1}" fill="none" stroke="#b35900" stroke-width="${k ? 1 : 1.6}"${k ? ` stroke-dasharray="5 3"` : ""} ` +
             `points="${ring.map((p) => num(tf.X(p.x)) + "," + num(tf.Y(-p.z))).join(" ")}"/>`;
      });
    }
    const topPoint = (p) => ({x: p.x, z: -p.z});
    let lastBagLabel = -1e9;
    shots.forEach((shot, i) => {
      const path = paths[i];
      if (path.length < 2) return;
      const attrs = `class="flight${shot.id === "current" ? " current" : ""}" data-shot="${shot.id}" fill="none" ` +
        `stroke="${shot.colour}" stroke-width="${shot.width}" stroke-linejoin="round"${shot.dash ? ` stroke-dasharray="${shot.dash}"` : ""}`;
      s += polyline(path, sf, "h", attrs);
      t += polyline(path.map(topPoint), tf, "z", attrs);
      const r = shot.r, carry = r.results.carry_yd, lateral = r.results.landing_lateral_yd;
      if (r.results.landed === 0) return;  // no touchdown to mark
      // The touchdown and the rest where they are: downrange, on the terrain's height.
      const touch = {x: r.results.landing_downrange_yd ?? carry, h: r.results.landing_height_yd ?? 0};
      const rest = r.hasGround ? {x: r.results.rest_downrange_yd, z: r.results.rest_lateral_yd, h: r.results.rest_height_yd ?? 0} : null;
      const big = shot.id === "current";
      const radius = big ? 5 : 3.5;
      s += `<circle class="landing" data-shot="${shot.id}" cx="${num(sf.X(touch.x))}" cy="${num(sf.Y(touch.h))}" r="${radius}" fill="white" stroke="${shot.colour}" stroke-width="2"/>`;
      t += `<circle class="landing" data-shot="${shot.id}" cx="${num(tf.X(touch.x))}" cy="${num(tf.Y(-lateral))}" r="${radius}" fill="white" stroke="${shot.colour}" stroke-width="2"/>`;
      if (rest) {
        s += `<circle class="rest" data-shot="${shot.id}" cx="${num(sf.X(rest.x))}" cy="${num(sf.Y(rest.h))}" r="${radius}" fill="${shot.colour}"/>`;
        t += `<circle class="rest" data-shot="${shot.id}" cx="${num(tf.X(rest.x))}" cy="${num(tf.Y(-rest.z))}" r="${radius}" fill="${shot.colour}"/>`;
      }
      if (shot.measured && Number.isFinite(shot.measured.carry_yd)) {
        const x = sf.X(shot.measured.carry_yd), y = sf.Y(0);
        s += `<path class="measured" d="M${num(x)},${num(y - 6)} l5,6 l-5,6 l-5,-6 z" fill="${shot.colour}" opacity="0.8"><title>${esc(shot.label)}: measured carry</title></path>`;
      }
      if (big) {
        labels.unshift({cls: "marker-label carry-label", x: sf.X(touch.x), y: sf.Y(touch.h),
                        size: 12, text: `carry ${units.text("distance", carry)}${touch.x < 0 ? " behind the tee" : ""}`});
        if (rest) labels.splice(1, 0, {cls: "marker-label total-label", x: sf.X(rest.x), y: sf.Y(rest.h), size: 12,
                                      text: `total ${units.text("distance", r.results.total_yd)}${rest.x < 0 ? " behind the tee" : ""}`});
      } else if (shot.label && shot.bag && Math.abs(sf.X(touch.x) - lastBagLabel) > 44) {
        lastBagLabel = sf.X(touch.x);
        labels.push({cls: "bag-label", x: sf.X(touch.x), y: sf.Y(0) - 6, anchor: "middle", size: 9, fixed: true, optional: true, text: shot.label});
      }
    });
    // The line a label must not hide: the shot being edited's (a pin's line behind a label
    // shows through its halo).
    const drawn = [paths[paths.length - 1].map((p) => [sf.X(p.x), sf.Y(p.h)])];
    s += placeLabels(labels, sf, drawn);
    if (current && paths[paths.length - 1].length < 2) s += `<text class="axis" x="50%" y="50%" text-anchor="middle">no shot: an input needs fixing</text>`;
    if (wind && wind.speed_ft_s > 0) {
      // Where the wind blows, seen from above: it comes from direction_deg (0 from the target,
      // 90 from the left), so it blows toward the tee at 0 and to the right (down here) at 90.
      const a = wind.direction_deg * Math.PI / 180, dx = -Math.cos(a), dy = Math.sin(a), L = 7;
      // In the top margin at the right, beside the title: clear of every line drawn.
      const cx = tw - 100, cy = 10;
      const head = (sx, sy) => `${num(cx + dx * L + sx)},${num(cy + dy * L + sy)}`;
      t += `<g class="wind" aria-hidden="true"><line x1="${num(cx - dx * L)}" y1="${num(cy - dy * L)}" x2="${num(cx + dx * L)}" y2="${num(cy + dy * L)}" stroke="#2b6cb0" stroke-width="2"/>` +
           `<polygon points="${head(dx * 3, dy * 3)} ${head(-dx * 4 - dy * 4, -dy * 4 + dx * 4)} ${head(-dx * 4 + dy * 4, -dy * 4 - dx * 4)}" fill="#2b6cb0"/>` +
           `<text class="axis wind-label" x="${num(cx + 12)}" y="14">wind ${esc(units.text("wind", wind.speed_ft_s))}</text></g>`;
    }
    side.setAttribute("viewBox", `0 0 ${sw} ${sh}`);
    top.setAttribute("viewBox", `0 0 ${tw} ${th}`);
    side.innerHTML = s;
    top.innerHTML = t;
    return {side: sf, top: tf};
  }

  // Down the line: the flight as the golfer sees it from behind the tee, looking at the target,
  // in perspective from an eye EYE_YD above the ground BEHIND_YD behind the ball. frames: the
  // core's path at a fixed rate (downrange_yd, height_yd, lateral_yd); the ball is drawn at
  // frame `at` (the last: at rest). Points at or behind the eye are not drawn.
  const BEHIND_YD = 8, EYE_YD = 1.8, NEAREST_YD = 1;
  // size: the view's {w, h} in pixels when the caller read it already (one layout, not two).
  function drawBehind(svg, frames, units, at, size) {
    const w = (size ? size.w : svg.clientWidth) || 800, h = (size ? size.h : svg.clientHeight) || 220;
    const horizon = Math.round(h * 0.42), mid = w / 2;
    const seen = frames.filter((p) => p.downrange_yd + BEHIND_YD > NEAREST_YD);
    let up = 0.05, side = 0.05;
    for (const p of seen) {
      const d = p.downrange_yd + BEHIND_YD;
      up = Math.max(up, (p.height_yd - EYE_YD) / d);
      side = Math.max(side, Math.abs(p.lateral_yd) / d);
    }
    // As large as the flight allows: its top under the top edge, its sides inside, the ground
    // at the tee inside the bottom.
    const f = Math.min((horizon - 16) / up, (mid - 20) / side, (h - horizon - 8) * BEHIND_YD / EYE_YD);
    const U = (p) => mid + f * p.lateral_yd / (p.downrange_yd + BEHIND_YD);
    const V = (p) => horizon - f * (p.height_yd - EYE_YD) / (p.downrange_yd + BEHIND_YD);
    const far = {downrange_yd: 1e5, height_yd: 0, lateral_yd: 0}, tee = {downrange_yd: 0, height_yd: 0, lateral_yd: 0};
    let s = `<rect class="behind-ground" x="0" y="${horizon}" width="${w}" height="${h - horizon}" fill="#6b8f3a" fill-opacity="0.18"/>` +
      `<line class="target-line" x1="${num(U(tee))}" y1="${num(V(tee))}" x2="${num(U(far))}" y2="${num(V(far))}" stroke="#999" stroke-dasharray="4 3"/>`;
    if (seen.length > 1) {
      s += `<polyline class="behind-path" fill="none" stroke="#111" stroke-width="2.5" stroke-linejoin="round" points="${seen.map((p) => num(U(p)) + "," + num(V(p))).join(" ")}"/>`;
      const ball = frames[Math.min(at ?? frames.length - 1, frames.length - 1)];
      if (ball.downrange_yd + BEHIND_YD > NEAREST_YD) {
        s += `<circle class="behind-ball" cx="${num(U(ball))}" cy="${num(V(ball))}" r="5" fill="white" stroke="#111" stroke-width="2"/>`;
      }
    }
    // The long title where it fits, the short one on a phone.
    const title = w >= 520 ? `down the line: from behind the tee, ${units.text("distance", BEHIND_YD, 0)} back, looking at the target` : "down the line, from behind the tee";
    s += `<text class="axis y-title" x="4" y="12">${esc(title)}</text>`;
    svg.setAttribute("viewBox", `0 0 ${w} ${h}`);
    svg.innerHTML = s;
    return {U, V};
  }

  // Model carry bars with their values printed, measured averages as dots with theirs.
  function drawGapping(svg, rows, units) {
    const w = svg.clientWidth || 800, h = svg.clientHeight || 260;
    const margin = {left: 40, right: 8, top: 22, bottom: 48};
    const max = Math.max(10, ...rows.map((r) => Math.max(r.model, r.measured || 0))) * 1.12;
    const ph = h - margin.top - margin.bottom, bw = (w - margin.left - margin.right) / Math.max(1, rows.length);
    const Y = (v) => margin.top + ph - (v / max) * ph;
    const narrow = bw < 46;
    let s = "";
    const k = units.show("distance", 1);
    for (const t of ticks(0, max * k, 5)) {
      s += `<line x1="${margin.left}" y1="${num(Y(t / k))}" x2="${w - margin.right}" y2="${num(Y(t / k))}" stroke="#e4e4e4"/>` +
           `<text class="tick" x="${margin.left - 4}" y="${num(Y(t / k) + 3.5)}" text-anchor="end">${t}</text>`;
    }
    rows.forEach((row, i) => {
      const x = margin.left + i * bw, cx = x + bw / 2;
      const value = units.text("distance", row.model, 0).replace(/ .*/, "");
      s += `<rect class="model" x="${num(x + bw * 0.14)}" y="${num(Y(row.model))}" width="${num(bw * 0.72)}" height="${num(Y(0) - Y(row.model))}" fill="#9ecae1"/>`;
      s += narrow
        ? `<text class="bar-value" transform="translate(${num(cx + 3.5)},${num(Y(0) - 4)}) rotate(-90)">${value}</text>`
        : `<text class="bar-value" x="${num(cx)}" y="${num(Y(0) - 5)}" text-anchor="middle">${value}</text>`;
      if (Number.isFinite(row.measured)) {
        s += `<circle class="measured" cx="${num(cx)}" cy="${num(Y(row.measured))}" r="4" fill="#d62728"/>` +
             `<text class="dot-value" x="${num(cx)}" y="${num(Y(row.measured) - 7)}" text-anchor="middle">${units.text("distance", row.measured, 0).replace(/ .*/, "")}</text>`;
      }
      s += narrow
        ? `<text class="club-label" transform="translate(${num(cx + 3)},${h - margin.bottom + 8}) rotate(-55)" text-anchor="end">${esc(row.label)}</text>`
        : `<text class="club-label" x="${num(cx)}" y="${h - margin.bottom + 16}" text-anchor="middle">${esc(row.label)}</text>`;
    });
    s += `<text class="axis" x="4" y="13">carry (${units.unit("distance")}): bars the model, red dots the measured tour average</text>`;
    svg.setAttribute("viewBox", `0 0 ${w} ${h}`);
    svg.innerHTML = s;
  }

  const api = {ticks, shotPath, groundProfile, drawFlights, drawBehind, drawGapping, scaleNote, SCALE_TOLERANCE};
  if (typeof module !== "undefined" && module.exports) module.exports = api;
  else root.VeldraPlots = api;
})(typeof self !== "undefined" ? self : this);
