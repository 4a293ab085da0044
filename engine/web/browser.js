// The browser's side of the engine's web build (given to emcc with --pre-js): JPEG pictures of
// the pack decoded as the game starts, JPEG encoding, canvas text, plist reading and Web Audio.
Module.mellivoBrowser = (function () {
  const pictures = new Map();
  const families = new Map();
  const fonts = [];
  let measure = null;

  function assetKey(name) {
    return name.replace(/^\/assets\//, '').replace(/^\.\//, '');
  }

  function copyOut(bytes) {
    const pointer = _malloc(bytes.length);
    HEAPU8.set(bytes, pointer);
    return pointer;
  }

  function filesUnder(folder, found) {
    for (const name of FS.readdir(folder)) {
      if (name === '.' || name === '..') continue;
      const path = folder + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) filesUnder(path, found);
      else found.push(path);
    }
    return found;
  }

  async function decodeJpeg(path) {
    const blob = new Blob([FS.readFile(path)], { type: 'image/jpeg' });
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    // A canvas kept in memory: its pixels are read back at once, not drawn.
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    // JPEGs carry no transparency, so the canvas gives back their exact colours.
    pictures.set(assetKey(path), { width: bitmap.width, height: bitmap.height,
      data: context.getImageData(0, 0, bitmap.width, bitmap.height).data });
    bitmap.close();
  }

  async function loadFont(path, index) {
    const family = 'mellivo-font-' + index;
    const face = new FontFace(family, FS.readFile(path));
    await face.load();
    document.fonts.add(face);
    families.set(path, family);
  }

  function context2d() {
    if (!measure) measure = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
    return measure;
  }

  function cssFont(font) {
    return font.size + 'px "' + font.family + '"';
  }

  function newString(text) {
    const length = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(length);
    stringToUTF8(text, pointer, length);
    return pointer;
  }

  return {
    // Every font of the pack, loaded before main runs.
    loadFonts: async function () {
      const ttfs = filesUnder('/assets', []).filter((path) => /\.ttf$/i.test(path));
      await Promise.all(ttfs.map(loadFont));
    },

    // Every JPEG of the pack, decoded one after another once the first screen shows (it needs
    // none), so that no frame waits long for the copying out. A picture the browser cannot
    // decode is logged and left out.
    decodePictures: async function () {
      const jpegs = filesUnder('/assets', []).filter((path) => /\.jpe?g$/i.test(path));
      for (const path of jpegs) {
        try {
          await decodeJpeg(path);
        } catch (e) {
          out('BrowserCodecs: the browser cannot decode ' + path);
        }
      }
    },

    decodedPicture: function (name, widthOut, heightOut) {
      const picture = pictures.get(assetKey(name));
      if (!picture) return 0;
      HEAP32[widthOut >> 2] = picture.width;
      HEAP32[heightOut >> 2] = picture.height;
      return copyOut(picture.data);
    },

    encodeJpeg: function (rgba, width, height, quality, sizeOut) {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const pixels = new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + width * height * 4).buffer);
      canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
      const url = canvas.toDataURL('image/jpeg', quality / 100);
      const prefix = 'data:image/jpeg;base64,';
      if (!url.startsWith(prefix)) return 0;
      const text = atob(url.slice(prefix.length));
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      HEAP32[sizeOut >> 2] = bytes.length;
      return copyOut(bytes);
    },

    openFont: function (path, size) {
      const family = families.get(path);
      if (!family) return 0;
      const font = { family: family, size: size };
      const context = context2d();
      context.font = cssFont(font);
      const metrics = context.measureText('Hg');
      font.ascent = Math.ceil(metrics.fontBoundingBoxAscent);
      font.height = Math.max(1, font.ascent + Math.ceil(metrics.fontBoundingBoxDescent));
      fonts.push(font);
      return fonts.length;
    },

    textWidth: function (id, text) {
      const context = context2d();
      context.font = cssFont(fonts[id - 1]);
      return Math.ceil(context.measureText(text).width);
    },

    fontMetric: function (id, which) {
      return fonts[id - 1].height;
    },

    drawLine: function (id, text, widthOut, heightOut) {
      const font = fonts[id - 1];
      const context = context2d();
      context.font = cssFont(font);
      const width = Math.max(1, Math.ceil(context.measureText(text).width));
      context.canvas.width = width;
      context.canvas.height = font.height;
      context.font = cssFont(font);
      context.fillStyle = '#fff';
      context.textBaseline = 'alphabetic';
      context.fillText(text, 0, font.ascent);
      HEAP32[widthOut >> 2] = width;
      HEAP32[heightOut >> 2] = font.height;
      return copyOut(context.getImageData(0, 0, width, font.height).data);
    },

    readPlist: function (bytes, size) {
      const text = new TextDecoder().decode(HEAPU8.subarray(bytes, bytes + size));
      const doc = new DOMParser().parseFromString(text, 'application/xml');
      if (doc.getElementsByTagName('parsererror').length > 0) return 0;
      const dict = doc.querySelector('plist > dict');
      if (!dict) return 0;
      const kinds = { real: 'real', integer: 'integer', string: 'string', true: 'bool', false: 'bool' };
      const lines = [];
      const children = Array.from(dict.children);
      for (let i = 0; i + 1 < children.length; i += 2) {
        const key = children[i];
        const value = children[i + 1];
        const kind = kinds[value.tagName];
        if (key.tagName !== 'key' || !kind) continue;
        const content = kind === 'bool' ? value.tagName : value.textContent.replace(/[\t\r\n]/g, '');
        lines.push(key.textContent.replace(/[\t\r\n]/g, '') + '\t' + kind + '\t' + content);
      }
      return newString(lines.join('\n'));
    },
  };
})();

Module.mellivoAudio = (function () {
  let context = null;
  let musicGain = null;
  let effectsGain = null;
  const buffers = new Map();
  let music = null;
  const effects = new Map();

  const Context = window.AudioContext || window.webkitAudioContext;
  let volumes = [1, 1];
  let hidden = false;
  // Browsers let sound start only after a gesture: the context is made at the first touch, and
  // decoding and playing wait for it.
  let makeReady = null;
  const ready = new Promise(function (resolve) { makeReady = resolve; });

  function open() {
    if (context || !Context) return;
    context = new Context();
    musicGain = context.createGain();
    effectsGain = context.createGain();
    musicGain.gain.value = volumes[0];
    effectsGain.gain.value = volumes[1];
    musicGain.connect(context.destination);
    effectsGain.connect(context.destination);
    makeReady();
  }

  // The file's decoded buffer (null when it cannot be read or decoded), decoded once.
  function load(path) {
    if (buffers.has(path)) return buffers.get(path);
    let bytes = null;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      out('AudioEngine: cannot read sound file ' + path);
    }
    const decoded = !bytes ? Promise.resolve(null) : ready.then(function () {
      return context.decodeAudioData(bytes.slice().buffer);
    }).catch(function () {
      out('AudioEngine: cannot decode ' + path);
      return null;
    });
    const entry = decoded.then(function (buffer) { entry.buffer = buffer; return buffer; });
    buffers.set(path, entry);
    return entry;
  }

  // A sound: music or one effect. It starts once its file is decoded, unless stopped or paused.
  function Voice(path, loop, music) {
    this.path = path;
    this.loop = loop;
    this.music = music;
    this.source = null;
    this.paused = false;
    this.finished = false;
    this.offset = 0;
    this.startedAt = 0;
    const voice = this;
    load(path).then(function (buffer) {
      if (!buffer) { voice.finished = true; return; }
      if (!voice.finished && !voice.paused) voice.start(buffer);
    });
  }
  Voice.prototype.start = function (buffer) {
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = this.loop;
    source.connect(this.music ? musicGain : effectsGain);
    const voice = this;
    source.onended = function () {
      if (voice.source === source) { voice.source = null; voice.finished = true; }
    };
    const within = this.loop ? this.offset % buffer.duration : this.offset;
    if (!this.loop && within >= buffer.duration) { this.finished = true; return; }
    source.start(0, within);
    this.startedAt = context.currentTime - this.offset;
    this.source = source;
  };
  Voice.prototype.halt = function () {
    if (!this.source) return;
    this.source.onended = null;
    this.source.stop();
    this.source = null;
  };
  Voice.prototype.stop = function () { this.halt(); this.finished = true; };
  Voice.prototype.pause = function () {
    if (this.finished || this.paused) return;
    if (this.source) this.offset = context.currentTime - this.startedAt;
    this.halt();
    this.paused = true;
  };
  Voice.prototype.resume = function () {
    if (this.finished || !this.paused) return;
    this.paused = false;
    const entry = buffers.get(this.path);
    if (entry && entry.buffer) this.start(entry.buffer);
  };
  Voice.prototype.playing = function () { return !this.finished && !this.paused; };
  Voice.prototype.position = function () {
    if (this.paused || !this.source) return this.offset;
    return context.currentTime - this.startedAt;
  };

  const commands = ['stop', 'pause', 'resume'];

  return {
    available: function () { return Context !== undefined; },
    // The page calls this on every touch: the first makes the context, later ones wake it.
    unlock: function () {
      open();
      if (context && context.state === 'suspended' && !hidden) context.resume();
    },
    setHidden: function (away) {
      hidden = away;
      if (!context) return;
      if (away) context.suspend(); else context.resume();
    },
    state: function () { return context ? context.state : 'none'; },
    load: function (path) { load(path); },
    unload: function (path) {
      effects.forEach(function (voice, id) {
        if (voice.path === path) { voice.stop(); effects.delete(id); }
      });
      if (music && music.path === path) { music.stop(); music = null; }
      buffers.delete(path);
    },
    playMusic: function (path, loop) {
      if (music) music.stop();
      music = new Voice(path, loop, true);
    },
    music: function (what) { if (music) music[commands[what]](); },
    musicPlaying: function () { return music !== null && music.playing(); },
    musicPath: function () { return music && music.playing() ? music.path : ''; },
    musicPosition: function () { return music ? music.position() : 0; },
    playEffect: function (id, path, loop) {
      effects.forEach(function (voice, known) {
        if (voice.finished) effects.delete(known);
      });
      effects.set(id, new Voice(path, loop, false));
    },
    effect: function (id, what) {
      if (id === 0) {
        for (const voice of effects.values()) voice[commands[what]]();
        return;
      }
      const voice = effects.get(id);
      if (voice) voice[commands[what]]();
    },
    effectPlaying: function (id) {
      const voice = effects.get(id);
      return voice !== undefined && voice.playing();
    },
    effectsSounding: function () {
      let count = 0;
      for (const voice of effects.values()) if (voice.source) ++count;
      return count;
    },
    volumes: function (musicVolume, effectsVolume) {
      volumes = [musicVolume, effectsVolume];
      if (!context) return;
      musicGain.gain.value = musicVolume;
      effectsGain.gain.value = effectsVolume;
    },
    end: function () {
      if (music) music.stop();
      music = null;
      for (const voice of effects.values()) voice.stop();
      effects.clear();
      buffers.clear();
    },
  };
})();
