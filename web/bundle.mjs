// Makes the site's scripts. The page is written as ES modules, but a page
// opened as a file (file://) and a host that sends no JavaScript media
// type both refuse module scripts, while they run classic ones; and a page
// opened as a file may not fetch its programs, while it may load scripts.
// So the site holds classic scripts only:
//
//   node bundle.mjs scripts OUT.js MODULE.mjs...
//       the modules as one classic script, in the order given: each in a
//       function of its own, its exports handed to the modules after it by
//       name. Only the module syntax the page's modules and the terminal
//       widget use is taken: `import { a, b } from '...';` on a line of
//       its own, `export` before a class, function or const, and
//       `export { x as y };`. Anything else stops the build.
//   node bundle.mjs program NAME IN.wasm OUT.js
//       a program as a classic script that hands its bytes to the page:
//       exercicios.program(NAME, 'base64 text').
//   node bundle.mjs page OUT.html IN.html STYLE.css...
//       the page with its style sheets in it: each
//       <link rel="stylesheet" href="...NAME.css"> becomes a <style> element
//       holding the STYLE.css of that name. A host that sends style sheets
//       under another media type than text/css has them refused.
import { readFileSync, writeFileSync } from 'node:fs';
import { argv, exit } from 'node:process';

function fail(message) {
  console.error(`bundle.mjs: ${message}`);
  exit(1);
}

// One module as a function whose result is its exports; the names it
// imports must be exported by a module before it.
function asFunction(path, code, known) {
  const exported = []; // [local name, exported name]
  code = code.replace(/^\/\/# sourceMappingURL=.*$/gm, '');
  code = code.replace(/^import\s*\{([^}]*)\}\s*from\s*(['"])[^'"]*\2;?[ \t]*$/gm, (_, names) => {
    for (const name of names.split(',').map((n) => n.trim()).filter(Boolean)) {
      if (!known.has(name))
        fail(`${path} imports ${name}, which no module before it exports`);
    }
    return '';
  });
  code = code.replace(/^export\s+(class|function|const|let)\s+([A-Za-z_$][\w$]*)/gm, (_, kind, name) => {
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

const [, , what, ...rest] = argv;
if (what === 'scripts' && rest.length >= 2) {
  const [out, ...modules] = rest;
  const known = new Set();
  const parts = modules.map((path) => asFunction(path, readFileSync(path, 'utf8'), known));
  writeFileSync(out, `'use strict';\n(() => {\n${parts.join('\n')}})();\n`);
} else if (what === 'program' && rest.length === 3) {
  const [name, wasm, out] = rest;
  if (!/^[a-z]+$/.test(name))
    fail(`a program's name is lower-case letters: ${name}`);
  const bytes = readFileSync(wasm).toString('base64');
  writeFileSync(out, `exercicios.program('${name}', '${bytes}');\n`);
} else if (what === 'page' && rest.length >= 2) {
  const [out, page, ...styles] = rest;
  const byName = new Map(styles.map((path) => [path.split('/').pop(), path]));
  const html = readFileSync(page, 'utf8').replace(/^<link rel="stylesheet" href="([^"]*)">$/gm, (_, href) => {
    const path = byName.get(href.split('/').pop());
    if (!path)
      fail(`${page} links ${href}, which is not given`);
    byName.delete(href.split('/').pop());
    return `<style>\n${readFileSync(path, 'utf8').trim()}\n</style>`;
  });
  if (byName.size > 0)
    fail(`${page} does not link ${[...byName.keys()].join(', ')}`);
  writeFileSync(out, html);
} else {
  fail('usage: node bundle.mjs scripts OUT.js MODULE.mjs... | program NAME IN.wasm OUT.js |' +
    ' page OUT.html IN.html STYLE.css...');
}
