// The page's offline modes, for its tests; never shown to a visitor. The
// address selects one:
//   ?test=wav                 the soundtrack, as `invite --wav`
//   ?test=textures            the generated textures, as `invite --export-textures`
//   ?test=frames[&fps=N][&at=O:R,O:R...]
//                             frames as `invite --capture --fps N` draws them:
//                             at the listed song positions, or at one position
//                             in the middle of every Scene
//   ?test=frames&times[&fps=N]
//                             no frames: the whole show drawn as the capture
//                             draws it, with the time of every frame, and the
//                             start-up's times (as --timings prints them)
// main does not run; the mode runs once the module is ready, and its result
// is window.inviteOffline.result (a promise), for the test to read.
'use strict';

(function () {
  let settle;
  const result = new Promise((resolve) => {
    settle = resolve;
  });

  // Text of a byte array as base64, in pieces that fit the argument limit.
  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  async function sha256(bytes) {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  async function soundtrack(Module) {
    const status = Module._web_render_wav();
    if (status !== 0) return { status };
    const bytes = Module.FS.readFile('/soundtrack.wav');
    return { status, bytes: bytes.length, sha256: await sha256(bytes) };
  }

  function textures(Module) {
    const status = Module._web_export_textures();
    const files = {};
    if (status === 0)
      for (const name of Module.FS.readdir('/textures').sort())
        if (name.endsWith('.png')) files[name] = base64(Module.FS.readFile('/textures/' + name));
    return { status, files };
  }

  // "O:R" as a SongPosition (order * 256 + row).
  function position(text) {
    const [order, row] = text.split(':').map(Number);
    return order * 256 + row;
  }

  function frames(Module, params) {
    const fps = Number(params.get('fps') || 10);
    const scenes = [];
    for (let i = 0, n = Module._web_scene_count(); i < n; ++i) scenes.push(Module._web_scene_start(i));
    const sceneOf = (p) => {
      let s = 0;
      while (s + 2 < scenes.length && scenes[s + 1] <= p) ++s;
      return s;
    };
    // Rows as a line (64 to an order): the middle of a Scene.
    const line = (p) => (p >> 8) * 64 + (p & 255);
    const times = params.has('times') ? [] : null;
    const targets = times
      ? []
      : params.get('at')
      ? params.get('at').split(',').map(position)
      : scenes.slice(0, -1).map((start, i) => {
          const middle = Math.floor((line(start) + line(scenes[i + 1])) / 2);
          return (Math.floor(middle / 64) << 8) | middle % 64;
        });
    const taken = targets.map(() => false);
    const out = [];
    let last = -1;
    let first = -1;
    // WebGL's finish does not wait for the drawing; reading one pixel of
    // the frame does, so that a frame's time includes the rasteriser's.
    const pixel = new Uint8Array(4);
    const wait = () => {
      const gl = Module.ctx;
      if (gl) gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    };
    let pending = -1;  // the target the frame being read back is for
    Module.offline = {
      wants(frame, p) {
        if (first < 0) first = performance.now();
        if (times) {
          wait();
          const now = performance.now();
          if (last >= 0) times.push({ frame, position: p, scene: sceneOf(p), ms: now - last });
          last = now;
        }
        pending = targets.findIndex((t, i) => !taken[i] && p >= t);
        return pending >= 0;
      },
      pixels(frame, p, address) {
        // Every target this frame reaches is taken by it.
        targets.forEach((t, i) => {
          if (!taken[i] && p >= t) taken[i] = true;
        });
        const rgba = Module.HEAPU8.subarray(address, address + 640 * 480 * 4);
        const rgb = new Uint8Array(640 * 480 * 3);
        for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
          rgb[j] = rgba[i];
          rgb[j + 1] = rgba[i + 1];
          rgb[j + 2] = rgba[i + 2];
        }
        out.push({ frame, position: p, scene: sceneOf(p), rgb: base64(rgb) });
      },
    };
    // To the show's end for the times, else to the row after the last target.
    const until = times ? -1 : Math.max(...targets) + 1;
    if (times) Module._web_startup_timings();
    const started = performance.now();
    const status = Module._web_capture(fps, until);
    // Milliseconds since the page's navigation began: the module ready, its
    // capture started, its first frame drawn; and the capture's whole time.
    const ms = performance.now() - started;
    return { status, fps, scenes, frames: out, times, ready: started, first, ms };
  }

  const modes = { wav: soundtrack, textures: textures, frames: frames };

  window.inviteOffline = {
    result,
    wanted: (params) => params.has('test'),
    prepare(Module, params) {
      const mode = modes[params.get('test')];
      Module.noInitialRun = true;
      Module.onRuntimeInitialized = async () => {
        if (!mode) {
          settle({ error: 'no such test mode: ' + params.get('test') });
          return;
        }
        try {
          settle(await mode(Module, params));
        } catch (error) {
          settle({ error: String(error && error.stack ? error.stack : error) });
        }
      };
    },
  };
})();
