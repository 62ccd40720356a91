// The live show's page: the start question, the sound output, full screen,
// the end's prompt and playing again. The show itself runs in the module
// (invite_play); this script only answers for the page.
//
// Addresses: ?windowed and ?fullscreen answer the question in advance,
// ?nosound plays without sound. A browser lets a page start sound, and ask
// for full screen, only from a visitor's click or key: where the answer came
// with the address and the browser still wants one, a single Play button
// stands in for the question.
'use strict';

(function () {
  const params = new URLSearchParams(window.location.search);
  const Module = window.Module;
  if (!Module || (window.inviteOffline && window.inviteOffline.wanted(params))) return;
  const status = document.getElementById('status');
  const wantsSound = !params.has('nosound');
  const answer = params.has('fullscreen') ? 1 : params.has('windowed') ? 0 : -1;

  const style = document.createElement('style');
  style.textContent =
    '#overlay { position: fixed; inset: 0; display: flex; flex-direction: column; align-items: center;' +
    ' justify-content: center; background: #000; color: #ccc; font: 20px sans-serif; }' +
    '#overlay[hidden] { display: none; }' +
    '#overlay p { margin: 0 0 1em; }' +
    '#overlay button { font: inherit; min-width: 6em; margin: 0 0.5em; padding: 0.3em 1em; cursor: pointer; }' +
    '#overlay small { margin-top: 1em; font-size: 14px; color: #888; }';
  document.head.appendChild(style);
  const overlay = document.createElement('div');
  overlay.id = 'overlay';
  overlay.hidden = true;
  document.body.appendChild(overlay);

  // The module's last line on stderr: the reason when the show cannot start.
  let lastError = '';
  const printErr = Module.printErr || ((text) => console.warn(text));
  Module.printErr = (text) => {
    lastError = text;
    printErr(text);
  };

  let audio = null;  // Module.inviteAudio once made
  let running = false;

  function show(html, handlers) {
    overlay.innerHTML = html;
    for (const [id, handler] of Object.entries(handlers)) document.getElementById(id).onclick = handler;
    overlay.hidden = false;
  }

  // Makes the AudioContext with the worklet once; within the visitor's click
  // or key the browser lets it play.
  function makeSound() {
    if (audio) return;
    const context = new AudioContext({sampleRate: 44100, latencyHint: 'interactive'});
    audio = {context: context, node: null, played: 0, generation: 0};
    audio.ready = context.audioWorklet.addModule('audio-worklet.js').then(() => {
      audio.node = new AudioWorkletNode(context, 'invite-sound',
                                        {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
      audio.node.connect(context.destination);
      Module.inviteAudio = audio;
    });
  }

  // True once the sound output plays; false, with one line, when there is
  // none (the show then plays without sound).
  function openSound() {
    if (!wantsSound) return Promise.resolve(false);
    try {
      makeSound();
      audio.context.resume().catch(() => {});
      return audio.ready.then(() => true, (error) => {
        console.warn('The sound output could not be started (' + error + '); the show plays without sound.');
        return false;
      });
    } catch (error) {
      console.warn('This browser gives the page no sound output (' + error + '); the show plays without sound.');
      return Promise.resolve(false);
    }
  }

  // Whether the browser lets sound start without a click (it may, for a page
  // visited often, or when told to): a resume that has not come in a moment
  // waits for a gesture.
  function soundAllowedNow() {
    try {
      makeSound();
    } catch (error) {
      return Promise.resolve(true);  // no sound at all: nothing to wait for
    }
    const waited = new Promise((resolve) => setTimeout(() => resolve(false), 300));
    return Promise.race([audio.context.resume().then(() => true, () => false), waited]);
  }

  function start(fullscreen) {
    overlay.hidden = true;
    status.textContent = '';
    if (fullscreen && document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(() => {});
    openSound().then((sound) => {
      running = true;
      Module._invite_play(fullscreen, sound ? 1 : 0);
    });
  }

  function ask() {
    if (answer < 0) {
      show('<p>Do you want a fullscreen headache?</p><div><button id="yes">Yes</button>' +
           '<button id="no">No</button></div>', {yes: () => start(1), no: () => start(0)});
      return;
    }
    // Answered in advance: at once where nothing needs a click.
    if (answer === 0 && !wantsSound) {
      start(0);
      return;
    }
    const needsClick = answer === 1 ? Promise.resolve(true) : soundAllowedNow().then((allowed) => !allowed);
    needsClick.then((needed) => {
      if (needed) show('<button id="play">Play</button>', {play: () => start(answer)});
      else start(answer);
    });
  }

  // "Press any key to exit...": the page stays, and the key (or a click)
  // starts over from the question.
  Module.inviteShowEnded = (exitStatus) => {
    running = false;
    if (audio) audio.context.suspend().catch(() => {});
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    if (exitStatus !== 0) status.textContent = lastError || 'The show could not start.';
    show('<p>Press any key to exit...</p><small>A key or a click plays the show again.</small>', {});
    const again = (event) => {
      if (event.repeat) return;
      window.removeEventListener('keydown', again);
      overlay.removeEventListener('click', again);
      ask();
    };
    window.addEventListener('keydown', again);
    overlay.addEventListener('click', again);
  };

  // A hidden tab plays nothing: the output and, with it, the music's clock
  // wait until the tab is back.
  document.addEventListener('visibilitychange', () => {
    if (!audio || !running) return;
    if (document.hidden) audio.context.suspend().catch(() => {});
    else audio.context.resume().catch(() => {});
  });

  const initialised = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    if (initialised) initialised();
    ask();
  };
})();
