// The installed web edition's service worker: it keeps the page, its manifest and its
// icon, so that KAVOR starts without a network. Each build names its own cache; an
// update fills the new one and then lets the old one go.
"use strict";
const Cache = "kavor-@KAVOR_VERSION@";
const Files = ["./", "index.html", "manifest.webmanifest", "icon.svg"];

self.addEventListener("install", (event) => {
  event.waitUntil(
      caches.open(Cache).then((cache) => cache.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
                      .then(
                          (names) => Promise.all(
                              names.filter((name) => name.startsWith("kavor-") && name !== Cache)
                                  .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

// What is kept is served from the cache; the rest, if anything, from the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(Cache)
                        .then((cache) => cache.match(event.request, {ignoreSearch: true}))
                        .then((kept) => kept || fetch(event.request)));
});
