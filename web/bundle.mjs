// Makes the site, a folder any static host can serve and any browser can
// open as a file:
//
//   node bundle.mjs OUT_DIR SITE.json
//
// SITE.json (made by CMakeLists.txt) names the pieces:
//   page, style, sw, manifest, icon, license   the page and the site's files
//   modules     the page's ES modules, in the order they import each other
//   programs    [{ name, what, wasm }]: each program, what it does, and its
//               WebAssembly made able to wait (wasm-opt --asyncify)
//   downloads   [{ system, files: [{ name, pt }] }]: which package is for
//               which computer, for the page's list of them
//   sources     [{ key, file, path }]: each program's source (key: its
//               name) and the frame's header (key: frame), shown as
//               `file` and read from `path`
//
// and it writes:
//   index.html  the page, with its style sheet and its script in it (one
//               request: a slow link pays for each; the script without
//               the comments on lines of their own), the list of programs
//               in its own HTML (shown before any script runs), and the
//               site's data: each program's file and the site's version
//   programs/NAME-HASH.wasm   a program, named after its bytes, fetched over
//               http(s) (a host may send it compressed)
//   programs/NAME-HASH.js     the same as a classic script that hands its
//               bytes to the page, exercicios.program(NAME, 'base64'): a
//               page opened as a file may load scripts but fetch nothing
//   sources.js  the sources as a classic script that hands them to the
//               page, exercicios.sources({ KEY: { file, text } })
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

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'programs'), { recursive: true });

// The programs, each named after its bytes, in both forms.
const programs = site.programs.map(({ name, what, wasm }) => {
  if (!/^[a-z]+$/.test(name))
    fail(`a program's name is lower-case letters: ${name}`);
  const bytes = readFileSync(wasm);
  const file = `${name}-${hash(bytes)}`;
  writeFileSync(join(out, 'programs', `${file}.wasm`), bytes);
  writeFileSync(join(out, 'programs', `${file}.js`),
    `exercicios.program('${name}', '${bytes.toString('base64')}');\n`);
  return { name, what, file };
});

// The page's one script, and the site's version: what every file of it is
// made from.
// The comments that stand on lines of their own are left out: they are
// for the reader of the source, and a slow link pays for every byte.
const known = new Set();
const uncommented = (code) => code.split('\n').filter((line) => !/^\s*\/\//.test(line)).join('\n');
const script = `'use strict';\n(() => {\n${site.modules.map((path) =>
  uncommented(asFunction(path, readFileSync(path, 'utf8'), known))).join('\n')}})();\n`;
if (/<\/script/i.test(script))
  fail('the script holds "</script", which would end it inside the page');
const template = readFileSync(site.page, 'utf8');
const style = readFileSync(site.style, 'utf8');
const version = hash(template, style, script, JSON.stringify(programs), JSON.stringify(site.downloads),
  ...[site.sw, site.manifest, site.icon, ...site.sources.map(({ path }) => path)]
    .map((path) => readFileSync(path)));

let page = template;
const data = JSON.stringify({ version, programs }).replace(/</g, '\\u003c');
page = fill(page, 'site', `<script type="application/json" id="site">${data}</script>`);
page = fill(page, 'programs', programs.map(({ name, what }) =>
  `      <li><a href="#${name}">${name}</a> — ${escapeHtml(what)}</li>`).join('\n'));
const downloads = site.downloads.map(({ files }) => files.map(({ name, pt }) =>
  `      <li><code>${escapeHtml(name)}</code>: ${escapeHtml(pt)}</li>`).join('\n')).join('\n');
page = fill(page, 'downloads', `    <details id="downloads">
      <summary>Para usar sem o navegador: qual arquivo baixar</summary>
      <ul>
${downloads}
      <li>Mac, tablet, celular ou um computador onde nada pode ser instalado: esta página,
      que também abre do arquivo <code>index.html</code> do <code>.zip</code> do site.</li>
      </ul>
    </details>`);
if (!page.includes('<link rel="stylesheet" href="style.css">') ||
    !page.includes('<script src="exercicios.js"></script>'))
  fail(`${site.page} does not link style.css and exercicios.js`);
page = page.replace('<link rel="stylesheet" href="style.css">', () => `<style>\n${style.trim()}\n</style>`);
page = page.replace('<script src="exercicios.js"></script>', () => `<script>\n${script}</script>`);
writeFileSync(join(out, 'index.html'), page);

// Each program's source and the frame's header, for "Ver o código": one
// script, loaded when the code is first asked for.
const sources = Object.fromEntries(site.sources.map(({ key, file, path }) =>
  [key, { file, text: readFileSync(path, 'utf8') }]));
writeFileSync(join(out, 'sources.js'), `exercicios.sources(${JSON.stringify(sources)});\n`);

const files = ['index.html', 'manifest.webmanifest', 'icon.svg', 'sources.js',
  ...programs.map(({ file }) => `programs/${file}.wasm`)];
writeFileSync(join(out, 'sw.js'), readFileSync(site.sw, 'utf8')
  .replace('@VERSION@', version).replace('@FILES@', JSON.stringify(files)));
writeFileSync(join(out, 'manifest.webmanifest'), readFileSync(site.manifest));
writeFileSync(join(out, 'icon.svg'), readFileSync(site.icon));
writeFileSync(join(out, 'LICENSE.txt'), readFileSync(site.license));
