// Just enough of WASI (preview 1) for the programs, and the winding
// that lets a program's read of standard input wait for the user without
// blocking the page.
//
// Each program is compiled once more by wasm-opt --asyncify: when a read
// finds nothing to read yet, the read unwinds the program's stack into a
// room the program keeps for it, the page waits for the user, and the
// stack is wound back into the same read, which then returns what came.
// A worker that blocks on shared memory would need cross-origin isolation
// headers, which a plain static host does not send.

// WASI's numbers for what these functions answer.
const SUCCESS = 0;
const BADF = 8;
const SPIPE = 70;
const CHARACTER_DEVICE = 2;
// Every right but seeking and telling: a terminal, as isatty() asks.
const TERMINAL_RIGHTS = ~((1n << 2n) | (1n << 5n)) & 0xffffffffffffffffn;

class Exit extends Error {
  constructor(status) {
    super(`exit ${status}`);
    this.status = status;
  }
}

// Runs the program (a compiled WebAssembly.Module) to its end with no
// environment and its name as its one argument; resolves to its exit
// status. What it reads and writes goes through io:
//   io.write(fd, bytes)    bytes written to standard output (1) or error (2)
//   io.read(room, fresh)   up to room bytes for standard input: a
//                          Uint8Array (empty at the end of the input), or
//                          null when nothing is there yet; fresh is false
//                          when the read that waited is asked again
//   io.readable()          a promise that resolves when a read may give
//                          something
// A step build ("Passo a passo", steps.mjs) is given steps too, for the
// functions it imports from "step":
//   steps.line(line, frame)   before a line of the program runs: null to
//                          go on, or a promise to wait for first
//   steps.hooks(memory)    the others (stored, read, filled: desk.js has
//                          them), given what answers the program's memory
export async function runProgram(module, name, io, steps = null) {
  const encoder = new TextEncoder();
  let instance = null;
  const view = () => new DataView(instance.exports.memory.buffer);
  const bytes = () => new Uint8Array(instance.exports.memory.buffer);
  const args = [encoder.encode(name)];
  let waiting = null; // the promise a read waits on, while the stack is unwound
  let rewinding = false;

  const wasi = {
    args_sizes_get: (count, size) => {
      view().setUint32(count, args.length, true);
      view().setUint32(size, args.reduce((n, a) => n + a.length + 1, 0), true);
      return SUCCESS;
    },
    args_get: (argv, buffer) => {
      args.forEach((arg, i) => {
        view().setUint32(argv + 4 * i, buffer, true);
        bytes().set(arg, buffer);
        bytes()[buffer + arg.length] = 0;
        buffer += arg.length + 1;
      });
      return SUCCESS;
    },
    environ_sizes_get: (count, size) => {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return SUCCESS;
    },
    environ_get: () => SUCCESS,
    fd_fdstat_get: (fd, stat) => {
      if (fd > 2)
        return BADF;
      view().setUint8(stat, CHARACTER_DEVICE);
      view().setUint16(stat + 2, 0, true);
      view().setBigUint64(stat + 8, TERMINAL_RIGHTS, true);
      view().setBigUint64(stat + 16, TERMINAL_RIGHTS, true);
      return SUCCESS;
    },
    fd_seek: () => SPIPE,
    fd_close: () => SUCCESS,
    fd_write: (fd, iovs, count, written) => {
      if (fd !== 1 && fd !== 2)
        return BADF;
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const at = view().getUint32(iovs + 8 * i, true);
        const length = view().getUint32(iovs + 8 * i + 4, true);
        io.write(fd, bytes().slice(at, at + length));
        total += length;
      }
      view().setUint32(written, total, true);
      return SUCCESS;
    },
    fd_read: (fd, iovs, count, read) => {
      if (fd !== 0)
        return BADF;
      const fresh = !rewinding;
      if (rewinding) {
        instance.exports.asyncify_stop_rewind();
        rewinding = false;
      }
      const parts = [];
      for (let i = 0; i < count; ++i)
        parts.push([view().getUint32(iovs + 8 * i, true), view().getUint32(iovs + 8 * i + 4, true)]);
      const came = io.read(parts.reduce((n, [, length]) => n + length, 0), fresh);
      if (came === null) {
        // Nothing yet: unwind, wait, and enter this read again.
        instance.exports.asyncify_start_unwind(stackRoom);
        waiting = io.readable();
        return SUCCESS;
      }
      let given = 0;
      for (const [at, length] of parts) {
        const part = came.subarray(given, given + length);
        bytes().set(part, at);
        given += part.length;
        if (part.length < length)
          break;
      }
      view().setUint32(read, given, true);
      return SUCCESS;
    },
    proc_exit: (status) => {
      throw new Exit(status);
    },
  };
  const imports = { wasi_snapshot_preview1: wasi };
  if (steps) {
    imports.step = {
      ...steps.hooks(() => instance.exports.memory.buffer),
      line: (line, frame) => {
        if (rewinding) {
          instance.exports.asyncify_stop_rewind();
          rewinding = false;
          return;
        }
        const wait = steps.line(line, frame);
        if (wait) {
          instance.exports.asyncify_start_unwind(stackRoom);
          waiting = wait;
        }
      },
    };
  }

  instance = await WebAssembly.instantiate(module, imports);
  const exports = instance.exports;
  // The room the program keeps for its stack while it waits: its first two
  // words say where the stack goes and where the room ends.
  const stackRoom = exports.console_waiting_stack();
  const size = Number(exports.console_waiting_stack_size());
  new Int32Array(exports.memory.buffer, stackRoom, 2).set([stackRoom + 8, stackRoom + size]);

  try {
    for (;;) {
      exports._start();
      if (waiting === null)
        return 0; // main returned without calling exit
      exports.asyncify_stop_unwind();
      await waiting;
      waiting = null;
      rewinding = true;
      exports.asyncify_start_rewind(stackRoom);
    }
  } catch (e) {
    if (!(e instanceof Exit))
      throw e;
    return e.status;
  }
}
