// Whether bytes, fed in pieces, are UTF-8 with bytes over 0x7F: the worker
// asks it of a list of one's own, since text in Windows-1251 almost never
// is valid UTF-8. A sequence cut by a piece's end waits for the next piece.
export class Utf8Check {
  constructor() { this.valid = true; this.high = false; this.carry = new Uint8Array(0); }

  feed(piece) {
    if (!this.valid) return;
    let bytes = piece;
    if (this.carry.length > 0) {
      bytes = new Uint8Array(this.carry.length + piece.length);
      bytes.set(this.carry);
      bytes.set(piece, this.carry.length);
    }
    let i = 0;
    for (; i < bytes.length; ++i) {
      const lead = bytes[i];
      if (lead < 0x80) continue;
      this.high = true;
      let more, least;
      if (lead >= 0xc2 && lead <= 0xdf) [more, least] = [1, 0x80];
      else if (lead >= 0xe0 && lead <= 0xef) [more, least] = [2, 0x800];
      else if (lead >= 0xf0 && lead <= 0xf4) [more, least] = [3, 0x10000];
      else { this.valid = false; return; }
      if (i + more >= bytes.length) break; // the rest comes with the next piece
      let code = lead & (0x3f >> more);
      for (let k = 1; k <= more; ++k) {
        const next = bytes[i + k];
        if ((next & 0xc0) !== 0x80) { this.valid = false; return; }
        code = (code << 6) | (next & 0x3f);
      }
      if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
        this.valid = false;
        return;
      }
      i += more;
    }
    this.carry = bytes.slice(i);
  }

  isUtf8() { return this.valid && this.high && this.carry.length === 0; }
}
