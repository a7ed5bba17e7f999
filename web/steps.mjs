// Makes a program's step build, for the page's "Passo a passo", from the
// program compiled once more with its debug information (-O0 -gdwarf-4):
//
//   node steps.mjs IN.wasm SOURCE_NAME OUT.wasm OUT.json
//
// From the debug information of the function main it takes the lines of
// the program's own file (SOURCE_NAME, the file's name) where a statement
// begins, the variables main declares (their names, types and places in
// its stack frame, in the order declared) and the local that holds the
// frame. In main's code it then places, before each such line's first
// instruction, a call of the page's step.line(line, frame), and after
// each store into a variable's place, step.stored(place): the page reads
// the variables there. Both functions are imports the step build already
// has (frame/steps_page.cpp). The debug information goes: the program is
// not the one it describes any more. OUT.json has what the page needs:
//
//   { "file": SOURCE_NAME, "main": the line main is declared on,
//     "lines": [every line a step may stop at],
//     "variables": [{ "name", "type": "int" | "float", "place" }] }
//
// Only what the compiler writes for such a program is taken: DWARF 4, one
// main, variables of int and float in its frame; anything else stops the
// build with a message.
import { readFileSync, writeFileSync } from 'node:fs';
import { argv, exit } from 'node:process';

function fail(message) {
  console.error(`steps.mjs: ${message}`);
  exit(1);
}

// ---- Reading bytes ----------------------------------------------------------

class Reader {
  constructor(bytes, at = 0, end = bytes.length) {
    this.bytes = bytes;
    this.at = at;
    this.end = end;
  }
  get done() { return this.at >= this.end; }
  u8() {
    if (this.at >= this.end)
      fail('a section ends before its contents');
    return this.bytes[this.at++];
  }
  u16() { return this.u8() | (this.u8() << 8); }
  u32() { return (this.u16() | (this.u16() << 16)) >>> 0; }
  uleb() {
    let value = 0n;
    let shift = 0n;
    for (;;) {
      const b = this.u8();
      value |= BigInt(b & 0x7f) << shift;
      shift += 7n;
      if (!(b & 0x80))
        return Number(value);
    }
  }
  sleb() {
    let value = 0n;
    let shift = 0n;
    let b;
    do {
      b = this.u8();
      value |= BigInt(b & 0x7f) << shift;
      shift += 7n;
    } while (b & 0x80);
    if (b & 0x40)
      value -= 1n << shift;
    return Number(value);
  }
  string() {
    const start = this.at;
    while (this.u8() !== 0)
      ;
    return new TextDecoder().decode(this.bytes.subarray(start, this.at - 1));
  }
  name() {
    const length = this.uleb();
    const text = new TextDecoder().decode(this.bytes.subarray(this.at, this.at + length));
    this.at += length;
    return text;
  }
  skip(n) { this.at += n; }
}

const uleb = (n) => {
  const out = [];
  do {
    let b = n & 0x7f;
    n >>>= 7;
    if (n)
      b |= 0x80;
    out.push(b);
  } while (n);
  return out;
};
const sleb = (n) => {
  const out = [];
  for (;;) {
    const b = n & 0x7f;
    n >>= 7;
    if ((n === 0 && !(b & 0x40)) || (n === -1 && (b & 0x40))) {
      out.push(b);
      return out;
    }
    out.push(b | 0x80);
  }
};

// ---- The module's sections --------------------------------------------------

function sections(bytes) {
  const r = new Reader(bytes, 8);
  if (bytes[0] !== 0 || bytes[1] !== 0x61 || bytes[2] !== 0x73 || bytes[3] !== 0x6d)
    fail('not a WebAssembly module');
  const list = [];
  while (!r.done) {
    const start = r.at;
    const id = r.u8();
    const size = r.uleb();
    const body = r.at;
    const name = id === 0 ? new Reader(bytes, body).name() : null;
    list.push({ id, name, start, body, end: body + size });
    r.at = body + size;
  }
  return list;
}

// The index of each imported function, by "module.name".
function importedFunctions(bytes, section) {
  const r = new Reader(bytes, section.body, section.end);
  const found = new Map();
  let functions = 0;
  for (let n = r.uleb(); n > 0; --n) {
    const module = r.name();
    const name = r.name();
    const kind = r.u8();
    if (kind === 0) {
      r.uleb();
      found.set(`${module}.${name}`, functions++);
    } else if (kind === 1) {
      r.u8();
      limits(r);
    } else if (kind === 2) {
      limits(r);
    } else if (kind === 3) {
      r.u8();
      r.u8();
    } else {
      fail(`an import of kind ${kind}`);
    }
  }
  return found;
}
function limits(r) {
  const flags = r.u8();
  r.uleb();
  if (flags & 1)
    r.uleb();
}

// ---- DWARF 4: main, its variables, its lines -----------------------------------

const TAG = { base_type: 0x24, subprogram: 0x2e, variable: 0x34, lexical_block: 0x0b };
const AT = { name: 0x03, byte_size: 0x0b, low_pc: 0x11, high_pc: 0x12, location: 0x02,
  type: 0x49, encoding: 0x3e, frame_base: 0x40, stmt_list: 0x10, decl_line: 0x3b };

function abbreviations(r) {
  const table = new Map();
  for (;;) {
    const code = r.uleb();
    if (code === 0)
      return table;
    const tag = r.uleb();
    const children = r.u8() !== 0;
    const attributes = [];
    for (;;) {
      const name = r.uleb();
      const form = r.uleb();
      if (name === 0 && form === 0)
        break;
      attributes.push([name, form]);
    }
    table.set(code, { tag, children, attributes });
  }
}

// An attribute's value: a number, a string, or an expression's bytes.
function value(r, form, strings, unit) {
  switch (form) {
  case 0x01: return r.u32(); // addr (wasm32)
  case 0x0b: return r.u8(); // data1
  case 0x05: return r.u16(); // data2
  case 0x06: case 0x17: return r.u32(); // data4, sec_offset
  case 0x07: { const low = r.u32(); return low + r.u32() * 2 ** 32; } // data8
  case 0x0d: return r.sleb(); // sdata
  case 0x0f: return r.uleb(); // udata
  case 0x08: return r.string(); // string
  case 0x0e: return new Reader(strings, r.u32()).string(); // strp
  case 0x11: return unit + r.u8(); // ref1
  case 0x12: return unit + r.u16(); // ref2
  case 0x13: return unit + r.u32(); // ref4
  case 0x15: return unit + r.uleb(); // ref_udata
  case 0x10: return r.u32(); // ref_addr
  case 0x0c: return r.u8(); // flag
  case 0x19: return 1; // flag_present
  case 0x18: case 0x09: { const n = r.uleb(); const b = r.bytes.subarray(r.at, r.at + n); r.skip(n); return b; }
  case 0x0a: { const n = r.u8(); const b = r.bytes.subarray(r.at, r.at + n); r.skip(n); return b; }
  case 0x03: { const n = r.u16(); const b = r.bytes.subarray(r.at, r.at + n); r.skip(n); return b; }
  case 0x04: { const n = r.u32(); const b = r.bytes.subarray(r.at, r.at + n); r.skip(n); return b; }
  case 0x16: return value(r, r.uleb(), strings, unit); // indirect
  default: fail(`a DWARF attribute of form 0x${form.toString(16)}`);
  }
  return undefined;
}

// Every entry of every unit, as { at, tag, attributes, children }.
function entries(info, abbrev, strings) {
  const units = [];
  const r = new Reader(info);
  while (!r.done) {
    const unit = r.at;
    const length = r.u32();
    const end = r.at + length;
    const version = r.u16();
    if (version !== 4)
      fail(`DWARF ${version}: the step build is compiled with -gdwarf-4`);
    const table = abbreviations(new Reader(abbrev, r.u32()));
    r.u8(); // the address size
    const byOffset = new Map();
    const stack = [];
    let root = null;
    while (r.at < end) {
      const at = r.at;
      const code = r.uleb();
      if (code === 0) {
        stack.pop();
        continue;
      }
      const abbreviation = table.get(code);
      if (!abbreviation)
        fail(`a DWARF entry of unknown abbreviation ${code}`);
      const entry = { at, tag: abbreviation.tag, attributes: new Map(), forms: new Map(), children: [] };
      for (const [name, form] of abbreviation.attributes) {
        entry.attributes.set(name, value(r, form, strings, unit));
        entry.forms.set(name, form);
      }
      byOffset.set(at, entry);
      if (stack.length)
        stack[stack.length - 1].children.push(entry);
      else
        root = entry;
      if (abbreviation.children)
        stack.push(entry);
    }
    units.push({ root, byOffset });
    r.at = end;
  }
  return units;
}

// The rows of a unit's line program: { address, file, line, stmt, prologueEnd, end }.
function lineRows(lines, offset) {
  const r = new Reader(lines, offset);
  const length = r.u32();
  const end = r.at + length;
  const version = r.u16();
  if (version !== 4)
    fail(`a line program of DWARF ${version}`);
  const headerLength = r.u32();
  const program = r.at + headerLength;
  const minimumLength = r.u8();
  r.u8(); // operations per instruction: 1 for WebAssembly
  const defaultStmt = r.u8() !== 0;
  const lineBase = (r.u8() << 24) >> 24;
  const lineRange = r.u8();
  const opcodeBase = r.u8();
  const standardLengths = [0];
  for (let i = 1; i < opcodeBase; ++i)
    standardLengths.push(r.u8());
  while (r.string() !== '')
    ;
  const files = [null];
  for (;;) {
    const name = r.string();
    if (name === '')
      break;
    r.uleb();
    r.uleb();
    r.uleb();
    files.push(name);
  }
  r.at = program;
  const rows = [];
  let s;
  const reset = () => { s = { address: 0, file: 1, line: 1, stmt: defaultStmt, prologueEnd: false }; };
  const row = (endSequence) => {
    rows.push({ ...s, file: files[s.file], end: endSequence });
    s.prologueEnd = false;
  };
  reset();
  while (r.at < end) {
    const op = r.u8();
    if (op >= opcodeBase) {
      const adjusted = op - opcodeBase;
      s.address += Math.floor(adjusted / lineRange) * minimumLength;
      s.line += lineBase + (adjusted % lineRange);
      row(false);
    } else if (op === 0) {
      const n = r.uleb();
      const next = r.at + n;
      const extended = r.u8();
      if (extended === 1) {
        row(true);
        reset();
      } else if (extended === 2) {
        s.address = r.u32();
      }
      r.at = next;
    } else if (op === 1) {
      row(false);
    } else if (op === 2) {
      s.address += r.uleb() * minimumLength;
    } else if (op === 3) {
      s.line += r.sleb();
    } else if (op === 4) {
      s.file = r.uleb();
    } else if (op === 6) {
      s.stmt = !s.stmt;
    } else if (op === 8) {
      s.address += Math.floor((255 - opcodeBase) / lineRange) * minimumLength;
    } else if (op === 9) {
      s.address += r.u16();
    } else if (op === 10) {
      s.prologueEnd = true;
    } else {
      for (let i = 0; i < standardLengths[op]; ++i)
        r.uleb();
    }
  }
  return rows;
}

function describeMain(bytes, list) {
  const custom = (name) => {
    const s = list.find((x) => x.id === 0 && x.name === name);
    if (!s)
      fail(`no ${name}: the step build is compiled with -g`);
    const r = new Reader(bytes, s.body);
    r.name();
    return bytes.subarray(r.at, s.end);
  };
  const info = custom('.debug_info');
  const strings = custom('.debug_str');
  const units = entries(info, custom('.debug_abbrev'), strings);
  const lines = custom('.debug_line');
  const mains = [];
  for (const unit of units) {
    for (const entry of unit.root.children) {
      if (entry.tag === TAG.subprogram && entry.attributes.get(AT.name) === 'main' &&
          entry.attributes.has(AT.low_pc))
        mains.push({ unit, entry });
    }
  }
  if (mains.length !== 1)
    fail(`${mains.length} functions main with code`);
  const { unit, entry: main } = mains[0];
  const low = main.attributes.get(AT.low_pc);
  const high = main.attributes.get(AT.high_pc);
  // An address, or (DWARF 4's other form) the size of the code.
  const highPc = main.forms.get(AT.high_pc) === 0x01 ? high : low + high;
  const base = main.attributes.get(AT.frame_base);
  // DW_OP_WASM_location 0 (a local) N, then DW_OP_stack_value.
  if (!(base instanceof Uint8Array) || base[0] !== 0xed || base[1] !== 0x00)
    fail('main\'s frame is not in a local');
  const frameLocal = new Reader(base, 2).uleb();

  const variables = [];
  const walk = (entry) => {
    for (const child of entry.children) {
      if (child.tag === TAG.lexical_block)
        walk(child);
      if (child.tag !== TAG.variable)
        continue;
      const location = child.attributes.get(AT.location);
      if (!(location instanceof Uint8Array) || location[0] !== 0x91) // DW_OP_fbreg
        fail(`${child.attributes.get(AT.name)} is not in main's frame`);
      const type = unit.byOffset.get(child.attributes.get(AT.type));
      const typeName = type && type.tag === TAG.base_type ? type.attributes.get(AT.name) : null;
      if (typeName !== 'int' && typeName !== 'float')
        fail(`${child.attributes.get(AT.name)} is of a type other than int and float`);
      variables.push({ name: child.attributes.get(AT.name), type: typeName,
        place: new Reader(location, 1).sleb() });
    }
  };
  walk(main);

  const rows = lineRows(lines, unit.root.attributes.get(AT.stmt_list))
    .filter((row) => row.address >= low && row.address < highPc);
  return { low, frameLocal, variables, rows, line: main.attributes.get(AT.decl_line) };
}

// The lines where a step begins: each statement's first row of the
// program's own file, from the end of main's prologue on, where a line
// other than the one before begins.
function stepRows(rows, sourceName) {
  const own = (file) => file && file.split('/').pop() === sourceName;
  const begin = rows.findIndex((row) => row.prologueEnd);
  if (begin < 0)
    fail('main has no end of its prologue');
  const steps = [];
  let last = null;
  for (const row of rows.slice(begin).sort((a, b) => a.address - b.address)) {
    if (row.end || !row.stmt || !own(row.file))
      continue;
    if (row.line !== last)
      steps.push({ address: row.address, line: row.line });
    last = row.line;
  }
  return steps;
}

// ---- main's code ----------------------------------------------------------------

// The function bodies of the code section: { start (of the size), body, end }.
function bodies(bytes, code) {
  const r = new Reader(bytes, code.body, code.end);
  const list = [];
  for (let n = r.uleb(); n > 0; --n) {
    const start = r.at;
    const size = r.uleb();
    list.push({ start, body: r.at, end: r.at + size });
    r.at += size;
  }
  return list;
}

const MEMORY = new Set([...Array(0x3e - 0x28 + 1).keys()].map((i) => 0x28 + i));
const STORES = new Set([0x36, 0x37, 0x38, 0x39, 0x3a, 0x3b, 0x3c, 0x3d, 0x3e]);

// Every instruction of a body from its first: [offset, end, store place or null].
function instructions(bytes, body) {
  const r = new Reader(bytes, body.body, body.end);
  for (let n = r.uleb(); n > 0; --n) {
    r.uleb();
    r.u8();
  }
  const list = [];
  const blockType = () => {
    const b = bytes[r.at];
    if (b === 0x40 || b === 0x7f || b === 0x7e || b === 0x7d || b === 0x7c || b === 0x7b || b === 0x70 || b === 0x6f)
      r.skip(1);
    else
      r.sleb();
  };
  while (!r.done) {
    const at = r.at;
    const op = r.u8();
    let store = null;
    if (op === 0x02 || op === 0x03 || op === 0x04) {
      blockType();
    } else if (op === 0x0c || op === 0x0d || op === 0x10 || (op >= 0x20 && op <= 0x24) ||
               op === 0x3f || op === 0x40 || op === 0x41 || op === 0xd2) {
      if (op === 0x41)
        r.sleb();
      else
        r.uleb();
    } else if (op === 0x0e) {
      for (let n = r.uleb() + 1; n > 0; --n)
        r.uleb();
    } else if (op === 0x11) {
      r.uleb();
      r.uleb();
    } else if (MEMORY.has(op)) {
      r.uleb();
      const place = r.uleb();
      if (STORES.has(op))
        store = place;
    } else if (op === 0x42) {
      r.sleb();
    } else if (op === 0x43) {
      r.skip(4);
    } else if (op === 0x44) {
      r.skip(8);
    } else if (op === 0x1c) {
      for (let n = r.uleb(); n > 0; --n)
        r.u8();
    } else if (op === 0xd0) {
      r.u8();
    } else if (op === 0xfc) {
      const sub = r.uleb();
      if (sub === 8 || sub === 10 || sub === 12 || sub === 14) {
        r.uleb();
        r.uleb();
      } else if (sub === 9 || sub === 11 || sub === 13 || sub === 15 || sub === 16 || sub === 17) {
        r.uleb();
      }
    } else if (op > 0xc4 && op !== 0xd1) {
      fail(`main has an instruction this tool does not know (0x${op.toString(16)})`);
    }
    list.push([at, r.at, store]);
  }
  return list;
}

// ---- Putting it together ---------------------------------------------------

const [, , input, sourceName, output, metaOut] = argv;
if (!metaOut)
  fail('usage: node steps.mjs IN.wasm SOURCE_NAME OUT.wasm OUT.json');
const bytes = new Uint8Array(readFileSync(input));
const list = sections(bytes);
const code = list.find((s) => s.id === 10);
const imports = list.find((s) => s.id === 2);
if (!code || !imports)
  fail('a module without code or imports');
const imported = importedFunctions(bytes, imports);
const lineHook = imported.get('step.line');
const storedHook = imported.get('step.stored');
if (lineHook === undefined || storedHook === undefined)
  fail('the program does not import step.line and step.stored (frame/steps_page.cpp)');

const main = describeMain(bytes, list);
const steps = stepRows(main.rows, sourceName);
if (!steps.length)
  fail(`no line of ${sourceName} in main`);
// DWARF's addresses count from the code section's contents.
const fromCode = (address) => code.body + address;
const body = bodies(bytes, code).find((b) => b.start <= fromCode(main.low) && fromCode(main.low) < b.end);
if (!body)
  fail('main\'s code is not a function of the module');
const mainCode = instructions(bytes, body);
const starts = new Set(mainCode.map(([at]) => at));
const places = new Set(main.variables.map((v) => v.place));
const before = new Map(); // offset: bytes placed before the instruction there
const after = new Map(); // offset: bytes placed after the instruction ending there
for (const { address, line } of steps) {
  const at = fromCode(address);
  if (!starts.has(at))
    fail(`line ${line} begins inside an instruction`);
  before.set(at, [0x41, ...sleb(line), 0x20, ...uleb(main.frameLocal), 0x10, ...uleb(lineHook)]);
}
for (const [, end, place] of mainCode) {
  if (place !== null && places.has(place))
    after.set(end, [0x41, ...sleb(place), 0x10, ...uleb(storedHook)]);
}

// main's body again, with the calls in it.
const out = [];
const firstInstruction = mainCode.length ? mainCode[0][0] : body.end;
out.push(...bytes.subarray(body.body, firstInstruction));
for (const [at, end] of mainCode) {
  if (before.has(at))
    out.push(...before.get(at));
  out.push(...bytes.subarray(at, end));
  if (after.has(end))
    out.push(...after.get(end));
}
const newBody = [...uleb(out.length), ...out];
const codeContents = [...bytes.subarray(code.body, body.start), ...newBody, ...bytes.subarray(body.end, code.end)];
const module = [...bytes.subarray(0, 8)];
for (const s of list) {
  if (s.id === 0 && s.name.startsWith('.debug_'))
    continue;
  if (s === code)
    module.push(10, ...uleb(codeContents.length), ...codeContents);
  else
    module.push(...bytes.subarray(s.start, s.end));
}
writeFileSync(output, Uint8Array.from(module));
writeFileSync(metaOut, `${JSON.stringify({
  file: sourceName,
  main: main.line,
  lines: [...new Set(steps.map((s) => s.line))].sort((a, b) => a - b),
  variables: main.variables,
})}\n`);
