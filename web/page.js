// The page around the game: the loading screen (the splash picture and a bar of
// the data download), the canvas fitted to the window, touch controls on phones and
// tablets, full screen, the keys kept to the game while it has focus (and the game
// held still while it has not), the configuration folder kept in the browser's
// IndexedDB, and the fatal-error message shown in place of the game.
'use strict';

var Module = (function () {
  var kWidth = 640, kHeight = 480;
  var kSplashKey = 0x808080;  // the splash's cut-out colour, as on the desktop
  var stage = document.getElementById('stage');
  var loading = document.getElementById('loading');
  var canvas = document.getElementById('canvas');
  var screenBox = document.getElementById('screen');
  var away = document.getElementById('away');
  var shelf = document.getElementById('shelf');
  var touchBox = document.getElementById('touch');
  var fatal = document.getElementById('fatal');
  var fill = document.getElementById('fill');
  var bar = document.getElementById('bar');
  var statusLine = document.getElementById('status');
  var fullScreenButton = document.getElementById('fullscreen');
  var failed = false;
  var started = false;
  var ended = false;

  // A file of the page by its content-hashed name (the build's table, web/site.js).
  function Url(name) {
    var table = window.quarvelSite;
    return (table && table.files[name]) || name;
  }

  // ---- Online play ---------------------------------------------------------------

  // The page plays online through the match server it came from; a link's #CODE
  // joins that room at once.
  function OnlineArguments() {
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return [];
    var args = ['--server', location.protocol + '//' + location.host];
    var code = location.hash.replace(/^#/, '').replace(/%20|[\s-]/g, '').toUpperCase();
    if (/^[BCDFGHJKLMNPQRSTVWXZ]{8}$/.test(code)) args.push('--room', code);
    return args;
  }

  // ---- Loading screen ----------------------------------------------------------

  (function DrawSplash() {
    var picture = new Image();
    picture.onload = function () {
      var splash = document.getElementById('splash');
      splash.width = picture.width;
      splash.height = picture.height;
      var context = splash.getContext('2d');
      context.drawImage(picture, 0, 0);
      var image = context.getImageData(0, 0, picture.width, picture.height);
      var p = image.data;
      for (var i = 0; i < p.length; i += 4) {
        if (((p[i] << 16) | (p[i + 1] << 8) | p[i + 2]) === kSplashKey) p[i + 3] = 0;
      }
      context.putImageData(image, 0, 0);
    };
    picture.src = Url('Splash.bmp');
  })();

  function ShowProgress(done, total) {
    var percent = total > 0 ? Math.min(100, Math.floor(done * 100 / total)) : 0;
    fill.style.width = percent + '%';
    bar.setAttribute('aria-valuenow', String(percent));
    statusLine.textContent = total > 0
      ? 'Loading ' + (done / 1048576).toFixed(1) + ' of ' + (total / 1048576).toFixed(1) + ' MiB'
      : 'Loading\u2026';
  }

  // The game's screen replaces the loading screen when the game starts.
  function ShowGame() {
    if (failed || started) return;
    started = true;
    loading.hidden = true;
    FitCanvas();
    screenBox.hidden = false;
    canvas.focus();
    ShowFocus();
  }

  // ---- Fatal errors ------------------------------------------------------------

  function ShowFatal(text) {
    if (failed) return;
    failed = true;
    loading.hidden = true;
    screenBox.hidden = true;
    document.getElementById('fatal-text').textContent = text;
    fatal.hidden = false;
    window.quarvelFatal = text;
  }
  document.getElementById('reload').addEventListener('click', function () { location.reload(); });
  window.addEventListener('error', function (e) {
    if (!started) ShowFatal('The game could not start: ' + (e.message || 'a file of it did not load') + '.');
  });

  // ---- Fitting the window -------------------------------------------------------

  // The largest size of the game's 4:3 screen in a room of roomW x roomH device pixels:
  // a whole-number scale when one fills at least kWholeScaleShare of the room's largest
  // 4:3 area across, otherwise that largest area itself, its width a multiple of 4
  // device pixels so that the height is exactly three quarters of it.
  var kWholeScaleShare = 0.85;
  function FitSize(roomW, roomH) {
    var exact = Math.min(roomW / kWidth, roomH / kHeight);
    var whole = Math.floor(exact);
    if (whole >= 1 && whole >= exact * kWholeScaleShare) return {w: whole * kWidth, h: whole * kHeight, whole: whole};
    var w = Math.max(4, Math.floor(Math.min(roomW, roomH * 4 / 3) / 4) * 4);
    return {w: w, h: w * 3 / 4, whole: 0};
  }

  // Touch controls show on a device whose pointer is a finger, or once a finger has
  // touched the page.
  var touched = false;
  function TouchLayout() {
    return touched || (window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  }

  function FitCanvas() {
    var full = document.fullscreenElement === stage;
    // The canvas steps out of the way first: a phone's browser widens its page to
    // hold whatever is wider than the screen.
    canvas.style.width = canvas.style.height = '1px';
    var W = window.innerWidth, H = window.innerHeight;
    var touch = TouchLayout() && !full;
    var portrait = touch && H > W;
    var landscape = touch && !portrait;
    document.body.classList.toggle('touch', touch);
    document.body.classList.toggle('portrait', portrait);
    document.body.classList.toggle('landscape', landscape);
    touchBox.hidden = !touch;
    var roomW, roomH, pad;
    if (portrait) {
      // The game full width at the top; at least a third of the height stays for the thumbs.
      pad = Math.max(48, Math.min(110, Math.floor((W - 80) / 4.7)));
      roomW = W;
      roomH = Math.max(1, H - Math.max(2 * pad + 36, Math.floor(H / 3)));
    } else if (landscape) {
      // A column at each side for the thumbs.
      pad = Math.max(52, Math.min(80, Math.floor(H / 6)));
      var side = Math.max(2 * pad + 34, Math.floor(W * 0.16));
      document.body.style.setProperty('--side', side + 'px');
      roomW = Math.max(1, W - 2 * side);
      roomH = H;
    } else {
      roomW = full ? W : W - 16;
      roomH = full ? H : H - document.getElementById('controls').offsetHeight - 16;
    }
    if (pad) document.body.style.setProperty('--pad', pad + 'px');
    var ratio = window.devicePixelRatio || 1;
    var size = FitSize(Math.max(1, roomW) * ratio, Math.max(1, roomH) * ratio);
    canvas.style.width = size.w / ratio + 'px';
    canvas.style.height = size.h / ratio + 'px';
    canvas.dataset.scale = String(size.w / kWidth);
    canvas.dataset.wholeScale = String(size.whole);
  }
  window.addEventListener('resize', FitCanvas);
  window.addEventListener('orientationchange', FitCanvas);
  document.addEventListener('fullscreenchange', FitCanvas);
  if (window.matchMedia) {
    var coarse = window.matchMedia('(pointer: coarse)');
    if (coarse.addEventListener) coarse.addEventListener('change', FitCanvas);
  }
  window.addEventListener('touchstart', function () {
    if (touched) return;
    touched = true;
    FitCanvas();
  }, {capture: true, passive: true});

  function ToggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
    canvas.focus();
  }
  fullScreenButton.addEventListener('click', ToggleFullScreen);
  // Alt+Enter switches, as on the desktop; the browser needs it from the page itself.
  window.addEventListener('keydown', function (e) {
    if (e.altKey && (e.key === 'Enter' || e.keyCode === 13)) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!e.repeat) ToggleFullScreen();
    }
  }, true);

  // ---- Keys and focus ----------------------------------------------------------

  // The game hears the keys only while its canvas has focus; the arrows and the
  // space bar play instead of scrolling the page.
  var kScrollKeys = {ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, PageUp: 1, PageDown: 1, Home: 1, End: 1};
  canvas.addEventListener('keypress', function (e) { e.preventDefault(); });

  // ---- Input for the game -----------------------------------------------------

  // SDL 1.2's key symbols for the browser's key codes.
  var kKeySyms = (function () {
    var t = {
      Escape: 27, Enter: 13, NumpadEnter: 271, Space: 32, Backspace: 8, Tab: 9, Delete: 127, Insert: 277,
      ArrowUp: 273, ArrowDown: 274, ArrowRight: 275, ArrowLeft: 276, Home: 278, End: 279,
      PageUp: 280, PageDown: 281, NumLock: 300, CapsLock: 301, ScrollLock: 302,
      ShiftRight: 303, ShiftLeft: 304, ControlRight: 305, ControlLeft: 306, AltRight: 307, AltLeft: 308,
      MetaRight: 309, MetaLeft: 310, Pause: 19, PrintScreen: 316, ContextMenu: 319,
      Minus: 45, Equal: 61, BracketLeft: 91, BracketRight: 93, Backslash: 92, Semicolon: 59, Quote: 39,
      Backquote: 96, Comma: 44, Period: 46, Slash: 47, IntlBackslash: 60,
      NumpadDecimal: 266, NumpadDivide: 267, NumpadMultiply: 268, NumpadSubtract: 269, NumpadAdd: 270,
      NumpadEqual: 272,
    };
    for (var c = 0; c < 26; c++) t['Key' + String.fromCharCode(65 + c)] = 97 + c;
    for (var d = 0; d < 10; d++) {
      t['Digit' + d] = 48 + d;
      t['Numpad' + d] = 256 + d;
    }
    for (var f = 1; f <= 15; f++) t['F' + f] = 281 + f;
    return t;
  })();
  // The label of each key's place on the player's keyboard, by SDL key symbol: the
  // browser's keyboard map where it has one, and the character each key types as the
  // player types it. Only the labels of a single plain character are taken: every
  // other key keeps the game's own name.
  var kSymCodes = {};
  for (var code in kKeySyms) kSymCodes[kKeySyms[code]] = code;
  var keyLabels = {};
  function LearnLabel(code, label) {
    if (!kKeySyms[code] || typeof label !== 'string' || label.length !== 1) return;
    if (!/^[\x21-\x7e]$/.test(label)) return;  // what the game's fonts can draw
    keyLabels[code] = label.toLowerCase();
  }
  if (navigator.keyboard && navigator.keyboard.getLayoutMap) {
    navigator.keyboard.getLayoutMap().then(function (map) {
      map.forEach(function (label, code) { LearnLabel(code, label); });
    }, function () {});
  }
  function KeyLabel(sym) {
    var code = kSymCodes[sym];
    return (code && keyLabels[code]) || null;
  }

  var kKeyDown = 1, kKeyUp = 2, kMouseMove = 3, kMouseDown = 4, kMouseUp = 5, kActive = 6;
  var events = [];
  var held = {};

  function Queue(e) {
    if (events.length < 1024) events.push(e);
  }

  // The character a key types, as SDL's Unicode field has it (0 for none).
  function TypedCode(e) {
    if (e.key && e.key.length === 1) return e.key.charCodeAt(0);
    return {Enter: 13, Backspace: 8, Escape: 27, Tab: 9, Delete: 127}[e.key] || 0;
  }

  canvas.addEventListener('keydown', function (e) {
    var sym = kKeySyms[e.code];
    if (!sym) return;
    if (kScrollKeys[e.key] || e.key === 'Tab' || e.key === 'Backspace' || e.key === 'F1') e.preventDefault();
    if (!e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey) LearnLabel(e.code, e.key);
    if (e.repeat && held[sym]) return;  // SDL repeats keys itself while the game asks it to
    held[sym] = true;
    Queue([kKeyDown, sym, TypedCode(e), 0, 0]);
  });
  canvas.addEventListener('keyup', function (e) {
    var sym = kKeySyms[e.code];
    if (!sym || !held[sym]) return;
    delete held[sym];
    Queue([kKeyUp, sym, 0, 0, 0]);
  });
  // Keys held when the game loses focus are let go, as the desktop does.
  function ReleaseHeldKeys() {
    for (var sym in held) Queue([kKeyUp, +sym, 0, 0, 0]);
    held = {};
  }
  // The game plays only while it has the keys: a hidden page, a browser window in the
  // background or a click beside the game holds it still and silent, as a game in
  // the background is on the desktop, and says how to go on.
  var active = true;
  function SetActive(on) {
    if (on === active) return;
    active = on;
    if (!on) ReleaseHeldKeys();
    Queue([kActive, on ? 1 : 0, 0, 0, 0]);
  }
  function HasKeys() {
    return !hiddenGame && !document.hidden && document.hasFocus() && document.activeElement === canvas;
  }
  function ShowFocus() {
    if (!started || failed || ended) return;
    var on = HasKeys();
    SetActive(on);
    away.hidden = on || hiddenGame;
  }

  // "Hide Game" in the pause menu: a browser has no window of the game's own to
  // put away, so the page leaves full screen and covers the game with a plain
  // notice, the game paused and silent as it is in the background, until a click or
  // a key brings it back to the pause menu it was hidden from.
  var hiddenGame = false;
  function HideGame() {
    if (!started || failed || ended || hiddenGame) return;
    hiddenGame = true;
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function () {});
    document.body.classList.add('game-hidden');
    shelf.hidden = false;
    if (document.activeElement === canvas) canvas.blur();
    ShowFocus();
  }
  function BringGameBack() {
    if (!hiddenGame) return;
    hiddenGame = false;
    document.body.classList.remove('game-hidden');
    shelf.hidden = true;
    canvas.focus();
    ShowFocusSoon();
  }
  shelf.addEventListener('click', BringGameBack);
  // The key that brings the game back is not played; the browser keeps its own
  // shortcuts and function keys (a reload, its full screen).
  document.addEventListener('keydown', function (e) {
    if (!hiddenGame || e.ctrlKey || e.altKey || e.metaKey || /^F\d+$/.test(e.key)) return;
    e.preventDefault();
    BringGameBack();
  });
  // Focus moves in steps (out of one element, then into the next): the page looks
  // once they are done.
  function ShowFocusSoon() { setTimeout(ShowFocus, 0); }
  document.addEventListener('visibilitychange', ShowFocusSoon);
  window.addEventListener('blur', ShowFocusSoon);
  window.addEventListener('focus', ShowFocusSoon);
  canvas.addEventListener('blur', function () {
    ReleaseHeldKeys();
    ShowFocusSoon();
  });
  canvas.addEventListener('focus', ShowFocusSoon);
  away.addEventListener('mousedown', function (e) {
    e.preventDefault();
    canvas.focus();
  });
  away.addEventListener('touchstart', function (e) {
    e.preventDefault();
    canvas.focus();
  }, {passive: false});

  function CanvasPoint(e) {
    var r = canvas.getBoundingClientRect();
    var x = Math.floor((e.clientX - r.left) * canvas.width / r.width);
    var y = Math.floor((e.clientY - r.top) * canvas.height / r.height);
    return [Math.max(0, Math.min(canvas.width - 1, x)), Math.max(0, Math.min(canvas.height - 1, y))];
  }
  // SDL's buttons: 1 left, 2 middle, 3 right.
  function SDLButton(e) { return e.button === 1 ? 2 : e.button === 2 ? 3 : 1; }
  window.addEventListener('mousemove', function (e) {
    if (!started || failed) return;
    var p = CanvasPoint(e);
    Queue([kMouseMove, p[0], p[1], 0, 0]);
  });
  canvas.addEventListener('mousedown', function (e) {
    var p = CanvasPoint(e);
    Queue([kMouseDown, p[0], p[1], SDLButton(e), 0]);
    e.preventDefault();
    canvas.focus();
  });
  window.addEventListener('mouseup', function (e) {
    if (!started || failed) return;
    var p = CanvasPoint(e);
    Queue([kMouseUp, p[0], p[1], SDLButton(e), 0]);
  });

  // ---- Touch -------------------------------------------------------------------

  // A finger on the game is the mouse: the press where it lands, the release where it
  // lifts, held for at least kShortestPress ms so that the game, which looks at the
  // button once a tick, sees a quick tap as a click.
  var kShortestPress = 70;
  var fingerOnGame = null;  // the touch identifier that works the mouse
  var fingerDownAt = 0;
  function TouchPoint(t) { return CanvasPoint({clientX: t.clientX, clientY: t.clientY}); }
  canvas.addEventListener('touchstart', function (e) {
    e.preventDefault();  // no mouse events of the browser's own after it
    canvas.focus();
    if (fingerOnGame !== null) return;
    var t = e.changedTouches[0];
    fingerOnGame = t.identifier;
    fingerDownAt = performance.now();
    var p = TouchPoint(t);
    Queue([kMouseMove, p[0], p[1], 0, 0]);
    Queue([kMouseDown, p[0], p[1], 1, 0]);
  }, {passive: false});
  canvas.addEventListener('touchmove', function (e) {
    e.preventDefault();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      if (t.identifier !== fingerOnGame) continue;
      var p = TouchPoint(t);
      Queue([kMouseMove, p[0], p[1], 0, 0]);
    }
  }, {passive: false});
  function FingerLifted(e) {
    e.preventDefault();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      if (t.identifier !== fingerOnGame) continue;
      fingerOnGame = null;
      var p = TouchPoint(t);
      var wait = Math.max(0, fingerDownAt + kShortestPress - performance.now());
      setTimeout(function () { Queue([kMouseUp, p[0], p[1], 1, 0]); }, wait);
    }
  }
  canvas.addEventListener('touchend', FingerLifted, {passive: false});
  canvas.addEventListener('touchcancel', FingerLifted, {passive: false});

  // The touch buttons are a gamepad of the page's own, read by the game as the first
  // pad: left, right and drop as its d-pad, rotate as its A button, pause as Start.
  // A button is held as long as a finger stays on it (the game repeats the step and
  // drops fast while it is held), and at least kShortestPress ms.
  var kPadBits = {left: 1, right: 2, drop: 4, rotate: 8, start: 16};
  var touchPad = {bits: 0};
  Array.prototype.forEach.call(document.querySelectorAll('#touch .pad'), function (button) {
    var bit = kPadBits[button.dataset.pad];
    var fingers = {};
    var count = 0, downAt = 0;
    function Press(e) {
      e.preventDefault();  // the game keeps the focus
      if (!fingers[e.pointerId]) {
        fingers[e.pointerId] = true;
        count++;
      }
      if (button.setPointerCapture) try { button.setPointerCapture(e.pointerId); } catch (err) {}
      downAt = performance.now();
      touchPad.bits |= bit;
      button.classList.add('held');
      if (document.activeElement !== canvas) canvas.focus();
    }
    function Lift(e) {
      if (!fingers[e.pointerId]) return;
      delete fingers[e.pointerId];
      if (--count > 0) return;
      setTimeout(function () {
        if (count > 0) return;
        touchPad.bits &= ~bit;
        button.classList.remove('held');
      }, Math.max(0, downAt + kShortestPress - performance.now()));
    }
    button.addEventListener('pointerdown', Press);
    button.addEventListener('pointerup', Lift);
    button.addEventListener('pointercancel', Lift);
    button.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    button.addEventListener('touchstart', function (e) { e.preventDefault(); }, {passive: false});
  });

  // ---- Sound -------------------------------------------------------------------

  // Browsers start sound only after the player has clicked or pressed a key.
  // The game's mixer fills buffers of `frames` frames on the page's thread; an
  // AudioWorklet plays them on the browser's audio thread from a short queue that
  // the page keeps topped up (asked by the worklet each time it has played one), so
  // the sound never waits for the page. Where there is no AudioWorklet, a
  // ScriptProcessorNode pulls the mixer instead.
  var kWorklet = [
    'class QuarvelMixer extends AudioWorkletProcessor {',
    '  constructor() {',
    '    super();',
    '    this.queue = [];',
    '    this.at = 0;',
    '    this.port.onmessage = (e) => { this.queue.push(e.data); };',
    '  }',
    '  process(inputs, outputs) {',
    '    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];',
    '    for (let i = 0; i < left.length; i++) {',
    '      const chunk = this.queue[0];',
    '      if (!chunk) { left[i] = right[i] = 0; continue; }',
    '      left[i] = chunk[0][this.at];',
    '      right[i] = chunk[1][this.at];',
    '      if (++this.at === chunk[0].length) {',
    '        this.queue.shift();',
    '        this.at = 0;',
    '        this.port.postMessage(this.queue.length);',
    '      }',
    '    }',
    '    return true;',
    '  }',
    '}',
    "registerProcessor('quarvel-mixer', QuarvelMixer);",
  ].join('\n');
  var kQueuedChunks = 3;  // buffers waiting in the worklet: about 70 ms at 1024 frames
  var audio = null;
  var audioRun = 0;  // which start of the sound the nodes belong to
  // One buffer of the game's sound as two channels of floats, or silence.
  function MixOnce(channels, frames) {
    var left = new Float32Array(frames), right = new Float32Array(frames);
    var from = failed ? 0 : Module._QuarvelWebAudioFill();
    if (from) {
      var at = from >> 1, scale = 1 / 32768;
      if (channels === 2) {
        for (var i = 0; i < frames; i++) {
          left[i] = HEAP16[at + 2 * i] * scale;
          right[i] = HEAP16[at + 2 * i + 1] * scale;
        }
      } else {
        for (var j = 0; j < frames; j++) left[j] = right[j] = HEAP16[at + j] * scale;
      }
    }
    return [left, right];
  }
  function StartWorklet(run, channels, frames) {
    var url = URL.createObjectURL(new Blob([kWorklet], {type: 'text/javascript'}));
    return audio.audioWorklet.addModule(url).then(function () {
      URL.revokeObjectURL(url);
      if (run !== audioRun) return;
      var node = new AudioWorkletNode(audio, 'quarvel-mixer', {numberOfInputs: 0, outputChannelCount: [2]});
      function Send() {
        var chunk = MixOnce(channels, frames);
        node.port.postMessage(chunk, [chunk[0].buffer, chunk[1].buffer]);
      }
      node.port.onmessage = function (e) {
        if (run !== audioRun) return;
        for (var queued = e.data; queued < kQueuedChunks; queued++) Send();
      };
      for (var i = 0; i < kQueuedChunks; i++) Send();
      node.connect(audio.destination);
      StartAudio.node = node;
      StartAudio.kind = 'AudioWorklet';
    });
  }
  function StartScriptProcessor(channels, frames) {
    var node = audio.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function (e) {
      var chunk = MixOnce(channels, e.outputBuffer.length);
      e.outputBuffer.getChannelData(0).set(chunk[0]);
      e.outputBuffer.getChannelData(1).set(chunk[1]);
    };
    node.connect(audio.destination);
    StartAudio.node = node;
    StartAudio.kind = 'ScriptProcessor';
  }
  function StartAudio(freq, channels, frames) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
      audio = audio || new Context({sampleRate: freq});
    } catch (err) {
      audio = new Context();
    }
    var run = ++audioRun;
    if (audio.audioWorklet && window.AudioWorkletNode) {
      StartWorklet(run, channels, frames).catch(function () {
        if (run === audioRun) StartScriptProcessor(channels, frames);
      });
    } else {
      StartScriptProcessor(channels, frames);
    }
    return audio.sampleRate;
  }
  function StopAudio() {
    audioRun++;
    if (StartAudio.node) StartAudio.node.disconnect();
    StartAudio.node = null;
  }
  function ResumeAudio() {
    if (audio && audio.state === 'suspended') audio.resume();
  }
  window.addEventListener('keydown', ResumeAudio, true);
  window.addEventListener('mousedown', ResumeAudio, true);
  window.addEventListener('touchend', ResumeAudio, true);

  // ---- Drawing -----------------------------------------------------------------

  var context2d = null;
  var page = {
    context: function () {
      if (!context2d) context2d = canvas.getContext('2d', {alpha: false});
      return context2d;
    },
    screenView: null,  // the screen's pixels in the game's memory, as a picture
    setSize: function (w, h) {
      canvas.width = w;
      canvas.height = h;
      context2d = null;
      page.screenView = null;
      FitCanvas();
    },
    nextEvent: function () { return events.shift(); },
    touchPad: touchPad,  // the touch buttons' actions (kPad bits), read by the pad driver
    startAudio: StartAudio,
    stopAudio: StopAudio,
    keyLabel: KeyLabel,
    hideGame: HideGame,
    audioKind: function () { return StartAudio.node ? StartAudio.kind : null; },
    fatal: function (text) { ShowFatal(text); },
    saveConfiguration: function (done) { SaveConfiguration(done); },
    // The cost of each frame of play, in milliseconds, for the last minute or so.
    frames: [],
    noteFrame: function (ms) {
      page.frames.push(ms);
      if (page.frames.length > 20000) page.frames.splice(0, 10000);
    },
  };
  window.quarvelPage = page;

  // ---- The configuration folder in IndexedDB -----------------------------------

  var kConfiguration = '/Configuration';
  var syncing = false, syncAgain = false;

  // Writes the folder through to IndexedDB; a save made while one is being
  // written is written after it, so the last save always lands. `done`, when
  // given, hears (with the error, if any) once a write that began after the call
  // has finished: one already under way may have missed what was just written.
  var savedNext = [];
  function SaveConfiguration(done) {
    if (done) savedNext.push(done);
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    var these = savedNext;
    savedNext = [];
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('Quarvel: the configuration could not be kept: ' + err);
      window.quarvelSaves = (window.quarvelSaves || 0) + 1;
      these.forEach(function (f) { f(err ? String(err) : null); });
      if (syncAgain) {
        syncAgain = false;
        SaveConfiguration();
      }
    });
  }

  // The game writes the preferences file a few times a second when it changed, on
  // every screen, and the page writes the folder through to IndexedDB each time. As
  // the page is hidden or goes away the folder is written once more; the game itself
  // is not called then, since it may be waiting in the middle of a screen.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden && started && !failed) SaveConfiguration();
  });
  window.addEventListener('pagehide', function () {
    if (started && !failed) SaveConfiguration();
  });

  function MountConfiguration() {
    FS.mkdir(kConfiguration);
    FS.mount(IDBFS, {}, kConfiguration);
    Module.addRunDependency('configuration');
    FS.syncfs(true, function (err) {
      if (err) console.warn('Quarvel: no saved configuration could be read: ' + err);
      Module.removeRunDependency('configuration');
    });
  }

  // ---- Replay files: saved by the player, dropped on the page ---------------------

  // The game hands a replay over as a download the browser saves under its name.
  function HandFileOver(name, bytes) {
    var url = URL.createObjectURL(new Blob([bytes], {type: 'application/x-quarvel-replay'}));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    return true;
  }

  // A file dropped on the page is put among the game's files, where the game takes it
  // from the start menu or its Replays page and plays it. Only what the game's reader
  // looks at comes in: a replay is at most 4 MiB, and the byte beyond tells the
  // reader that a file is larger. The reader checks the rest, as it does every file.
  var kDroppedFile = '/Dropped.qreplay';
  var kDroppedBytes = 4 * 1048576 + 1;
  var droppedWaits = false;
  function TakeDroppedFile() {
    if (!droppedWaits) return null;
    droppedWaits = false;
    return kDroppedFile;
  }
  function ReadDroppedFile(file) {
    var reading = file.slice(0, kDroppedBytes).arrayBuffer();
    reading.then(function (bytes) {
      if (!started || failed || ended) return;
      FS.writeFile(kDroppedFile, new Uint8Array(bytes));
      droppedWaits = true;
      window.quarvelDrops = (window.quarvelDrops || 0) + 1;
    }, function (err) {
      console.warn('Quarvel: the dropped file could not be read: ' + err);
    });
  }
  function CarriesFiles(e) {
    return e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types || [], 'Files') >= 0;
  }
  // The browser would otherwise open the file in the game's place.
  window.addEventListener('dragover', function (e) {
    if (!CarriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = started && !failed && !ended ? 'copy' : 'none';
  });
  window.addEventListener('drop', function (e) {
    if (!CarriesFiles(e)) return;
    e.preventDefault();
    var file = e.dataTransfer.files && e.dataTransfer.files[0];
    if (!file || !started || failed || ended) return;
    ReadDroppedFile(file);
    if (!hiddenGame) canvas.focus();
  });
  page.handFileOver = HandFileOver;
  page.droppedFile = function () { return droppedWaits; };
  page.takeDroppedFile = TakeDroppedFile;

  // ---- The data --------------------------------------------------------------

  // The build's table (web/site.js): each file's name by its content's hash, and the
  // data packs in the order the game wants them, each with its files' places.
  var site = window.quarvelSite;

  // Fetches a file; onBytes hears of each piece as it comes.
  function Fetch(url, onBytes) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ' did not load (' + response.status + ')');
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var parts = [], done = 0;
      function Pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var all = new Uint8Array(done), at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            return all.buffer;
          }
          parts.push(step.value);
          done += step.value.length;
          if (onBytes) onBytes(step.value.length);
          return Pump();
        });
      }
      return Pump();
    });
  }

  function LoadScript(src) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = function () { reject(new Error(src + ' did not load')); };
      document.body.appendChild(script);
    });
  }

  // The packs come compressed; the small unpacking module opens them, a pack made
  // against the songs of the packs before it with those songs' bytes.
  var unpacker = null;
  function Unpack(packed, prefix) {
    if (!unpacker) {
      unpacker = LoadScript(Url('unpack.js')).then(function () {
        return QuarvelUnpack({locateFile: function (name) { return Url(name); }});
      });
    }
    return unpacker.then(function (z) {
      var bytes = new Uint8Array(packed);
      var from = z._malloc(bytes.length);
      z.HEAPU8.set(bytes, from);
      var before = 0;
      if (prefix) {
        before = z._malloc(prefix.length);
        z.HEAPU8.set(prefix, before);
      }
      var size = z._UnpackedSize(from, bytes.length);
      var to = size > 0 ? z._malloc(size) : 0;
      var n = !to ? -1 : prefix ? z._UnpackAfter(to, size, from, bytes.length, before, prefix.length)
        : z._Unpack(to, size, from, bytes.length);
      z._free(from);
      if (before) z._free(before);
      if (n !== size) {
        if (to) z._free(to);
        throw new Error('a data pack is damaged');
      }
      var out = z.HEAPU8.slice(to, to + size).buffer;
      z._free(to);
      return out;
    });
  }

  // The files of the packs still on their way, by their path in the game's folder.
  var kDataFolder = '/Quarvel-Data/';
  var onItsWay = {};
  var packState = {};  // pack name -> {done, bytes}
  (site ? site.packs : []).forEach(function (pack) {
    packState[pack.name] = {done: 0, bytes: pack.bytes};
    pack.files.forEach(function (f) { onItsWay[kDataFolder + f[0]] = pack.name; });
  });

  var fileSystemReady = null;
  var fileSystemIsReady = new Promise(function (resolve) { fileSystemReady = resolve; });
  function PutPack(pack, data) {
    try {
      FS.mkdir(kDataFolder.slice(0, -1));
    } catch (err) {
      // there already
    }
    pack.files.forEach(function (f) {
      FS.writeFile(kDataFolder + f[0], new Uint8Array(data, f[1], f[2] - f[1]));
      delete onItsWay[kDataFolder + f[0]];
    });
  }

  // Fetches, unpacks and puts a pack in the game's folder, once the packs before it
  // are in (its songs are made against theirs); a pack that did not come is asked for
  // again a little later.
  var packPut = {};  // pack name -> promise of its files in the folder
  function LoadPack(pack) {
    if (!packPut[pack.name]) packPut[pack.name] = FetchPack(pack);
    return packPut[pack.name];
  }
  function FetchPack(pack) {
    var state = packState[pack.name];
    state.done = 0;
    return Fetch(Url(pack.url), function (n) {
      state.done += n;
      ShowWaiting();
    }).then(function (packed) {
      var before = site.packs.slice(0, site.packs.indexOf(pack)).map(function (p) { return packPut[p.name]; });
      return Promise.all(before).then(function () { return fileSystemIsReady; }).then(function () {
        var prefix = null;
        if (pack.prefix && pack.prefix.length) {
          var songs = pack.prefix.map(function (name) { return FS.readFile(kDataFolder + name); });
          var length = songs.reduce(function (sum, b) { return sum + b.length; }, 0), at = 0;
          prefix = new Uint8Array(length);
          songs.forEach(function (b) { prefix.set(b, at); at += b.length; });
        }
        return Unpack(packed, prefix);
      }).then(function (data) { PutPack(pack, data); });
    }, function () {
      return new Promise(function (resolve) { setTimeout(resolve, 3000); }).then(function () { return FetchPack(pack); });
    });
  }

  // A screen that needs a file still on its way waits for it (the game asks through
  // its file look-ups) and shows the bar of that pack over the game meanwhile.
  var waiting = document.getElementById('waiting');
  var waitingFill = document.getElementById('waiting-fill');
  var waitedFor = null;
  function ShowWaiting() {
    if (!waitedFor) return;
    var state = packState[waitedFor];
    waitingFill.style.width = Math.min(100, Math.floor(state.done * 100 / Math.max(1, state.bytes))) + '%';
  }
  page.fileOnItsWay = function (file) {
    var pack = onItsWay[file] || null;
    if (pack !== waitedFor) {
      waitedFor = pack;
      waiting.hidden = !pack;
      ShowWaiting();
    }
    return pack ? 1 : 0;
  };

  // What the first picture needs comes first: the program and the title's pack,
  // side by side, counted on one bar; then the rest in the order the game wants it.
  var wasmBytes = null, wasmInstantiate = null;
  function Start() {
    if (!site) {
      ShowFatal('The game could not start: the page was not built whole.');
      return;
    }
    var title = site.packs[0];
    var total = site.sizes['quarvel.wasm'] + title.bytes, done = 0;
    function Count(n) {
      done += n;
      ShowProgress(done, total);
    }
    ShowProgress(0, total);
    var program = Fetch(Url('quarvel.wasm'), Count).then(function (bytes) {
      wasmBytes = bytes;
      if (wasmInstantiate) wasmInstantiate();
    });
    var titleData = Fetch(Url(title.url), Count).then(Unpack);
    LoadScript(Url('quarvel.js')).catch(function (err) { ShowFatal('The game could not start: ' + err.message + '.'); });
    packPut[title.name] = Promise.all([program, titleData]).then(function (got) {
      return fileSystemIsReady.then(function () {
        PutPack(title, got[1]);
        Module.removeRunDependency('title pack');
      });
    });
    packPut[title.name].then(function () {
      // The opening pictures' and the menu's pack, then the stages and songs side by side.
      return LoadPack(site.packs[1]);
    }).then(function () {
      return Promise.all(site.packs.slice(2).map(function (p) { return LoadPack(p); }));
    }).then(function () {
      window.quarvelAllData = true;
      KeepForOffline();
    }).catch(function (err) {
      ShowFatal('The game could not start: ' + err.message + '.');
    });
  }

  // Once every file has come, the service worker keeps them for play offline.
  function KeepForOffline() {
    if (failed || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').catch(function (err) {
      console.log('Quarvel: no offline play: ' + err.message);
    });
  }

  Start();

  return {
    canvas: canvas,
    locateFile: function (name) { return Url(name); },
    // The program's bytes come from the page, which counts them on the bar.
    instantiateWasm: function (imports, receive) {
      wasmInstantiate = function () {
        WebAssembly.instantiate(wasmBytes, imports).then(function (result) {
          wasmBytes = null;
          receive(result.instance);
        }, function (err) {
          ShowFatal('The game could not start: ' + err.message + '.');
        });
      };
      if (wasmBytes) wasmInstantiate();
      return {};
    },
    quarvelPage: page,
    preRun: [MountConfiguration, function () {
      Module.addRunDependency('title pack');
      fileSystemReady();
    }],
    onRuntimeInitialized: ShowGame,
    arguments: OnlineArguments(),
    quarvelStarted: function () { return started; },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) { ShowFatal('The game stopped: ' + what); },
    onExit: function (status) {
      ended = true;
      StopAudio();
      if (status !== 0) {
        ShowFatal('The game stopped.');
      } else {
        screenBox.hidden = true;
        document.getElementById('fatal-text').textContent = 'Thanks for playing Quarvel.';
        fatal.hidden = false;
      }
      window.quarvelExit = status;
    },
  };
})();
