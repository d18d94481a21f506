// What the program tells the page.
mergeInto(LibraryManager.library, {
  // SDL's browser audio calls these helpers from its own script, which the build would not
  // otherwise bring in: one starts the audio on the first key press or click, one calls the mixer.
  vortane_page_saved__deps: ['$autoResumeAudioContext', '$dynCall'],
  // The player's files changed: put them in IndexedDB.
  vortane_page_saved: function() {
    if (Module['saveFiles']) Module['saveFiles']();
  },
  // The program has ended with this code.
  vortane_page_ended: function(code) {
    if (Module['onGameEnd']) Module['onGameEnd'](code);
  },
});
