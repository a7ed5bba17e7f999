// "Passo a passo": a program's step build run one line at a time beside
// its source, the line about to run marked there, and the desk check of
// its variables (desk.js) in a table, a row for each step that changed
// one. The steps made are kept, so that "Passo anterior" goes back
// through them without running the program again, and "Próximo passo"
// forward through them again before it lets the program go on.
//
// Loaded the first time it is asked for (steps.js), with each program's
// step build (programs/NAME-HASH.steps.js): a page that never steps
// never fetches either.
import { DeskCheck, changed } from './desk.js';

export class Stepper {
  // meta: the step build's description (web/steps.mjs); page: where it
  // shows and what it tells the page:
  //   source            the program's source, a .line element each line
  //   reading()         the program waits for what is typed in the console
  //   atLine()          the program waits at a line for "Próximo passo"
  //   again()           "Recomeçar": the program stepped from its start
  constructor(meta, page) {
    this.meta = meta;
    this.page = page;
    this.desk = new DeskCheck(meta);
    this.shown = -1; // the step shown
    this.going = null; // what lets the program go on from the step it is at
    this.free = false; // "Até o fim": no more waiting at a line
    this.ended = false;
    this.parts = parts(page);
    const { next, back, end, again } = this.parts;
    next.onclick = () => this.next();
    back.onclick = () => this.back();
    end.onclick = () => this.toEnd();
    again.onclick = () => page.again();
    this.header();
  }

  // The page without the steps: their controls and table, and the mark;
  // the program, if it still waits at a line, waits there for ever.
  leave() {
    this.going = null;
    for (const id of ['stepping', 'desk'])
      document.getElementById(id)?.remove();
    this.page.source.querySelector('[aria-current="step"]')?.removeAttribute('aria-current');
  }

  // What runProgram gives the step build (wasi.js).
  steps() {
    return {
      hooks: (memory) => this.desk.hooks(memory),
      line: (line, frame) => {
        this.desk.reached(line, frame);
        if (this.free) {
          this.show(this.desk.steps.length - 1, false);
          return null;
        }
        this.show(this.desk.steps.length - 1, true);
        this.page.atLine();
        return new Promise((resolve) => { this.going = resolve; });
      },
    };
  }

  output(text) {
    this.desk.output(text);
  }

  // The program has ended: its last values are a step of their own.
  end() {
    this.desk.reached(null, null);
    this.ended = true;
    this.show(this.desk.steps.length - 1, !this.free);
  }

  next() {
    if (this.shown < this.desk.steps.length - 1) {
      this.show(this.shown + 1, true);
    } else if (this.going) {
      this.goOn();
      this.buttons();
    } else if (!this.ended) {
      this.page.reading();
    }
  }

  back() {
    if (this.shown > 0)
      this.show(this.shown - 1, true);
  }

  toEnd() {
    this.free = true;
    this.show(this.desk.steps.length - 1, false);
    this.goOn();
  }

  // The program goes on from the line it waits at, if it waits at one.
  goOn() {
    const go = this.going;
    this.going = null;
    go?.();
  }

  // ---- What the page shows --------------------------------------------------

  header() {
    const { table } = this.parts;
    const row = document.createElement('tr');
    for (const { name } of this.meta.variables)
      row.append(cell('th', name, { scope: 'col' }));
    row.append(cell('th', 'Linha', { scope: 'col' }));
    table.tHead.replaceChildren(row);
    table.tBodies[0].replaceChildren();
  }

  show(k, tell) {
    this.shown = k;
    const step = this.desk.steps[k];
    const { source } = this.page;
    const { table } = this.parts;
    source.querySelector('[aria-current="step"]')?.removeAttribute('aria-current');
    const row = step.line === null ? null : source.querySelectorAll('.line')[step.line - 1];
    if (row) {
      row.setAttribute('aria-current', 'step');
      row.scrollIntoView({ block: 'nearest' });
    }

    const body = table.tBodies[0];
    const rows = this.desk.rows(k);
    body.replaceChildren(...rows.map((r) => {
      const tr = document.createElement('tr');
      r.values.forEach((value, i) => {
        const later = step.values[i];
        const printed = later.text === value.text ? later.printed : null;
        const td = valueCell(value, printed);
        if (r.changed[i])
          td.className = 'changed';
        tr.append(td);
      });
      tr.append(cell('td', String(r.line)));
      return tr;
    }));
    // The table's last row in view within the table's own box: the page
    // itself stays where the marked line is.
    const box = table.parentElement;
    box.scrollTop = box.scrollHeight;
    this.buttons();
    if (tell)
      this.tell(k);
  }

  // Once for each step shown: the line about to run, and what the line
  // before it changed.
  tell(k) {
    const step = this.desk.steps[k];
    const before = k > 0 ? this.desk.steps[k - 1] : null;
    const which = before ? changed(step.values, before.values) : [];
    const said = step.values.flatMap((v, i) => (which[i] ? [`${this.meta.variables[i].name} = ${spoken(v)}`] : []));
    const where = step.line === null ? 'O programa terminou.' :
      `Linha ${step.line}: ${this.sourceLine(step.line)}`;
    this.parts.said.textContent = said.length ? `${said.join(', ')}. ${where}` : where;
  }

  sourceLine(line) {
    const row = this.page.source.querySelectorAll('.line')[line - 1];
    return row ? row.textContent.trim() : '';
  }

  buttons() {
    const { next, back, end } = this.parts;
    const last = this.desk.steps.length - 1;
    back.disabled = this.shown <= 0;
    next.disabled = this.ended && this.shown === last;
    end.disabled = this.free || (this.ended && this.shown === last);
  }
}

// The controls above the source and the table below it, made the first
// time, with the style sheet they need.
function parts(page) {
  if (!document.getElementById('stepping')) {
    if (!document.getElementById('steps-style')) {
      const style = document.createElement('link');
      style.id = 'steps-style';
      style.rel = 'stylesheet';
      style.href = 'steps.css';
      document.head.append(style);
    }
    const bar = cell('div', '', { id: 'stepping' });
    const buttons = [['step-next', 'Próximo passo'], ['step-back', 'Passo anterior'],
      ['step-end', 'Até o fim'], ['step-again', 'Recomeçar']]
      .map(([id, text]) => cell('button', text, { type: 'button', id }));
    bar.append(...buttons, cell('p', '', { id: 'step-said', class: 'hint', 'aria-live': 'polite' }));
    page.source.before(bar);
    const desk = cell('div', '', { id: 'desk', class: 'desk' });
    const table = cell('table', '', { id: 'desk-table' });
    table.append(cell('caption', 'Teste de mesa: o valor de cada variável depois de cada linha que a muda'),
      document.createElement('thead'), document.createElement('tbody'));
    desk.append(table);
    page.source.after(desk);
  }
  const byId = (id) => document.getElementById(id);
  return { next: byId('step-next'), back: byId('step-back'), end: byId('step-end'),
    again: byId('step-again'), said: byId('step-said'), table: byId('desk-table') };
}

function cell(kind, text, attributes = {}) {
  const element = document.createElement(kind);
  element.textContent = text;
  for (const [name, value] of Object.entries(attributes))
    element.setAttribute(name, value);
  return element;
}

// A value in its cell: none before it is set; zero where a read took no
// number for it; a float printed rounded, with what was printed.
function valueCell(value, printed) {
  const td = document.createElement('td');
  if (value.text === null) {
    const dash = cell('span', '—', { 'aria-hidden': 'true' });
    td.append(dash, cell('span', 'sem valor', { class: 'unseen' }));
    return td;
  }
  td.append(value.text);
  if (value.unread)
    td.append(cell('span', ' (não lido)', { class: 'note' }));
  if (printed)
    td.append(cell('span', ` (escrito ${printed})`, { class: 'note' }));
  return td;
}

function spoken(value) {
  if (value.text === null)
    return 'sem valor';
  return value.unread ? `${value.text}, não lido` : value.text;
}
