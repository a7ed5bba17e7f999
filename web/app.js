// The page: the list of the ten programs, and the one chosen running in a
// terminal (xterm.js, in screen-reader mode) through console.js. The
// address names the program (#weekday), so that it can be linked to and
// the browser's Back goes back to the list.
//
// Each program comes as a script of its own (programs/NAME.js, made by
// bundle.mjs) that hands its bytes to exercicios.program: a page opened as
// a file may load scripts but not fetch files, and a script runs whatever
// media type its host gives it.
import { Terminal } from './vendor/xterm.mjs';
import { FitAddon } from './vendor/addon-fit.mjs';
import { Console } from './console.js';
import { programs } from './programs.js';

const list = document.getElementById('programs');
const choose = document.getElementById('choose');
const run = document.getElementById('run');
const title = document.getElementById('run-title');
const what = document.getElementById('run-what');
const status = document.getElementById('status');
const after = document.getElementById('after');
const again = document.getElementById('again');

// What the page offers the programs' scripts, and its tests.
const exercicios = {};
globalThis.exercicios = exercicios;

for (const { name, what: description } of programs) {
  const item = document.createElement('li');
  const link = document.createElement('a');
  link.href = `#${name}`;
  link.textContent = name;
  item.append(link, ` \u2014 ${description}`);
  list.append(item);
}

const terminal = new Terminal({
  screenReaderMode: true,
  cursorBlink: true,
  fontFamily: 'ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace',
  fontSize: 15,
  rows: 14,
});
const fit = new FitAddon();
terminal.loadAddon(fit);
terminal.open(document.getElementById('terminal'));
addEventListener('resize', () => fit.fit());

// What the program wrote to its standard output, byte for byte, for the
// page's tests to read.
let output = [];
const console_ = new Console(terminal, (bytes) => output.push(...bytes));

// Keys the terminal leaves to the browser: Ctrl+V (Cmd+V on a Mac), so
// that it pastes, as Shift+Insert and the browser's Paste do; and Tab where
// it moves on to the next control: when no program takes keys, and after
// Esc, the way out of the terminal by keyboard while a program runs, since
// Tab is typed into its line.
let afterEscape = false;
terminal.attachCustomKeyEventHandler((event) => {
  if (event.type !== 'keydown')
    return true;
  if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'v')
    return false;
  const leave = event.key === 'Tab' && (afterEscape || !console_.accepting);
  afterEscape = event.key === 'Escape';
  return !leave;
});

// The programs, each fetched once by a script of its own and compiled; a
// program that could not be fetched is fetched again when tried again.
const loading = new Map(); // name: the promise of its compiled module
const arriving = new Map(); // name: what takes its bytes when its script runs

exercicios.program = (name, base64) => {
  const take = arriving.get(name);
  arriving.delete(name);
  if (take)
    take(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
};

function load(name) {
  if (!loading.has(name)) {
    const module = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = `programs/${name}.js`;
      arriving.set(name, resolve);
      // After the script has run: a script that was no program (a portal's
      // page, say) has handed over nothing.
      script.onload = () => reject(new Error(`${script.src} held no program`));
      script.onerror = () => reject(new Error(`${script.src} could not be fetched`));
      script.addEventListener('load', () => script.remove());
      script.addEventListener('error', () => script.remove());
      document.head.append(script);
    }).then((bytes) => WebAssembly.compile(bytes));
    module.catch(() => {
      arriving.delete(name);
      loading.delete(name);
    });
    loading.set(name, module);
  }
  return loading.get(name);
}

let current = null;
let runs = 0; // which run of a program the page is showing

async function start(name) {
  const program = programs.find((p) => p.name === name);
  if (!program)
    return showList();
  choose.hidden = true;
  run.hidden = false;
  after.hidden = true;
  title.textContent = program.name;
  what.textContent = program.what;
  status.textContent = 'O programa está rodando. Digite no terminal.';
  console_.begin(); // keys typed before the program arrives are kept for it
  fit.fit();
  terminal.focus();
  output = [];
  current = name;
  const thisRun = ++runs;
  let module;
  try {
    module = await load(name);
  } catch {
    if (thisRun !== runs)
      return;
    console_.accepting = false;
    status.textContent = `Não foi possível carregar o programa ${name}. Verifique a conexão ` +
      'com a internet e tente de novo.';
    again.textContent = 'Tentar de novo';
    after.hidden = false;
    return;
  }
  if (thisRun !== runs)
    return;
  const code = await console_.run(module, name);
  if (thisRun !== runs)
    return;
  // The focus stays in the terminal, so that a second Enter or a key held
  // down at the pause reaches no button; Tab goes on to them.
  status.textContent = `O programa terminou (status ${code}). Tecle Tab para ir aos botões.`;
  again.textContent = 'Executar de novo';
  after.hidden = false;
}

function showList() {
  const left = current;
  current = null;
  runs += 1;
  console_.accepting = false;
  run.hidden = true;
  choose.hidden = false;
  status.textContent = '';
  if (left)
    list.querySelector(`a[href="#${left}"]`)?.focus();
}

function route() {
  const name = decodeURIComponent(location.hash.slice(1));
  if (name)
    start(name);
  else
    showList();
}

again.addEventListener('click', () => start(current));
document.getElementById('other').addEventListener('click', () => { location.hash = ''; });
addEventListener('hashchange', route);
route();

// For the page's tests: the terminal's text (once the terminal has taken
// in everything written to it), and what the program wrote.
function rowsShown(trimmed) {
  return new Promise((resolve) => terminal.write('', resolve)).then(() => {
    const rows = [];
    const buffer = terminal.buffer.active;
    for (let i = 0; i < buffer.length; ++i)
      rows.push(buffer.getLine(i).translateToString(trimmed));
    while (rows.length > 0 && rows[rows.length - 1].trim() === '')
      rows.pop();
    return rows;
  });
}

Object.assign(exercicios, {
  screen: () => rowsShown(true).then((rows) => rows.join('\n')),
  rows: () => rowsShown(false),
  columns: () => terminal.cols,
  output: () => new TextDecoder().decode(new Uint8Array(output)),
  running: () => console_.running,
  waiting: () => console_.waiting !== null,
});
