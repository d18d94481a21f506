// What the program tells the page, and how it waits for files still arriving.
mergeInto(LibraryManager.library, {
  // The player's files (the high-score table), kept by the page (scores.js): a read; a read
  // that takes the lock for a write; the write (size -1: none) that lets the lock go. The file's
  // length, -1 when there is none, -2 when it cannot be read; at most max bytes at out.
  vortane_page_read_file__deps: ['$Asyncify'],
  vortane_page_read_file: function(name, out, max) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['userFiles'].read(UTF8ToString(name)).then(function(bytes) {
        if (!bytes) return wakeUp(-1);
        HEAPU8.set(bytes.subarray(0, max), out);
        wakeUp(bytes.length);
      }, function() { wakeUp(-2); });
    });
  },
  vortane_page_lock_file__deps: ['$Asyncify'],
  vortane_page_lock_file: function(name, out, max) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['userFiles'].lock(UTF8ToString(name)).then(function(bytes) {
        if (!bytes) return wakeUp(-1);
        HEAPU8.set(bytes.subarray(0, max), out);
        wakeUp(bytes.length);
      }, function() { wakeUp(-2); });
    });
  },
  vortane_page_unlock_file__deps: ['$Asyncify'],
  vortane_page_unlock_file: function(name, data, size) {
    return Asyncify.handleSleep(function(wakeUp) {
      var bytes = size < 0 ? null : HEAPU8.slice(data, data + size);
      Module['userFiles'].unlock(UTF8ToString(name), bytes).then(function() { wakeUp(1); },
                                                                 function() { wakeUp(0); });
    });
  },
  // The program's idle wait: the page's thread goes back to the browser for ms milliseconds.
  // A timer set from a timer's callback, as each wake-up is, waits at least 4 ms (the browser's
  // rule for nested timers), which would stretch every frame; set from a message it waits as
  // asked.
  vortane_page_nap__deps: ['$Asyncify'],
  vortane_page_nap: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var channel = Module['napChannel'] || (Module['napChannel'] = new MessageChannel());
      channel.port1.onmessage = function() { setTimeout(wakeUp, ms); };
      channel.port2.postMessage(0);
    });
  },
  // SDL's browser audio calls these helpers from its own script, which the build would not
  // otherwise bring in: one starts the audio on the first key press or click, one calls the mixer.
  vortane_page_ended__deps: ['$autoResumeAudioContext', '$dynCall'],
  // The program has ended with this code.
  vortane_page_ended: function(code) {
    if (Module['onGameEnd']) Module['onGameEnd'](code);
  },
  // A read of a file that is still arriving (the music comes after everything else, and is
  // already whole-sized in the file system) waits until the bytes it asks for are there, the
  // page going on meanwhile; once that file's download has failed, the read fails as a damaged
  // disk's would. Every other read is the file system's own.
  fd_read__deps: ['$SYSCALLS', '$FS', '$Asyncify'],
  fd_read__sig: 'iiiii',
  fd_read: function(fd, iov, iovcnt, pnum) {
    // Back from the wait: the read was done when the bytes came.
    if (Asyncify.state === Asyncify.State.Rewinding) return Asyncify.handleSleep(function() {});
    var stream, node;
    function read() {
      try {
        if (node.arriving && node.arriving.failed) return {{{ cDefine('EIO') }}};
        var num = SYSCALLS.doReadv(stream, iov, iovcnt);
        {{{ makeSetValue('pnum', 0, 'num', 'i32') }}};
        return 0;
      } catch (e) {
        if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
        return e.errno;
      }
    }
    try {
      stream = SYSCALLS.getStreamFromFD(fd);
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
    node = stream.node;
    var arriving = node.arriving;
    if (arriving) arriving.read = true;
    if (!arriving || arriving.failed) return read();
    var want = 0;
    for (var i = 0; i < iovcnt; i++) want += {{{ makeGetValue('iov', 'i * 8 + 4', 'i32') }}};
    var end = Math.min(stream.position + want, node.usedBytes);
    if (arriving.bytes >= end) return read();
    return Asyncify.handleSleep(function(wakeUp) {
      arriving.waiters.push({ end: end, wake: function() { wakeUp(read()); } });
    });
  },
});
