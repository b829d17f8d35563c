// Pieces of bytes as they came (a download, the game's writes), `length`
// of them in all, as one.
export function joined(pieces, length) {
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}
