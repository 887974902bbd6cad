// The game's recorded output replayed into xterm.js (@xterm/headless, the
// terminal of the browser edition without its page), each checkpoint's
// screen compared with the terminal model's, as tests/e2e/real_terminals.py
// does for tmux, kitty and xterm:
//
//   node replay_xterm_js.mjs DIR     (DIR: record, checkpoints.json)
//
// A write's callback runs once xterm.js has parsed it: the positive sign.
// A checkpoint at another size than the one before is written after
// resize().
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";

const require = createRequire(import.meta.url);
const { Terminal } = require("@xterm/headless");

const dir = process.argv[2];
const record = readFileSync(join(dir, "record"));
const plan = JSON.parse(readFileSync(join(dir, "checkpoints.json"), "utf8"));
const term = new Terminal({ rows: plan.rows, cols: plan.cols, allowProposedApi: true });
const write = (bytes) => new Promise((done) => term.write(bytes, done));

let at = 0;
const bad = [];
for (const [i, point] of plan.checkpoints.entries()) {
  if (point.rows.length !== term.rows || point.cols !== term.cols) term.resize(point.cols, point.rows.length);
  await write(record.subarray(at, point.offset));
  at = point.offset;
  const buf = term.buffer.active;
  const got = [];
  for (let r = 0; r < point.rows.length; ++r) got.push(buf.getLine(buf.viewportY + r).translateToString(true).trimEnd());
  const want = point.rows.map((r) => r.trimEnd());
  if (got.join("\n") !== want.join("\n")) {
    bad.push([i, point.scene, got, want]);
    if (bad.length >= 3) break;
  }
}
for (const [i, scene, got, want] of bad) {
  console.log(`FAIL: checkpoint ${i} of ${plan.checkpoints.length} (${scene}): xterm.js shows`);
  got.forEach((g, r) => {
    if (g !== want[r]) console.log(`  row ${String(r).padStart(2)}: ${JSON.stringify(g)}\n   model: ${JSON.stringify(want[r])}`);
  });
}
if (bad.length) process.exit(1);
console.log(`ok: xterm.js showed all ${plan.checkpoints.length} checkpoints as the model`);
