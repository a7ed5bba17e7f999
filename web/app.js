// The page: the list of the programs, and the one chosen running in the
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

// What the page offers the scripts it loads: each program's, as a page
// opened as a file loads them, and the sources'.
const exercicios = window.exercicios || {};
window.exercicios = exercicios;

const terminal = new Console(byId('console'), byId('screen'), byId('end'), byId('line'));
// At the pause the status says what ends it: a key, or on a touch screen
// a tap on the console.
terminal.onWaits = (what) => {
  if (what === 'quiet' || what === 'key')
    status.textContent = touchOnly.matches ? 'Toque no console para continuar.' :
      'Tecle qualquer tecla no console (ou toque nele) para continuar.';
};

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

// A classic script of the site, which hands what it holds to the page:
// arrived(take) leaves take where the script's call finds it. Rejected
// once the script has run if it handed over nothing (a portal's page in
// its place, say), or when it could not be fetched.
function script(src, arrived) {
  return new Promise((resolve, reject) => {
    const element = document.createElement('script');
    element.src = src;
    arrived(resolve);
    element.onload = () => reject(new Error(`${src} held nothing for the page`));
    element.onerror = () => reject(new Error(`${src} could not be fetched`));
    element.addEventListener('load', () => element.remove());
    element.addEventListener('error', () => element.remove());
    document.head.append(element);
  });
}

function scriptBytes(name, file) {
  return script(`programs/${file}.js`, (take) => arriving.set(name, take));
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
let stepper = null; // the Stepper of the run shown, when it steps ("Passo a passo")
let stepped = false; // whether the run shown was asked to step (its build may not have come)

// What the program chosen is doing, shown on #run as data-state: loading,
// running, ended, or failed (it could not be loaded).
const state = (now) => { run.dataset.state = now; };

// stepping: run the program's step build, one line at a time ("Passo a
// passo", below).
async function start(name, stepping = false) {
  const program = programs.find((p) => p.name === name);
  if (!program)
    return showList();
  current = name;
  stepper?.leave();
  stepper = null;
  stepped = stepping;
  byId('step-mode').hidden = stepping;
  choose.hidden = true;
  run.hidden = false;
  after.hidden = true;
  byId('run-title').textContent = program.name;
  byId('run-what').textContent = program.what;
  status.textContent = 'O programa está rodando. Digite no console e tecle Enter.';
  if (!code.hidden)
    showCurrentSource();
  state('loading');
  terminal.begin(); // what is typed before the program arrives is kept for it
  terminal.focus();
  const thisRun = ++runs;
  let module;
  let steps = null;
  try {
    if (stepping) {
      const [{ Stepper }, build] = await Promise.all([loadStepper(), loadSteps(name), showCurrentSource()]);
      module = build.module;
      if (thisRun === runs)
        stepper = new Stepper(build.meta, stepPage);
      steps = stepper?.steps();
      stepPage.atLine();
    } else {
      module = await load(name);
    }
  } catch {
    const newer = await newVersion();
    if (thisRun !== runs)
      return;
    terminal.stop();
    state('failed');
    if (newer) {
      // This page's programs are gone from the host: it has a new version.
      status.textContent = 'Há uma nova versão desta página. Carregue-a para rodar o programa.';
      again.textContent = 'Carregar a nova versão';
    } else {
      status.textContent = `Não foi possível carregar o programa ${name}. Verifique a conexão ` +
        'com a internet e tente de novo.';
      again.textContent = 'Tentar de novo';
    }
    reloadNeeded = newer;
    after.hidden = false;
    inView(byId('outcome'));
    // Once more after the next layout: a load that failed at once follows
    // the console's taking the focus, and WebKit brings a focused field
    // into view only then.
    requestAnimationFrame(() => requestAnimationFrame(() => inView(byId('outcome'))));
    return;
  }
  if (thisRun !== runs)
    return;
  state('running');
  const io = terminal.io();
  const desk = stepper;
  const decoder = new TextDecoder();
  const exitStatus = await runProgram(module, name, {
    ...io,
    write: (fd, bytes) => {
      if (thisRun !== runs)
        return;
      io.write(fd, bytes);
      if (fd === 1)
        desk?.output(decoder.decode(bytes, { stream: true }));
    },
    readable: () => {
      if (desk && thisRun === runs)
        stepPage.reading();
      return io.readable();
    },
  }, steps);
  if (thisRun !== runs)
    return;
  desk?.end();
  state('ended');
  terminal.stop();
  // The focus stays in the console, so that a second Enter or a key held
  // down at the pause reaches no button; Tab goes on to them.
  status.textContent = `O programa terminou (status ${exitStatus}).` +
    (touchOnly.matches ? '' : ' Tecle Tab para ir aos botões.');
  again.textContent = 'Executar de novo';
  after.hidden = false;
  inView(byId('outcome'));
  offline();
}

// Whether the host has a version of the page other than this one (over
// http(s), asked of the network past any cache): a tab left open across a
// new version asks for programs the host no longer has.
let reloadNeeded = false;
async function newVersion() {
  if (!overHttp)
    return false;
  try {
    const answer = await fetch(location.pathname, { cache: 'no-store' });
    if (!answer.ok)
      return false;
    const page = new DOMParser().parseFromString(await answer.text(), 'text/html');
    const site = page.getElementById('site');
    return site !== null && JSON.parse(site.textContent).version !== version;
  } catch {
    return false;
  }
}

// A screen that only takes touches (a phone, a tablet): no key to tell of.
const touchOnly = matchMedia('(hover: none) and (pointer: coarse)');

// Brings element into view, whole where it fits, above a phone's keyboard
// too: the visual viewport is what a keyboard leaves of the window.
function inView(element) {
  element.scrollIntoView({ block: 'nearest' });
  const seen = window.visualViewport;
  if (!seen)
    return;
  const box = element.getBoundingClientRect();
  const below = box.bottom - (seen.offsetTop + seen.height);
  if (below > 0)
    window.scrollBy(0, Math.min(below, box.top - seen.offsetTop));
}

function showList() {
  const left = current;
  current = null;
  runs += 1;
  delete run.dataset.state;
  terminal.stop();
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

again.addEventListener('click', () => {
  if (reloadNeeded)
    location.reload();
  else
    start(current, stepped);
});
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
  else
    stepper?.toEnd(); // no line to wait at that is not shown
});
const showFrame = byId('show-frame');
showFrame.addEventListener('pointerdown', (event) => event.preventDefault());
showFrame.addEventListener('click', (event) => {
  event.preventDefault();
  const frame = byId('code-frame');
  frame.hidden = !frame.hidden;
  showFrame.setAttribute('aria-expanded', String(!frame.hidden));
});

// ---- Passo a passo -------------------------------------------------------

// The program's step build (web/steps.mjs) runs one line at a time beside
// its source, with the desk check of its variables (stepper.js, desk.js).
// Both come as scripts the first time they are asked for, over http(s) as
// from a page opened as a file; one that could not be fetched is fetched
// again when tried again.
let stepperCode = null;
const stepBuilds = new Map(); // name: the promise of { meta, module }
const stepsArriving = new Map();
exercicios.steps = (name, meta, base64) => {
  const take = stepsArriving.get(name);
  stepsArriving.delete(name);
  if (take)
    take({ meta, bytes: Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)) });
};

function loadStepper() {
  if (!stepperCode) {
    stepperCode = script('steps.js', (take) => { exercicios.stepper = take; });
    stepperCode.catch(() => { stepperCode = null; });
  }
  return stepperCode;
}

function loadSteps(name) {
  if (!stepBuilds.has(name)) {
    const { steps } = programs.find((p) => p.name === name);
    const build = script(`programs/${steps}.js`, (take) => stepsArriving.set(name, take))
      .then(async ({ meta, bytes }) => ({ meta, module: await WebAssembly.compile(bytes) }));
    build.catch(() => {
      stepsArriving.delete(name);
      stepBuilds.delete(name);
    });
    stepBuilds.set(name, build);
  }
  return stepBuilds.get(name);
}

// What the stepper is given of the page (stepper.js has what each is).
const stepPage = {
  source: byId('code-main'),
  // The program waits for what is typed: the console takes the focus
  // (a phone opens its keyboard there).
  reading: () => {
    status.textContent = 'O programa espera o que você digitar no console.';
    terminal.focus();
  },
  atLine: () => {
    status.textContent = 'Passo a passo: "Próximo passo" roda a linha marcada.';
  },
  again: () => start(current, true),
};

byId('step-mode').addEventListener('click', () => start(current, true));

// A tap on the code leaves the focus in the console while it takes typing:
// a phone keeps its keyboard open there, and the next text typed reaches
// the console's line. A mouse still selects the code's text (what a
// keyboard types then goes to the console, below).
code.addEventListener('pointerdown', (event) => {
  if (event.pointerType !== 'mouse' && terminal.accepting && document.activeElement === byId('line'))
    event.preventDefault();
});

// ---- Typing where nothing takes it ----------------------------------------

// A key that types, pressed where nothing takes typing (the code, the page
// after a click beside the console), goes to the console while it takes
// typing, the focus with it: nothing typed is lost. The code's own keys
// (arrows, Page Down, Ctrl+C to copy what is selected) stay the code's.
document.addEventListener('keydown', (event) => {
  const at = document.activeElement;
  if (!terminal.accepting || event.defaultPrevented || event.ctrlKey || event.metaKey ||
      event.altKey || !(at === null || at === document.body || code.contains(at)))
    return;
  if (event.key.length === 1 || event.key === 'Enter' || event.key === 'Backspace')
    terminal.focus(); // the key's input follows the focus into the line
}, true);

// ---- Offline, and installed as an app -----------------------------------

// Over http(s), once the page has settled: the manifest that lets it be
// installed, and the service worker that keeps the whole site (the list
// and every program) for when the network is gone. Not before: on a slow
// link the first program comes first.
// The manifest comes once the worker serves the page, so that its icon
// comes from the worker's cache: every file is fetched once.
let offlineAsked = false;
function offline() {
  if (offlineAsked || !overHttp || !('serviceWorker' in navigator))
    return;
  offlineAsked = true;
  const worker = navigator.serviceWorker;
  const manifest = () => {
    const link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'manifest.webmanifest';
    document.head.append(link);
  };
  worker.register('sw.js').then(() => worker.ready).then(() => {
    if (worker.controller)
      manifest();
    else
      worker.addEventListener('controllerchange', manifest, { once: true });
  }).catch(() => {});
}
addEventListener('load', () => setTimeout(offline, current ? 3000 : 500));
