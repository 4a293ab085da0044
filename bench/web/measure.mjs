// The browser build's figures (run by hand, scripts/bench-web): the site's size as stored and as
// served compressed, the time from navigation to the first drawn frame on localhost (first visit
// and a visit from the offline copy), and the busiest moment of each screen at 1024x768 in headless
// chromium with SwiftShader: the interval between animation frames and the main thread's time in
// the game's frame, as median and 99th percentile, how long the frame's drawing takes to finish,
// and what chromium's GPU process spends a frame (its trace). With --idle: the CPU of chromium's
// processes (from /proc) on the home screen and over a bee waiting to be treated, for each way of
// drawing (?redraw=changed, whole, kept), three runs.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync, brotliCompressSync } from 'node:zlib';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const puppeteer = createRequire(join(root, 'tests/web/package.json'))('puppeteer-core');
// MELLIVO_SITE=DIR measures another build of the site (an older one has no frame counts).
const site = process.env.MELLIVO_SITE || join(root, 'build-web/site');
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function sizes() {
  let raw = 0;
  let gzip = 0;
  let brotli = 0;
  for (const name of readdirSync(site)) {
    const bytes = readFileSync(join(site, name));
    raw += statSync(join(site, name)).size;
    gzip += gzipSync(bytes, { level: 9 }).length;
    brotli += brotliCompressSync(bytes).length;
  }
  const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
  console.log(`site: ${mb(raw)} stored, ${mb(gzip)} gzip, ${mb(brotli)} brotli`);
}

function serve() {
  return new Promise((done) => {
    const child = spawn(process.execPath, [join(root, 'hosts/web/serve.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    child.stdout.on('data', (chunk) => {
      const found = /http:\/\/localhost:\d+/.exec(String(chunk));
      if (found) done({ child, origin: found[0] });
    });
  });
}

const road = (x, y) => ({ x, y: 768 - y });
async function tap(client, point) {
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...point, id: 0 }] });
  await sleep(50);
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
const screen = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._web_probe())));
async function waitScreen(page, name) {
  for (let i = 0; i < 200; ++i) {
    const seen = await screen(page);
    if (seen.screen === name && !seen.transition) return seen;
    await sleep(100);
  }
  throw new Error('no ' + name);
}

// Frame intervals and the game's frame times over the next `ms` milliseconds.
function measure(page, ms) {
  return page.evaluate((span) => new Promise((done) => {
    const intervals = [];
    const work = [];
    let last = performance.now();
    const end = last + span;
    function tick(now) {
      intervals.push(now - last);
      work.push(Module._web_last_frame_ms());
      last = now;
      if (now < end) requestAnimationFrame(tick); else done({ intervals, work });
    }
    requestAnimationFrame(tick);
  }), ms);
}

// The GPU process's time to finish each frame's drawing (the frame waits for it) over `ms`.
function drawing(page, ms) {
  return page.evaluate((span) => new Promise((done) => {
    const times = [];
    const end = performance.now() + span;
    Module._web_time_drawing(1);
    function tick(now) {
      times.push(Module._web_last_drawing_ms());
      if (now < end) requestAnimationFrame(tick);
      else { Module._web_time_drawing(0); done(times.slice(2)); }
    }
    requestAnimationFrame(tick);
  }), ms);
}

// Over `ms`, chromium's own trace of its GPU process: the main thread's busy time a frame and the
// part of it in the compositor's swap of the whole page (SwiftShader drawing into the output).
async function gpuProcess(page, ms) {
  await page.tracing.start({ categories: ['toplevel', 'gpu', 'viz'] });
  await sleep(ms);
  const events = JSON.parse(new TextDecoder().decode(await page.tracing.stop())).traceEvents;
  const gpuMain = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrGpuMain')
    .map((e) => e.pid + ':' + e.tid));
  let busy = 0;
  let swap = 0;
  let frames = 0;
  for (const e of events) {
    if (e.ph !== 'X' || !gpuMain.has(e.pid + ':' + e.tid)) continue;
    if (e.name === 'ThreadControllerImpl::RunTask') busy += e.dur / 1000;
    if (e.name === 'SkiaOutputSurfaceImplOnGpu::SwapBuffers') { swap += e.dur / 1000; ++frames; }
  }
  return { busy: busy / Math.max(1, frames), swap: swap / Math.max(1, frames), frames };
}

function quantile(values, q) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function report(name, { intervals, work }, gpu, trace, drawn, frames) {
  const f = (v) => v.toFixed(1);
  console.log(`${name.padEnd(28)} frame interval median ${f(quantile(intervals, 0.5))} ms, p99 ${f(quantile(intervals, 0.99))} ms;`
    + ` game frame median ${f(quantile(work, 0.5))} ms, p99 ${f(quantile(work, 0.99))} ms;`
    + ` drawing finished in median ${f(quantile(gpu, 0.5))} ms, p99 ${f(quantile(gpu, 0.99))} ms;`
    + (trace.frames > 0 ? ` GPU process ${f(trace.busy)} ms a frame, ${f(trace.swap)} ms of it the compositor's swap;`
      : ' GPU process: no picture shown in its trace;')
    + ` last frame ${drawn.calls} draw calls, ${drawn.quads} quads (${drawn.unblended} unblended,`
    + ` ${drawn.texelExact} texel for pixel), ${f(drawn.blendedScreens)} screens blended (${intervals.length} frames,`
    + ` ${frames.drawn} of ${frames.run} drawn)`);
}
// The frame intervals first, then (the frames waiting for their drawing) the drawing's time, then
// the GPU process's trace.
async function moment(page, name, ms) {
  const before = await frameCounts(page);
  const frames = await measure(page, ms);
  const after = await frameCounts(page);
  const gpu = await drawing(page, 1000);
  const trace = await gpuProcess(page, 1000);
  report(name, frames, gpu, trace, (await screen(page)).drawing, { run: after.run - before.run, drawn: after.drawn - before.drawn });
}

// Debian's chromium, headless, drawing WebGL in software, with its own profile folder.
function launch(profile) {
  return puppeteer.launch({
    executablePath: process.env.MELLIVO_CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
}

// ---- idle: the CPU of chromium's processes while nobody touches the page ----

// utime + stime (clock ticks) of every process under the browser's, by chromium's process type.
function processTicks(browserPid) {
  const parents = new Map();
  const stats = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const text = readFileSync(`/proc/${name}/stat`, 'utf8');
      // The command's name is in brackets and may hold spaces: the fields follow the last one.
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      stats.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch (e) { /* gone meanwhile */ }
  }
  const within = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at)) if (at === browserPid) return true;
    return false;
  };
  const ticks = {};
  for (const [pid, used] of stats) {
    if (!within(pid)) continue;
    let type = 'browser';
    try {
      const found = /--type=([a-z-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
      if (found) type = found[1];
    } catch (e) { continue; }
    ticks[type] = (ticks[type] || 0) + used;
  }
  return ticks;
}

// Over `span` seconds: each process type's CPU as a share of one core, and the frames run and drawn.
const frameCounts = async (page) => (await screen(page)).frames || { run: NaN, drawn: NaN };

async function idleShare(browserPid, page, span) {
  const frames0 = await frameCounts(page);
  const ticks0 = processTicks(browserPid);
  const start = performance.now();
  await sleep(span * 1000);
  const ticks1 = processTicks(browserPid);
  const seconds = (performance.now() - start) / 1000;
  const frames1 = await frameCounts(page);
  const share = {};
  for (const type of Object.keys(ticks1)) share[type] = (ticks1[type] - (ticks0[type] || 0)) / 100 / seconds;
  return {
    share, run: (frames1.run - frames0.run) / seconds, drawn: (frames1.drawn - frames0.drawn) / seconds,
  };
}

// Each way of drawing, a fresh browser each run: the home screen 6 s after it is entered, and a
// bee waiting to be treated (the patient screen holds still until the hand shows the tool).
async function idle(runs, span) {
  const { child, origin } = await serve();
  const ways = [['changed', ''], ['whole', '?redraw=whole'], ['kept', '?redraw=kept']];
  try {
    for (let run = 1; run <= runs; ++run) {
      for (const [way, query] of ways) {
        const profile = mkdtempSync(join(tmpdir(), 'mellivo-bench-'));
        const browser = await launch(profile);
        try {
          const page = await browser.newPage();
          await page.setViewport({ width: 1024, height: 768, hasTouch: true });
          const client = await page.createCDPSession();
          await page.goto(origin + '/' + query);
          await page.waitForFunction(() => window.mellivoState && window.mellivoState.firstFrameMs > 0, { timeout: 30000 });
          await waitScreen(page, 'HomeScene');
          await sleep(6000);
          const home = await idleShare(browser.process().pid, page, span);
          await tap(client, road(512, 384));
          await waitScreen(page, 'GameSelectLayer');
          await sleep(3000); // the buildings drop in first
          await tap(client, road(894, 290));
          const house = await waitScreen(page, 'RescueLayer');
          await sleep(1000);
          await tap(client, { x: house.bees[0][0], y: house.bees[0][1] });
          await sleep(1500);
          const bee = await idleShare(browser.process().pid, page, 3);
          for (const [name, seen] of [['home screen', home], ['a bee to treat (3 s)', bee]]) {
            const total = Object.values(seen.share).reduce((a, b) => a + b, 0);
            const parts = Object.entries(seen.share).map(([type, share]) => `${type} ${share.toFixed(3)}`).join(', ');
            console.log(`idle run ${run}, ${way.padEnd(7)} ${name.padEnd(20)} ${total.toFixed(3)} core (${parts});`
              + ` ${seen.run.toFixed(1)} frames a second, ${seen.drawn.toFixed(1)} drawn`);
          }
        } finally {
          await browser.close();
          rmSync(profile, { recursive: true, force: true });
        }
      }
    }
  } finally {
    child.kill();
  }
}

if (process.argv.includes('--idle')) {
  await idle(3, 10);
  process.exit(0);
}

sizes();
const { child, origin } = await serve();
const profile = mkdtempSync(join(tmpdir(), 'mellivo-bench-'));
const browser = await launch(profile);
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768, hasTouch: true });
  const client = await page.createCDPSession();
  for (const visit of ['first visit', 'second visit (offline copy)']) {
    await page.goto(origin + '/');
    await page.waitForFunction(() => window.mellivoState && window.mellivoState.firstFrameMs > 0, { timeout: 30000 });
    const first = await page.evaluate(() => window.mellivoState.firstFrameMs);
    const steps = await page.evaluate(() => window.mellivoState.steps);
    const parts = Object.entries(steps).map(([name, at]) => `${name} ${at.toFixed(0)}`).join(', ');
    console.log(`first frame, ${visit}: ${first.toFixed(0)} ms after navigation (${parts})`);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await sleep(1500);
  }
  await waitScreen(page, 'HomeScene');
  await moment(page, 'home screen', 2500);
  await tap(client, road(512, 384));
  await waitScreen(page, 'GameSelectLayer');
  await moment(page, 'map, buildings dropping', 3000);
  await tap(client, road(894, 290));
  const house = await waitScreen(page, 'RescueLayer');
  await moment(page, 'rescue house', 2000);
  await tap(client, { x: house.bees[0][0], y: house.bees[0][1] });
  await moment(page, 'a bee to treat', 1500);
} finally {
  await browser.close();
  child.kill();
  rmSync(profile, { recursive: true, force: true });
}
