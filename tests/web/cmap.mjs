// The characters a WOFF2 font maps (its cmap, formats 4 and 12), read with
// node's own brotli: for the tests, independent of the tools that cut it.
import zlib from 'node:zlib';

// UIntBase128 (the WOFF2 table directory's numbers): [value, next offset].
function base128(b, at) {
  let v = 0;
  for (let i = 0; i < 5; ++i) {
    const x = b[at++];
    v = v * 128 + (x & 0x7f);
    if (!(x & 0x80)) return [v, at];
  }
  throw new Error('woff2: a number longer than 5 bytes');
}

export function cmapOf(woff2) {
  const b = woff2;
  if (b.toString('latin1', 0, 4) !== 'wOF2') throw new Error('not a WOFF2 font');
  const tables = b.readUInt16BE(12);
  let at = 48, offset = 0, cmap = null;
  for (let i = 0; i < tables; ++i) {
    const flags = b[at++];
    const tag = flags & 0x3f;
    if (tag === 63) at += 4;
    let length;
    [length, at] = base128(b, at);
    const version = flags >> 6;
    // glyf and loca (10, 11) are transformed at version 0, the others at 1-3.
    const transformed = tag === 10 || tag === 11 ? version === 0 : version !== 0;
    if (transformed) [length, at] = base128(b, at);
    if (tag === 0) cmap = { offset, length };
    offset += length;
  }
  if (!cmap) throw new Error('woff2: no cmap');
  const data = zlib.brotliDecompressSync(b.subarray(at, at + b.readUInt32BE(20)));
  const t = data.subarray(cmap.offset, cmap.offset + cmap.length);
  const chars = new Set();
  const count = t.readUInt16BE(2);
  for (let i = 0; i < count; ++i) {
    const sub = t.readUInt32BE(4 + 8 * i + 4);
    const format = t.readUInt16BE(sub);
    if (format === 4) {
      const segs = t.readUInt16BE(sub + 6) / 2;
      const ends = sub + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
      for (let s = 0; s < segs; ++s) {
        const end = t.readUInt16BE(ends + 2 * s), start = t.readUInt16BE(starts + 2 * s);
        const delta = t.readInt16BE(deltas + 2 * s), range = t.readUInt16BE(ranges + 2 * s);
        for (let c = start; c <= end && c !== 0xffff; ++c) {
          let glyph;
          if (range === 0) glyph = (c + delta) & 0xffff;
          else {
            glyph = t.readUInt16BE(ranges + 2 * s + range + 2 * (c - start));
            if (glyph) glyph = (glyph + delta) & 0xffff;
          }
          if (glyph) chars.add(c);
        }
      }
    } else if (format === 12) {
      const groups = t.readUInt32BE(sub + 12);
      for (let g = 0; g < groups; ++g) {
        const start = t.readUInt32BE(sub + 16 + 12 * g), end = t.readUInt32BE(sub + 20 + 12 * g);
        for (let c = start; c <= end; ++c) chars.add(c);
      }
    }
  }
  return chars;
}
