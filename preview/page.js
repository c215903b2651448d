// The page's own script: it reads the model that the page holds, draws it
// with WebGL 1 as the engine draws it, and runs the controls around it.
'use strict';

(() => {
  const body = document.body;
  const $ = (id) => document.getElementById(id);

  function showError(message) {
    body.dataset.state = 'error';
    $('message').textContent = message;
  }
  window.addEventListener('error', (event) => showError(String(event.message)));

  // The state that the address's fragment asks for, and a note of each value
  // that is left at its default. Its frame counts within the sequence, from
  // 0; the state's is the model's.
  function readFragment(hash, model) {
    const state = { sequence: 0, frame: null, view: model.view, play: false, wire: model.wire, tex: true };
    const notes = [];
    let asked = null;
    for (const [key, value] of new URLSearchParams(hash.replace(/^#/, ''))) {
      if (key === 'seq') {
        const index = model.sequences.findIndex((sequence) => sequence.name === value);
        if (index >= 0) state.sequence = index;
        else notes.push(`seq=${value} names no sequence`);
      } else if (key === 'frame') {
        // Told in its place once the sequence is known.
        asked = { value, note: notes.length };
        notes.push('');
      } else if (key === 'view') {
        const views = Object.keys(model.views);
        if (views.includes(value)) state.view = value;
        else notes.push(`view=${value} is not ${views.slice(0, -1).join(', ')} or ${views[views.length - 1]}`);
      } else if (key === 'play' || key === 'wire' || key === 'tex') {
        if (value === '0' || value === '1') state[key] = value === '1';
        else notes.push(`${key}=${value} is not 0 or 1`);
      } else {
        notes.push(`${key} is no setting of the page`);
      }
    }
    const sequence = model.sequences[state.sequence];
    state.frame = sequence.start;
    if (asked !== null) {
      const { value, note } = asked;
      if (/^[0-9]+$/.test(value) && Number(value) < sequence.count) state.frame += Number(value);
      else if (sequence.count > 0) notes[note] = `frame=${value} is not a frame of ${sequence.name}, 0 to ${sequence.count - 1}`;
      else notes[note] = `frame=${value} is not a frame of ${sequence.name}, which has none`;
    }
    return { state, notes: notes.filter((note) => note) };
  }

  function writeFragment(state, model) {
    const params = new URLSearchParams();
    const sequence = model.sequences[state.sequence];
    params.set('seq', sequence.name);
    params.set('frame', String(state.frame - sequence.start));
    params.set('view', state.view);
    for (const key of ['play', 'wire', 'tex']) params.set(key, state[key] ? '1' : '0');
    return '#' + params.toString();
  }

  // The bytes of one of the page's data blocks, which then leaves the page.
  function block(id) {
    const element = $(id);
    const text = atob(element.textContent);
    element.remove();
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
  const combined = (a, u, b, v, c, w) => [0, 1, 2].map((k) => a * u[k] + b * v[k] + c * w[k]);
  const normalized = (v) => {
    const length = Math.sqrt(dot(v, v));
    return v.map((x) => x / length);
  };

  // A camera that looks from azimuth and elevation (radians) as the sheet's
  // views do, its up following the model's Z.
  function orbitAxes(azimuth, elevation) {
    const forward = [Math.cos(elevation) * Math.sin(azimuth), Math.cos(elevation) * Math.cos(azimuth),
      -Math.sin(elevation)];
    const up = [Math.sin(elevation) * Math.sin(azimuth), Math.sin(elevation) * Math.cos(azimuth), Math.cos(elevation)];
    return { right: cross(up, forward), up, forward };
  }

  const VertexShader = `
    attribute vec3 position;
    attribute vec3 normal;
    attribute vec2 uv;
    attribute vec3 flags;  // drawn from both sides, masked, unlit
    uniform vec3 right, up, forward, light, middle;
    uniform vec2 centre, scale;
    uniform float depthScale;
    varying vec2 vUv;
    varying float vShade, vMasked;
    void main() {
      float facing = dot(normal, forward);
      vUv = uv;
      vMasked = flags.y;
      vShade = 1.0;
      if (dot(normal, normal) == 0.0 || (flags.x < 0.5 && facing >= 0.0)) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // not drawn: outside the view
        return;
      }
      vec3 n = normalize(facing < 0.0 ? normal : -normal);
      if (flags.z < 0.5) vShade = 0.4 + 0.6 * max(0.0, dot(n, light));
      gl_Position = vec4((dot(position, right) - centre.x) * scale.x, (dot(position, up) - centre.y) * scale.y,
                         dot(position - middle, forward) * depthScale, 1.0);
    }`;
  const FragmentShader = `
    #ifdef GL_FRAGMENT_PRECISION_HIGH
    precision highp float;
    #else
    precision mediump float;
    #endif
    uniform sampler2D image;
    uniform bool textured, edge;
    uniform vec3 flatColour, edgeColour;
    varying vec2 vUv;
    varying float vShade, vMasked;
    void main() {
      if (edge) {
        gl_FragColor = vec4(edgeColour, 1.0);
        return;
      }
      vec4 texel = textured ? texture2D(image, vUv) : vec4(flatColour, 1.0);
      if (vMasked > 0.5 && texel.a < 0.5) discard;
      gl_FragColor = vec4(texel.rgb * vShade, 1.0);
    }`;

  function compile(gl) {
    const program = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, VertexShader], [gl.FRAGMENT_SHADER, FragmentShader]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
      gl.attachShader(program, shader);
    }
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    const find = (get, names) => Object.fromEntries(names.map((name) => [name, gl[get](program, name)]));
    return {
      program,
      attributes: find('getAttribLocation', ['position', 'normal', 'uv', 'flags']),
      uniforms: find('getUniformLocation', ['right', 'up', 'forward', 'light', 'middle', 'centre', 'scale',
        'depthScale', 'image', 'textured', 'edge', 'flatColour', 'edgeColour']),
    };
  }

  // Draws frames of the model: its triangles in runs of one blend and one
  // texture number, opaque ones first, and the edges of all for the
  // wireframe.
  function makeRenderer(gl, model) {
    // The layout of the data blocks and the look bits, as the page's writer
    // gives them; a look's blend is 0 opaque, 1 translucent, 2 modulated.
    const layout = model.layout;
    const blendOf = (look) => look >> layout.blendShift;
    const shaders = compile(gl);
    const bytes = block('triangles');
    const triangles = [];
    const size = layout.triangleBytes;
    for (let o = 0; o + size <= bytes.length; o += size) {
      const look = model.looks[bytes[o + layout.triangleAttributes]];
      if (!(look & layout.drawn)) continue;
      const c = o + layout.triangleCorners;
      triangles.push({
        corners: [bytes[c] | bytes[c + 1] << 8, bytes[c + 2] | bytes[c + 3] << 8, bytes[c + 4] | bytes[c + 5] << 8],
        uv: bytes.subarray(o + layout.triangleUV, o + layout.triangleUV + 6),
        number: bytes[o + layout.triangleNumber],
        look,
      });
    }
    triangles.sort((a, b) => blendOf(a.look) - blendOf(b.look) || a.number - b.number);
    const runs = [];
    triangles.forEach((t, i) => {
      const last = runs[runs.length - 1];
      if (last && last.blend === blendOf(t.look) && last.number === t.number) last.count++;
      else runs.push({ blend: blendOf(t.look), number: t.number, first: i, count: 1 });
    });

    // What does not change with the frame: texture coordinates and flags,
    // three corners a triangle, and six for its edges.
    const count = triangles.length;
    const uvs = new Float32Array(count * 6);
    const flags = new Float32Array(count * 9), edgeFlags = new Float32Array(count * 18);
    triangles.forEach((t, i) => {
      for (let k = 0; k < 6; k++) uvs[i * 6 + k] = t.uv[k] / 256;
      const f = [t.look & layout.bothSides ? 1 : 0, t.look & layout.masked ? 1 : 0, t.look & layout.unlit ? 1 : 0];
      for (let k = 0; k < 9; k++) flags[i * 9 + k] = f[k % 3];
      for (let k = 0; k < 18; k++) edgeFlags[i * 18 + k] = f[k % 3];
    });
    const buffer = (data) => {
      const b = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, b);
      gl.bufferData(gl.ARRAY_BUFFER, data, gl.STATIC_DRAW);
      return b;
    };
    const fill = { uv: buffer(uvs), flags: buffer(flags), position: gl.createBuffer(), normal: gl.createBuffer() };
    const edges = { flags: buffer(edgeFlags), position: gl.createBuffer(), normal: gl.createBuffer() };
    const positions = new Float32Array(count * 9), normals = new Float32Array(count * 9);
    const edgePositions = new Float32Array(count * 18), edgeNormals = new Float32Array(count * 18);

    const textures = new Map();
    for (const t of model.textures) {
      const texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, t.width, t.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, block(`texture-${t.number}`));
      for (const parameter of [gl.TEXTURE_MIN_FILTER, gl.TEXTURE_MAG_FILTER]) gl.texParameteri(gl.TEXTURE_2D, parameter, gl.NEAREST);
      for (const parameter of [gl.TEXTURE_WRAP_S, gl.TEXTURE_WRAP_T]) gl.texParameteri(gl.TEXTURE_2D, parameter, gl.CLAMP_TO_EDGE);
      textures.set(t.number, texture);
    }

    const vertices = new DataView(block('frames').buffer);
    let loaded = -1;  // the kept frame whose corners the buffers hold

    // The corners of a kept frame, with each triangle's normal.
    function load(kept) {
      if (kept === loaded) return;
      loaded = kept;
      const base = kept * model.vertexCount * layout.vertexBytes;
      const vertex = (i) => [0, 2, 4].map((k) => vertices.getInt16(base + i * layout.vertexBytes + k, true));
      triangles.forEach((t, i) => {
        const [a, b, c] = t.corners.map(vertex);
        const normal = cross([b[0] - a[0], b[1] - a[1], b[2] - a[2]], [c[0] - a[0], c[1] - a[1], c[2] - a[2]]);
        [a, b, c].forEach((p, k) => {
          positions.set(p, i * 9 + k * 3);
          normals.set(normal, i * 9 + k * 3);
        });
        [a, b, b, c, c, a].forEach((p, k) => {
          edgePositions.set(p, i * 18 + k * 3);
          edgeNormals.set(normal, i * 18 + k * 3);
        });
      });
      for (const [target, data] of [[fill.position, positions], [fill.normal, normals],
        [edges.position, edgePositions], [edges.normal, edgeNormals]]) {
        gl.bindBuffer(gl.ARRAY_BUFFER, target);
        gl.bufferData(gl.ARRAY_BUFFER, data, gl.DYNAMIC_DRAW);
      }
    }

    const { attributes: a, uniforms: u } = shaders;
    const bind = (location, target, size) => {
      gl.bindBuffer(gl.ARRAY_BUFFER, target);
      gl.enableVertexAttribArray(location);
      gl.vertexAttribPointer(location, size, gl.FLOAT, false, 0, 0);
    };
    const colour = (rgb) => rgb.map((x) => x / 255);

    // Draws kept frame kept through the camera: its axes, the 2D centre of
    // the view, and its scale, the square drawing area spanning 2.
    function draw(kept, camera, textured, wireframe) {
      load(kept);
      const width = gl.drawingBufferWidth, height = gl.drawingBufferHeight, square = Math.min(width, height);
      gl.viewport(0, 0, width, height);
      gl.clearColor(...colour(model.background), 1);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.useProgram(shaders.program);
      gl.uniform3fv(u.right, camera.right);
      gl.uniform3fv(u.up, camera.up);
      gl.uniform3fv(u.forward, camera.forward);
      const [r, v, f] = model.light;
      gl.uniform3fv(u.light, normalized(combined(r, camera.right, v, camera.up, f, camera.forward)));
      gl.uniform3fv(u.middle, model.centre);
      gl.uniform2fv(u.centre, camera.centre);
      gl.uniform2f(u.scale, camera.scale * square / width, camera.scale * square / height);
      gl.uniform1f(u.depthScale, 1 / (model.radius * 1.01));
      gl.uniform3fv(u.edgeColour, colour(model.edge));
      gl.uniform1i(u.image, 0);
      gl.enable(gl.DEPTH_TEST);
      gl.depthFunc(gl.LESS);
      gl.disable(gl.CULL_FACE);

      bind(a.position, fill.position, 3);
      bind(a.normal, fill.normal, 3);
      bind(a.uv, fill.uv, 2);
      bind(a.flags, fill.flags, 3);
      gl.uniform1i(u.edge, 0);
      gl.enable(gl.POLYGON_OFFSET_FILL);
      gl.polygonOffset(1, 1);
      for (const run of runs) {
        const texture = textured ? textures.get(run.number) : undefined;
        gl.uniform1i(u.textured, texture ? 1 : 0);
        if (texture) gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.uniform3fv(u.flatColour, colour(model.colours[run.number % model.colours.length]));
        if (run.blend === 0) {
          gl.disable(gl.BLEND);
          gl.depthMask(true);
        } else {
          // As the engine's OpenGL renderer blends them.
          gl.enable(gl.BLEND);
          if (run.blend === 1) gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_COLOR);
          else gl.blendFunc(gl.DST_COLOR, gl.SRC_COLOR);
          gl.depthMask(false);
        }
        gl.drawArrays(gl.TRIANGLES, run.first * 3, run.count * 3);
      }
      gl.disable(gl.POLYGON_OFFSET_FILL);
      gl.disable(gl.BLEND);
      gl.depthMask(true);
      if (!wireframe || count === 0) return;
      bind(a.position, edges.position, 3);
      bind(a.normal, edges.normal, 3);
      bind(a.flags, edges.flags, 3);
      gl.disableVertexAttribArray(a.uv);
      gl.uniform1i(u.edge, 1);
      gl.depthFunc(gl.LEQUAL);
      gl.drawArrays(gl.LINES, 0, count * 6);
    }
    return { draw };
  }

  function start() {
    const model = JSON.parse($('model').textContent);
    const canvas = $('view');
    const gl = canvas.getContext('webgl', { alpha: false, antialias: false, preserveDrawingBuffer: true });
    if (!gl) throw new Error('This browser cannot draw with WebGL, which the page needs.');
    const renderer = makeRenderer(gl, model);
    const state = {};
    const sequences = model.sequences;
    const kept = model.frames;

    // The kept frame shown for a frame: the nearest at or before it.
    function keptIndex(frame) {
      let low = 0, high = kept.length - 1;
      while (low < high) {
        const middle = (low + high + 1) >> 1;
        if (kept[middle] <= frame) low = middle;
        else high = middle - 1;
      }
      return low;
    }

    // The camera: a named view as the sheet frames it, or one turned from
    // it by dragging; the wheel zooms either.
    let camera;
    let zoom = 1;
    function chooseView(name) {
      state.view = name;
      const view = model.views[name];
      zoom = 1;
      camera = { right: view.right, up: view.up, forward: view.forward, centre: view.centre, scale: view.scale };
      camera.azimuth = Math.atan2(view.forward[0], view.forward[1]);
      camera.elevation = Math.asin(Math.max(-1, Math.min(1, -view.forward[2])));
    }
    function turn(azimuth, elevation) {
      const axes = orbitAxes(azimuth, elevation);
      camera = { ...camera, ...axes, azimuth, elevation,
        centre: [dot(model.centre, axes.right), dot(model.centre, axes.up)] };
    }

    const panel = $('panel'), slider = $('slider'), select = $('sequence'), playButton = $('play');
    for (const name of Object.keys(model.views)) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.view = name;
      button.textContent = name[0].toUpperCase() + name.slice(1);
      $('views').append(button);
    }
    sequences.forEach((sequence, i) => select.add(new Option(sequence.name, String(i))));
    // The state that the address asks for, and the page's notes.
    function readAddress() {
      const { state: asked, notes } = readFragment(location.hash, model);
      Object.assign(state, asked);
      const said = [model.note, notes.length ? `Left at the default: ${notes.join('; ')}.` : ''];
      $('note').textContent = said.filter((note) => note).join(' ');
      chooseView(state.view);
    }

    function show() {
      const index = keptIndex(state.frame);
      const shown = kept.length ? kept[index] : 0;
      const resized = [canvas.clientWidth, canvas.clientHeight].map((x) => Math.max(1, Math.round(x * devicePixelRatio)));
      if (canvas.width !== resized[0] || canvas.height !== resized[1]) [canvas.width, canvas.height] = resized;
      renderer.draw(index, { ...camera, scale: camera.scale * zoom }, state.tex, state.wire);
      // The slider spans the sequence; one without frames shows its start.
      const sequence = sequences[state.sequence];
      slider.max = String(Math.max(0, sequence.count - 1));
      slider.disabled = sequence.count === 0;
      slider.value = String(state.frame - sequence.start);
      const frames = shown === state.frame ? `model frame ${shown}` : `model frame ${state.frame}, shows ${shown}`;
      $('frame-number').textContent = `Frame ${state.frame - sequence.start} of ${sequence.count} (${frames})`;
      select.value = String(state.sequence);
      playButton.textContent = state.play ? 'Pause' : 'Play';
      $('wire').checked = state.wire;
      $('tex').checked = state.tex;
      for (const button of $('views').querySelectorAll('button'))
        button.setAttribute('aria-pressed', String(button.dataset.view === state.view));
      Object.assign(body.dataset, {
        frame: String(shown), sequence: sequences[state.sequence].name, view: state.view,
        play: state.play ? '1' : '0', wire: state.wire ? '1' : '0', tex: state.tex ? '1' : '0',
      });
    }
    function save() {
      history.replaceState(null, '', writeFragment(state, model));
    }

    // Playing runs the sequence at its rate from the frame shown, or from
    // its first frame when the frame shown lies outside it, and loops.
    let playStart = 0, playFrom = 0;
    function tick(now) {
      if (!state.play) return;
      const sequence = sequences[state.sequence];
      const step = Math.floor((now - playStart) / 1000 * sequence.rate);
      const frame = sequence.start + (playFrom + step) % Math.max(1, sequence.count);
      if (frame !== state.frame) {
        state.frame = frame;
        show();
      }
      requestAnimationFrame(tick);
    }
    function setPlaying(play) {
      state.play = play;
      if (play) {
        const sequence = sequences[state.sequence];
        const inside = state.frame >= sequence.start && state.frame < sequence.start + sequence.count;
        if (!inside) state.frame = sequence.start;
        playFrom = state.frame - sequence.start;
        playStart = performance.now();
        requestAnimationFrame(tick);
      }
      show();
      save();
    }
    // Steps to the next or the previous frame that the page holds within the
    // sequence, round from its end to its start.
    function step(by) {
      state.play = false;
      const sequence = sequences[state.sequence];
      const inside = kept.filter((frame) => frame >= sequence.start && frame < sequence.start + sequence.count);
      if (inside.length) {
        const at = inside.indexOf(kept[keptIndex(state.frame)]);
        state.frame = inside[(at + by + inside.length) % inside.length];
      }
      show();
      save();
    }

    select.addEventListener('change', () => {
      state.sequence = Number(select.value);
      state.frame = sequences[state.sequence].start;
      setPlaying(state.play);
    });
    playButton.addEventListener('click', () => setPlaying(!state.play));
    slider.addEventListener('input', () => {
      state.frame = sequences[state.sequence].start + Number(slider.value);
      if (state.play) setPlaying(true);
      else show();
    });
    slider.addEventListener('change', save);
    for (const button of $('views').querySelectorAll('button'))
      button.addEventListener('click', () => {
        chooseView(button.dataset.view);
        show();
        save();
      });
    for (const key of ['wire', 'tex'])
      $(key).addEventListener('change', () => {
        state[key] = $(key).checked;
        show();
        save();
      });
    window.addEventListener('keydown', (event) => {
      const native = event.target === slider || event.target === select;
      if (event.key === ' ') {
        event.preventDefault();
        setPlaying(!state.play);
      } else if (!native && (event.key === 'ArrowLeft' || event.key === 'ArrowRight')) {
        event.preventDefault();
        step(event.key === 'ArrowLeft' ? -1 : 1);
      }
    });

    let drag = null;
    canvas.addEventListener('pointerdown', (event) => {
      drag = { x: event.clientX, y: event.clientY, azimuth: camera.azimuth, elevation: camera.elevation };
      canvas.setPointerCapture(event.pointerId);
    });
    canvas.addEventListener('pointermove', (event) => {
      if (!drag) return;
      const perPixel = Math.PI / Math.min(canvas.clientWidth, canvas.clientHeight);
      const elevation = Math.max(-Math.PI / 2, Math.min(Math.PI / 2, drag.elevation + (event.clientY - drag.y) * perPixel));
      turn(drag.azimuth - (event.clientX - drag.x) * perPixel, elevation);
      show();
    });
    for (const type of ['pointerup', 'pointercancel'])
      canvas.addEventListener(type, () => {
        drag = null;
      });
    canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      zoom = Math.max(0.05, Math.min(50, zoom * Math.exp(-event.deltaY * 0.002)));
      show();
    }, { passive: false });
    window.addEventListener('resize', show);
    window.addEventListener('hashchange', () => {
      readAddress();
      setPlaying(state.play);
    });

    // The controls step aside after a few quiet seconds, so that the model
    // is seen whole, and come back with the pointer or a key; a note keeps
    // them up.
    let quiet = 0;
    function wake() {
      panel.classList.remove('idle');
      clearTimeout(quiet);
      quiet = setTimeout(() => {
        if (!$('note').textContent && !panel.matches(':hover')) panel.classList.add('idle');
      }, 3000);
    }
    for (const type of ['pointermove', 'pointerdown', 'keydown', 'wheel', 'touchstart'])
      window.addEventListener(type, wake, { passive: true });
    wake();

    readAddress();
    show();
    body.dataset.state = 'ready';
    if (state.play) setPlaying(true);
  }

  try {
    start();
  } catch (error) {
    showError(error.message || String(error));
  }
})();
