// Runs a program and its step build ("Passo a passo") under Node.js
// through the page's own WASI and desk check (web/wasi.js, web/desk.js),
// on each input of a list, and says what each wrote and every step made:
//
//     node tests/steps_run.mjs PROGRAM.wasm STEPS.wasm STEPS.json < INPUTS.json
//
// INPUTS.json is a list of inputs (text, each character a byte); the
// answer is a list, for each input, of { program, steps: { out, status },
// made: [step...] } (desk.js has what a step is), the texts with each
// byte a character.
import { readFileSync } from 'node:fs';
import { argv, exit, stdin } from 'node:process';
import { runProgram } from '../web/wasi.js';
import { DeskCheck } from '../web/desk.js';

const [, , programPath, stepsPath, metaPath] = argv;
if (!metaPath) {
  console.error('usage: steps_run.mjs PROGRAM.wasm STEPS.wasm STEPS.json < INPUTS.json');
  exit(2);
}
const program = await WebAssembly.compile(readFileSync(programPath));
const stepBuild = await WebAssembly.compile(readFileSync(stepsPath));
const meta = JSON.parse(readFileSync(metaPath, 'utf8'));
const chunks = [];
for await (const chunk of stdin)
  chunks.push(chunk);
const inputs = JSON.parse(Buffer.concat(chunks).toString('utf8'));

const latin1 = (bytes) => Buffer.from(bytes).toString('latin1');

async function run(module, input, desk) {
  let left = Buffer.from(input, 'latin1');
  let out = '';
  const io = {
    write: (fd, bytes) => {
      if (fd === 1) {
        out += latin1(bytes);
        desk?.output(latin1(bytes));
      }
    },
    read: (room) => {
      const given = left.subarray(0, room);
      left = left.subarray(given.length);
      return new Uint8Array(given);
    },
    readable: () => Promise.resolve(),
  };
  const steps = desk && { hooks: (memory) => desk.hooks(memory), line: (line, frame) => {
    desk.reached(line, frame);
    return null;
  } };
  const status = await runProgram(module, 'program', io, steps);
  if (desk)
    desk.reached(null, null);
  return { out, status };
}

const answers = [];
for (const input of inputs) {
  const desk = new DeskCheck(meta);
  const plain = await run(program, input, null);
  const stepped = await run(stepBuild, input, desk);
  answers.push({ program: plain, steps: stepped, made: desk.steps, rows: desk.rows() });
}
console.log(JSON.stringify(answers));
