// Makes the site, a folder any static host can serve and any browser can
// open as a file:
//
//   node bundle.mjs OUT_DIR SITE.json
//
// SITE.json (made by CMakeLists.txt) says where the pieces are:
//   source      the source tree: each program's own file is
//               FOLDER/NAME.cpp there, as the build compiles it, and the
//               frame's header frame/console.h
//   web         this folder: index.html, style.css, steps.css, sw.js,
//               manifest.webmanifest, icon.svg, and the page's modules
//   modules     the page's ES modules, in the order they import each other;
//               before them, frame.js, made here of the frame's numbers the
//               page keeps too (FRAME_NUMBERS)
//   programs    programs.json: the programs ({ count: { pt }, programs:
//               [{ name, folder, pt: { what } }] })
//   downloads   downloads.json: which file is for which computer
//               ([{ file, pt }])
//   wasm        the folder of each program's NAME.wasm, made able to wait
//               (wasm-opt --asyncify), and of its step build for "Passo a
//               passo", NAME.steps.wasm with NAME.steps.json (steps.mjs)
//   steps       the modules of "Passo a passo", in the order they import
//               each other
//
// and it writes:
//   index.html  the page, with its style sheet and its two scripts in it
//               (one request: a slow link pays for each): the short one
//               that asks for the program the address names, and the
//               page's own, without the comments on lines of their own;
//               the list of programs in its own HTML (shown before any
//               script runs), and the site's data: each program's files
//               and the site's version
//   programs/NAME-HASH.wasm   a program, named after its bytes, fetched over
//               http(s) (a host may send it compressed)
//   programs/NAME-HASH.js     the same as a classic script that hands its
//               bytes to the page, exercicios.program(NAME, 'base64'): a
//               page opened as a file may load scripts but fetch nothing
//   sources.js  the sources as a classic script that hands them to the
//               page, exercicios.sources({ KEY: { file, text } })
//   steps.js    the modules of "Passo a passo" as a classic script that
//               hands their exports to the page, exercicios.stepper({...}),
//               and steps.css, its style sheet
//   programs/NAME-HASH.steps.js   a program's step build and its
//               description, exercicios.steps(NAME, META, 'base64'): the
//               three scripts are loaded only when asked for
//   sw.js       the service worker, with the version and the site's files
//   manifest.webmanifest, icon.svg, LICENSE.txt
//
// A page opened as a file, and a host that sends no JavaScript media type,
// run no module scripts: the modules become one classic script, each in a
// function of its own, its exports handed to the modules after it by name.
// Only the module syntax the page uses is taken: `import { a, b } from
// '...';` on a line of its own, `export` before a class, function or
// const, and `export { x as y };`. Anything else stops the build.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { argv, exit } from 'node:process';

function fail(message) {
  console.error(`bundle.mjs: ${message}`);
  exit(1);
}

// One module as a function whose result is its exports; the names it
// imports must be exported by a module before it.
function asFunction(path, code, known) {
  const exported = []; // [local name, exported name]
  code = code.replace(/^import\s*\{([^}]*)\}\s*from\s*(['"])[^'"]*\2;?[ \t]*$/gm, (_, names) => {
    for (const name of names.split(',').map((n) => n.trim()).filter(Boolean)) {
      if (!known.has(name))
        fail(`${path} imports ${name}, which no module before it exports`);
    }
    return '';
  });
  code = code.replace(/^export\s+(class|function|const|let|async\s+function)\s+([A-Za-z_$][\w$]*)/gm,
    (_, kind, name) => {
      exported.push([name, name]);
      return `${kind} ${name}`;
    });
  code = code.replace(/\bexport\s*\{([^}]*)\}\s*;?/g, (_, list) => {
    for (const item of list.split(',').map((n) => n.trim()).filter(Boolean)) {
      const [local, as = local] = item.split(/\s+as\s+/);
      exported.push([local, as]);
    }
    return '';
  });
  if (/(^|[;}])\s*(import|export)\s*[{*]|^\s*(import|export)\s/m.test(code))
    fail(`${path} has module syntax that this bundler does not take`);
  for (const [, as] of exported)
    known.add(as);
  const names = exported.map(([, as]) => as).join(', ');
  const result = exported.map(([local, as]) => `${as}: ${local}`).join(', ');
  return `// ---- ${path.split('/').pop()}\n` +
    (names ? `const { ${names} } = ` : '') +
    `(() => {\n${code.trim()}\n${names ? `return { ${result} };\n` : ''}})();\n`;
}

const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
  .replace(/"/g, '&quot;');
const hash = (...parts) => {
  const h = createHash('sha256');
  for (const part of parts)
    h.update(part);
  return h.digest('hex').slice(0, 12);
};

// Puts text in place of the comment `<!-- NAME: ... -->` on a line of its own.
function fill(page, name, text) {
  const at = new RegExp(`^<!-- ${name}: .*-->$`, 'm');
  if (!at.test(page))
    fail(`the page has no place for ${name}`);
  return page.replace(at, () => text);
}

const [, , out, siteJson] = argv;
if (!out || !siteJson)
  fail('usage: node bundle.mjs OUT_DIR SITE.json');
const site = JSON.parse(readFileSync(siteJson, 'utf8'));
const fromWeb = (file) => join(site.web, file);
const { count, programs: list } = JSON.parse(readFileSync(site.programs, 'utf8'));
const downloads = JSON.parse(readFileSync(site.downloads, 'utf8'));

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'programs'), { recursive: true });

// The programs, each named after its bytes, in both forms.
const programs = list.map(({ name, pt }) => {
  if (!/^[a-z]+$/.test(name))
    fail(`a program's name is lower-case letters: ${name}`);
  const bytes = readFileSync(join(site.wasm, `${name}.wasm`));
  const file = `${name}-${hash(bytes)}`;
  writeFileSync(join(out, 'programs', `${file}.wasm`), bytes);
  writeFileSync(join(out, 'programs', `${file}.js`),
    `exercicios.program('${name}', '${bytes.toString('base64')}');\n`);
  const stepBytes = readFileSync(join(site.wasm, `${name}.steps.wasm`));
  const meta = readFileSync(join(site.wasm, `${name}.steps.json`), 'utf8').trim();
  const steps = `${name}-${hash(stepBytes, meta)}.steps`;
  writeFileSync(join(out, 'programs', `${steps}.js`),
    `exercicios.steps('${name}', ${meta}, '${stepBytes.toString('base64')}');\n`);
  return { name, what: pt.what, file, steps };
});

// Each program's source and the frame's header, for "Ver o código".
const sources = [...list.map(({ name, folder }) => ({ key: name, file: `${folder}/${name}.cpp` })),
  { key: 'frame', file: 'frame/console.h' }];

// The page's one script, and the site's version: what every file of it is
// made from.
// The comments that stand on lines of their own are left out: they are
// for the reader of the source, and a slow link pays for every byte.
// The frame's numbers the page keeps too, as the module frame.js that the
// page's modules import them from: one place for each, the frame's source.
const FRAME_NUMBERS = { 'frame/quiet_keyboard.h': ['quiet_ms', 'quiet_longest_ms'],
  'frame/pause_wasi.cpp': ['pause_read'] };
const frameModule = Object.entries(FRAME_NUMBERS).flatMap(([file, names]) => {
  const text = readFileSync(join(site.source, file), 'utf8');
  return names.map((name) => {
    const found = text.match(new RegExp(`constexpr [\\w:]+ ${name} = (\\d+);`));
    if (!found)
      fail(`${file} has no constexpr ${name} = NUMBER;`);
    return `export const ${name} = ${found[1]};\n`;
  });
}).join('');
const uncommented = (code) => code.split('\n').filter((line) => !/^\s*\/\//.test(line)).join('\n');
const moduleText = (module) => (module === 'frame.js' ? frameModule : readFileSync(fromWeb(module), 'utf8'));
const classic = (modules, known, last = () => '') => `'use strict';\n(() => {\n${modules.map((module) =>
  uncommented(asFunction(module, moduleText(module), known))).join('\n')}${last()}})();\n`;
const script = classic(['frame.js', ...site.modules], new Set());
if (/<\/script/i.test(script))
  fail('the script holds "</script", which would end it inside the page');
// "Passo a passo", handing what its last module exports to the page.
const stepKnown = new Set();
const stepScript = classic(site.steps, stepKnown,
  () => `exercicios.stepper({ ${[...stepKnown].join(', ')} });\n`);
const template = readFileSync(fromWeb('index.html'), 'utf8');
const style = readFileSync(fromWeb('style.css'), 'utf8');
const version = hash(template, style, script, stepScript, JSON.stringify(programs), JSON.stringify(downloads),
  ...['sw.js', 'manifest.webmanifest', 'icon.svg', 'steps.css'].map((file) => readFileSync(fromWeb(file))),
  ...sources.map(({ file }) => readFileSync(join(site.source, file))));

let page = template;
const data = JSON.stringify({ version, programs }).replace(/</g, '\\u003c');
page = fill(page, 'site', `<script type="application/json" id="site">${data}</script>`);
page = fill(page, 'programs', programs.map(({ name, what }) =>
  `      <li><a href="#${name}">${name}</a> — ${escapeHtml(what)}</li>`).join('\n'));
page = fill(page, 'downloads', downloads.map(({ file, pt }) =>
  `        <li><code>${escapeHtml(file)}</code>: ${escapeHtml(pt)}</li>`).join('\n'));
// How many programs there are, in words, as a sentence begins.
const Count = count.pt[0].toUpperCase() + count.pt.slice(1);
page = page.replaceAll('@COUNT@', Count);
if (/@[A-Z_]+@/.test(page))
  fail(`index.html has a place to fill that this bundler does not know: ${page.match(/@[A-Z_]+@/)[0]}`);
// The page's icon is in the page itself, and asks for nothing: the worker
// fetches icon.svg once, for the manifest.
const icon = `data:image/svg+xml;base64,${readFileSync(fromWeb('icon.svg')).toString('base64')}`;
if (!page.includes('<link rel="icon" href="icon.svg"'))
  fail('index.html has no icon to put in it');
page = page.replace('<link rel="icon" href="icon.svg"', () => `<link rel="icon" href="${icon}"`);
if (!page.includes('<link rel="stylesheet" href="style.css">') ||
    !page.includes('<script src="exercicios.js"></script>'))
  fail('index.html does not link style.css and exercicios.js');
page = page.replace('<link rel="stylesheet" href="style.css">', () => `<style>\n${style.trim()}\n</style>`);
page = page.replace('<script src="exercicios.js"></script>', () => `<script>\n${script}</script>`);
writeFileSync(join(out, 'index.html'), page);

// Each program's source and the frame's header, for "Ver o código": one
// script, loaded when the code is first asked for.
writeFileSync(join(out, 'sources.js'), `exercicios.sources(${JSON.stringify(Object.fromEntries(
  sources.map(({ key, file }) => [key, { file, text: readFileSync(join(site.source, file), 'utf8') }])))});\n`);

writeFileSync(join(out, 'steps.js'), stepScript);
writeFileSync(join(out, 'steps.css'), readFileSync(fromWeb('steps.css')));

const files = ['index.html', 'manifest.webmanifest', 'icon.svg', 'sources.js', 'steps.js', 'steps.css',
  ...programs.map(({ file }) => `programs/${file}.wasm`),
  ...programs.map(({ steps }) => `programs/${steps}.js`)];
writeFileSync(join(out, 'sw.js'), readFileSync(fromWeb('sw.js'), 'utf8')
  .replace('@VERSION@', version).replace('@FILES@', JSON.stringify(files)));
writeFileSync(join(out, 'manifest.webmanifest'),
  readFileSync(fromWeb('manifest.webmanifest'), 'utf8').replaceAll('@COUNT@', Count));
writeFileSync(join(out, 'icon.svg'), readFileSync(fromWeb('icon.svg')));
writeFileSync(join(out, 'LICENSE.txt'), readFileSync(join(site.source, 'LICENSE')));
