// Runs a WASI (preview 1) program under Node.js, with this process's
// standard input, output and error, no arguments, no environment and no
// folders; ends with the program's exit status.
//
//     node --no-warnings tests/wasi_run.mjs PROGRAM.wasm
//     node --no-warnings tests/wasi_run.mjs --imports PROGRAM.wasm
//
// With --imports it only lists what the program imports, a line each, as
// "module name".
import { fstatSync, openSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { argv, exit } from 'node:process';
import { WASI } from 'node:wasi';

// Node.js makes its own standard input and output pipes non-blocking, and
// its WASI then answers a read that must wait with EAGAIN, which ends the
// program's input. A pipe or terminal opened afresh is an open file of its
// own, and blocks.
function blocking(fd, path, flags) {
  try {
    const stat = fstatSync(fd);
    if (stat.isFIFO() || stat.isCharacterDevice())
      return openSync(path, flags);
  } catch {
    // closed, or a socket, which cannot be opened afresh: as it is
  }
  return fd;
}

const listImports = argv[2] === '--imports';
const path = argv[listImports ? 3 : 2];
if (!path) {
  console.error('usage: wasi_run.mjs [--imports] PROGRAM.wasm');
  exit(2);
}
const module = await WebAssembly.compile(await readFile(path));
if (listImports) {
  for (const { module: from, name } of WebAssembly.Module.imports(module))
    console.log(`${from} ${name}`);
  exit(0);
}
const wasi = new WASI({
  version: 'preview1',
  args: [path, ...argv.slice(3)],
  env: {},
  stdin: blocking(0, '/dev/stdin', 'r'),
  stdout: blocking(1, '/dev/stdout', 'w'),
  stderr: 2,
  returnOnExit: true,
});
// Node.js 18 (Debian 12's) has no getImportObject(); its wasiImport is the same.
const imports = wasi.getImportObject
  ? wasi.getImportObject()
  : { wasi_snapshot_preview1: wasi.wasiImport };
const instance = await WebAssembly.instantiate(module, imports);
exit(wasi.start(instance));
