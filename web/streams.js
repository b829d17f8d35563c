// The game's standard streams in a browser, for Emscripten's linker
// (--js-library): what the game writes goes to Module.output(fd, bytes) as
// it is written.  A read of standard input takes what Module.inputNow(room)
// has at once (at most `room` bytes, none at the end of the input); when
// that is null, the read waits, without blocking the page (Asyncify), for
// Module.input(room), a promise of the same.  Nothing else is read or
// written.
mergeInto(LibraryManager.library, {
  fd_write: function (fd, iov, iovcnt, pnum) {
    var written = 0;
    for (var i = 0; i < iovcnt; i++) {
      var at = HEAPU32[(iov + i * 8) >> 2];
      var length = HEAPU32[(iov + i * 8 + 4) >> 2];
      if (length > 0) Module['output'](fd, HEAPU8.slice(at, at + length));
      written += length;
    }
    HEAPU32[pnum >> 2] = written;
    return 0;
  },

  fd_read__deps: ['$Asyncify'],
  fd_read: function (fd, iov, iovcnt, pnum) {
    if (fd !== 0) return 8; // EBADF: the game reads nothing but its input
    var room = 0;
    for (var i = 0; i < iovcnt; i++) room += HEAPU32[(iov + i * 8 + 4) >> 2];
    function put(bytes) {
      var taken = 0;
      for (var i = 0; i < iovcnt && taken < bytes.length; i++) {
        var at = HEAPU32[(iov + i * 8) >> 2];
        var length = Math.min(HEAPU32[(iov + i * 8 + 4) >> 2], bytes.length - taken);
        HEAPU8.set(bytes.subarray(taken, taken + length), at);
        taken += length;
      }
      HEAPU32[pnum >> 2] = taken;
    }
    // When Asyncify comes back into this call after a wait, the bytes are
    // already in place: it only wants the value of the call.
    if (Asyncify.state === Asyncify.State.Normal) {
      var now = Module['inputNow'](room);
      if (now) {
        put(now);
        return 0;
      }
    }
    return Asyncify.handleSleep(function (wakeUp) {
      Module['input'](room).then(function (bytes) {
        put(bytes);
        wakeUp(0);
      }).catch(function (error) {
        // The game went wrong after its wait: the page says so.
        Module['onAbort'](error);
      });
    });
  },
});
