// The page: the list of the ten programs, and the one chosen running in a
// terminal (xterm.js, in screen-reader mode) through console.js. The
// address names the program (#weekday), so that it can be linked to and
// the browser's Back goes back to the list.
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
  convertEol: true,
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
const modules = new Map();
let current = null;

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
  terminal.reset();
  fit.fit();
  terminal.focus();
  output = [];
  current = name;
  if (!modules.has(name)) {
    // Compiled from its bytes, so that a host that serves .wasm files under
    // another media type than application/wasm does too.
    modules.set(name, fetch(`programs/${name}.wasm`)
      .then((response) => response.arrayBuffer())
      .then((bytes) => WebAssembly.compile(bytes)));
  }
  const code = await console_.run(await modules.get(name), name);
  if (current !== name)
    return;
  status.textContent = `O programa terminou (status ${code}).`;
  after.hidden = false;
  document.getElementById('again').focus();
}

function showList() {
  current = null;
  run.hidden = true;
  choose.hidden = false;
  status.textContent = '';
}

function route() {
  const name = decodeURIComponent(location.hash.slice(1));
  if (name)
    start(name);
  else
    showList();
}

document.getElementById('again').addEventListener('click', () => start(current));
document.getElementById('other').addEventListener('click', () => { location.hash = ''; });
addEventListener('hashchange', route);
route();

// For the page's tests: the terminal's text, and what the program wrote.
window.exercicios = {
  screen: () => {
    const lines = [];
    const buffer = terminal.buffer.active;
    for (let i = 0; i < buffer.length; ++i)
      lines.push(buffer.getLine(i).translateToString(true));
    return lines.join('\n').replace(/\n+$/, '');
  },
  output: () => new TextDecoder().decode(new Uint8Array(output)),
  running: () => console_.running,
  waiting: () => console_.waiting !== null,
};
