// The one way the site's files are fetched: the page's scripts, the game,
// the table of games, and the worker's copies of them all.  Written as the
// oldest browsers read it (ES5), as the early script of index.html and the
// worker are: stamp.mjs writes it into both.  Its rules:
//  - a stall is silence, not slowness: the host has stalled only when no
//    byte of any request still open has come for stallMs, so that on a
//    slow link shared by all of them each waits while any of them moves;
//  - every file is checked against the build's digest (SHA-256, here, so
//    that the bytes are seen as they come and a page without a secure
//    origin checks them too); a file whose bytes are right is taken
//    however the host labelled or encoded it (`plain`: the unpacked game,
//    for a host that sent the packed one with Content-Encoding: gzip);
//  - a file whose copy failed is asked of the host next time, past the
//    browser's cache and the worker's (cache: 'reload'), and a download
//    cut short goes on from where it stopped, where the host allows it
//    (Range), rather than from the start.
// fetchFiles(stallMs, now) gives get(file, options): a promise of
// { bytes, plain, headers } for file { url, integrity } (`headers`: the
// host's, as a copy of the file keeps them: stored()), or of an Error whose
// `fault` says why not: 'fetch' (the network), 'missing' and 'server' (an
// answer other than 200, its `status`), 'dropped' (the body cut off),
// 'stalled' or 'wrong' (not the build's bytes, asked afresh too).
//   options: plain { integrity }, another digest the bytes may have;
//   patient, never given up for a stall (its bytes count as progress);
//   cached, the browser's copy first however old (the worker's: the
//   site's files are named by their content, so that such a copy is this
//   build's or fails its digest, and the host is asked next).

// The SHA-256 digest of these bytes, in base64, as a digest of
// Subresource Integrity has it.  (The constants are the fractions of the
// first primes' roots, as the standard defines them.)
function sha256(bytes) {
  var k = [];
  var h = [];
  for (var n = 2, found = 0; found < 64; n++) {
    for (var d = 2; d * d <= n && n % d; d++);
    if (d * d > n) {
      if (found < 8) h[found] = (Math.pow(n, 1 / 2) * 4294967296) | 0;
      k[found++] = (Math.pow(n, 1 / 3) * 4294967296) | 0;
    }
  }
  var length = bytes.length;
  var blocks = ((length + 8) >> 6) + 1;
  var words = new Int32Array(blocks * 16);
  for (var i = 0; i < length; i++) words[i >> 2] |= bytes[i] << (24 - (i % 4) * 8);
  words[length >> 2] |= 0x80 << (24 - (length % 4) * 8);
  words[blocks * 16 - 2] = Math.floor(length / 536870912);
  words[blocks * 16 - 1] = length * 8;
  var w = new Int32Array(64);
  var r = function (x, by) {
    return (x >>> by) | (x << (32 - by));
  };
  for (var at = 0; at < words.length; at += 16) {
    for (i = 0; i < 64; i++) {
      if (i < 16) w[i] = words[at + i];
      else {
        var a15 = w[i - 15];
        var a2 = w[i - 2];
        w[i] = (w[i - 16] + (r(a15, 7) ^ r(a15, 18) ^ (a15 >>> 3)) + w[i - 7] + (r(a2, 17) ^ r(a2, 19) ^ (a2 >>> 10))) | 0;
      }
    }
    var s = h.slice();
    for (i = 0; i < 64; i++) {
      var e = s[4];
      var a = s[0];
      var t1 = (s[7] + (r(e, 6) ^ r(e, 11) ^ r(e, 25)) + ((e & s[5]) ^ (~e & s[6])) + k[i] + w[i]) | 0;
      var t2 = ((r(a, 2) ^ r(a, 13) ^ r(a, 22)) + ((a & s[1]) ^ (a & s[2]) ^ (s[1] & s[2]))) | 0;
      s.unshift((t1 + t2) | 0);
      s.pop();
      s[4] = (s[4] + t1) | 0;
    }
    for (i = 0; i < 8; i++) h[i] = (h[i] + s[i]) | 0;
  }
  var out = '';
  for (i = 0; i < 32; i++) out += String.fromCharCode((h[i >> 2] >>> (24 - (i % 4) * 8)) & 255);
  return btoa(out);
}

// The same, as the browser's own (crypto.subtle: native, and off the
// page's thread, where the page is a secure one), else as above.
function digestOf(bytes) {
  var subtle = typeof crypto === 'object' && crypto.subtle;
  if (!subtle) return Promise.resolve(sha256(bytes));
  return subtle.digest('SHA-256', bytes).then(function (got) {
    var all = new Uint8Array(got);
    var out = '';
    for (var i = 0; i < all.length; i++) out += String.fromCharCode(all[i]);
    return btoa(out);
  });
}

// eslint-disable-next-line no-unused-vars
function fetchFiles(stallMs, now) {
  var progress = now();
  var open = []; // the requests still open: { stall(), patient }
  var cut = {}; // url: what came of a download cut short ({ pieces, length, since })
  var again = {}; // url: a copy of it failed, and the host is asked next
  var timer = null;
  var fault = function (why, status) {
    var error = new Error('oprychy: ' + why + (status ? ' ' + status : ''));
    error.fault = why;
    error.status = status;
    return error;
  };
  // Every open request is looked at by one clock: once none of them has
  // had a byte for stallMs, each that is not patient is given up.
  var look = function () {
    timer = null;
    var idle = now() - progress;
    var waiting = open.filter(function (one) {
      return !one.patient;
    });
    if (!waiting.length) return;
    if (idle < stallMs) timer = setTimeout(look, stallMs - idle + 10);
    else waiting.forEach(function (one) {
      one.stall();
    });
  };
  var watch = function () {
    if (timer === null) timer = setTimeout(look, Math.max(0, stallMs - (now() - progress)) + 10);
  };

  // One download, to its end or its fault.
  function download(url, options) {
    var pastCaches = again[url];
    var had = pastCaches ? cut[url] : null;
    delete cut[url];
    var asking = {};
    // (The rest of a download cut short: the same file, or the whole.)
    if (had && had.since) {
      asking.Range = 'bytes=' + had.length + '-';
      asking['If-Range'] = had.since;
    }
    var controller = typeof AbortController === 'function' ? new AbortController() : null;
    var stalled = false;
    var pieces = [];
    var length = 0;
    var since = null;
    var headers = null;
    var request = {
      patient: options.patient,
      stall: function () {
        stalled = true;
        request.reject(fault('stalled'));
        if (controller) controller.abort();
      },
    };
    open.push(request);
    progress = now();
    watch();
    var done = function () {
      open.splice(open.indexOf(request), 1);
    };
    var keepCut = function () {
      if (since && length) cut[url] = { pieces: pieces, length: length, since: since };
    };
    var stopped = new Promise(function (resolve, reject) {
      request.reject = reject;
    });
    var init = { cache: pastCaches ? 'reload' : options.cached ? 'force-cache' : 'default', headers: asking };
    if (controller) init.signal = controller.signal;
    if (!options.patient) init.priority = 'high';
    return Promise.race([fetch(url, init), stopped]).then(function (response) {
      progress = now();
      headers = response.headers;
      if (response.status === 206 && had && (response.headers.get('Content-Range') || '').indexOf('bytes ' + had.length + '-') === 0) {
        pieces = had.pieces;
        length = had.length;
      } else if (!response.ok || response.status === 206) {
        if (response.body) response.body.cancel().catch(function () {});
        throw fault(response.status === 404 || response.status === 410 ? 'missing' : 'server', response.status);
      }
      // (A body the host encoded is decoded by the browser: the rest of
      // it cannot be asked for by its place in the decoded bytes.)
      if (!response.headers.get('Content-Encoding') && response.status !== 304)
        since = response.headers.get('ETag') || response.headers.get('Last-Modified');
      if (since && /^W\//.test(since)) since = response.headers.get('Last-Modified');
      var reader = response.body.getReader();
      var read = function () {
        return Promise.race([reader.read(), stopped]).then(function (piece) {
          if (piece.done) return null;
          progress = now();
          pieces.push(piece.value);
          length += piece.value.length;
          return read();
        });
      };
      return read().catch(function (error) {
        reader.cancel().catch(function () {});
        keepCut();
        throw error.fault ? error : fault(stalled ? 'stalled' : 'dropped');
      });
    }, function (error) {
      throw error.fault ? error : fault(stalled ? 'stalled' : 'fetch');
    }).then(function () {
      done();
      var bytes = new Uint8Array(length);
      var at = 0;
      for (var i = 0; i < pieces.length; i++) {
        bytes.set(pieces[i], at);
        at += pieces[i].length;
      }
      return { bytes: bytes, headers: headers };
    }, function (error) {
      done();
      again[url] = true;
      throw error;
    });
  }

  // A file, checked: the copy that the caches have first, then, if that
  // one is wrong, the host's, asked afresh.
  return function get(file, options) {
    options = options || {};
    var tries = again[file.url] ? 1 : 2;
    var attempt = function () {
      var bytes;
      var had;
      return download(file.url, options).then(function (came) {
        had = came;
        bytes = came.bytes;
        return digestOf(bytes);
      }).then(function (got) {
        if (got === file.integrity.replace(/^sha256-/, '')) return { bytes: bytes, plain: false, headers: had.headers };
        if (options.plain && got === options.plain.integrity.replace(/^sha256-/, '')) return { bytes: bytes, plain: true, headers: had.headers };
        again[file.url] = true;
        if (--tries > 0) return attempt();
        throw fault('wrong');
      });
    };
    return attempt();
  };
}

// The host's headers of a file, as a copy of it keeps them: but those of
// how its bytes came (an encoding, a length, a range of them), which no
// longer hold.
function keptHeaders(given) {
  var headers = new Headers();
  if (given) {
    given.forEach(function (value, name) {
      if (!/^(content-encoding|content-length|content-range|transfer-encoding)$/i.test(name)) headers.append(name, value);
    });
  }
  return headers;
}

// A copy of a file had so ({ bytes, headers }), as the worker keeps it and
// gives it: a fresh response of its own, never one the host redirected.
// eslint-disable-next-line no-unused-vars
function stored(got) {
  return new Response(got.bytes, { headers: keptHeaders(got.headers) });
}
