// The load: files.json names every file of this build with its size and digest; the program and
// the data files come first, with their progress on the cover, and the game may start once they
// are in; the music follows, track by track in the order it plays, streamed into files that
// already have their whole size (a read that overtakes the download waits for it). Each failure
// is said on the page with what to do.
"use strict";
(() => {
  const page = window.vortane;
  const state = window.vortaneLoad = { musicDone: false };
  const again = "Reload the page. If it keeps happening, the server's copy of the game is " +
    "incomplete: build it again (make web) and serve build-web/site.";

  class LoadError extends Error {
    constructor(text, what) {
      super(text);
      this.what = what;
    }
  }

  if (location.protocol === "file:") {
    page.fail("This page was opened as a file, and a browser does not let such a page load " +
              "the game's files.",
              "Serve it instead: make serve-web, then open http://127.0.0.1:8000/ " +
              "(or put build-web/site on any web server).");
    return;
  }
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    page.fail("This browser does not run WebAssembly, which the game is made of.",
              "Use a current Chromium, Firefox or Safari, and check that no setting or " +
              "extension switches WebAssembly off.");
    return;
  }

  const hex = buffer => Array.from(new Uint8Array(buffer),
                                   b => b.toString(16).padStart(2, "0")).join("");

  async function fetchOrFail(url, name) {
    let response;
    try {
      response = await fetch(url);
    } catch (e) {
      throw new LoadError(`${name} could not be fetched: the network failed (${e.message}).`,
                          "Check the connection, then reload the page.");
    }
    if (!response.ok) {
      throw new LoadError(`${name} could not be fetched: the server answered ${
        response.status} ${response.statusText}.`, again);
    }
    return response;
  }

  // A file of the list, whole and checked; into `into` when given (an array of its size), each
  // arrival told to onBytes (bytes so far).
  async function fetchFile(file, onBytes, into) {
    const response = await fetchOrFail(`${file.name}?v=${file.sha256.slice(0, 16)}`, file.name);
    const bytes = into || new Uint8Array(file.size);
    const reader = response.body.getReader();
    let got = 0;
    for (;;) {
      let part;
      try {
        part = await reader.read();
      } catch (e) {
        throw new LoadError(`${file.name} stopped arriving after ${got} of ${file.size} bytes ` +
                            `(${e.message}).`, "Check the connection, then reload the page.");
      }
      if (part.done) break;
      if (got + part.value.length > file.size) {
        throw new LoadError(`${file.name} arrived damaged: longer than its ${file.size} bytes.`,
                            again);
      }
      bytes.set(part.value, got);
      got += part.value.length;
      if (onBytes) onBytes(got);
    }
    if (got < file.size) {
      throw new LoadError(`${file.name} arrived incomplete: ${got} of ${file.size} bytes.`, again);
    }
    // The digest needs a secure page (https, or this machine); elsewhere the size must do.
    if (crypto.subtle && hex(await crypto.subtle.digest("SHA-256", bytes)) !== file.sha256) {
      throw new LoadError(`${file.name} arrived damaged: its contents are not this build's.`,
                          again);
    }
    return bytes;
  }

  function failWith(e) {
    if (page.failed) return;
    if (e instanceof LoadError) {
      page.fail(e.message, e.what);
    } else {
      page.fail(`The game could not be loaded: ${e.message}`, again);
    }
  }

  async function run() {
    const listResponse = await fetchOrFail("files.json", "files.json");
    let list;
    try {
      list = await listResponse.json();
    } catch (e) {
      throw new LoadError("files.json arrived damaged (it does not parse).", again);
    }
    state.build = list.build;
    const first = list.files.filter(f => !f.music);
    const music = list.files.filter(f => f.music).sort((a, b) => a.music - b.music);
    const total = first.reduce((n, f) => n + f.size, 0);
    const got = new Map();
    const tell = () => page.progress([...got.values()].reduce((n, v) => n + v, 0), total);
    tell();
    const fetched = new Map(first.map(f => [f.name, fetchFile(f, n => {
      got.set(f.name, n);
      tell();
    })]));
    for (const p of fetched.values()) p.catch(failWith);
    const data = first.filter(f => f.name.startsWith("data/"));
    const wasm = fetched.get("vortane.wasm");

    window.Module = {
      canvas: page.canvas,
      instantiateWasm: (imports, receive) => {
        wasm.then(bytes => WebAssembly.instantiate(bytes, imports))
          .then(r => receive(r.instance, r.module), failWith);
        return {};
      },
      preRun: [() => {
        const FS = Module.FS;
        FS.mkdir("/game");
        Module.addRunDependency("data");
        Promise.all(data.map(f => fetched.get(f.name).then(bytes => {
          FS.writeFile(`/game/${f.name.slice(5)}`, bytes, { canOwn: true });
        }))).then(() => Module.removeRunDependency("data"), () => {});
        // The music's files exist at once, at their whole size, their bytes still to come.
        for (const f of music) {
          const path = `/game/${f.name.slice(5)}`;
          FS.writeFile(path, new Uint8Array(f.size), { canOwn: true });
          FS.lookupPath(path).node.arriving = { bytes: 0, failed: false, waiters: [] };
        }
        Module.addRunDependency("scores");
        page.scores.restore().then(() => Module.removeRunDependency("scores"));
      }],
      userFiles: page.scores.files,
      onRuntimeInitialized: () => {
        page.ready();
        Promise.all(fetched.values()).then(() => loadMusic(music), () => {});
      },
      onGameEnd: () => page.ended(),
      print: text => console.log(text),
      printErr: text => console.warn(text),
    };
    // The program's script, checked as every other file, then run.
    const script = await fetched.get("vortane.js");
    const tag = document.createElement("script");
    tag.src = URL.createObjectURL(new Blob([script], { type: "text/javascript" }));
    document.body.appendChild(tag);
  }

  async function loadMusic(music) {
    const total = music.reduce((n, f) => n + f.size, 0);
    const path = f => `/game/${f.name.slice(5)}`;
    const wake = arriving => {
      arriving.waiters = arriving.waiters.filter(w => {
        if (arriving.bytes < w.end && !arriving.failed) return true;
        w.wake();
        return false;
      });
    };
    // A track that will not come: one the game has not read yet is gone, as a missing file is
    // on the desktop (the game plays on without it); one it is reading fails its next read.
    const giveUp = from => {
      for (const f of music.slice(music.indexOf(from))) {
        const arriving = Module.FS.lookupPath(path(f)).node.arriving;
        arriving.failed = true;
        if (!arriving.read) Module.FS.unlink(path(f));
        wake(arriving);
      }
    };
    let before = 0;
    for (const f of music) {
      const node = Module.FS.lookupPath(path(f)).node;
      const arriving = node.arriving;
      try {
        await fetchFile(f, n => {
          arriving.bytes = n;
          wake(arriving);
          page.note("music", `Music arriving: ${((before + n) / 1e6).toFixed(1)} of ${
            (total / 1e6).toFixed(1)} MB (${Math.floor(100 * (before + n) / total)} %)`);
        }, node.contents);
      } catch (e) {
        giveUp(f);
        page.note("music", `No music: ${e.message} ${e.what || ""}`);
        return;
      }
      arriving.bytes = f.size;
      wake(arriving);
      before += f.size;
    }
    page.note("music", "");
    state.musicDone = true;
  }

  run().catch(failWith);

  // Offline play: the service worker keeps what the page fetches. A new build's worker takes
  // over while an older game runs; the next load plays the new one.
  if (navigator.serviceWorker) {
    const earlier = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.register("sw.js").catch(e => console.warn("vortane: no offline play:",
                                                                      e.message));
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (earlier) page.note("hint", "A new version of the game is ready: reload to play it.");
    });
  }
})();
