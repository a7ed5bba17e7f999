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
//   - from the moment a program is chosen (before it has arrived, too) a
//     typed line is echoed and can be edited until Enter: Backspace and
//     Delete, Left, Right, Home and End; Tab is typed into the line like
//     any character, and pasting types what is pasted. Keys that type no
//     character (Up, Down, F-keys, Escape) do nothing. Enter hands the line
//     over, with its line end; a read waits for more lines when it has not
//     got all its numbers, as on a console;
//   - a read of one single byte is the pause's: one key goes on, without
//     Enter and without echo, and whatever was typed before it is dropped;
//   - Ctrl+D on an empty line ends the input; on a typed one it hands the
//     line over without a line end.
//
// The screen is laid out here, not by the terminal's own wrapping, so that
// the line on the screen is always the line the program will read, at any
// width: the line being typed breaks at the terminal's width, anywhere in
// it; what the program writes breaks at a space where a word would not
// fit. When the width changes, everything is laid out again.

// WASI's numbers for what these functions answer.
const SUCCESS = 0;
const BADF = 8;
const SPIPE = 70;
const CHARACTER_DEVICE = 2;
// Every right but seeking and telling: a terminal, as isatty() asks.
const TERMINAL_RIGHTS = ~((1n << 2n) | (1n << 5n)) & 0xffffffffffffffffn;

const TAB_STOP = 8;

class Exit extends Error {
  constructor(status) {
    super(`exit ${status}`);
    this.status = status;
  }
}

// How many cells a character takes: none for a combining mark, two for
// the wide letters of East Asian scripts, one for every other; as the
// terminal widget counts them.
function cellWidth(ch) {
  const c = ch.codePointAt(0);
  if ((c >= 0x300 && c <= 0x36f) || (c >= 0x200b && c <= 0x200f) || (c >= 0xfe00 && c <= 0xfe0f))
    return 0;
  const wide = [[0x1100, 0x115f], [0x2e80, 0xa4cf], [0xac00, 0xd7a3], [0xf900, 0xfaff],
    [0xfe30, 0xfe4f], [0xff00, 0xff60], [0xffe0, 0xffe6], [0x20000, 0x3fffd]];
  return wide.some(([from, to]) => c >= from && c <= to) ? 2 : 1;
}

// Where each character of a typed line goes on rows of width columns, from
// column start of the first row: [row, column, cells] each, and where the
// cursor stands after the last one. A character that does not fit on its
// row begins the next one; a Tab reaches the next tab stop.
function layOut(chars, start, columns) {
  const cells = [];
  let row = 0;
  let column = start;
  for (const ch of chars) {
    let width = ch === '\t' ? 1 : cellWidth(ch);
    if (column + width > columns) {
      row += 1;
      column = 0;
    }
    if (ch === '\t')
      width = Math.min(columns, (Math.floor(column / TAB_STOP) + 1) * TAB_STOP) - column;
    cells.push([row, column, width]);
    column += width;
  }
  const wrapped = column >= columns;
  return { cells, end: wrapped ? [row + 1, 0] : [row, column], wrapped };
}

// The keys that edit the line, by the escape sequences the terminal sends
// for them; every other sequence is a key that types nothing.
function editingKey(sequence) {
  const csi = /^\x1b\[([0-?]*)[ -/]*([@-~])$/.exec(sequence);
  const ss3 = /^\x1bO(.)$/.exec(sequence);
  const final = csi ? csi[2] : ss3 ? ss3[1] : '';
  const number = csi ? csi[1].split(';')[0] : '';
  if (final === 'D')
    return 'left';
  if (final === 'C')
    return 'right';
  if (final === 'H' || (final === '~' && (number === '1' || number === '7')))
    return 'home';
  if (final === 'F' || (final === '~' && (number === '4' || number === '8')))
    return 'end';
  if (final === '~' && number === '3')
    return 'delete';
  return null;
}

export class Console {
  // terminal: an xterm.js Terminal. onOutput(bytes) hears every byte the
  // program writes to standard output.
  constructor(terminal, onOutput = () => {}) {
    this.terminal = terminal;
    this.onOutput = onOutput;
    this.encoder = new TextEncoder();
    this.begin();
    this.accepting = false;
    terminal.onData((data) => this.typed(data));
    terminal.onResize(() => this.layOutAgain());
  }

  // A program has been chosen: a clean screen, and keys typed from now on
  // are kept for it.
  begin() {
    this.line = [];        // the line being typed, a character each
    this.at = 0;           // where in it the cursor is
    this.ready = [];       // bytes handed over and not yet read
    this.ended = false;    // Ctrl+D on an empty line
    this.waiting = null;   // how to wake the program, when it waits
    this.keyWanted = false;
    this.running = false;
    this.accepting = true;
    this.decoder = new TextDecoder();
    this.shown = [];       // what the screen holds: {text, typed} each
    this.column = 0;       // the column of the cursor, below what is shown
    this.lineStart = 0;    // the column the line being typed begins at
    this.cursor = [0, 0];  // the cursor, as [row, column] from the line's first row
    this.terminal.reset();
  }

  // ---- The screen -------------------------------------------------------

  // Moves the cursor to [row, column] of the line's rows. Down by line
  // ends, which bring in new rows at the bottom as they are needed.
  moveTo([row, column]) {
    const [fromRow, fromColumn] = this.cursor;
    let out = '';
    if (row < fromRow)
      out += `\x1b[${fromRow - row}A`;
    for (let r = fromRow; r < row; ++r)
      out += '\r\n';
    if (row !== fromRow || column !== fromColumn)
      out += '\r' + (column > 0 ? `\x1b[${column}C` : '');
    this.cursor = [row, column];
    return out;
  }

  // The line being typed, drawn again from its character from on, and the
  // cursor put where it is in the line.
  draw(from = 0) {
    const { cells, end } = layOut(this.line, this.lineStart, this.terminal.cols);
    const target = from < cells.length ? cells[from] : end;
    if (this.cursor[0] - target[0] >= this.terminal.rows)
      return this.layOutAgain(); // its start has scrolled out of sight
    let out = this.moveTo(target) + '\x1b[J';
    let row = target[0];
    for (let i = from; i < cells.length; ++i) {
      const [r, , width] = cells[i];
      if (r > row)
        out += '\r\n';
      row = r;
      out += this.line[i] === '\t' ? ' '.repeat(width) : this.line[i];
    }
    if (end[0] > row)
      out += '\r\n';
    this.cursor = end;
    const at = this.at < cells.length ? cells[this.at] : end;
    out += this.moveTo(at.slice(0, 2));
    this.terminal.write(out);
  }

  // What the program writes, laid out after what is shown: a word that
  // would not fit at the end of a row begins the next one, and a space
  // that would begin a row ends the row instead.
  wrapWords(text) {
    const columns = this.terminal.cols;
    const chars = Array.from(text);
    let out = '';
    for (let i = 0; i < chars.length; ++i) {
      const ch = chars[i];
      if (ch === '\n' || ch === '\r') {
        out += ch === '\n' ? '\r\n' : '\r';
        this.column = 0;
        continue;
      }
      if (ch === ' ' && this.column >= columns) {
        out += '\r\n';
        this.column = 0;
        continue;
      }
      if (ch !== ' ' && (i === 0 || chars[i - 1] === ' ' || chars[i - 1] === '\n')) {
        let word = 0;
        for (let j = i; j < chars.length && chars[j] !== ' ' && chars[j] !== '\n'; ++j)
          word += cellWidth(chars[j]);
        if (this.column > 0 && this.column + word > columns && word <= columns) {
          out += '\r\n';
          this.column = 0;
        }
      }
      const width = ch === '\t' ? TAB_STOP - (this.column % TAB_STOP) : cellWidth(ch);
      if (this.column + width > columns && this.column > 0) {
        out += '\r\n';
        this.column = 0;
      }
      out += ch === '\t' ? ' '.repeat(width) : ch;
      this.column += width;
    }
    return out;
  }

  // A typed line that was handed over, laid out after what is shown.
  typedText(chars, lineEnd) {
    const { cells, end, wrapped } = layOut(chars, this.column, this.terminal.cols);
    let out = '';
    let row = 0;
    cells.forEach(([r, , width], i) => {
      if (r > row)
        out += '\r\n';
      row = r;
      out += chars[i] === '\t' ? ' '.repeat(width) : chars[i];
    });
    if (end[0] > row || (lineEnd && !wrapped))
      out += '\r\n';
    this.column = lineEnd ? 0 : end[1];
    return out;
  }

  // The line being typed begins anew after what is shown.
  newLine() {
    this.line = [];
    this.at = 0;
    this.lineStart = this.column;
    this.cursor = [0, this.column];
  }

  // Takes the line being typed off the screen, leaving the cursor where it
  // began; the line is kept, to be drawn again.
  undraw() {
    const { cells } = layOut(this.line, this.lineStart, this.terminal.cols);
    if (cells.length === 0)
      return '';
    const first = cells[0];
    if (first[0] > 0)
      this.column = 0; // the line began on a row of its own
    return this.moveTo(first.slice(0, 2)) + '\x1b[J';
  }

  // What the program writes goes above the line being typed, which is
  // drawn again after it.
  show(text) {
    const typing = this.line.length > 0;
    let out = typing ? this.undraw() : '';
    out += this.wrapWords(text);
    this.shown.push({ text, typed: false });
    this.terminal.write(out);
    this.lineStart = this.column;
    this.cursor = [0, this.column];
    if (typing)
      this.draw();
  }

  // Everything shown, laid out again from the start: at another width, or
  // where the line being typed has grown taller than the terminal.
  layOutAgain() {
    this.terminal.reset();
    this.column = 0;
    let out = '';
    for (const { text, typed } of this.shown)
      out += typed ? this.typedText(Array.from(text.replace(/\n$/, '')), text.endsWith('\n'))
        : this.wrapWords(text);
    this.terminal.write(out);
    this.lineStart = this.column;
    this.cursor = [0, this.column];
    if (this.line.length > 0)
      this.draw();
  }

  // ---- The keyboard -------------------------------------------------------

  typed(data) {
    if (!this.accepting)
      return;
    if (this.keyWanted) {
      this.keyWanted = false;
      this.ready = Array.from(this.encoder.encode(data)).slice(0, 1);
      this.wake();
      return;
    }
    for (let i = 0; i < data.length;) {
      const sequence = /^\x1b(\[[0-?]*[ -/]*[@-~]|O.)?/.exec(data.slice(i));
      if (sequence) {
        this.edit(editingKey(sequence[0]));
        i += sequence[0].length;
        continue;
      }
      const ch = String.fromCodePoint(data.codePointAt(i));
      i += ch.length;
      if (ch === '\r' || ch === '\n')
        this.enter();
      else if (ch === '\x7f' || ch === '\b')
        this.edit('backspace');
      else if (ch === '\x04')
        this.endOfInput();
      else if (ch === '\t' || (ch >= ' ' && !(ch >= '\x80' && ch <= '\x9f')))
        this.insert(ch);
    }
  }

  insert(ch) {
    this.line.splice(this.at, 0, ch);
    this.at += 1;
    this.draw(this.at - 1);
  }

  edit(key) {
    const length = this.line.length;
    if (key === 'backspace' && this.at > 0) {
      this.at -= 1;
      this.line.splice(this.at, 1);
      this.draw(this.at);
    } else if (key === 'delete' && this.at < length) {
      this.line.splice(this.at, 1);
      this.draw(this.at);
    } else if (key === 'left' || key === 'right' || key === 'home' || key === 'end') {
      const at = { left: Math.max(0, this.at - 1), right: Math.min(length, this.at + 1),
        home: 0, end: length }[key];
      if (at !== this.at) {
        this.at = at;
        const { cells, end } = layOut(this.line, this.lineStart, this.terminal.cols);
        this.terminal.write(this.moveTo((at < length ? cells[at] : end).slice(0, 2)));
      }
    }
  }

  // Hands the typed line over, with or without its line end, and leaves it
  // on the screen as it stands.
  handOverLine(lineEnd) {
    const { end, wrapped } = layOut(this.line, this.lineStart, this.terminal.cols);
    let out = this.moveTo(end);
    if (lineEnd && !wrapped)
      out += '\r\n';
    this.terminal.write(out);
    const text = this.line.join('') + (lineEnd ? '\n' : '');
    this.shown.push({ text, typed: true });
    this.column = lineEnd ? 0 : end[1];
    this.newLine();
    this.handOver(text);
  }

  enter() {
    this.handOverLine(true);
  }

  endOfInput() {
    if (this.line.length === 0) {
      this.ended = true;
      this.wake();
    } else {
      this.handOverLine(false);
    }
  }

  handOver(text) {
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
  // to its exit status. begin() has been called for it.
  async run(module, name) {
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
          this.show(this.decoder.decode(chunk, { stream: true }));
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
          // The pause: one key of its own; what was typed before is dropped,
          // from the screen too.
          this.ready = [];
          if (this.line.length > 0) {
            this.terminal.write(this.undraw());
            this.newLine();
          }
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
    this.accepting = false;
    return status;
  }
}
