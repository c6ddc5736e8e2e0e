// Debian's Chromium, headless with software WebGL 2, and the page served on the loopback
// address: what the browser tests and the frame-rate benchmark share.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

function findChromium() {
  if (process.env.TIPTOE_CHROMIUM) return process.env.TIPTOE_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (set TIPTOE_CHROMIUM)");
}

// Serves a built page's folder on a free port; resolves to the server and its address.
export function startServer(pageDir) {
  return new Promise((ok, fail) => {
    const child = spawn("python3", [join(root, "web/serve.py"), pageDir, "0"], { stdio: ["ignore", "pipe", "inherit"] });
    const timer = setTimeout(() => fail(new Error("the page server did not start")), 20_000);
    child.stdout.on("data", (chunk) => {
      const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(String(chunk));
      if (m) {
        clearTimeout(timer);
        ok({ child, url: m[1] });
      }
    });
    child.on("exit", (code) => fail(new Error(`the page server exited (${code})`)));
  });
}

// A fresh profile each launch. The flags only pick the software GL and keep the browser from
// calling home; everything a page meets is as in a player's browser.
export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "tiptoe-chromium-"));
  const args = [
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-quic",
    "--no-first-run", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--autoplay-policy=user-gesture-required",
  ];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, userDataDir: profile, args, protocolTimeout: 180_000,
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
