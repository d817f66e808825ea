// The web host's calls into the page (platform/web/page_calls.h), linked into
// the program as an Emscripten library. Each hands over to the page object
// the page gave the module (web/page.js), which does the work.
mergeInto(LibraryManager.library, {
  // A file synced to the disk: the drive is a folder in memory that the page
  // puts into IndexedDB itself at the program's next turn, all its changes in
  // one transaction. (Emscripten's own fsync would give the browser its turn
  // inside the call, which a call the page makes of the program, while the
  // program waits for a key, cannot do.)
  fd_sync: function (fd) {
    return 0;
  },
  zumbrix_page_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['page'].sleep(ms, wakeUp);
    });
  },
  zumbrix_page_now: function () {
    return performance.now();
  },
  zumbrix_page_present: function (rgba) {
    Module['page'].present(HEAPU8.subarray(rgba, rgba + 640 * 200 * 4));
  },
  zumbrix_page_tone: function (hz, startMs, endMs, nowMs, rampMs) {
    Module['page'].tone(hz, startMs, endMs, nowMs, rampMs);
  },
  zumbrix_page_bell: function () {
    Module['page'].bell();
  },
  zumbrix_page_dump: function (name, bytes, size) {
    Module['page'].dump(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
  },
  zumbrix_page_idle: function () {
    Module['page'].idle();
  },
  zumbrix_page_tracing: function () {
    return Module['page'].tracing ? 1 : 0;
  },
  zumbrix_page_trace: function (event, ms) {
    Module['page'].trace(UTF8ToString(event), ms);
  },
  zumbrix_page_notice: function (text, ms) {
    Module['page'].notice(UTF8ToString(text), null, ms);
  },
  zumbrix_page_script_error: function (message) {
    Module['page'].scriptError(UTF8ToString(message));
  },
  zumbrix_page_script__deps: ['malloc'],
  zumbrix_page_script: function () {
    var script = Module['page'].script;
    if (!script) return 0;
    var size = lengthBytesUTF8(script) + 1;
    var copy = _malloc(size);
    stringToUTF8(script, copy, size);
    return copy;
  },
  zumbrix_page_take_kept__deps: ['malloc'],
  zumbrix_page_take_kept: function () {
    var names = Module['page'].takeKept().join('\n');
    var size = lengthBytesUTF8(names) + 1;
    var copy = _malloc(size);
    stringToUTF8(names, copy, size);
    return copy;
  },
  zumbrix_page_remember_kept: function (name) {
    Module['page'].rememberKept(UTF8ToString(name));
  },
  zumbrix_page_ended: function (status) {
    Module['page'].ended(status);
  },
});
