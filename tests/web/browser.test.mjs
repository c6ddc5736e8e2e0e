// The web build played in Debian's Chromium (headless, software WebGL 2) with touch input
// through the DevTools protocol. TIPTOE_WEB_PAGE names the built page's folder; pictures and
// measurements go to TIPTOE_WEB_ARTEFACTS.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { root, startServer, launch } from "./chromium.mjs";
import { countColours } from "./png.mjs";

const pageDir = process.env.TIPTOE_WEB_PAGE || join(root, "build/web/web/page");
const artefacts = process.env.TIPTOE_WEB_ARTEFACTS || join(root, "build/web/artefacts");
// Software rendering on a busy machine is slow: every wait is generous.
const kLoadMs = 120_000;
const kSceneMs = 60_000;
const kReference = [1280, 720];

let server, url, browser, chromium;

before(async () => {
  mkdirSync(artefacts, { recursive: true });
  ({ child: server, url } = await startServer(pageDir));
  chromium = await launch();
  browser = chromium.browser;
});

after(async () => {
  await chromium?.close();
  server?.kill();
});

async function openPage({ width, height, scale = 1 }) {
  const page = await browser.newPage();
  const problems = [], said = [];
  page.on("pageerror", (e) => problems.push(e.stack || String(e)));
  page.on("console", (m) => {
    said.push(m.text());
    // WebGL names a call it refused with its GL error ("WebGL: INVALID_ENUM: ..."), not "error".
    if (/error|abort|WebGL: INVALID/i.test(m.text())) problems.push(m.text());
  });
  page.said = said;
  await page.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: true });
  page.problems = problems;
  return page;
}

async function load(page, address = url) {
  await page.goto(address, { waitUntil: "load", timeout: kLoadMs });
  try {
    await page.waitForFunction(() => window.tiptoe.firstFrameMs !== null || window.tiptoe.error !== null,
                               { timeout: kLoadMs, polling: 100 });
  } catch (e) {
    assert.fail(`no first frame within ${kLoadMs / 1000}s (${e.message}); the page said: ${page.said.slice(-20).join(" | ")}`);
  }
  const state = await page.evaluate(() => ({ first: window.tiptoe.firstFrameMs, error: window.tiptoe.error }));
  assert.equal(state.error, null, `the game stopped while loading: ${state.error}; page said: ${page.problems.join(" | ")}`);
  return state.first;
}

const query = (page, request) => page.evaluate((r) => window.tiptoe.query(r), request);

async function waitFor(page, what, predicate, request = {}, timeout = kSceneMs) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await query(page, request);
    if (predicate(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`waited ${timeout / 1000}s for ${what}; last answer ${JSON.stringify(last)}; ` +
              `the page said: ${page.said.slice(-20).join(" | ")}`);
}

// A drawable pixel of the game to the page's CSS pixel, where touches land.
async function toCss(page, drawablePoint) {
  const size = await page.evaluate(() => [document.getElementById("canvas").clientWidth, document.getElementById("canvas").clientHeight]);
  const { drawable } = await query(page, {});
  return [drawablePoint[0] * size[0] / drawable[0], drawablePoint[1] * size[1] / drawable[1]];
}

// Waits until the game has run this many more frames (the machine may be slow).
async function frames(page, count) {
  const start = (await query(page, {})).frame;
  await waitFor(page, `${count} frames`, (a) => a.frame >= start + count);
}

// A real tap: DevTools touch input, down and up at once as a quick finger (a finger held on the
// thief past the tap latch would select and deselect her), then a few of the game's frames.
async function touch(page, [x, y]) {
  const client = await page.createCDPSession();
  await client.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
  await client.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await client.detach();
  await frames(page, 3);
}

// A finger (or two) put down, moved in steps and lifted, as DevTools touch input; each step is
// a list of [x, y] CSS points, one per finger. Held between steps long past a swipe's time.
async function stroke(page, steps) {
  const client = await page.createCDPSession();
  const points = (step) => step.map(([x, y], i) => ({ x, y, id: i + 1 }));
  await client.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points(steps[0]) });
  await frames(page, 2);
  for (const step of steps.slice(1)) {
    await client.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points(step) });
    await frames(page, 2);
  }
  await new Promise((r) => setTimeout(r, 500));
  await client.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await client.detach();
  await frames(page, 3);
}

async function tapObject(page, name) {
  const answer = await waitFor(page, `"${name}" on screen`, (a) => a.object?.active && a.object.screen, { object: name });
  await touch(page, await toCss(page, answer.object.screen));
}

async function tapWorld(page, world) {
  const answer = await query(page, { world });
  assert.ok(answer.world, `the point ${world} is not on screen`);
  await touch(page, await toCss(page, answer.world));
}

async function tapReference(page, point) {
  const { drawable } = await query(page, {});
  await touch(page, await toCss(page, [point[0] * drawable[0] / kReference[0], point[1] * drawable[1] / kReference[1]]));
}

const distance = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);
const measurements = { fps: {} };

// Selects the thief (her coloured portrait says she is) and taps where she should go. On a
// busy machine a quick tap can reach the game late, as a hold that selects and deselects her,
// so each step is tried again a few times; she must still end up there.
const thiefSelected = async (page) => (await query(page, { object: "PlayerFace1" })).object?.active === true;

async function walkThief(page, target, reach, what) {
  const selected = () => thiefSelected(page);
  for (let attempt = 1; ; ++attempt) {
    if (!(await selected())) await tapObject(page, "Player");
    if (await selected()) {
      await tapWorld(page, target);
      try {
        return await waitFor(page, what, (a) => distance(a.object.position, target) < reach, { object: "Player" },
                             attempt < 4 ? 20_000 : kSceneMs);
      } catch (e) {
        if (attempt >= 4) throw e;
      }
    }
    assert.ok(attempt < 4, `the thief was not selected after ${attempt} taps`);
  }
}

// Lets go of the thief by tapping her, tried again as in walkThief: a tap read late as a hold
// leaves her selected, and a drag would then steer her instead of the view.
async function deselectThief(page) {
  for (let attempt = 1; await thiefSelected(page); ++attempt) {
    assert.ok(attempt <= 4, `the thief was still selected after ${attempt - 1} taps on her`);
    await tapObject(page, "Player");
  }
}

// Frames a second in the scene, over five seconds of the engine's own frame count.
async function frameRate(page) {
  const f0 = await query(page, {});
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, 5000));
  const f1 = await query(page, {});
  return Math.round((f1.frame - f0.frame) * 10000 / (Date.now() - t0)) / 10;
}

// The page as the player sees it, kept as an artefact: a real picture has many colours.
async function keepPicture(page, name) {
  const picture = await page.screenshot({ type: "png" });
  writeFileSync(join(artefacts, `${name}.png`), picture);
  const colours = countColours(picture);
  assert.ok(colours >= 200, `the ${name} picture has only ${colours} colours`);
}

test("a new player is led into the tutorial, goes back to the menu, walks the thief in level 1, and keeps the level after a reload", async () => {
  const page = await openPage({ width: 1280, height: 720 });
  measurements.firstFrameMs = Math.round(await load(page));
  await waitFor(page, "the first screen", (a) => a.scene === "InitialScreen");
  const before = await query(page, { prefs: ["Level"] });
  assert.equal(before.prefs.Level, null, "a new visitor has no stored level");

  await tapReference(page, [640, 600]);
  await waitFor(page, "the tutorial's title card after a new visitor's tap", (a) => a.scene === "TutorialIntro");
  await page.keyboard.press("Escape");
  await waitFor(page, "the start menu after the back key", (a) => a.scene === "StartMenu");

  await tapObject(page, "StartButton");
  await waitFor(page, "level 1 after Start", (a) => a.scene === "Level1");
  await waitFor(page, "level 1 stored", (a) => a.prefs.Level === 1, { prefs: ["Level"] });
  await frames(page, 5);

  const start = (await waitFor(page, "the thief", (a) => a.object?.position, { object: "Player" })).object.position;
  const target = [-8.6, 0, 4];
  const walked = await walkThief(page, target, 0.5, "the thief to walk to the tapped point");
  assert.ok(distance(start, walked.object.position) > 1, `the thief moved from ${start} to ${walked.object.position}`);

  measurements.fps.Level1 = await frameRate(page);
  await keepPicture(page, "level1");

  // Between walks a finger looks around: let go of the thief, drag the ground to the right and
  // the view pans to the left; two fingers turning turn it; the next walk brings it back.
  await deselectThief(page);
  const where = async (name) => (await query(page, { object: name })).object.position;
  const rig = await where("GestureCamera");
  const eye = await where("MainCamera");
  const size = await page.evaluate(() => [document.getElementById("canvas").clientWidth, document.getElementById("canvas").clientHeight]);
  const at = (u, v) => [u * size[0], v * size[1]];
  await stroke(page, [[at(0.55, 0.45)], [at(0.6, 0.45)], [at(0.65, 0.45)], [at(0.7, 0.45)], [at(0.75, 0.45)]]);
  const panned = await where("GestureCamera");
  assert.ok(rig[0] - panned[0] > 0.3 && Math.abs(panned[2] - rig[2]) < 0.1,
            `a drag across a fifth of the screen pans the view about 0.4 units to the left: ${rig} to ${panned}`);
  const turn = (degrees) => {
    const a = (degrees * Math.PI) / 180, r = 0.15 * size[1];
    return [at(0.6, 0.5).map((c, i) => c + (i ? r * Math.sin(a) : -r * Math.cos(a))),
            at(0.6, 0.5).map((c, i) => c - (i ? r * Math.sin(a) : -r * Math.cos(a)))];
  };
  await stroke(page, [turn(0), turn(10), turn(20), turn(30)]);
  const turned = await where("MainCamera");
  const panEye = [eye[0] + panned[0] - rig[0], eye[1], eye[2] + panned[2] - rig[2]];
  assert.ok(distance(turned, panEye) > 3, `two fingers turning turn the view: the camera went from ${panEye} to ${turned}`);
  const back = [-8.6, 0, 2.5];
  await walkThief(page, back, 0.5, "the thief's next walk");
  await frames(page, 30);  // she has stopped
  const her = await where("Player");
  const followed = await where("GestureCamera");
  assert.ok(distance(followed, [her[0] + 4, 0, her[2] + 2]) < 0.1,  // level 1 centres the view ahead of her
            `the walk brings the view back over the thief: the rig is at ${followed}, she at ${her}`);

  await page.waitForFunction(() => window.tiptoe.saves > 0 && window.tiptoe.savesPending === 0 && !window.tiptoe.saveError,
                             { timeout: kSceneMs, polling: 100 });
  await load(page);  // load() after goto: a reload of the same address
  const again = await waitFor(page, "the first screen after the reload", (a) => a.scene === "InitialScreen", { prefs: ["Level"] });
  assert.equal(again.prefs.Level, 1, "the stored level survives a reload");
  assert.deepEqual(page.problems, [], "the page reported errors");
  await page.close();
});

// Every later level opened by its link: the thief walks with touch to a floor point of her start
// room out of every guard's sight, and the level draws. The points come from the scene files.
const linkedLevels = [
  { scene: "Level2", target: [-12.5, 0, 2.0], what: "up the start room" },
  { scene: "Level3", target: [-21.0, 0, 1.0], what: "up the start room, away from its door" },
  { scene: "Level4", target: [-21.0, 0, -2.2], what: "down to the garden wall" },
  { scene: "Level5", target: [-12.5, 0, -1.5], what: "up the yard towards the shop" },
];
for (const { scene, target, what } of linkedLevels) {
  test(`${scene} opened by its link: the thief walks with touch, and the level draws`, async () => {
    const page = await openPage({ width: 1280, height: 720 });
    await load(page, url + "?scene=" + scene);
    await waitFor(page, scene, (a) => a.scene === scene);
    await frames(page, 5);
    const start = (await waitFor(page, "the thief", (a) => a.object?.position, { object: "Player" })).object.position;
    const walked = await walkThief(page, target, 0.7, `the thief to walk ${what}`);
    assert.ok(distance(start, walked.object.position) > 1, `the thief moved from ${start} to ${walked.object.position}`);
    measurements.fps[scene] = await frameRate(page);
    assert.equal((await query(page, {})).scene, scene, "no guard saw her there");
    await keepPicture(page, scene.toLowerCase());
    assert.deepEqual(page.problems, [], "the page reported errors");
    await page.close();
  });
}

test("a phone's screen: device pixels, and a turn to landscape resizes the game", async () => {
  const page = await openPage({ width: 360, height: 640, scale: 2 });
  await load(page);
  const portrait = await waitFor(page, "the first screen", (a) => a.scene === "InitialScreen");
  assert.deepEqual(portrait.drawable, [720, 1280], "the game draws every device pixel in portrait");
  await page.setViewport({ width: 640, height: 360, deviceScaleFactor: 2, hasTouch: true });
  await waitFor(page, "the landscape size", (a) => a.drawable[0] === 1280 && a.drawable[1] === 720);
  // Touch still lands where the reference layout puts it after the turn: the tap goes on, to the
  // tutorial or to the start menu as the stored progress has it.
  await tapReference(page, [640, 600]);
  await waitFor(page, "the next screen after a tap", (a) => a.scene !== "InitialScreen");
  assert.deepEqual(page.problems, [], "the page reported errors");
  await page.close();
});

after(() => {
  const size = (name) => statSync(join(pageDir, name)).size;
  const gz = (name) => gzipSync(readFileSync(join(pageDir, name)), { level: 9 }).length;
  const files = ["tiptoe.js", "tiptoe.wasm", "tiptoe.data", "index.html"];
  const report = {
    ...measurements,
    bytes: Object.fromEntries(files.map((f) => [f, size(f)])),
    gzipBytes: Object.fromEntries(files.map((f) => [f, gz(f)])),
  };
  report.gzipTotal = Object.values(report.gzipBytes).reduce((a, b) => a + b, 0);
  writeFileSync(join(artefacts, "measurements.json"), JSON.stringify(report, null, 1) + "\n");
  const rates = Object.entries(report.fps).map(([scene, fps]) => `${scene} ${fps}`).join(", ");
  console.log(`web: first frame ${report.firstFrameMs} ms; fps ${rates}; page ${(report.gzipTotal / 1e6).toFixed(2)} MB compressed`);
});
