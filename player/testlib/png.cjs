// Reads the PNG pictures the tests compare (8 bits a channel, grey or colour, with or without
// alpha, not interlaced: what chromium's screenshots and the program write) into RGBA pixels,
// without a browser round trip per picture.
'use strict';
const zlib = require('zlib');

const CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 };

/** { width, height, data: Uint8Array of RGBA } */
function decodePng(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (!bytes.subarray(0, 8).equals(signature)) throw new Error('not a PNG');
  let at = 8, width = 0, height = 0, depth = 0, type = 0, interlace = 0;
  const idat = [];
  while (at + 8 <= bytes.length) {
    const length = bytes.readUInt32BE(at);
    const name = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (name === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      interlace = body[12];
    } else if (name === 'IDAT') {
      idat.push(body);
    } else if (name === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const channels = CHANNELS[type];
  if (depth !== 8 || !channels || interlace !== 0) throw new Error(`a PNG of type ${type}, depth ${depth}, interlace ${interlace}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = new Uint8Array(stride * height);
  const none = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const from = y * (stride + 1) + 1, to = y * stride;
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : none;
    const n = channels;
    switch (filter) {
      case 0:
        for (let x = 0; x < stride; x++) rows[to + x] = raw[from + x];
        break;
      case 1:
        for (let x = 0; x < stride; x++) rows[to + x] = (raw[from + x] + (x >= n ? rows[to + x - n] : 0)) & 0xff;
        break;
      case 2:
        for (let x = 0; x < stride; x++) rows[to + x] = (raw[from + x] + up[x]) & 0xff;
        break;
      case 3:
        for (let x = 0; x < stride; x++) rows[to + x] = (raw[from + x] + (((x >= n ? rows[to + x - n] : 0) + up[x]) >> 1)) & 0xff;
        break;
      case 4:
        for (let x = 0; x < stride; x++) {
          const a = x >= n ? rows[to + x - n] : 0, b = up[x], c = x >= n ? up[x - n] : 0;
          const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
          rows[to + x] = (raw[from + x] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c)) & 0xff;
        }
        break;
      default:
        throw new Error(`PNG filter ${filter}`);
    }
  }
  const data = new Uint8Array(width * height * 4);
  for (let i = 0, j = 0; i < width * height; i++, j += channels) {
    const grey = channels <= 2;
    data[i * 4] = rows[j];
    data[i * 4 + 1] = grey ? rows[j] : rows[j + 1];
    data[i * 4 + 2] = grey ? rows[j] : rows[j + 2];
    data[i * 4 + 3] = channels === 4 ? rows[j + 3] : channels === 2 ? rows[j + 1] : 255;
  }
  return { width, height, data };
}

module.exports = { decodePng };
