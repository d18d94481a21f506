// The game offline. The page's own files are fetched from the network when it answers and kept
// for when it does not; the program and the data files, fetched under names that carry their
// contents' digest (?v=...), are kept as they come and never fetched again. A new build brings
// a new copy of this file, which the browser installs; it then drops what the new build no
// longer lists.
"use strict";
const build = "@BUILD@";
const shellCache = `vortane-page-${build}`;
const filesCache = "vortane-files";
const shell = ["./", "index.html", "page.js", "load.js", "scores.js", "touch.js", "files.json",
               "manifest.webmanifest", "favicon.ico", "icons/vortane-32.png",
               "icons/vortane-256.png"];

self.addEventListener("install", event => {
  event.waitUntil(caches.open(shellCache)
    .then(cache => cache.addAll(shell.map(u => new Request(u, { cache: "no-cache" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("vortane-page-") && name !== shellCache) await caches.delete(name);
    }
    // Only the files of this build stay.
    const listed = await (await caches.open(shellCache)).match("files.json");
    if (listed) {
      const list = await listed.json();
      const wanted = new Set(list.files.map(f => new URL(`${f.name}?v=${f.sha256.slice(0, 16)}`,
                                                         self.registration.scope).href));
      const files = await caches.open(filesCache);
      for (const request of await files.keys()) {
        if (!wanted.has(request.url)) await files.delete(request);
      }
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", event => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  if (url.searchParams.has("v")) {
    event.respondWith((async () => {
      const files = await caches.open(filesCache);
      const kept = await files.match(event.request);
      if (kept) return kept;
      const response = await fetch(event.request);
      if (response.ok) event.waitUntil(files.put(event.request, response.clone()));
      return response;
    })());
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(shellCache);
    try {
      const response = await fetch(event.request, { cache: "no-cache" });
      if (response.ok) event.waitUntil(cache.put(event.request, response.clone()));
      return response;
    } catch (e) {
      const kept = await cache.match(event.request, { ignoreSearch: true });
      if (kept) return kept;
      throw e;
    }
  })());
});
