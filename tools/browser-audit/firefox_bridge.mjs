// Debian's Firefox ESR driven over its own WebDriver BiDi by puppeteer-core, for the page's tests in Python:
// one command a line on standard input as JSON, one answer a line on standard output.
//   {"op": "goto", "url": U}               the page at U, once its document has loaded
//   {"op": "eval", "body": B, "args": [..]} B run as a function body in the page (awaited), its value
//   {"op": "keys", "keys": ["Space", "a"]}  each key pressed and let go, as puppeteer names keys
//   {"op": "text", "text": T}              the text typed character by character
//   {"op": "quit"}
// Answers: {"ok": VALUE} or {"error": MESSAGE}. The first line out is {"ok": "ready"} or the launch's error.
//   node firefox_bridge.mjs FIREFOX PROFILE_DIR
import { createInterface } from "node:readline";
import puppeteer from "puppeteer-core";

const [firefox, profile] = process.argv.slice(2);
const say = (answer) => process.stdout.write(JSON.stringify(answer) + "\n");

let browser, page;
try {
  browser = await puppeteer.launch({ browser: "firefox", executablePath: firefox, headless: true, userDataDir: profile,
                                     args: ["--width=1280", "--height=900"] });
  page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  say({ ok: "ready" });
} catch (e) {
  say({ error: String(e && e.message || e).split("\n")[0] });
  process.exit(1);
}

const commands = { 
  goto: async ({ url }) => { await page.goto(url, { waitUntil: "load" }); return null; },
  eval: async ({ body, args }) => page.evaluate(new Function("...args", body), ...(args || [])),
  keys: async ({ keys }) => { for (const key of keys) await page.keyboard.press(key); return null; },
  text: async ({ text }) => { await page.keyboard.type(text); return null; },
};

for await (const line of createInterface({ input: process.stdin })) {
  const command = JSON.parse(line);
  if (command.op === "quit") break;
  try {
    say({ ok: (await commands[command.op](command)) ?? null });
  } catch (e) {
    say({ error: String(e && e.message || e) });
  }
}
// The browser closed, or ended where it will not close within a few seconds.
await Promise.race([browser.close(), new Promise((done) => setTimeout(done, 5000))]);
process.exit(0);
