// The page around the show: the canvas, one line where the show cannot run,
// and the module's loading. The offline modes (offline.js) take over when
// the address asks for one.
'use strict';

(function () {
  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');

  function say(line) {
    status.textContent = line;
  }

  // The show draws through WebGL 2 and nothing else.
  if (!document.createElement('canvas').getContext('webgl2')) {
    say('This browser offers no WebGL 2, which the show needs to draw.');
    return;
  }

  const params = new URLSearchParams(window.location.search);
  const Module = {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => say('The show stopped: ' + what),
  };
  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    say('The browser took the show\'s WebGL context away; reload the page to start again.');
  });
  if (window.inviteOffline && window.inviteOffline.wanted(params)) window.inviteOffline.prepare(Module, params);
  window.Module = Module;

  const script = document.createElement('script');
  script.src = 'invite.js';
  script.onerror = () => say('The show\'s script invite.js could not be loaded.');
  document.body.appendChild(script);
})();
