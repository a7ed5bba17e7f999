// A console for a WASI program in the page: the program's standard input,
// output and error on a terminal widget, with a console's line discipline,
// and just enough of WASI (preview 1) for the ten programs.
//
// The program is compiled once more by wasm-opt --asyncify, so that its
// read of standard input can wait for the user without blocking the page:
// when no typed line is there yet, the read unwinds the program's stack,
// the page waits for the user, and the program's stack is wound back into
// the same read, which then returns the line.
//
// The line discipline, as a console has it:
//   - while the program reads, a typed line is echoed and can be corrected
//     with Backspace until Enter; Enter hands the line over, with its
//     line end; a read waits for more lines when it has not got all its
//     numbers, as on a console;
//   - a read of one single byte is the pause's: one key goes on, without
//     Enter and without echo, and whatever was typed before it is dropped;
//   - Ctrl+D on an empty line ends the input; on a typed one it hands the
//     line over without a line end.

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

export class Console {
  // terminal: an xterm.js Terminal. onOutput(bytes) hears every byte the
  // program writes to standard output.
  constructor(terminal, onOutput = () => {}) {
    this.terminal = terminal;
    this.onOutput = onOutput;
    this.decoder = new TextDecoder();
    this.encoder = new TextEncoder();
    this.reset();
    terminal.onData((data) => this.typed(data));
  }

  reset() {
    this.line = [];        // the line being typed, a character a key
    this.ready = [];       // bytes handed over and not yet read
    this.ended = false;    // Ctrl+D on an empty line
    this.waiting = null;   // how to wake the program, when it waits
    this.keyWanted = false;
    this.running = false;
  }

  // ---- The keyboard -------------------------------------------------------

  typed(data) {
    if (!this.running)
      return;
    if (this.keyWanted) {
      this.keyWanted = false;
      this.ready = Array.from(this.encoder.encode(data)).slice(0, 1);
      this.wake();
      return;
    }
    for (const key of data) {
      if (key === '\r' || key === '\n') {
        this.terminal.write('\r\n');
        this.handOver(this.line.join('') + '\n');
      } else if (key === '\x7f' || key === '\b') {
        if (this.line.length > 0) {
          this.line.pop();
          this.terminal.write('\b \b');
        }
      } else if (key === '\x04') {
        if (this.line.length === 0)
          this.ended = true;
        this.handOver(this.line.join(''));
      } else if (key >= ' ' && key !== '\x7f') {
        this.line.push(key);
        this.terminal.write(key);
      }
    }
  }

  handOver(text) {
    this.line = [];
    this.ready.push(...this.encoder.encode(text));
    this.wake();
  }

  wake() {
    if (this.waiting) {
      const wake = this.waiting;
      this.waiting = null;
      wake();
    }
  }

  // ---- Running the program ----------------------------------------------

  // Runs the program (a compiled WebAssembly.Module) to its end; resolves
  // to its exit status.
  async run(module, name) {
    this.reset();
    this.running = true;
    const memory = () => this.instance.exports.memory;
    const view = () => new DataView(memory().buffer);
    const bytes = () => new Uint8Array(memory().buffer);
    const args = [name];
    let resumed = null; // what a read that waited returns, as it is wound back

    // WASI's functions, as arrows: `this` is the console in each.
    const wasi = {
      args_sizes_get: (count, size) => {
        view().setUint32(count, args.length, true);
        view().setUint32(size, args.reduce((n, a) => n + this.encoder.encode(a).length + 1, 0), true);
        return SUCCESS;
      },
      args_get: (argv, buffer) => {
        for (const [i, arg] of args.entries()) {
          const encoded = this.encoder.encode(arg);
          view().setUint32(argv + 4 * i, buffer, true);
          bytes().set(encoded, buffer);
          bytes()[buffer + encoded.length] = 0;
          buffer += encoded.length + 1;
        }
        return SUCCESS;
      },
      environ_sizes_get: (count, size) => {
        view().setUint32(count, 0, true);
        view().setUint32(size, 0, true);
        return SUCCESS;
      },
      environ_get: () => {
        return SUCCESS;
      },
      fd_fdstat_get: (fd, stat) => {
        if (fd > 2)
          return BADF;
        view().setUint8(stat, CHARACTER_DEVICE);
        view().setUint16(stat + 2, 0, true);
        view().setBigUint64(stat + 8, TERMINAL_RIGHTS, true);
        view().setBigUint64(stat + 16, TERMINAL_RIGHTS, true);
        return SUCCESS;
      },
      fd_seek: () => {
        return SPIPE;
      },
      fd_close: () => {
        return SUCCESS;
      },
      fd_write: (fd, iovs, count, written) => {
        if (fd !== 1 && fd !== 2)
          return BADF;
        let total = 0;
        for (let i = 0; i < count; ++i) {
          const at = view().getUint32(iovs + 8 * i, true);
          const length = view().getUint32(iovs + 8 * i + 4, true);
          const chunk = bytes().slice(at, at + length);
          if (fd === 1)
            this.onOutput(chunk);
          this.terminal.write(chunk);
          total += length;
        }
        view().setUint32(written, total, true);
        return SUCCESS;
      },
      fd_read: (fd, iovs, count, read) => {
        if (fd !== 0)
          return BADF;
        const rewinding = resumed !== null;
        if (rewinding) {
          // Wound back into the read that waited: what was typed is there now.
          this.instance.exports.asyncify_stop_rewind();
          resumed = null;
        }
        const wanted = [];
        for (let i = 0; i < count; ++i)
          wanted.push([view().getUint32(iovs + 8 * i, true), view().getUint32(iovs + 8 * i + 4, true)]);
        const room = wanted.reduce((n, [, length]) => n + length, 0);
        if (!rewinding && room === 1) {
          // The pause: one key of its own; what was typed before is dropped.
          this.ready = [];
          this.line = [];
          this.keyWanted = true;
        }
        if (this.keyWanted || (this.ready.length === 0 && !this.ended)) {
          // Nothing to read yet: wait for the user with the program's stack
          // unwound; the read is entered again once something comes.
          this.instance.exports.asyncify_start_unwind(this.stackArea);
          resumed = new Promise((resolve) => { this.waiting = resolve; });
          return SUCCESS;
        }
        let total = 0;
        for (const [at, length] of wanted) {
          const part = this.ready.splice(0, length);
          bytes().set(part, at);
          total += part.length;
          if (part.length < length)
            break;
        }
        view().setUint32(read, total, true);
        return SUCCESS;
      },
      proc_exit: (status) => {
        throw new Exit(status);
      },
    };

    this.instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi });
    // The room the program keeps for its stack while it waits: the first
    // two words say where the stack goes and where the room ends.
    const room = this.instance.exports.console_waiting_stack();
    const size = Number(this.instance.exports.console_waiting_stack_size());
    this.stackArea = room;
    new Int32Array(memory().buffer, room, 2).set([room + 8, room + size]);

    const exports = this.instance.exports;
    let status = 0;
    try {
      for (;;) {
        exports._start();
        if (resumed === null)
          break; // main returned without calling exit
        exports.asyncify_stop_unwind();
        await resumed;
        resumed = true; // the read that waited is wound back into next
        exports.asyncify_start_rewind(this.stackArea);
      }
    } catch (e) {
      if (!(e instanceof Exit))
        throw e;
      status = e.status;
    }
    this.running = false;
    return status;
  }
}
