// The browser build in Debian's headless chromium, played through touch events as a child would:
// the road from the splash to a reward, reload, the background, a photo, two fingers, a lost
// WebGL context, three screen shapes, a second tab, a pack slow to come, and offline play once
// the server is gone.
// Every console error and every request outside the page's origin fails the run.
// MELLIVO_SITE (default build-web/site) is served; MELLIVO_WEB_SHOTS names a folder for pictures.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.MELLIVO_SITE || join(root, 'build-web/site');
const shots = process.env.MELLIVO_WEB_SHOTS || '';
const chromium = process.env.MELLIVO_CHROMIUM || '/usr/bin/chromium';

let server = null;
let origin = '';
let browser = null;
let profile = '';
const problems = [];

function serve() {
  return new Promise((resolveServer, reject) => {
    const child = spawn(process.execPath, [join(root, 'hosts/web/serve.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    child.stdout.on('data', (chunk) => {
      const found = /http:\/\/localhost:\d+\//.exec(String(chunk));
      if (found) resolveServer({ child, address: found[0] });
    });
    child.on('exit', (code) => reject(new Error('the server stopped: ' + code)));
  });
}

function stopServer() {
  if (!server) return Promise.resolve();
  const child = server;
  server = null;
  return new Promise((done) => { child.once('exit', done); child.kill(); });
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A page that reports its errors and every request it makes.
async function openPage(viewport = { width: 1024, height: 768, deviceScaleFactor: 1, hasTouch: true }, owner = browser) {
  const page = await owner.newPage();
  await page.setViewport(viewport);
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(origin) && !url.startsWith('data:') && !url.startsWith('blob:')) {
      problems.push('request outside the origin: ' + url);
    }
  });
  return page;
}

const probe = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._web_probe())));

async function waitFor(page, what, check, timeout = 15000) {
  const start = Date.now();
  let last = null;
  while (Date.now() - start < timeout) {
    last = await page.evaluate(() => ({
      game: window.Module && Module._web_probe && window.mellivoState.started
        ? JSON.parse(Module.UTF8ToString(Module._web_probe())) : {},
      page: window.mellivoState,
    }));
    if (check(last.game, last.page)) return last;
    await sleep(100);
  }
  assert.fail(`waited ${timeout} ms for ${what}; last seen ${JSON.stringify(last && last.game)}`);
}

const onScreen = (name) => (game) => game.screen === name && !game.transition;

// One DevTools session a page: the browser keeps the fingers that are down per session.
const sessions = new WeakMap();
async function session(page) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  return sessions.get(page);
}

async function touch(page, type, points) {
  const client = await session(page);
  await client.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
}

// A point of the headless roads (1024x768 layout points, y up) as canvas pixels of a 1024x768 page.
const road = (x, y) => [x, 768 - y];

// Canvas pixels (what the game reports) to the page's CSS pixels.
async function cssPoint(page, [x, y]) {
  const ratio = await page.evaluate(() => document.getElementById('game').width / window.innerWidth);
  return [x / ratio, y / ratio];
}

async function tap(page, point) {
  await touch(page, 'touchStart', [point]);
  await sleep(60);
  await touch(page, 'touchEnd', []);
}

async function drag(page, from, to, steps = 40) {
  await touch(page, 'touchStart', [from]);
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await touch(page, 'touchMove', [[from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t]]);
    await sleep(16);
  }
  return to;
}

// How much of a picture the canvas shows: distinct colours and mean brightness of a small copy.
function picture(page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => {
    const copy = document.createElement('canvas');
    copy.width = 64;
    copy.height = 48;
    const context = copy.getContext('2d');
    context.drawImage(document.getElementById('game'), 0, 0, 64, 48);
    const data = context.getImageData(0, 0, 64, 48).data;
    const colours = new Set();
    let light = 0;
    for (let i = 0; i < data.length; i += 4) {
      colours.add((data[i] >> 4) * 256 + (data[i + 1] >> 4) * 16 + (data[i + 2] >> 4));
      light += (data[i] + data[i + 1] + data[i + 2]) / 3;
    }
    done({ colours: colours.size, brightness: light / (data.length / 4) });
  })));
}

async function shot(page, name) {
  if (shots) await page.screenshot({ path: join(shots, name) });
}

before(async () => {
  server = await serve();
  origin = server.address.replace(/\/$/, '');
  server = server.child;
  profile = mkdtempSync(join(tmpdir(), 'mellivo-web-'));
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: join(profile, 'profile'),
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
  });
});

after(async () => {
  if (browser) await browser.close();
  await stopServer();
  rmSync(profile, { recursive: true, force: true });
});

// Set up by the road and used by the tests after it.
let game = null;

test('a child plays from the splash to a reward, through touches only', async () => {
  game = await openPage();
  await game.goto(origin + '/');
  const home = await waitFor(game, 'the home screen', onScreen('HomeScene'));
  assert.equal(home.game.unlocked, 0, 'a new player has no reward yet');
  assert.ok(home.page.firstFrameMs > 0);
  await sleep(1500);
  await shot(game, 'web_home.png');
  assert.ok((await picture(game)).colours > 30, 'the home screen is drawn');

  await tap(game, await cssPoint(game, road(159, 100)));
  await waitFor(game, 'the music switched off', (g) => g.soundOn === false);
  await tap(game, await cssPoint(game, road(512, 384)));
  await waitFor(game, 'the map', onScreen('GameSelectLayer'));
  await sleep(3000);
  await shot(game, 'web_map.png');
  await tap(game, await cssPoint(game, road(894, 290)));
  const house = await waitFor(game, 'the rescue house', (g) => onScreen('RescueLayer')(g) && g.bees);
  await sleep(1000);
  await tap(game, await cssPoint(game, house.game.bees[0]));
  const patient = await waitFor(game, 'a bee to treat', (g) => g.grip && g.sores && g.sores.length > 0);
  await sleep(1500);

  // The tool is held and rubbed over each sore place until it is gone.
  let seen = patient.game;
  let at = await cssPoint(game, seen.grip);
  await touch(game, 'touchStart', [at]);
  let rubs = 0;
  while (seen.sores && seen.sores.length > 0 && rubs < 40) {
    const sore = await cssPoint(game, seen.sores[0]);
    at = await drag(game, at, [sore[0] + (rubs % 2 ? 12 : -12), sore[1]], 8);
    if (rubs === 3) await shot(game, 'web_treatment.png');
    ++rubs;
    seen = await probe(game).catch(() => seen);
  }
  await touch(game, 'touchEnd', []);
  assert.ok(rubs < 40, 'the sore places went away under the tool');
  const board = await waitFor(game, 'the reward board', (g) => g.board, 20000);
  assert.equal(board.game.unlocked, 1, 'the treatment won one reward');
  await waitFor(game, 'the store copied to IndexedDB', (g, p) => p.storeSyncs >= 2);
});

test('a reload keeps the reward and the music choice', async () => {
  const syncs = (await game.evaluate(() => window.mellivoState.storeSyncs));
  assert.ok(syncs > 0);
  await game.reload();
  const home = await waitFor(game, 'the home screen again', onScreen('HomeScene'));
  assert.equal(home.game.unlocked, 1);
  assert.equal(home.game.soundOn, false);
});

// The ways the browser itself hides a page (no event fired by hand): each gives back a way to
// show it again.
const hidingWays = [
  ['another tab brought to the front', async (page) => {
    const other = await browser.newPage();
    await other.bringToFront();
    return async () => { await page.bringToFront(); await other.close(); };
  }],
  ['its window minimised', async (page) => {
    const client = await session(page);
    const { windowId } = await client.send('Browser.getWindowForTarget');
    await client.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'minimized' } });
    return () => client.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
  }],
];

test('hidden by the browser, the game pauses and its sound stops; shown, both come back', async () => {
  await tap(game, await cssPoint(game, road(159, 100)));
  await waitFor(game, 'the music switched on', (g) => g.soundOn === true);
  const sound = () => game.evaluate(() => [Module.mellivoAudio.musicPlaying(), Module.mellivoAudio.state()]);
  // The audio context starts and stops on its own time: its state is awaited.
  const soundIs = async (expected, what) => {
    let seen = null;
    for (let i = 0; i < 50; ++i) {
      seen = await sound();
      if (seen[0] === expected[0] && seen[1] === expected[1]) return;
      await sleep(100);
    }
    assert.deepEqual(seen, expected, what);
  };
  for (const [way, hide] of hidingWays) {
    await soundIs([true, 'running'], 'the music playing before ' + way);
    const show = await hide(game);
    let frames = 0;
    try {
      assert.equal(await game.evaluate(() => document.visibilityState), 'hidden', way + ': the page is hidden');
      await waitFor(game, 'the pause with ' + way, (g, p) => g.paused && p.hidden);
      await soundIs([false, 'suspended'], way + ': the sound stopped');
      frames = await game.evaluate(() => window.mellivoState.frames);
      await sleep(500);
      assert.equal(await game.evaluate(() => window.mellivoState.frames), frames, way + ': the browser draws no frame');
    } finally {
      await show(); // the tests after this one need the page in front
    }
    await waitFor(game, 'the game again after ' + way, (g, p) => !g.paused && !p.hidden);
    await soundIs([true, 'running'], way + ': the sound is back');
    await waitFor(game, 'frames again after ' + way, (g, p) => p.frames > frames + 10);
  }
});

test('a tab closed right after a change keeps it', async () => {
  await tap(game, await cssPoint(game, road(159, 100)));
  await waitFor(game, 'the music switched off', (g) => g.soundOn === false);
  await game.close();
  game = await openPage();
  await game.goto(origin + '/');
  const home = await waitFor(game, 'the home screen in a new tab', onScreen('HomeScene'));
  assert.equal(home.game.soundOn, false);
  assert.equal(home.game.unlocked, 1);
  await sleep(1000);
});

test('two fingers at once: the second does not stop the first from pressing play', async () => {
  const client = await session(game);
  const play = await cssPoint(game, road(512, 384));
  const other = await cssPoint(game, road(900, 700));
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: other[0], y: other[1], id: 1 }] });
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: other[0], y: other[1], id: 1 }, { x: play[0], y: play[1], id: 2 }] });
  await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: other[0] - 30, y: other[1], id: 1 }, { x: play[0], y: play[1], id: 2 }] });
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ x: other[0] - 30, y: other[1], id: 1 }] });
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitFor(game, 'the map', onScreen('GameSelectLayer'));
});

test('the camera button gives a download named by the time, with the message', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'mellivo-photo-'));
  const client = await session(game);
  await client.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  await sleep(3000);
  await tap(game, await cssPoint(game, road(172, 706)));
  await waitFor(game, 'the photo message', (g) => g.dialog);
  let files = [];
  for (let i = 0; i < 100 && files.length === 0; ++i) {
    await sleep(100);
    files = readdirSync(folder).filter((name) => !name.endsWith('.crdownload'));
  }
  assert.equal(files.length, 1, 'one photo arrived');
  assert.match(files[0], /^Mellivo-\d{4}-\d{2}-\d{2}-\d{6}\.jpg$/);
  const bytes = readFileSync(join(folder, files[0]));
  assert.ok(bytes.length > 10000 && bytes[0] === 0xff && bytes[1] === 0xd8, 'a JPEG');
  rmSync(folder, { recursive: true, force: true });
  await tap(game, await cssPoint(game, road(512, 264)));
  await waitFor(game, 'the message gone', (g) => !g.dialog);
});

test('Escape and the browser\'s back gesture are the back key, and the page stays', async () => {
  const address = game.url();
  await game.keyboard.press('Escape');
  await waitFor(game, 'the start-over question', (g) => g.dialog && onScreen('GameSelectLayer')(g));
  await sleep(1000);
  await tap(game, await cssPoint(game, road(622, 264)));
  await waitFor(game, 'the question answered no', (g) => !g.dialog && onScreen('GameSelectLayer')(g));
  await game.goBack();
  await waitFor(game, 'the question from the back gesture', (g) => g.dialog && onScreen('GameSelectLayer')(g));
  assert.equal(game.url(), address, 'the back gesture stays in the game');
  await sleep(1000);
  await tap(game, await cssPoint(game, road(622, 264)));
  await waitFor(game, 'the question answered no again', (g) => !g.dialog && onScreen('GameSelectLayer')(g));
});

test('a lost WebGL context comes back with every picture', async () => {
  await game.evaluate(() => {
    window.lostContext = document.getElementById('game').getContext('webgl').getExtension('WEBGL_lose_context');
    window.lostContext.loseContext();
  });
  await waitFor(game, 'the loss', (g, p) => p.contextLost);
  await sleep(300);
  await game.evaluate(() => window.lostContext.restoreContext());
  await waitFor(game, 'the context again', (g, p) => !p.contextLost);
  await sleep(1000);
  const seen = await picture(game);
  assert.ok(seen.colours > 30 && seen.brightness > 40, 'the map is drawn again: ' + JSON.stringify(seen));
  await tap(game, await cssPoint(game, road(894, 290)));
  await waitFor(game, 'the rescue house after the loss', onScreen('RescueLayer'));
});

test('a phone: landscape fills the screen at its pixel ratio, portrait shows the turn picture', async () => {
  const phone = await openPage({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  // The first tab holds the store; this one waits for it, and starts once that tab is closed.
  await phone.goto(origin + '/');
  await waitFor(phone, 'the wait for the other tab', (g, p) => p && p.waitingForStore);
  await game.close();
  game = null;
  // Upright, the phone shows the turn picture and the game waits to be turned.
  await waitFor(phone, 'the wait for landscape', (g, p) => p.waitingForLandscape);
  assert.equal(await phone.evaluate(() => document.getElementById('turn').hidden), false, 'portrait: turn me');
  await shot(phone, 'web_phone_turn.png');
  await phone.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const home = await waitFor(phone, 'the home screen on the phone', onScreen('HomeScene'));
  assert.equal(home.game.unlocked, 1, 'the second tab reads what the first stored');
  assert.equal(await phone.evaluate(() => document.getElementById('turn').hidden), true);
  const size = await phone.evaluate(() => [document.getElementById('game').width, document.getElementById('game').height]);
  assert.deepEqual(size, [2532, 1170]);
  await sleep(2500);
  const seen = await picture(phone);
  assert.ok(seen.colours > 30, 'the home screen is drawn at the new shape');
  await shot(phone, 'web_phone_home.png');
  game = phone;
});

// A first visit of its own (no offline copy, no store held) with the second part of the pack held
// back: the splash stays, and once it has grown in it holds still, until release() is called.
async function heldSplash() {
  const context = await browser.createBrowserContext();
  const page = await openPage(undefined, context);
  // Requests go to the server, where they can be held, not to the offline copy's worker.
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  let release = null;
  const held = new Promise((resolve) => { release = resolve; });
  page.on('request', (request) => {
    // A request still held when the context closes is gone with it.
    const go = () => request.continue().catch(() => {});
    if (new URL(request.url()).pathname.endsWith('/mellivo-more.data')) held.then(go);
    else go();
  });
  return { context, page, release, close: async () => { release(); await context.close(); } };
}

test('the splash stays until the second part of the pack is in, then home shows whole', async () => {
  const { page, release, close } = await heldSplash();
  try {
    await page.goto(origin + '/');
    await waitFor(page, 'the splash', onScreen('LoadingScene'));
    await sleep(4500); // the splash alone lasts 3 s
    assert.equal((await probe(page)).screen, 'LoadingScene', 'the splash waits for the pack');
    release();
    await waitFor(page, 'the home screen once the pack is in', onScreen('HomeScene'));
    await sleep(1500);
    assert.ok((await picture(page)).colours > 30, 'the home screen is drawn');
  } finally {
    await close();
  }
});

// What the browser shows of the page (not what the canvas's buffer holds), as a PNG.
const shown = (page) => page.screenshot({ encoding: 'base64' });

// Two pictures from shown(), compared in the page: their sizes, how many colours the first has (of
// a small copy) and how many of its pixels differ from the second's by more than 2 in a channel.
function compare(page, first, second) {
  return page.evaluate(async (pictures) => {
    const pixels = await Promise.all(pictures.map(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d', { willReadFrequently: true });
      context.drawImage(image, 0, 0);
      return { width: image.width, height: image.height, data: context.getImageData(0, 0, image.width, image.height).data };
    }));
    const [a, b] = pixels;
    const colours = new Set();
    const step = Math.max(1, Math.floor(a.data.length / 4 / 4096));
    for (let i = 0; i < a.data.length; i += 4 * step) {
      colours.add((a.data[i] >> 4) * 256 + (a.data[i + 1] >> 4) * 16 + (a.data[i + 2] >> 4));
    }
    let differing = 0;
    if (a.width === b.width && a.height === b.height) {
      for (let i = 0; i < a.data.length; i += 4) {
        if (Math.abs(a.data[i] - b.data[i]) > 2 || Math.abs(a.data[i + 1] - b.data[i + 1]) > 2
          || Math.abs(a.data[i + 2] - b.data[i + 2]) > 2) ++differing;
      }
    }
    return { sizes: [[a.width, a.height], [b.width, b.height]], colours: colours.size, differing };
  }, [first, second]);
}

// The ways a page's canvas loses its pixels (or may) while the screen on it holds still.
const canvasLosses = [
  ['resized', (held) => held.page.setViewport({ width: 900, height: 700, deviceScaleFactor: 1, hasTouch: true })],
  // Two resizes before the next frame: the canvas is cleared, the frame's size is the last one's.
  ['resized and back before the next frame', (held) => held.page.evaluate(() => {
    const canvas = document.getElementById('game');
    canvas.style.width = '600px';
    window.dispatchEvent(new Event('resize'));
    canvas.style.width = '';
    window.dispatchEvent(new Event('resize'));
  })],
  ['given twice the pixel ratio', (held) => held.page.setViewport({ width: 800, height: 600, deviceScaleFactor: 2, hasTouch: true })],
  ['hidden behind another tab and shown again', async (held) => {
    const other = await held.context.newPage();
    await other.bringToFront();
    await waitFor(held.page, 'the page hidden', (g, p) => p.hidden);
    await held.page.bringToFront();
    await other.close();
    await waitFor(held.page, 'the page shown', (g, p) => !p.hidden);
  }],
  ['its WebGL context lost and restored', async (held) => {
    await held.page.evaluate(() => {
      window.lostContext = document.getElementById('game').getContext('webgl').getExtension('WEBGL_lose_context');
      window.lostContext.loseContext();
    });
    await waitFor(held.page, 'the loss', (g, p) => p.contextLost);
    await held.page.evaluate(() => window.lostContext.restoreContext());
    await waitFor(held.page, 'the context again', (g, p) => !p.contextLost);
  }],
];

const frames = async (page) => (await probe(page)).frames;

test('a screen that holds still draws no frame, and the page keeps showing it whole, also when its canvas loses its pixels', async () => {
  // What the page should show after each step, from a page that draws every frame whole.
  const expected = [];
  const reference = await heldSplash();
  try {
    await reference.page.goto(origin + '/?redraw=whole');
    await waitFor(reference.page, 'the splash drawn whole', onScreen('LoadingScene'));
    await sleep(2000); // grown in
    const start = await frames(reference.page);
    await sleep(500);
    const end = await frames(reference.page);
    assert.ok(end.run > start.run && end.drawn - start.drawn === end.run - start.run, 'the reference draws every frame');
    expected.push(await shown(reference.page));
    for (const [, lose] of canvasLosses) {
      await lose(reference);
      await sleep(1500);
      expected.push(await shown(reference.page));
    }
  } finally {
    await reference.close();
  }

  for (const query of ['', '?redraw=kept']) {
    const held = await heldSplash();
    try {
      await held.page.goto(origin + '/' + query);
      await waitFor(held.page, 'the splash', onScreen('LoadingScene'));
      await sleep(2000);
      const steps = [['holding still', null], ...canvasLosses];
      for (let i = 0; i < steps.length; ++i) {
        const [way, lose] = steps[i];
        const what = `${query || 'by default'}, ${way}`;
        if (lose) {
          const before = await frames(held.page);
          await lose(held);
          await sleep(1500);
          assert.ok((await frames(held.page)).drawn > before.drawn, what + ': a frame is drawn');
        }
        const start = await frames(held.page);
        await sleep(1000);
        const end = await frames(held.page);
        assert.ok(end.run - start.run >= 15, what + ': the loop runs');
        assert.ok(end.drawn - start.drawn <= 1, `${what}: ${end.drawn - start.drawn} of ${end.run - start.run} frames drawn`);
        const seen = await compare(held.page, await shown(held.page), expected[i]);
        assert.ok(seen.colours > 30, what + ': the splash is shown, ' + JSON.stringify(seen));
        assert.deepEqual(seen.sizes[0], seen.sizes[1], what + ': the page at the same size');
        assert.equal(seen.differing, 0, what + ': the picture as when every frame is drawn whole');
      }
    } finally {
      await held.close();
    }
  }
});

test('offline: with the server gone, a reload still plays', async () => {
  await game.evaluate(() => navigator.serviceWorker.ready);
  await waitFor(game, 'the worker in charge', () => true);
  await game.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 })
    .catch(async () => { await game.reload(); await game.waitForFunction(() => navigator.serviceWorker.controller !== null); });
  await stopServer();
  await game.reload();
  const home = await waitFor(game, 'the home screen offline', onScreen('HomeScene'));
  assert.equal(home.game.unlocked, 1);
});

test('no console error and no request outside the origin', () => {
  assert.deepEqual(problems, []);
});
