// The page around the game: sizes the canvas, turns pointer, key and page events into the
// host's entries, keeps the store in IndexedDB, hands photos to the user and starts the module.
'use strict';
(function () {
  const canvas = document.getElementById('game');
  const turnCover = document.getElementById('turn');
  const waitCover = document.getElementById('wait');
  // What the page has seen, for anyone who wants to look (read only).
  const state = window.mellivoState = {
    started: false, frames: 0, firstFrameMs: 0, storeSyncs: 0, storeWrites: 0, storeSyncFailures: 0,
    photos: [], waitingForStore: false, waitingForLandscape: false, contextLost: false, hidden: false,
  };
  let running = false;

  // ---- canvas size: the whole viewport at the device's pixel ratio ----
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    turnCover.hidden = !portraitPhone();
    if (running) Module._web_resized();
    if (!portraitPhone() && landscapeWaiter) {
      landscapeWaiter();
      landscapeWaiter = null;
    }
  }
  function portraitPhone() {
    return window.innerHeight > window.innerWidth && matchMedia('(pointer: coarse)').matches;
  }
  // The game lays its screens out for the shape it starts in: on a phone held upright it starts
  // once the phone is turned.
  let landscapeWaiter = null;
  function landscape() {
    fit();
    if (!portraitPhone()) return Promise.resolve();
    state.waitingForLandscape = true;
    return new Promise(function (resolve) {
      landscapeWaiter = function () { state.waitingForLandscape = false; resolve(); };
    });
  }
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);

  // ---- touches: pointer events with small ids, the mouse as one finger ----
  const fingers = new Map();
  function freeId() {
    const used = new Set(fingers.values());
    let id = 0;
    while (used.has(id)) ++id;
    return id;
  }
  function sendTouch(phase, id, event) {
    const rect = canvas.getBoundingClientRect();
    const x = (event.clientX - rect.left) * canvas.width / rect.width;
    const y = (event.clientY - rect.top) * canvas.height / rect.height;
    const memory = Module._malloc(12);
    Module.HEAP32[memory >> 2] = id;
    Module.HEAPF32[(memory >> 2) + 1] = x;
    Module.HEAPF32[(memory >> 2) + 2] = y;
    Module._web_touches(phase, 1, memory, memory + 4, memory + 8);
    Module._free(memory);
  }
  function pointerDown(event) {
    event.preventDefault();
    firstGesture();
    if (!running || (event.pointerType === 'mouse' && event.button !== 0) || fingers.has(event.pointerId)) return;
    const id = freeId();
    fingers.set(event.pointerId, id);
    try { canvas.setPointerCapture(event.pointerId); } catch (e) { /* already gone */ }
    sendTouch(0, id, event);
  }
  function pointerMove(event) {
    event.preventDefault();
    if (!running || !fingers.has(event.pointerId)) return;
    sendTouch(1, fingers.get(event.pointerId), event);
  }
  function pointerEnd(phase) {
    return function (event) {
      event.preventDefault();
      if (!running || !fingers.has(event.pointerId)) return;
      const id = fingers.get(event.pointerId);
      fingers.delete(event.pointerId);
      sendTouch(phase, id, event);
    };
  }
  function cancelAllTouches() {
    for (const [pointer, id] of Array.from(fingers.entries())) {
      fingers.delete(pointer);
      sendTouch(3, id, { clientX: 0, clientY: 0 });
    }
  }
  canvas.addEventListener('pointerdown', pointerDown);
  canvas.addEventListener('pointermove', pointerMove);
  canvas.addEventListener('pointerup', pointerEnd(2));
  canvas.addEventListener('pointercancel', pointerEnd(3));
  canvas.addEventListener('lostpointercapture', pointerEnd(3));
  // No scrolling, zooming, pull-to-refresh, long-press menu or selection over the game.
  const stop = function (event) { if (event.cancelable) event.preventDefault(); };
  for (const type of ['touchstart', 'touchmove', 'touchend', 'gesturestart', 'dblclick', 'contextmenu', 'selectstart', 'dragstart']) {
    document.addEventListener(type, stop, { passive: false });
  }
  document.addEventListener('wheel', function (event) { if (event.ctrlKey) event.preventDefault(); }, { passive: false });

  // The first touch may unlock sound and go fullscreen: browsers allow both only after a gesture.
  let gestured = false;
  function firstGesture() {
    Module.mellivoAudio.unlock();
    if (gestured) return;
    gestured = true;
    const root = document.documentElement;
    if (document.fullscreenEnabled && !document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
      }).catch(function () {});
    }
  }

  // ---- back key: Escape, and the browser's back gesture held inside the game ----
  document.addEventListener('keydown', function (event) {
    if (event.key === 'Escape' || event.key === 'GoBack' || event.key === 'BrowserBack') {
      event.preventDefault();
      if (running && !event.repeat) Module._web_back();
    }
  });
  window.addEventListener('popstate', function () {
    history.pushState({ mellivo: true }, '');
    if (running) Module._web_back();
  });

  // ---- background and foreground ----
  function goAway() {
    if (state.hidden) return;
    state.hidden = true;
    if (!running) return;
    cancelAllTouches();
    Module._web_background();
    Module.mellivoAudio.setHidden(true);
    syncStore();
  }
  function comeBack() {
    if (!state.hidden) return;
    state.hidden = false;
    if (!running) return;
    Module.mellivoAudio.setHidden(false);
    Module._web_foreground();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') goAway(); else comeBack();
  });
  window.addEventListener('pagehide', goAway);
  window.addEventListener('pageshow', function (event) { if (event.persisted) comeBack(); });

  // ---- a lost WebGL context comes back through the engine's surface-loss path ----
  canvas.addEventListener('webglcontextlost', function (event) {
    event.preventDefault();
    state.contextLost = true;
    if (running) Module._web_context_lost();
  });
  canvas.addEventListener('webglcontextrestored', function () {
    state.contextLost = false;
    if (running) Module._web_context_restored();
  });

  // ---- the store: /data lives in IndexedDB, copied there after every commit ----
  // The store's file goes into IDBFS's own database in the commit's task, so that a tab closed
  // right after a change keeps it; the whole folder's sync follows for anything else.
  const storeFile = '/data/UserDefault.sqlite';
  function writeStoreNow() {
    const FS = Module.FS;
    const IDBFS = FS.filesystems.IDBFS;
    const db = IDBFS.dbs && IDBFS.dbs['/data'];
    if (!db) return;
    let stat;
    let contents;
    try {
      stat = FS.stat(storeFile);
      contents = FS.readFile(storeFile);
    } catch (e) {
      return;
    }
    const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
    files.put({ timestamp: stat.mtime, mode: stat.mode, contents: contents }, storeFile);
    // A journal left in the copy would roll the store back when it is read next time.
    for (const companion of ['-journal', '-wal', '-shm']) files.delete(storeFile + companion);
    transaction.oncomplete = function () { ++state.storeWrites; };
    transaction.onerror = function () { ++state.storeSyncFailures; console.log('store: writing to IndexedDB failed'); };
    if (transaction.commit) transaction.commit();
  }
  let syncing = false;
  let syncAgain = false;
  function syncStore() {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, function (error) {
      syncing = false;
      if (error) { ++state.storeSyncFailures; console.log('store: copying to IndexedDB failed: ' + error); }
      else ++state.storeSyncs;
      if (syncAgain) { syncAgain = false; syncStore(); }
    });
  }
  function storeCommitted() {
    writeStoreNow();
    syncStore();
  }
  // One tab holds the store at a time; another waits (a wordless hourglass) until it is free.
  function holdStore() {
    if (!navigator.locks) return Promise.resolve();
    return new Promise(function (resolve) {
      navigator.locks.request('mellivo-store', { ifAvailable: true }, function (lock) {
        if (lock) { resolve(); return new Promise(function () {}); }
        state.waitingForStore = true;
        waitCover.hidden = false;
        navigator.locks.request('mellivo-store', function () {
          state.waitingForStore = false;
          waitCover.hidden = true;
          resolve();
          return new Promise(function () {});
        });
        return undefined;
      });
    });
  }

  // ---- photos: the share sheet where there is one, else a download ----
  function photoName(date) {
    const two = function (n) { return String(n).padStart(2, '0'); };
    return 'Mellivo-' + date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate()) + '-'
      + two(date.getHours()) + two(date.getMinutes()) + two(date.getSeconds()) + '.jpg';
  }
  function download(file) {
    const url = URL.createObjectURL(file);
    const link = document.createElement('a');
    link.href = url;
    link.download = file.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 30000);
  }
  function deliverPhoto(path) {
    let bytes;
    try {
      bytes = Module.FS.readFile(path);
      Module.FS.unlink(path);
    } catch (e) {
      return; // the game has said the photo failed
    }
    const file = new File([bytes], photoName(new Date()), { type: 'image/jpeg' });
    state.photos.push(file.name);
    if (navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
      navigator.share({ files: [file] }).catch(function (error) {
        if (error && error.name !== 'AbortError') download(file);
      });
      return;
    }
    download(file);
  }

  // ---- the module ----
  window.Module = {
    canvas: canvas,
    noInitialRun: true,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.log(text); },
    onRuntimeInitialized: start,
    mellivoPage: {
      firstFrame: function () {
        state.firstFrameMs = performance.now();
        loadMoreAssets().then(function () {
          state.steps.moreAssets = performance.now();
          return Module.mellivoBrowser.decodePictures();
        }).then(function () {
          state.steps.pictures = performance.now();
          Module._web_assets_preparing(0);
          keepOfflineCopy();
        });
      },
      storeCommitted: storeCommitted,
      deliverPhoto: deliverPhoto,
    },
  };

  // The assets that the launch and the splash do not read come in a second pack, loaded by its own
  // script once the game runs: it is done when the files it adds are all in place.
  function loadMoreAssets() {
    return new Promise(function (resolve) {
      Module.monitorRunDependencies = function (left) {
        if (left > 0) return;
        Module.monitorRunDependencies = null;
        resolve();
      };
      const script = document.createElement('script');
      script.src = 'mellivo-more.js';
      document.body.appendChild(script);
    });
  }

  function countFrames() {
    ++state.frames;
    requestAnimationFrame(countFrames);
  }

  // ?redraw=whole (every frame drawn whole) or kept (the canvas preserved) is for measuring; the
  // game checks the value.
  function mainArguments() {
    const redraw = new URLSearchParams(location.search).get('redraw');
    return redraw === null ? [] : ['--redraw=' + redraw];
  }

  async function start() {
    const FS = Module.FS;
    state.steps = { runtime: performance.now() };
    FS.mkdir('/data');
    FS.mount(FS.filesystems.IDBFS, {}, '/data');
    FS.mkdir('/photos');
    await holdStore();
    state.steps.store = performance.now();
    await new Promise(function (resolve) {
      FS.syncfs(true, function (error) {
        if (error) console.log('store: reading from IndexedDB failed: ' + error);
        resolve();
      });
    });
    state.steps.synced = performance.now();
    await Module.mellivoBrowser.loadFonts();
    state.steps.fonts = performance.now();
    history.pushState({ mellivo: true }, '');
    await landscape();
    running = true;
    state.started = true;
    state.steps.main = performance.now();
    // The rest of the pack comes, and its JPEG pictures are decoded, after the first frame: the
    // splash needs none of it, and the screens after it wait for them.
    Module._web_assets_preparing(1);
    Module.callMain(mainArguments());
    state.steps.launched = performance.now();
    requestAnimationFrame(countFrames);
    if (document.visibilityState === 'hidden') goAway();
  }

  // The worker's first install fetches every file again: it starts once the game has all it needs,
  // so that on a first visit it does not compete with the start.
  function keepOfflineCopy() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.log('offline copy unavailable: ' + error);
    });
  }
})();
