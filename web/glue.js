// The game's glue: what the game (oprychy.wasm, built standalone) needs of
// JavaScript to run in a browser, and no more.  The game imports two
// functions, the write and the read of its standard streams, and its read
// may wait for the player without blocking the page: Asyncify unwinds the
// game out of the read, and rewinds it back in when the player's bytes
// have come.
//   const game = await loadGame({ instantiateWasm, output, inputNow, input, onAbort });
//   const code = await game.ccall('main');
// instantiateWasm(imports, ready) makes the instance and hands it to ready.
// What the game writes goes to output(fd, bytes) as it is written.  A read
// of standard input takes what inputNow(room) has at once (at most `room`
// bytes, none at the end of the input); when that is null, the read waits
// for input(room), a promise of the same; when that fails, onAbort(error).

const EBADF = 8;
// Asyncify's states, and the room for the game's place while it waits
// (its stack of calls, two deep here).
const normal = 0, unwinding = 1, rewinding = 2;
const placeBytes = 4096;

export default function loadGame({ instantiateWasm, output, inputNow, input, onAbort = () => {} }) {
  let game = null; // the instance's exports
  let state = normal;
  let place = 0; // where Asyncify keeps the game's place
  let resume = null; // goes on with the game once its read has its bytes

  // The game's memory as bytes and as 32-bit words (made anew only if the
  // memory ever grows: a flood of rebukes is half a million writes).
  let bytes = null, words = null;
  const memory = () => {
    if (bytes?.buffer !== game.memory.buffer) {
      bytes = new Uint8Array(game.memory.buffer);
      words = new Uint32Array(game.memory.buffer);
    }
  };

  // Each of `iovcnt` pieces of memory at `iov`, [at, length] each, to `each`.
  const pieces = (iov, iovcnt, each) => {
    for (let i = 0; i < iovcnt; i++) each(words[(iov >> 2) + 2 * i], words[(iov >> 2) + 2 * i + 1]);
  };

  function fd_write(fd, iov, iovcnt, pnum) {
    memory();
    let written = 0;
    pieces(iov, iovcnt, (at, length) => {
      if (length > 0) output(fd, bytes.slice(at, at + length));
      written += length;
    });
    words[pnum >> 2] = written;
    return 0;
  }

  function fd_read(fd, iov, iovcnt, pnum) {
    if (fd !== 0) return EBADF; // the game reads nothing but its input
    // Back in the read after a wait: the bytes are in place already.
    if (state === rewinding) {
      state = normal;
      game.asyncify_stop_rewind();
      return 0;
    }
    memory();
    const into = [];
    let room = 0;
    pieces(iov, iovcnt, (at, length) => {
      into.push([at, length]);
      room += length;
    });
    const put = (given) => {
      memory();
      let taken = 0;
      for (const [at, length] of into) {
        const part = given.subarray(taken, taken + Math.min(length, given.length - taken));
        bytes.set(part, at);
        taken += part.length;
      }
      words[pnum >> 2] = taken;
    };
    const now = inputNow(room);
    if (now) {
      put(now);
      return 0;
    }
    // The wait: out of the game now, and back into it with the bytes.
    words[place >> 2] = place + 8;
    words[(place >> 2) + 1] = place + 8 + placeBytes;
    state = unwinding;
    game.asyncify_start_unwind(place);
    input(room).then((sent) => {
      put(sent);
      state = rewinding;
      game.asyncify_start_rewind(place);
      resume();
    }).catch(onAbort);
    return 0;
  }

  // Runs an export of the game to its end, through every wait: its value.
  function ccall(name) {
    return new Promise((resolve, reject) => {
      resume = () => {
        let value;
        try {
          value = game[name]();
        } catch (error) {
          reject(error);
          return;
        }
        if (state === unwinding) {
          game.asyncify_stop_unwind();
          state = normal;
        } else {
          resolve(value);
        }
      };
      resume();
    });
  }

  const imports = { wasi_snapshot_preview1: { fd_write, fd_read } };
  return new Promise((resolve, reject) => {
    try {
      instantiateWasm(imports, (instance) => {
        game = instance.exports;
        game._initialize?.();
        place = game.malloc(placeBytes + 8);
        resolve({ ccall });
      });
    } catch (error) {
      reject(error);
    }
  });
}
