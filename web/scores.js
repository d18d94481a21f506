// The player's files (the high-score table) in the browser's storage: IndexedDB, as earlier
// builds kept it (IDBFS: the database is the mount point, the key the path). The game reads and
// saves through the page (library.js): a save takes a lock shared by every tab of the site (Web
// Locks), reads the table as it is stored now, lets the game merge its new entry into it, and
// stores the result before the lock goes, so two tabs never lose each other's entries. Every
// save is stored as the game makes it, so closing the page right after a name entry keeps it.
// A table that could not be read is never written over; without storage the table lasts until
// the page closes.
"use strict";
(() => {
  const page = window.vortane;
  const tableName = "high.scr";
  const tableSize = 380, recordSize = 38;
  const dbName = "/save", dbVersion = 21, storeName = "FILE_DATA";
  const key = name => `/save/${name}`;

  let db = null;
  let refused = false;
  const kept = new Map();  // without storage: the files of this visit
  const scores = page.scores = { saves: 0 };

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error || new Error("refused"));
    });
  }
  function openDb() {
    return new Promise((resolve, reject) => {
      const r = indexedDB.open(dbName, dbVersion);
      r.onupgradeneeded = () => {
        r.result.createObjectStore(storeName).createIndex("timestamp", "timestamp",
                                                          { unique: false });
      };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error || new Error("refused"));
      r.onblocked = () => reject(new Error("held by an older version in another tab"));
    });
  }
  // The stored bytes, null when there are none; fails when they cannot be read.
  async function read(name) {
    if (!db) return kept.get(name) || null;
    try {
      const entry = await request(db.transaction(storeName, "readonly").objectStore(storeName)
                                  .get(key(name)));
      return entry && entry.contents ? new Uint8Array(entry.contents) : null;
    } catch (e) {
      page.note("storage", `The saved ${name} could not be read (${e.message}): it is kept ` +
                "as it was, and this visit's scores are not saved.");
      throw e;
    }
  }
  async function write(name, bytes) {
    if (!db) {
      kept.set(name, bytes);
      return;
    }
    const t = db.transaction(storeName, "readwrite");
    t.objectStore(storeName).put({ timestamp: new Date(), mode: 0o100644, contents: bytes },
                                 key(name));
    await new Promise((resolve, reject) => {
      t.oncomplete = resolve;
      t.onerror = t.onabort = () => reject(t.error || new Error("not written"));
    });
  }

  // One writer at a time across the site's tabs: the lock is taken with the read and let go
  // after the write.
  const held = new Map();
  function lock(name) {
    return new Promise((resolve, reject) => {
      const hold = new Promise(release => held.set(name, release));
      const work = () => {
        read(name).then(resolve, reject);
        return hold;
      };
      if (navigator.locks) {
        navigator.locks.request(`vortane-${name}`, work).catch(reject);
      } else {
        work();
      }
    });
  }
  async function unlock(name, bytes) {
    try {
      if (bytes) {
        await write(name, bytes);
        scores.saves += 1;
      }
    } catch (e) {
      page.note("storage", `${name} could not be saved (${e.message}). Export scores keeps ` +
                "the table in a file.");
      throw e;
    } finally {
      const release = held.get(name);
      held.delete(name);
      if (release) release();
    }
  }

  // Before the game starts.
  scores.restore = async () => {
    try {
      db = await openDb();
    } catch (e) {
      db = null;
      refused = true;
      page.note("storage", "This browser refuses the page its storage (a private window, or " +
                "site data blocked): high scores last only until the page is closed. Export " +
                "scores keeps them in a file.");
      return;
    }
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  };
  scores.read = read;
  scores.files = { read, lock, unlock };

  // The table as a file, in the game's own format, and back.
  document.getElementById("export").addEventListener("click", async e => {
    e.currentTarget.blur();
    let bytes = null;
    try {
      bytes = await read(tableName);
    } catch (err) {
      return;
    }
    if (!bytes) {
      page.note("hint", refused ? "Nothing is kept without storage until a game saves a table."
                                : "No high-score table yet: the game makes one when it first " +
                                  "shows the table.");
      return;
    }
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    a.download = tableName;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  });

  // Each entry of the file that the table lacks goes in by the game's own rule: the game's merge
  // is told that the file adds that entry to the file without it.
  function mergeTable(file, into) {
    const M = window.Module;
    const at = M._malloc(4 * tableSize);
    const record = i => file.subarray(i * recordSize, (i + 1) * recordSize);
    const has = (table, r) => {
      for (let i = 0; i < tableSize; i += recordSize) {
        if (table.subarray(i, i + recordSize).every((v, j) => v === r[j])) return true;
      }
      return false;
    };
    let table = into;
    for (let i = 0; i < tableSize / recordSize; ++i) {
      if (has(table, record(i))) continue;
      const without = new Uint8Array(tableSize);
      without.set(file.subarray(0, i * recordSize));
      without.set(file.subarray((i + 1) * recordSize), i * recordSize);
      M.HEAPU8.set(without, at);
      M.HEAPU8.set(file, at + tableSize);
      M.HEAPU8.set(table, at + 2 * tableSize);
      if (M._vortane_merge_scores(at, at + tableSize, at + 2 * tableSize, at + 3 * tableSize)) {
        table = M.HEAPU8.slice(at + 3 * tableSize, at + 4 * tableSize);
      }
    }
    M._free(at);
    return table;
  }
  const picker = document.getElementById("import-file");
  document.getElementById("import").addEventListener("click", e => {
    e.currentTarget.blur();
    picker.click();
  });
  picker.addEventListener("change", async () => {
    const file = picker.files[0];
    picker.value = "";
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length !== tableSize) {
      page.note("hint", `${file.name} is not a high-score table: one has ${tableSize} bytes, ` +
                `it has ${bytes.length}.`);
      return;
    }
    if (!window.Module || !Module._vortane_merge_scores) {
      page.note("hint", "The game is still loading: import the table once it has loaded.");
      return;
    }
    try {
      const now = await lock(tableName);
      await unlock(tableName, now && now.length === tableSize ? mergeTable(bytes, now) : bytes);
    } catch (e) {
      return;
    }
    page.note("hint", `${file.name}: its entries are in the table from its next showing.`);
  });
})();
