// The flight explorer offline: the page, its scripts, the WebAssembly modules, the tour data and
// the import's column maps kept in a cache when the page is first served, and given from there whenever the server
// cannot be reached. While it can be, every request goes to it first, so an update of the site
// is seen at the next load.
"use strict";
const CACHE = "veldra-explorer-v1";
const FILES = ["./", "index.html", "style.css", "veldra-core.js", "veldra-core.wasm", "veldra-reader.js", "veldra-reader.wasm", "veldra.js", "cloud-worker.js", "units.js", "plots.js",
  "data.js", "app.js", "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png",
  "data/tour-averages-pga-2019.csv", "data/tour-averages-pga-2023.csv", "data/tour-averages-lpga-2023.csv",
  "maps/radar-session.json", "maps/camera-export.json"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    // A fresh copy of a file the cache keeps replaces the old one.
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request.url.split("?")[0], copy));
    }
    return response;
  }).catch(() => caches.match(request, {ignoreSearch: true})
    .then((hit) => hit || (request.mode === "navigate" ? caches.match("index.html") : undefined))
    .then((hit) => hit || Response.error())));
});
