// What the program tells the page.
mergeInto(LibraryManager.library, {
  // SDL's browser audio calls these helpers from its own script, which the build would not
  // otherwise bring in: one starts the audio on the first key press or click, one calls the mixer.
  vortane_page_saved__deps: ['$autoResumeAudioContext', '$dynCall'],
  // The player's files changed: put them in IndexedDB.
  vortane_page_saved: function() {
    if (Module['saveFiles']) Module['saveFiles']();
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
  // The program has ended with this code.
  vortane_page_ended: function(code) {
    if (Module['onGameEnd']) Module['onGameEnd'](code);
  },
});
