// The page: the list of the ten programs, and the one chosen running in the
// console (console.js) through WASI (wasi.js). The address names the
// program (#weekday), so that it can be linked to and the browser's Back
// goes back to the list.
//
// Over http(s) a program's code comes as its .wasm file, which a host may
// send compressed, and the site works offline once visited (sw.js). A page
// opened as a file may load scripts but not fetch files: there each
// program comes as a script of its own that hands its bytes to
// exercicios.program. Either way a program's file is named after its
// bytes (programs/NAME-HASH), so that a page never runs another version's
// program.
import { Console } from './console.js';
import { runProgram } from './wasi.js';

const byId = (id) => document.getElementById(id);
const { programs, version } = JSON.parse(byId('site').textContent);
const choose = byId('choose');
const run = byId('run');
const status = byId('status');
const after = byId('after');
const again = byId('again');
const code = byId('code');
const showCode = byId('show-code');
const overHttp = /^https?:$/.test(location.protocol);

// What the page offers the programs' scripts, and its tests.
const exercicios = window.exercicios || {};
window.exercicios = exercicios;

const console_ = new Console(byId('console'), byId('screen'), byId('end'), byId('line'));
// What the program wrote to its standard output, byte for byte, for the
// page's tests to read.
let output = [];

// ---- Loading the programs ----------------------------------------------

const loading = new Map(); // name: the promise of its compiled module
const arriving = new Map(); // name: what takes its bytes when its script runs

exercicios.program = (name, base64) => {
  const take = arriving.get(name);
  arriving.delete(name);
  if (take)
    take(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
};

function fetchBytes(file) {
  return fetch(`programs/${file}.wasm`).then((answer) => {
    if (!answer.ok)
      throw new Error(`programs/${file}.wasm: ${answer.status}`);
    return answer.arrayBuffer();
  });
}

function scriptBytes(name, file) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = `programs/${file}.js`;
    arriving.set(name, resolve);
    // After the script has run: a script that was no program (a portal's
    // page, say) has handed over nothing.
    script.onload = () => reject(new Error(`${script.src} held no program`));
    script.onerror = () => reject(new Error(`${script.src} could not be fetched`));
    script.addEventListener('load', () => script.remove());
    script.addEventListener('error', () => script.remove());
    document.head.append(script);
  });
}

// The program compiled, fetched once; one that could not be fetched, or
// was no program, is fetched again when tried again.
function load(name) {
  if (!loading.has(name)) {
    const { file } = programs.find((p) => p.name === name);
    const early = window.exercicios_early;
    let bytes;
    if (early && early.name === name) {
      bytes = early.bytes;
      window.exercicios_early = null;
    } else {
      bytes = overHttp ? fetchBytes(file) : scriptBytes(name, file);
    }
    const module = bytes.then((b) => WebAssembly.compile(b));
    module.catch(() => {
      arriving.delete(name);
      loading.delete(name);
    });
    loading.set(name, module);
  }
  return loading.get(name);
}

// ---- Running one -----------------------------------------------------------

let current = null;
let runs = 0; // which run of a program the page is showing
let running = false;

async function start(name) {
  const program = programs.find((p) => p.name === name);
  if (!program)
    return showList();
  current = name;
  choose.hidden = true;
  run.hidden = false;
  after.hidden = true;
  byId('run-title').textContent = program.name;
  byId('run-what').textContent = program.what;
  status.textContent = 'O programa está rodando. Digite no console e tecle Enter.';
  if (!code.hidden)
    showCurrentSource();
  console_.begin(); // what is typed before the program arrives is kept for it
  console_.focus();
  output = [];
  const thisRun = ++runs;
  let module;
  try {
    module = await load(name);
  } catch {
    if (thisRun !== runs)
      return;
    console_.stop();
    status.textContent = `Não foi possível carregar o programa ${name}. Verifique a conexão ` +
      'com a internet e tente de novo.';
    again.textContent = 'Tentar de novo';
    after.hidden = false;
    return;
  }
  if (thisRun !== runs)
    return;
  running = true;
  const io = console_.io();
  const exitStatus = await runProgram(module, name, {
    ...io,
    write: (fd, bytes) => {
      if (thisRun !== runs)
        return;
      if (fd === 1)
        output.push(...bytes);
      io.write(fd, bytes);
    },
  });
  running = false;
  if (thisRun !== runs)
    return;
  console_.stop();
  // The focus stays in the console, so that a second Enter or a key held
  // down at the pause reaches no button; Tab goes on to them.
  status.textContent = `O programa terminou (status ${exitStatus}). Tecle Tab para ir aos botões.`;
  again.textContent = 'Executar de novo';
  after.hidden = false;
  offline();
}

function showList() {
  const left = current;
  current = null;
  runs += 1;
  running = false;
  console_.stop();
  run.hidden = true;
  choose.hidden = false;
  status.textContent = '';
  if (left)
    document.querySelector(`#programs a[href="#${left}"]`)?.focus();
}

function route() {
  const name = decodeURIComponent(location.hash.slice(1));
  if (name)
    start(name);
  else
    showList();
}

again.addEventListener('click', () => start(current));
byId('other').addEventListener('click', () => { location.hash = ''; });
addEventListener('hashchange', route);
route();

// ---- A program's own source ---------------------------------------------

// Each program's source file and the frame's header, as the build compiled
// them, come in one script (sources.js) the first time the code is asked
// for: a page opened as a file may load it too.
let sources = null;

function loadSources() {
  if (!sources) {
    sources = new Promise((resolve, reject) => {
      exercicios.sources = resolve;
      const script = document.createElement('script');
      script.src = 'sources.js';
      script.onerror = () => {
        sources = null;
        reject(new Error('sources.js could not be fetched'));
      };
      document.head.append(script);
    });
  }
  return sources;
}

// A file's text in a block of its own, a line each, numbered by the style
// sheet (so that the numbers are not copied with the code).
function showSource(block, { file, text }) {
  block.setAttribute('aria-label', file);
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '')
    lines.pop();
  block.firstChild.replaceChildren(...lines.map((line, i) => {
    const row = document.createElement('span');
    row.className = 'line';
    row.textContent = i + 1 < lines.length || text.endsWith('\n') ? `${line}\n` : line;
    return row;
  }));
}

async function showCurrentSource() {
  try {
    const all = await loadSources();
    if (current)
      showSource(byId('code-main'), all[current]);
    showSource(byId('code-frame'), all.frame);
  } catch {
    byId('code-main').firstChild.textContent = 'Não foi possível carregar o código.';
  }
}

// Opening or closing the code changes nothing of the program: a click or a
// tap leaves the focus where it was (in the console, with its keyboard).
showCode.addEventListener('pointerdown', (event) => event.preventDefault());
showCode.addEventListener('click', () => {
  const open = code.hidden;
  code.hidden = !open;
  run.classList.toggle('code-open', open);
  document.body.classList.toggle('code-open', open);
  showCode.setAttribute('aria-expanded', String(open));
  showCode.textContent = open ? 'Esconder o código' : 'Ver o código';
  if (open)
    showCurrentSource();
});
const showFrame = byId('show-frame');
showFrame.addEventListener('pointerdown', (event) => event.preventDefault());
showFrame.addEventListener('click', (event) => {
  event.preventDefault();
  const frame = byId('code-frame');
  frame.hidden = !frame.hidden;
  showFrame.setAttribute('aria-expanded', String(!frame.hidden));
});

// ---- Offline, and installed as an app -----------------------------------

// Over http(s), once the page has settled: the manifest that lets it be
// installed, and the service worker that keeps the whole site (the list
// and every program) for when the network is gone. Not before: on a slow
// link the first program comes first.
let offlineAsked = false;
function offline() {
  if (offlineAsked || !overHttp || !('serviceWorker' in navigator))
    return;
  offlineAsked = true;
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
addEventListener('load', () => setTimeout(offline, current ? 3000 : 500));

// ---- For the page's tests -----------------------------------------------

// The width of one column of the console's monospace text.
function cellWidth(box) {
  const probe = document.createElement('span');
  probe.textContent = '0'.repeat(10);
  box.append(probe);
  const width = probe.getBoundingClientRect().width / 10;
  probe.remove();
  return width;
}

// The console's rows as shown: each character where the browser put it,
// at the column its place gives, a Tab as the spaces it takes. The line
// being typed is measured on a copy of it, laid out alike, since a text
// field's own text has no place to ask for.
function rowsShown() {
  const box = byId('console');
  const line = byId('line');
  const copy = document.createElement('div');
  copy.setAttribute('aria-hidden', 'true');
  const style = getComputedStyle(line);
  for (const name of ['font', 'lineHeight', 'textIndent', 'whiteSpace', 'wordBreak', 'tabSize',
    'width', 'boxSizing', 'padding', 'letterSpacing'])
    copy.style[name] = style[name];
  copy.style.position = 'absolute';
  copy.style.visibility = 'hidden';
  copy.style.left = `${line.offsetLeft}px`;
  copy.style.top = `${line.offsetTop}px`;
  copy.textContent = line.value;
  box.append(copy);
  const cell = cellWidth(box);
  const height = parseFloat(getComputedStyle(box).lineHeight);
  const left = box.getBoundingClientRect().left + parseFloat(getComputedStyle(box).paddingLeft);
  const top = box.getBoundingClientRect().top + parseFloat(getComputedStyle(box).paddingTop);
  const rows = [];
  const range = document.createRange();
  for (const part of [byId('screen'), copy]) {
    const walker = document.createTreeWalker(part, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (let i = 0; i < node.data.length; ++i) {
        const ch = node.data[i];
        if (ch === '\n')
          continue;
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const rect = [...range.getClientRects()].pop();
        if (!rect)
          continue;
        const row = Math.round((rect.top - top) / height);
        const column = Math.round((rect.left - left) / cell);
        while (rows.length <= row)
          rows.push('');
        if (ch !== '\t')
          rows[row] = rows[row].padEnd(column) + ch;
      }
    }
  }
  copy.remove();
  while (rows.length > 0 && rows[rows.length - 1] === '')
    rows.pop();
  return rows;
}

Object.assign(exercicios, {
  version,
  screen: () => rowsShown().map((row) => row.trimEnd()).join('\n'),
  rows: rowsShown,
  columns: () => {
    const box = byId('console');
    const style = getComputedStyle(box);
    const width = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return Math.floor(width / cellWidth(box) + 0.01);
  },
  output: () => new TextDecoder().decode(new Uint8Array(output)),
  running: () => running,
  waiting: () => console_.wake !== null,
  line: () => byId('line').value,
  file: (name) => programs.find((p) => p.name === name).file,
});
