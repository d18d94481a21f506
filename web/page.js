// The page around the game: the cover with its messages, the picture's size, the keys the page
// keeps from the browser, full screen, and starting the game by key, click, touch or pad.
"use strict";
window.vortane = (() => {
  const canvas = document.getElementById("canvas");
  const cover = document.getElementById("cover");
  const status = document.getElementById("status");
  const fix = document.getElementById("fix");
  const fill = document.getElementById("fill");
  const amount = document.getElementById("amount");
  const params = new URLSearchParams(location.search);
  const page = { params, canvas, started: false };

  // Touch controls on a touch screen, or when asked (?touch=1); ?touch=0 never.
  page.touch = params.get("touch") === "1" ||
    (params.get("touch") !== "0" && (matchMedia("(pointer: coarse)").matches ||
                                     navigator.maxTouchPoints > 0));
  document.body.classList.toggle("touch", page.touch);
  document.body.classList.add("cover-up");

  // The picture in a box of w x h CSS pixels: from twice the page's size up, the largest whole
  // scale that fits, its pixels square and sharp; below that, as large as fits at 4:3 (nearest
  // pixel, as the desktop's "fit"), never cropped. In CSS pixels, placed at whole device pixels.
  page.pictureSize = (w, h, ratio) => {
    const dw = Math.floor(w * ratio), dh = Math.floor(h * ratio);
    const whole = Math.floor(Math.min(dw / 640, dh / 480));
    let pw;
    if (whole >= 2) {
      pw = 640 * whole;
    } else {
      pw = 4 * Math.floor(Math.min(dw, dh * 4 / 3) / 4);
    }
    return [pw / ratio, pw * 3 / 4 / ratio];
  };

  // The window's room for the picture, less what the touch controls keep for themselves.
  page.layout = () => {
    const ratio = window.devicePixelRatio || 1;
    let box = { x: 0, y: 0, w: window.innerWidth, h: window.innerHeight };
    if (page.touch && page.touchBox) box = page.touchBox(box);
    const [w, h] = page.pictureSize(box.w, box.h, ratio);
    const snap = v => Math.round(v * ratio) / ratio;
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    canvas.style.left = snap(box.x + (box.w - w) / 2) + "px";
    canvas.style.top = snap(box.y + (box.h - h) / 2) + "px";
  };
  window.addEventListener("resize", page.layout);

  // The cover's lines: what is happening, how much has come, and what to do about a failure.
  page.say = text => { status.textContent = text; };
  page.progress = (done, total) => {
    const mb = n => (n / 1e6).toFixed(1);
    fill.style.width = (100 * done / total).toFixed(1) + "%";
    amount.textContent = `${mb(done)} of ${mb(total)} MB (${Math.floor(100 * done / total)} %)`;
  };
  page.fail = (text, what) => {
    page.failed = true;
    cover.classList.remove("gone");
    cover.classList.add("failed");
    document.body.classList.add("cover-up");
    status.textContent = text;
    fix.textContent = what || "";
  };
  page.note = (id, text) => { document.getElementById(id).textContent = text; };

  // The game's keys do nothing else on the page.
  const gameKeys = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Tab",
                            "Backspace", "Enter", "NumpadEnter", "Escape"]);
  // Not Space: its key press types the blank in a name, and the page has nothing to scroll.
  window.addEventListener("keydown", e => {
    if (gameKeys.has(e.code) && e.target.id !== "typing") e.preventDefault();
  }, true);
  // Reloading stays the browser's, though the game takes the other function keys and Ctrl.
  for (const type of ["keydown", "keyup"]) {
    window.addEventListener(type, e => {
      if (e.code === "F5" || ((e.ctrlKey || e.metaKey) && e.code === "KeyR")) {
        e.stopImmediatePropagation();
      }
    }, true);
  }

  let ready = false, startKey = null;
  page.ready = () => {
    ready = true;
    fill.style.width = "100%";
    amount.textContent = "";
    status.textContent = page.touch ? "Tap to start" : "Click or press a key to start";
    watchPads();
  };
  function start(e) {
    if (!ready || page.started || page.failed) return;
    if (e && e.target && e.target.closest && e.target.closest("#tools")) return;
    page.started = true;
    if (e && e.type === "keydown") startKey = e.code;
    if (e) {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
    cover.classList.add("gone");
    document.body.classList.remove("cover-up");
    document.body.classList.add("playing");
    canvas.focus();
    const args = [];
    if (params.has("tick")) args.push("--tick", params.get("tick"));
    Module.callMain(args);
  }
  window.addEventListener("keydown", start, true);
  cover.addEventListener("mousedown", start, true);
  cover.addEventListener("touchstart", start, { capture: true, passive: false });
  // The game did not see the press that started it, so it does not see its release either (that
  // of F11 would show the frame rate).
  window.addEventListener("keyup", e => {
    if (e.code !== startKey) return;
    startKey = null;
    e.stopImmediatePropagation();
  }, true);

  // Any button of any pad passes the cover (the browser tells of pads only when asked). A pad's
  // press does not let a page play sound in every browser: SDL starts the audio at the next key
  // press, click or touch if so.
  function watchPads() {
    const look = () => {
      if (page.started || page.failed) return;
      for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
        if (pad && pad.buttons.some(b => b.pressed)) return start(null);
      }
      requestAnimationFrame(look);
    };
    look();
  }

  // Full screen, by Alt+Enter as on the desktop or by the page's button. The whole page goes
  // full screen, so that the canvas keeps its pixels and the stylesheet its scale; the game
  // never sees that Return, neither its press nor its release. In full screen the browser would
  // take Escape for itself: the keyboard lock gives it to the game (holding it leaves).
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen({ navigationUI: "hide" }).catch(() => {});
    }
  }
  page.toggleFullscreen = toggleFullscreen;
  let hintTimer = 0;
  document.addEventListener("fullscreenchange", () => {
    clearTimeout(hintTimer);
    if (!document.fullscreenElement) {
      if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
      page.note("hint", "");
      return;
    }
    const say = text => {
      page.note("hint", text);
      hintTimer = setTimeout(() => page.note("hint", ""), 6000);
    };
    if (navigator.keyboard && navigator.keyboard.lock) {
      navigator.keyboard.lock(["Escape"]).then(
        () => say("Full screen: Escape is the game's; hold Escape to leave full screen."),
        () => say("Full screen: Escape leaves it."));
    } else {
      say("Full screen: Escape leaves it.");
    }
  });
  const fullscreenButton = document.getElementById("fullscreen");
  fullscreenButton.addEventListener("click", e => {
    toggleFullscreen();
    e.currentTarget.blur();
  });
  if (!document.documentElement.requestFullscreen) fullscreenButton.hidden = true;
  let toggleReturn = false;
  for (const type of ["keydown", "keyup"]) {
    window.addEventListener(type, e => {
      if (!page.started || (e.code !== "Enter" && e.code !== "NumpadEnter")) return;
      if (type === "keydown") {
        if (!e.altKey) return;
        if (!e.repeat) toggleFullscreen();  // held down, it switches once
        toggleReturn = true;
      } else {
        if (!toggleReturn) return;
        toggleReturn = false;
      }
      e.preventDefault();
      e.stopImmediatePropagation();
    }, true);
  }

  page.ended = () => {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    cover.classList.add("ended");
    cover.classList.remove("gone");
    document.body.classList.add("cover-up");
    document.body.classList.remove("playing");
    status.textContent = "Game closed. Reload the page to play again.";
  };

  page.layout();
  return page;
})();
