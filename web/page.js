// The page around the editor: starts the program (zumbrix.js and its wasm)
// with the drive this browser keeps, and gives it the screen, the keyboard,
// the speaker and the files a person brings. The program's calls arrive
// through platform/web/page_calls.js as the methods of `page` below.
//
// For tests and demonstrations, index.html#keys=SCRIPT types SCRIPT as the
// headless harness does, and window.zumbrix offers memory() (the display
// memory), idle (the script is used up and the program waits for a key) and
// dumps (what the script's {mem}, {shot} and {text} wrote), and memoryAtIdle
// (the memory at that moment, as the harness's at-end {mem} writes it).
// index.html?trace keeps the run's trace in window.zumbrix.trace.
'use strict';

(function () {
  const DRIVE = '/drive';
  const STASH = 'zumbrix-unsynced';  // drive changes not yet in IndexedDB at a close
  const KEPT = 'zumbrix-kept';  // pictures kept on the way out, not yet told of
  const TEMPORARY = '.zumbrix-save-';  // a save's unfinished file: never shown
  const NOTICE_MS = 4000;

  const canvas = document.getElementById('canvas');
  const screenContext = canvas.getContext('2d', {alpha: false});
  const image = screenContext.createImageData(640, 200);
  const noticeBox = document.getElementById('notice');
  const focusHint = document.getElementById('focus-hint');
  const driveDialog = document.getElementById('drive');

  let Module = null;  // the program, once it runs
  let FS = null;

  // The key script of the address, percent-encoded.
  let script = '';
  let addressError = null;
  if (location.hash.startsWith('#keys=')) {
    try {
      script = decodeURIComponent(location.hash.slice(6));
    } catch (error) {
      addressError = 'the key script in the address is not percent-encoded';
    }
  }

  // What tests and demonstrations see of the run.
  const idleWaiters = [];
  const zumbrix = {
    idle: false,
    dumps: {},
    trace: [],
    error: null,
    ended: null,
    memoryAtIdle: null,  // memory() when idle became true
    firstFrameMs: null,  // since navigation
    runMs: null,  // when the program started
    scriptMs: null,  // from then until idle
    // The 16384 bytes of display memory.
    memory() {
      const at = Module && Module._zumbrix_memory();
      return at ? Module.HEAPU8.slice(at, at + 16384) : null;
    },
    // Resolves when the program waits for a key with the script used up.
    whenIdle() {
      return zumbrix.idle ? Promise.resolve() : new Promise((resolve) => idleWaiters.push(resolve));
    },
    notice: showNotice,
    // The drive's files, and one file's bytes (null when there is none).
    files: () => driveFiles(),
    file(name) {
      try {
        return FS.readFile(DRIVE + '/' + name);
      } catch (error) {
        return null;
      }
    },
    // Resolves when IndexedDB holds the drive as the program has it.
    driveSynced() {
      return new Promise((resolve) => {
        const look = () => {
          if (!changed.size && !syncing) return resolve();
          syncDrive();
          setTimeout(look, 10);
        };
        look();
      });
    },
    audio: null,
  };
  window.zumbrix = zumbrix;

  // ---- The program's calls -------------------------------------------------

  let pendingWake = null;
  let wakeTimer = 0;
  const turns = new MessageChannel();
  turns.port1.onmessage = resume;

  function resume() {
    clearTimeout(wakeTimer);
    const wakeUp = pendingWake;
    pendingWake = null;
    if (wakeUp) wakeUp();
  }

  // The program goes on at its next turn: a key came.
  function wake() {
    if (pendingWake) turns.port2.postMessage(0);
  }

  const page = {
    script,
    tracing: new URLSearchParams(location.search).has('trace'),

    sleep(ms, wakeUp) {
      pendingWake = wakeUp;
      syncDrive();
      if (ms > 0) {
        wakeTimer = setTimeout(resume, ms);
      } else {
        turns.port2.postMessage(0);
      }
    },

    present(rgba) {
      image.data.set(rgba);
      screenContext.putImageData(image, 0, 0);
      if (zumbrix.firstFrameMs === null) zumbrix.firstFrameMs = performance.now();
    },

    tone: playTone,
    bell: playBell,

    dump(name, bytes) {
      zumbrix.dumps[name] = bytes;
    },

    idle() {
      // The screen as the harness's at-end dumps show it: after this the
      // clock is real, and a cursor the program blinks may show.
      zumbrix.memoryAtIdle = zumbrix.memory();
      zumbrix.scriptMs = performance.now() - zumbrix.runMs;
      zumbrix.idle = true;
      idleWaiters.splice(0).forEach((resolve) => resolve());
    },

    trace(event, ms) {
      zumbrix.trace.push(ms.toFixed(1) + ' ' + event);
    },

    // The host's notices; one that names a printed page offers it.
    notice(text, link, ms) {
      for (const [name, path] of printedPages)
        if (text.includes(name)) link = {text: 'download', onclick: () => download(path)};
      showNotice(text, link, ms);
    },

    scriptError(message) {
      zumbrix.error = message;
      showNotice('The key script was not typed: ' + message);
    },

    // Pictures kept on the way out whose notice the next start owes: kept
    // in the page's local storage, never in the drive.
    takeKept() {
      const names = JSON.parse(localStorage.getItem(KEPT) || '[]');
      localStorage.removeItem(KEPT);
      return names;
    },
    rememberKept(name) {
      const names = JSON.parse(localStorage.getItem(KEPT) || '[]');
      localStorage.setItem(KEPT, JSON.stringify([...names, name]));
    },

    ended(status) {
      zumbrix.ended = status;
      showNotice('The editor has ended. Reload the page to start it again.', null, 0);
    },
  };

  // ---- Notices over the picture ----------------------------------------------

  // The three latest, each for a few seconds (for good with ms 0), one a
  // line, the newest last.
  const MOST_NOTICES = 3;
  let notices = [];
  function showNotice(text, link, ms = NOTICE_MS) {
    const notice = {text, link, until: ms > 0 ? performance.now() + ms : Infinity};
    notices = [...notices.slice(1 - MOST_NOTICES), notice];
    drawNotices();
    if (ms > 0) setTimeout(drawNotices, ms + 10);
  }

  function drawNotices() {
    const now = performance.now();
    notices = notices.filter((notice) => notice.until > now);
    noticeBox.replaceChildren(...notices.map((notice) => {
      const line = document.createElement('div');
      line.textContent = notice.text;
      if (notice.link) {
        const a = document.createElement('a');
        a.href = '#';
        a.textContent = notice.link.text;
        a.addEventListener('click', (event) => {
          event.preventDefault();
          notice.link.onclick();
        });
        line.append(' ', a);
      }
      return line;
    }));
    noticeBox.hidden = notices.length === 0;
  }

  // ---- The speaker -----------------------------------------------------------

  // The sound starts with the first key or click: a browser lets a page make
  // sound only after a person has done something on it.
  let audio = null;
  let sounding = null;  // {oscillator, gain} of the tone playing
  const AMPLITUDE = 0.2;
  const BELL_HZ = 880;
  const BELL_MS = 150;

  function startAudio() {
    if (audio) {
      if (audio.context.state === 'suspended') audio.context.resume();
      return;
    }
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    const context = new AudioContext();
    const master = context.createGain();
    master.gain.value = AMPLITUDE;
    const analyser = context.createAnalyser();
    analyser.fftSize = 8192;
    master.connect(analyser);
    analyser.connect(context.destination);
    audio = {context, master, analyser};
    zumbrix.audio = audio;
  }

  // A square wave from `startMs` to `endMs` of the program's clock (now
  // `nowMs`), with short ramps at its ends as the window's speaker has.
  function playTone(hz, startMs, endMs, nowMs, rampMs) {
    // A context just made by the first key may not run yet: what is
    // scheduled on it plays as soon as it does.
    if (!audio) return;
    const context = audio.context;
    const now = context.currentTime;
    const ramp = rampMs / 1000;
    if (sounding) {
      sounding.gain.gain.cancelScheduledValues(now);
      sounding.gain.gain.setValueAtTime(sounding.gain.gain.value, now);
      sounding.gain.gain.linearRampToValueAtTime(0, now + ramp);
      sounding.oscillator.stop(now + ramp);
      sounding = null;
    }
    if (!(hz > 0) || hz >= context.sampleRate / 2) return;
    const start = now + Math.max(0, startMs - nowMs) / 1000;
    const end = Math.max(start + ramp, now + (endMs - nowMs) / 1000);
    const oscillator = context.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    const gain = context.createGain();
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(1, start + ramp);
    gain.gain.setValueAtTime(1, Math.max(start + ramp, end - ramp));
    gain.gain.linearRampToValueAtTime(0, end);
    oscillator.connect(gain);
    gain.connect(audio.master);
    oscillator.start(start);
    oscillator.stop(end + ramp);
    sounding = {oscillator, gain};
    audio.lastTone = {hz, start, end};
  }

  function playBell() {
    if (!audio) return;
    const context = audio.context;
    const oscillator = context.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = BELL_HZ;
    oscillator.connect(audio.master);
    oscillator.start();
    oscillator.stop(context.currentTime + BELL_MS / 1000);
  }

  // ---- The keyboard ----------------------------------------------------------

  const scratch = {};
  function cString(name, text) {
    const size = Module.lengthBytesUTF8(text) + 1;
    if (!scratch[name] || scratch[name].size < size) {
      if (scratch[name]) Module._free(scratch[name].at);
      scratch[name] = {at: Module._malloc(Math.max(size, 64)), size: Math.max(size, 64)};
    }
    Module.stringToUTF8(text, scratch[name].at, size);
    return scratch[name].at;
  }

  function ownsKeys(target) {
    if (driveDialog.open) return false;
    return !(target instanceof HTMLInputElement || target instanceof HTMLSelectElement ||
             target instanceof HTMLTextAreaElement);
  }

  document.addEventListener('keydown', (event) => {
    startAudio();
    if (!Module || event.isComposing || !ownsKeys(event.target)) return;
    const answer = Module._zumbrix_key(cString('code', event.code), cString('key', event.key),
                                       event.shiftKey, event.ctrlKey, event.altKey);
    if (answer & 1) event.preventDefault();
    if (answer === 3) toggleFullWindow();
    wake();
  }, true);
  document.addEventListener('pointerdown', startAudio, true);

  // The keyboard is the page's only while it has the focus: say so when not.
  function showFocus() {
    focusHint.hidden = document.hasFocus();
  }
  window.addEventListener('blur', showFocus);
  window.addEventListener('focus', showFocus);
  focusHint.addEventListener('click', () => {
    window.focus();
    canvas.focus();
    showFocus();
  });

  // ---- Full window -----------------------------------------------------------

  function toggleFullWindow() {
    const full = document.fullscreenElement || document.body.classList.contains('full');
    if (full) {
      if (document.fullscreenElement) document.exitFullscreen();
      document.body.classList.remove('full');
      return;
    }
    document.body.classList.add('full');
    const root = document.documentElement;
    if (root.requestFullscreen) {
      root.requestFullscreen().then(() => {
        // In full screen a browser can let the page have Esc and the keys it
        // keeps for itself (Ctrl+W, Ctrl+T, ...).
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
      }).catch(() => {});
    }
  }
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement) document.body.classList.remove('full');
  });
  document.getElementById('full').addEventListener('click', (event) => {
    event.currentTarget.blur();
    toggleFullWindow();
  });

  // ---- The drive ---------------------------------------------------------------

  // The drive is a folder of the program's memory, kept in IndexedDB: one
  // record a file or folder, keyed by its path in the drive. Every change is
  // put there at the program's next turn, all the changes of a turn in one
  // transaction: a save is there whole or not at all.
  const DB_NAME = 'zumbrix-drive';
  const FILES = 'files';
  const changed = new Set();
  let syncing = null;  // the paths of the sync under way
  let syncTold = false;

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  // Read while the program is still loading.
  const database = new Promise((resolve, reject) => {
    const open = indexedDB.open(DB_NAME, 1);
    open.onupgradeneeded = () => open.result.createObjectStore(FILES);
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const kept = database.then((db) => {
    const store = db.transaction(FILES, 'readonly').objectStore(FILES);
    return Promise.all([request(store.getAllKeys()), request(store.getAll())]);
  });

  function driveChanged(path) {
    if (typeof path === 'string' && path.startsWith(DRIVE + '/')) changed.add(path);
  }

  // What is at `path` now, as its record; null when nothing is.
  function record(path) {
    try {
      const stat = FS.stat(path);
      if (FS.isDir(stat.mode)) return {folder: true};
      if (FS.isFile(stat.mode)) return {data: FS.readFile(path), mtime: stat.mtime.getTime()};
    } catch (error) {
      // Gone.
    }
    return null;
  }

  function syncDrive() {
    if (!FS || syncing || !changed.size) return;
    syncing = new Set(changed);
    changed.clear();
    const done = (error) => {
      const paths = syncing;
      syncing = null;
      if (error) {
        paths.forEach((path) => changed.add(path));
        if (!syncTold) showNotice(`The drive could not be kept in this browser: ${error.message || error}`);
        syncTold = true;
      } else if (!changed.size) {
        localStorage.removeItem(STASH);
      }
      if (changed.size) setTimeout(syncDrive, error ? 1000 : 0);
    };
    database.then((db) => {
      const transaction = db.transaction(FILES, 'readwrite');
      const store = transaction.objectStore(FILES);
      for (const path of syncing) {
        const key = path.slice(DRIVE.length + 1);
        const now = record(path);
        if (now) store.put(now, key); else store.delete(key);
      }
      transaction.oncomplete = () => done(null);
      transaction.onabort = () => done(transaction.error || new Error('not written'));
    }).catch(done);
  }

  // Tells every change of the drive's files, whoever makes it.
  function watchDrive() {
    const wrap = (name, paths) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(this, arguments);
        paths(arguments).forEach(driveChanged);
        return result;
      };
    };
    wrap('rename', (a) => {
      offerPrintedPage(a[1]);
      const paths = [a[0], a[1]];
      // A folder moved moves all it holds.
      if (record(a[1])?.folder)
        for (const file of driveFiles(a[1], true)) paths.push(file.path, a[0] + file.path.slice(a[1].length));
      return paths;
    });
    wrap('unlink', (a) => [a[0]]);
    wrap('rmdir', (a) => [a[0]]);
    wrap('mkdir', (a) => [a[0]]);
    wrap('close', (a) => (a[0] && (a[0].flags & 3) ? [a[0].path] : []));
    wrap('chmod', (a) => [typeof a[0] === 'string' ? a[0] : null]);
  }

  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  function unbase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // The page is going away before IndexedDB has all of the drive: what it
  // lacks is kept in local storage, which is written at once, and goes into
  // the drive at the next visit.
  function stashUnsynced() {
    const paths = new Set([...changed, ...(syncing || [])]);
    if (!paths.size) return;
    const entries = {};
    for (const path of paths) {
      try {
        const stat = FS.stat(path);
        entries[path] = FS.isDir(stat.mode) ? {folder: true} : {data: base64(FS.readFile(path))};
      } catch (error) {
        entries[path] = {gone: true};
      }
    }
    try {
      localStorage.setItem(STASH, JSON.stringify(entries));
    } catch (error) {
      // Too large for local storage: IndexedDB may still take it below.
    }
  }

  function restoreStash() {
    const text = localStorage.getItem(STASH);
    if (!text) return;
    let entries;
    try {
      entries = JSON.parse(text);
    } catch (error) {
      localStorage.removeItem(STASH);
      return;
    }
    const make = (path) => {
      const parts = path.split('/').filter(Boolean);
      for (let i = 1; i < parts.length; ++i) {
        const folder = '/' + parts.slice(0, i).join('/');
        try { FS.mkdir(folder); } catch (error) { /* there */ }
      }
    };
    for (const path of Object.keys(entries).sort()) {
      const entry = entries[path];
      try {
        if (entry.gone) {
          if (FS.isDir(FS.stat(path).mode)) FS.rmdir(path); else FS.unlink(path);
        } else if (entry.folder) {
          make(path + '/x');
        } else {
          make(path);
          FS.writeFile(path, unbase64(entry.data));
        }
      } catch (error) {
        // Already as it should be.
      }
      changed.add(path);
    }
  }

  function mountDrive(module) {
    Module = module;
    FS = module.FS;
    FS.mkdir(DRIVE);
    module.addRunDependency('drive');
    kept.then(([keys, records]) => {
      const order = keys.map((key, i) => [key, records[i]]).sort(([a], [b]) => (a < b ? -1 : 1));
      for (const [key, entry] of order) {
        const path = DRIVE + '/' + key;
        try {
          if (entry.folder) {
            FS.mkdir(path);
          } else {
            FS.writeFile(path, entry.data);
            FS.utime(path, entry.mtime, entry.mtime);
          }
        } catch (error) {
          // A record whose folder is gone: left out.
        }
      }
    }).catch((error) => {
      showNotice(`The drive kept in this browser could not be read: ${error.message || error}`);
    }).finally(() => {
      restoreStash();
      watchDrive();
      zumbrix.runMs = performance.now();
      module.removeRunDependency('drive');
    });
  }

  // The drive's files, as [{path, name, size}], folders first walked into.
  function driveFiles(folder = DRIVE, all = false) {
    const files = [];
    if (!FS) return files;
    for (const name of FS.readdir(folder).sort()) {
      if (name === '.' || name === '..' || (!all && name.startsWith(TEMPORARY))) continue;
      const path = folder + '/' + name;
      const stat = FS.stat(path);
      if (FS.isDir(stat.mode)) {
        if (all) files.push({path, name, size: 0});
        files.push(...driveFiles(path, all));
      } else if (FS.isFile(stat.mode)) {
        files.push({path, name: path.slice(DRIVE.length + 1), size: stat.size});
      }
    }
    return files;
  }

  function download(path) {
    const bytes = FS.readFile(path);
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = path.split('/').pop();
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  document.getElementById('files').addEventListener('click', (event) => {
    event.currentTarget.blur();
    const list = document.getElementById('drive-files');
    list.replaceChildren();
    const files = driveFiles();
    if (!files.length) list.append(Object.assign(document.createElement('li'), {textContent: 'The drive is empty.'}));
    for (const file of files) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = `${file.name}  (${file.size} bytes)`;
      button.dataset.path = file.path;
      button.addEventListener('click', () => download(file.path));
      const item = document.createElement('li');
      item.append(button);
      list.append(item);
    }
    driveDialog.showModal();
  });

  // Printed pages are PNG files in the drive (the printer puts each in
  // place with a rename), offered as downloads in the notice that tells of
  // them.
  const printedPages = new Map();
  function offerPrintedPage(path) {
    const name = path.split('/').pop();
    if (!/^ZUMBP\d{3}\.PNG$/i.test(name)) return;
    (zumbrix.printed = zumbrix.printed || []).push(name);
    printedPages.set(name, path);
  }

  // Files a person brings: picture files (and any other file) as they are,
  // PNG images made into pictures as `zumbrix convert` makes them.
  const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

  async function putFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const png = PNG_SIGNATURE.every((b, i) => bytes[i] === b);
    let answer;
    if (png) {
      let bitmap;
      try {
        bitmap = await createImageBitmap(new Blob([bytes]), {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
      } catch (error) {
        return `${file.name}: not an image this browser can read`;
      }
      const surface = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = surface.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const pixels = Module._malloc(rgba.length);
      const source = Module._malloc(bytes.length);
      Module.HEAPU8.set(rgba, pixels);
      Module.HEAPU8.set(bytes, source);
      const dither = document.getElementById('tones').value === 'dither';
      answer = Module._zumbrix_put_image(cString('name', file.name), pixels, bitmap.width, bitmap.height,
                                         source, bytes.length, dither ? 1 : 0, 128);
      Module._free(pixels);
      Module._free(source);
    } else {
      const at = Module._malloc(bytes.length || 1);
      Module.HEAPU8.set(bytes, at);
      answer = Module._zumbrix_put_file(cString('name', file.name), at, bytes.length);
      Module._free(at);
    }
    const text = Module.UTF8ToString(answer);
    Module._free(answer);
    syncDrive();
    return text.startsWith('ok ') ? `${file.name} is in the drive as ${text.slice(3)}`
                                  : `${file.name} could not go into the drive: ${text.slice(6)}`;
  }

  async function putFiles(files) {
    const said = [];
    for (const file of files) said.push(await putFile(file));
    if (said.length) showNotice(said.join('\n'));
    zumbrix.put = said;
  }

  const putInput = document.getElementById('put');
  putInput.addEventListener('change', () => {
    putFiles([...putInput.files]).finally(() => {
      putInput.value = '';
      canvas.focus();
    });
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files.length) putFiles([...event.dataTransfer.files]);
  });

  // ---- Closing the page --------------------------------------------------------

  // The run ends as the window's does when it is closed: the program is
  // given its turn at once, and a picture not saved is kept as ZUMBRnnn.PIC.
  window.addEventListener('pagehide', () => {
    if (!Module || zumbrix.ended !== null) return;
    Module._zumbrix_stop();
    resume();
    stashUnsynced();
    syncDrive();
  });
  // A page kept by the browser to come back to has ended its run: it starts
  // again.
  window.addEventListener('pageshow', (event) => {
    if (event.persisted) location.reload();
  });

  // ---- Start -------------------------------------------------------------------

  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  showFocus();
  if (addressError) page.scriptError(addressError);
  ZumbrixModule({
    page,
    preRun: [mountDrive],
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
  }).then((module) => {
    Module = module;
  });
})();
