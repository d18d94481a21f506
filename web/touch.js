// Touch controls, on a touch screen (or with ?touch=1): a pad for the eight directions, Fire
// and Turn, the keys the menus need (OK for Return, Esc, the levels once a game has begun) and
// the phone's own keyboard for a name. Every control sends the key messages a keyboard would,
// so the game cannot tell them apart; each finger works on its own, so one can fly while
// another fires. Beside the picture in a tall window, over its edges in a wide one.
"use strict";
(() => {
  const page = window.vortane;
  if (!page.touch) return;
  const root = document.getElementById("touch");
  const typing = document.getElementById("typing");

  // The browser's names and key codes, as a real key press gives them.
  const keys = {
    Up: ["ArrowUp", "ArrowUp", 38], Down: ["ArrowDown", "ArrowDown", 40],
    Left: ["ArrowLeft", "ArrowLeft", 37], Right: ["ArrowRight", "ArrowRight", 39],
    Space: [" ", "Space", 32], Shift: ["Shift", "ShiftLeft", 16], Return: ["Enter", "Enter", 13],
    Escape: ["Escape", "Escape", 27], Back: ["Backspace", "Backspace", 8],
    F1: ["F1", "F1", 112], F2: ["F2", "F2", 113], F3: ["F3", "F3", 114],
  };
  function keyEvent(type, key, code, keyCode, charCode) {
    const e = new KeyboardEvent(type, { key, code, bubbles: true, cancelable: true });
    // Not settable through the constructor, and what SDL reads.
    for (const [name, value] of [["keyCode", type === "keypress" ? charCode : keyCode],
                                 ["which", type === "keypress" ? charCode : keyCode],
                                 ["charCode", type === "keypress" ? charCode : 0]]) {
      Object.defineProperty(e, name, { get: () => value });
    }
    window.dispatchEvent(e);
  }
  const held = new Map();  // key name -> how many controls hold it
  function press(name) {
    held.set(name, (held.get(name) || 0) + 1);
    if (held.get(name) > 1) return;
    const [key, code, keyCode] = keys[name];
    keyEvent("keydown", key, code, keyCode, 0);
    // Space and Return type, as a keyboard's do.
    if (name === "Space" || name === "Return") keyEvent("keypress", key, code, keyCode, keyCode);
  }
  function release(name) {
    const n = (held.get(name) || 0) - 1;
    held.set(name, Math.max(0, n));
    if (n !== 0) return;
    const [key, code, keyCode] = keys[name];
    keyEvent("keyup", key, code, keyCode, 0);
  }
  // A typed character: down, the character, up.
  function type(ch) {
    const upper = ch.toUpperCase();
    const letter = /^[A-Z0-9]$/.test(upper);
    const code = /^[A-Z]$/.test(upper) ? `Key${upper}` : /^[0-9]$/.test(ch) ? `Digit${ch}` : "";
    const keyCode = letter ? upper.charCodeAt(0) : ch === " " ? 32 : 0;
    keyEvent("keydown", ch, code, keyCode, 0);
    keyEvent("keypress", ch, code, keyCode, ch.charCodeAt(0));
    keyEvent("keyup", ch, code, keyCode, 0);
  }

  function make(tag, id, text, parent) {
    const el = document.createElement(tag);
    if (id) el.id = id;
    if (text) el.textContent = text;
    (parent || root).appendChild(el);
    return el;
  }

  // The pad: where the finger is, from its middle, picks one of eight directions (a small dead
  // zone in the middle holds none).
  const pad = make("div", "pad");
  const knob = make("div", null, null, pad);
  knob.className = "knob";
  let padFinger = null, padKeys = [];
  function padAim(e) {
    const r = pad.getBoundingClientRect();
    const dx = e.clientX - (r.left + r.width / 2), dy = e.clientY - (r.top + r.height / 2);
    const reach = r.width / 2;
    const want = [];
    if (Math.hypot(dx, dy) > reach * 0.25) {
      const sector = (Math.round(Math.atan2(dy, dx) / (Math.PI / 4)) + 8) % 8;  // 0 right, 2 down
      const sets = [["Right"], ["Down", "Right"], ["Down"], ["Down", "Left"], ["Left"],
                    ["Up", "Left"], ["Up"], ["Up", "Right"]];
      want.push(...sets[sector]);
    }
    for (const k of padKeys) if (!want.includes(k)) release(k);
    for (const k of want) if (!padKeys.includes(k)) press(k);
    padKeys = want;
    const d = Math.min(1, Math.hypot(dx, dy) / reach) * reach * 0.5;
    const a = Math.atan2(dy, dx);
    knob.style.transform = want.length ? `translate(${d * Math.cos(a)}px, ${d * Math.sin(a)}px)`
                                       : "";
  }
  function padLetGo() {
    for (const k of padKeys) release(k);
    padKeys = [];
    padFinger = null;
    knob.style.transform = "";
  }
  pad.addEventListener("pointerdown", e => {
    e.preventDefault();
    if (padFinger !== null) return;
    padFinger = e.pointerId;
    pad.setPointerCapture(e.pointerId);
    padAim(e);
  });
  pad.addEventListener("pointermove", e => {
    if (e.pointerId === padFinger) padAim(e);
  });
  for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) {
    pad.addEventListener(type, e => {
      if (e.pointerId === padFinger) padLetGo();
    });
  }

  // A button holds its key while a finger is on it.
  function button(id, text, key, parent) {
    const b = make("div", id, text, parent);
    b.className = "key";
    const fingers = new Set();
    b.addEventListener("pointerdown", e => {
      e.preventDefault();
      b.setPointerCapture(e.pointerId);
      fingers.add(e.pointerId);
      b.classList.add("down");
      if (fingers.size === 1) press(key);
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) {
      b.addEventListener(type, e => {
        if (!fingers.delete(e.pointerId) || fingers.size > 0) return;
        b.classList.remove("down");
        release(key);
      });
    }
    return b;
  }
  const actions = make("div", "actions");
  button("fire", "Fire", "Space", actions);
  button("turn", "Turn", "Shift", actions);
  const menu = make("div", "menukeys");
  button("ok", "OK", "Return", menu);
  button("esc", "Esc", "Escape", menu);
  const levels = make("div", "levels", null, menu);
  button("f1", "1", "F1", levels);
  button("f2", "2", "F2", levels);
  button("f3", "3", "F3", levels);
  // The name entry: the phone's keyboard types into a hidden field, whose every change becomes
  // key messages. The field keeps one character, so that the phone's delete key has something
  // to delete.
  const keyboard = make("div", "keyboard", "Keyboard", menu);
  keyboard.className = "key";
  const keep = "_";
  typing.value = keep;
  keyboard.addEventListener("pointerdown", e => {
    e.preventDefault();
    typing.value = keep;
    typing.focus();
  });
  // A keyboard that sends real key presses (a hardware one, some phones' Backspace) reaches the
  // game by itself; only text without them is turned into key messages here.
  let realKey = false;
  typing.addEventListener("input", e => {
    if (realKey) {
      realKey = false;
    } else if (e.inputType === "deleteContentBackward") {
      press("Back");
      release("Back");
    } else if (e.inputType === "insertLineBreak") {
      press("Return");
      release("Return");
    } else if (e.data) {
      for (const ch of e.data) if (ch >= " " && ch <= "~") type(ch);
    }
    typing.value = keep;
  });
  typing.addEventListener("keydown", e => {
    realKey = e.keyCode !== 229 && e.key !== "Unidentified";
    // Return ends the name: the phone's keyboard may go.
    if (e.key === "Enter") typing.blur();
  });

  // The room each layout leaves the picture: in a tall window the controls take the space below
  // it (at least a third of the height); in a wide one they lie over its edges.
  page.touchBox = box => {
    const tall = box.h > box.w;
    document.body.classList.toggle("tall", tall);
    if (!tall) return box;
    const below = Math.max(box.h / 3, box.h - box.w * 3 / 4);
    return { x: box.x, y: box.y, w: box.w, h: box.h - below };
  };
  page.layout();

  // What the game is doing picks the keys shown: the levels once a game has begun, the
  // keyboard in the name entry.
  let begun = false;
  const watch = () => {
    if (window.Module && Module._vortane_game_mode && page.started) {
      const mode = Module._vortane_game_mode();
      if (mode === 1) begun = true;
      document.body.classList.toggle("in-game", begun);
      document.body.classList.toggle("naming", mode === 3);
    }
    requestAnimationFrame(watch);
  };
  watch();
})();
