// A console for a program in the page, made of the page's own elements:
// what the program writes is text in a log (#screen), and the line being
// typed is a text field (#line, a textarea) laid over the console's last
// row, its first line indented to where the log ends, so that it goes on
// from the prompt as a console's line does and every keyboard, input
// method, autocorrection, dictation, paste and screen reader works as in
// any text field. The browser lays both out alike: monospace, breaking at
// the console's width, the program's words at a space and the typed text
// anywhere, Tab to the next tab stop of the console.
//
// The line discipline, as a console has it:
//   - from the moment a program is chosen (before it has arrived, too)
//     what is typed goes into the line, edited as in any text field; Tab
//     is typed into it like any character (Esc and then Tab leave the
//     console instead). Enter hands the line over, as the field holds it,
//     with its line end; pasted lines are handed over as they come. A read
//     waits for more lines when it has not got all its numbers;
//   - Ctrl+D on an empty line ends the input; on a typed one it hands the
//     line over without a line end;
//   - a read of PAUSE_READ bytes is the pause's: whatever was typed before
//     it is dropped, and so is whatever is typed until the keyboard has
//     been quiet a moment (QUIET_MS, at most QUIET_LONGEST_MS: the rule of
//     frame/quiet_keyboard.h, as a console keeps it); then one key goes
//     on, without Enter and without echo, but a key's repeat, and a key
//     pressed before the result and still held, never count; so do Enter
//     on a phone's keyboard and text that a phone's keyboard types, once
//     the moment is over, and at once a tap or a click on the console
//     (let go where it began: a finger that drags to scroll is no tap),
//     since a phone has no key to press until its keyboard opens;
//   - when the program has ended, nothing typed reaches anything: the
//     focus stays in the line, so that a second Enter or a key held down
//     at the pause reaches no button.

// The pause's numbers are the frame's, taken from its sources when the site
// is made (frame.js, bundle.mjs):
//   - pause_read (frame/pause_wasi.cpp), the size of the pause's read, and
//     of no other read of the program: the program reads stdin through its
//     C library's buffer of thousands of bytes, and its pause reads one
//     byte itself;
//   - quiet_ms and quiet_longest_ms (frame/quiet_keyboard.h), the moment of
//     quiet before the pause takes its key, and the longest it waits for
//     it, in milliseconds. A browser tells a key's repeat from a press, and
//     sees each key let go: the shorter moment is enough.
import { pause_read, quiet_ms, quiet_longest_ms } from './frame.js';

const PAUSE_READ = pause_read;
const QUIET_MS = quiet_ms;
const QUIET_LONGEST_MS = quiet_longest_ms;

// How far, in CSS pixels, a finger or the mouse may move between down and
// up for a tap or a click; further, it drags.
const TAP_MOVES = 10;

// Keys that type nothing of themselves.
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock',
  'Fn', 'FnLock', 'Hyper', 'Super', 'OS', 'Dead', 'Compose']);

export class Console {
  // box: the console's element; screen: the log in it; end: an empty
  // element at the log's end; line: the text field.
  constructor(box, screen, end, line) {
    this.box = box;
    this.screen = screen;
    this.end = end;
    this.line = line;
    this.encoder = new TextEncoder();
    this.accepting = false;
    this.afterEscape = false;
    this.ready = [];
    this.ended = false;
    this.keyWanted = false;
    this.pause = null;
    this.down = new Set(); // the keys held down, by their code
    this.touch = null; // where a tap or a click began
    this.onWaits = null; // told what the console waits for, whenever that changes
    this.waitFor(null); // no read waits until a program is chosen and reads
    line.addEventListener('keydown', (event) => this.keyDown(event));
    line.addEventListener('keyup', (event) => this.keyUp(event));
    line.addEventListener('beforeinput', (event) => this.beforeInput(event));
    line.addEventListener('input', () => this.changed());
    line.addEventListener('paste', (event) => this.paste(event));
    line.addEventListener('drop', (event) => event.preventDefault());
    // A tap or a click ends the pause when it is let go where it began; a
    // finger that drags, to scroll, does not (the browser cancels it).
    box.addEventListener('pointerdown', (event) => this.touchedDown(event));
    box.addEventListener('pointerup', (event) => this.tapped(event));
    box.addEventListener('pointercancel', () => { this.touch = null; });
    // A click or a tap on the console keeps the line as it was, its caret
    // at its end, as a console's cursor stays where typing goes on; a
    // selection made with the pointer is kept, to copy or to type over.
    box.addEventListener('click', () => {
      if (line.selectionStart === line.selectionEnd || document.activeElement !== line)
        this.focus();
    });
    new ResizeObserver(() => this.place()).observe(box);
  }

  // A program has been chosen: an empty console, and what is typed from
  // now on is kept for it.
  begin() {
    this.clearScreen();
    this.line.value = '';
    this.ready = [];          // bytes handed over and not yet read
    this.ended = false;       // Ctrl+D on an empty line
    this.endPause();          // the pause waits for its key
    this.waitFor(null);       // what wakes a read that waits
    this.decoder = new TextDecoder();
    this.accepting = true;
    this.line.readOnly = false;
    this.place();
  }

  // Nothing typed reaches anything any more; the focus stays.
  stop() {
    this.accepting = false;
    this.endPause();
    this.waitFor(null);
    this.line.value = '';
    this.line.readOnly = true;
    this.place();
  }

  focus() {
    this.line.focus();
    const at = this.line.value.length;
    this.line.setSelectionRange(at, at);
  }

  clearScreen() {
    while (this.screen.firstChild !== this.end)
      this.screen.firstChild.remove();
  }

  // The field over the log's last row, its first line beginning where the
  // log ends, and as tall as what it holds.
  place() {
    const padding = parseFloat(getComputedStyle(this.box).paddingLeft) || 0;
    this.line.style.textIndent = `${Math.max(0, this.end.offsetLeft - padding)}px`;
    this.line.style.height = 'auto';
    this.line.style.height = `${this.line.scrollHeight}px`;
  }

  // ---- What the program is given and writes ---------------------------

  // The program's side, for runProgram (wasi.js).
  io() {
    return {
      write: (fd, bytes) => this.show(this.decoder.decode(bytes, { stream: true })),
      read: (room, fresh) => this.read(room, fresh),
      readable: () => new Promise((resolve) => this.waitFor(resolve)),
    };
  }

  read(room, fresh) {
    if (fresh && room === PAUSE_READ)
      this.beginPause();
    if (this.keyWanted || (this.ready.length === 0 && !this.ended))
      return null;
    return Uint8Array.from(this.ready.splice(0, room));
  }

  // What the program writes goes into the log, before the line being
  // typed, which stays below it as it was.
  show(text) {
    if (text) {
      this.end.before(text);
      this.place();
    }
  }

  // wake: what wakes the read that waits, or null when none does. The
  // console shows what it waits for as data-waits: "line", or at the pause
  // "quiet" (the moment of quiet) and then "key".
  waitFor(wake) {
    this.wake = wake;
    this.showWaits();
  }

  showWaits() {
    if (!this.wake)
      delete this.box.dataset.waits;
    else if (this.keyWanted)
      this.box.dataset.waits = this.pause.quiet ? 'key' : 'quiet';
    else
      this.box.dataset.waits = 'line';
    this.onWaits?.(this.box.dataset.waits ?? '');
  }

  // ---- The pause ------------------------------------------------------------

  // The pause begins: what was typed before is dropped, from the screen
  // too, and so is what is typed until the keyboard has been quiet.
  beginPause() {
    this.ready = [];
    this.setLine('');
    this.keyWanted = true;
    const now = performance.now();
    // The keys held down now were pressed before the result: they count
    // only once let go and pressed again.
    this.pause = { began: now, last: now, quiet: false, timer: 0, held: new Set(this.down) };
    this.untilQuiet();
  }

  // Something was typed in the moment of quiet: dropped, and the moment
  // begins again, but lasts no longer than the longest wait.
  typedInTheMoment() {
    if (!this.pause.quiet) {
      this.pause.last = performance.now();
      this.untilQuiet();
    }
  }

  untilQuiet() {
    const pause = this.pause;
    clearTimeout(pause.timer);
    const left = Math.min(pause.last + QUIET_MS, pause.began + QUIET_LONGEST_MS) - performance.now();
    if (left > 0) {
      pause.timer = setTimeout(() => this.untilQuiet(), left);
      return;
    }
    pause.quiet = true;
    this.showWaits();
  }

  endPause() {
    if (this.pause)
      clearTimeout(this.pause.timer);
    this.pause = null;
    this.keyWanted = false;
  }

  wakeRead() {
    if (this.wake) {
      const wake = this.wake;
      this.waitFor(null);
      wake();
    }
  }

  // The pause's key, once the moment is over: any byte will do, and nothing
  // is shown. What comes in the moment is dropped. A tap is taken at once.
  takeKey(byte, atOnce = false) {
    if (!this.pause.quiet && !atOnce) {
      this.setLine('');
      this.typedInTheMoment();
      return;
    }
    this.endPause();
    this.ready = [byte];
    this.setLine('');
    this.wakeRead();
  }

  // ---- The line -----------------------------------------------------------

  setLine(text) {
    this.line.value = text;
    this.line.setSelectionRange(text.length, text.length);
    this.place();
  }

  // Hands text over to the program's reads and leaves it on the screen,
  // in the log, as it was typed.
  handOver(text) {
    const typed = document.createElement('span');
    typed.className = 'typed';
    // A screen reader has heard it typed in the field: the log does not
    // say it again.
    typed.setAttribute('aria-hidden', 'true');
    typed.textContent = text;
    this.end.before(typed);
    this.ready.push(...this.encoder.encode(text));
    this.place();
    this.wakeRead();
  }

  // The field's text, handed over with its line end.
  enter() {
    const text = this.line.value;
    this.setLine('');
    this.handOver(text + '\n');
  }

  endOfInput() {
    const text = this.line.value;
    if (text === '') {
      this.ended = true;
      this.wakeRead();
    } else {
      this.setLine('');
      this.handOver(text);
    }
  }

  // Types text at the caret, as a keyboard would (and so it can be undone).
  insert(text) {
    if (!document.execCommand('insertText', false, text)) {
      this.line.setRangeText(text, this.line.selectionStart, this.line.selectionEnd, 'end');
      this.changed();
    }
  }

  // After any change to the field: each line end in it (a keyboard or a
  // dictation that types one) hands its line over. At the pause, whatever
  // a phone's keyboard typed is its key.
  changed() {
    if (!this.accepting) {
      if (this.line.value !== '')
        this.setLine('');
      return;
    }
    if (this.keyWanted) {
      this.takeKey(0x0a);
      return;
    }
    const text = this.line.value;
    if (text.includes('\n')) {
      const lines = text.split('\n');
      const rest = lines.pop();
      this.setLine('');
      for (const done of lines)
        this.handOver(done + '\n');
      this.setLine(rest);
    }
    this.place();
  }

  // ---- What is typed ------------------------------------------------------

  keyDown(event) {
    const afterEscape = this.afterEscape;
    this.afterEscape = event.key === 'Escape';
    if (event.key === 'Tab' && (afterEscape || !this.accepting))
      return; // the way out by keyboard
    if (!this.accepting) {
      if (!event.ctrlKey && !event.metaKey)
        event.preventDefault();
      return;
    }
    if (!event.repeat)
      this.down.add(event.code);
    if (this.keyWanted) {
      // A phone's keyboard sends keyCode 229 for every key, its text (or
      // none, as for a key that types nothing) in an input after it.
      if (MODIFIERS.has(event.key) || event.isComposing || event.keyCode === 229)
        return;
      event.preventDefault();
      if (event.repeat || this.pause.held.has(event.code))
        return; // a key held down, since before the result or in the moment
      if (!this.pause.quiet)
        this.pause.held.add(event.code); // pressed in the moment: it counts once let go
      this.takeKey(event.key.length === 1 ? this.encoder.encode(event.key)[0] : 0x0a);
      return;
    }
    if (event.isComposing || event.keyCode === 229)
      return; // an input method's: its text comes as input
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.key === 'Enter' && !event.ctrlKey && !event.altKey) {
      event.preventDefault();
      this.enter();
    } else if (event.key === 'Tab' && plain && !event.shiftKey) {
      event.preventDefault();
      this.insert('\t');
    } else if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'd') {
      event.preventDefault();
      this.endOfInput();
    } else if (['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown'].includes(event.key)) {
      event.preventDefault(); // keys that type nothing do nothing, as on a console
    }
  }

  keyUp(event) {
    this.down.delete(event.code);
    if (this.pause)
      this.pause.held.delete(event.code);
  }

  beforeInput(event) {
    if (!this.accepting) {
      if (event.cancelable)
        event.preventDefault();
      return;
    }
    if (this.keyWanted) {
      if (event.cancelable)
        event.preventDefault();
      this.takeKey(0x0a);
      return;
    }
    const type = event.inputType;
    if (type === 'insertLineBreak' || type === 'insertParagraph') {
      // Enter as a phone's keyboard may send it, with no key event of its own.
      event.preventDefault();
      this.enter();
    } else if (type === 'insertFromDrop') {
      event.preventDefault();
    }
  }

  // A paste types what is pasted: its first line at the caret, ending the
  // line being typed, each whole line after it handed over as it comes,
  // and what follows the last line end left in the field.
  paste(event) {
    event.preventDefault();
    if (!this.accepting)
      return;
    if (this.keyWanted) {
      this.takeKey(0x0a);
      return;
    }
    // The pasted text as every browser gives it, and as Firefox gives it
    // to a paste event made by a script (its data).
    const data = event.clipboardData;
    const pasted = (data && data.getData('text/plain')) || event.data || '';
    const lines = pasted.replace(/\r\n?/g, '\n').split('\n');
    const rest = lines.pop();
    if (lines.length > 0) {
      this.insert(lines.shift());
      this.enter();
      for (const line of lines)
        this.handOver(line + '\n');
    }
    if (rest)
      this.insert(rest);
  }

  touchedDown(event) {
    this.touch = { id: event.pointerId, x: event.clientX, y: event.clientY };
    if (this.accepting && this.keyWanted)
      event.preventDefault(); // the focus stays, and no text is selected
  }

  tapped(event) {
    const touch = this.touch;
    this.touch = null;
    if (!touch || touch.id !== event.pointerId ||
        Math.hypot(event.clientX - touch.x, event.clientY - touch.y) > TAP_MOVES)
      return;
    if (this.accepting && this.keyWanted) {
      event.preventDefault();
      this.takeKey(0x0a, true);
    }
  }
}
