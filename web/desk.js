// The desk check (teste de mesa) of a program run step by step: what its
// step build (web/steps.mjs) tells of each line about to run and of each
// variable stored or read, kept as the list of steps made, from which the
// page shows the line and the table, forward and back.
//
// A step is { line, values, wrote }: the line about to run (null once the
// program has ended), what each variable of main holds then, in the order
// main declares them, and what the line before it wrote. A value is
// { text, set, unread, printed }: text is null until something is stored
// in the variable (what its place holds before is not its value); unread
// is true when a read made it zero without taking a number for it;
// printed is the text a print rounded it to, once printed, while it holds
// that value.

// A float as the digits that tell it apart from its neighbours, a whole
// number as it is; an int as it is.
export function valueText(type, value) {
  if (type === 'int')
    return String(value);
  if (Number.isNaN(value))
    return 'nan';
  if (!Number.isFinite(value))
    return value < 0 ? '-inf' : 'inf';
  if (Number.isInteger(value))
    return Object.is(value, -0) ? '-0' : BigInt(value).toString();
  for (let digits = 1; digits <= 9; ++digits) {
    const text = value.toPrecision(digits);
    if (Math.fround(Number(text)) === value)
      return plain(text);
  }
  return plain(value.toPrecision(9));
}

// A number's text without an exponent.
function plain(text) {
  const [mantissa, exponent = '0'] = text.split('e');
  const negative = mantissa.startsWith('-');
  const [whole, fraction = ''] = mantissa.replace('-', '').split('.');
  const digits = whole + fraction;
  let point = whole.length + Number(exponent);
  let out;
  if (point <= 0)
    out = `0.${'0'.repeat(-point)}${digits}`;
  else if (point >= digits.length)
    out = digits + '0'.repeat(point - digits.length);
  else
    out = `${digits.slice(0, point)}.${digits.slice(point)}`;
  out = out.replace(/^0+(?=\d)/, '');
  if (out.includes('.'))
    out = out.replace(/0+$/, '').replace(/\.$/, '');
  return (negative ? '-' : '') + out;
}

// A float written with this many decimals, as printf writes it: its exact
// value rounded to the nearest, a tie to the even last digit.
export function fixed(value, decimals) {
  if (!Number.isFinite(value))
    return null;
  const view = new DataView(new ArrayBuffer(4));
  view.setFloat32(0, value);
  const bits = view.getUint32(0);
  const negative = bits >>> 31 === 1;
  const exponent = (bits >>> 23) & 0xff;
  const significand = BigInt(exponent ? (bits & 0x7fffff) | 0x800000 : bits & 0x7fffff);
  const shift = (exponent ? exponent : 1) - 150; // value = significand * 2^shift
  const scale = 10n ** BigInt(decimals);
  let whole;
  if (shift >= 0) {
    whole = (significand << BigInt(shift)) * scale;
  } else {
    const numerator = significand * scale;
    const denominator = 1n << BigInt(-shift);
    whole = numerator / denominator;
    const twice = 2n * (numerator % denominator);
    if (twice > denominator || (twice === denominator && whole % 2n === 1n))
      whole += 1n;
  }
  let text = whole.toString().padStart(decimals + 1, '0');
  if (decimals)
    text = `${text.slice(0, -decimals)}.${text.slice(-decimals)}`;
  return (negative ? '-' : '') + text;
}

export class DeskCheck {
  // meta: the step build's description (steps.mjs's JSON).
  constructor(meta) {
    this.variables = meta.variables;
    this.steps = [];
    this.frame = null;
    this.memory = null;
    this.state = this.variables.map(() => ({ set: false, unread: false }));
    this.wrote = '';
  }

  // The functions the step build imports from "step", but for line, which
  // the caller wraps (to wait there): memory() gives the program's memory.
  hooks(memory) {
    this.memory = memory;
    const at = (address) => this.variables.findIndex((v) => this.frame + v.place === address);
    return {
      stored: (place) => {
        const i = this.variables.findIndex((v) => v.place === place);
        if (i >= 0)
          this.state[i] = { set: true, unread: false };
      },
      read: (targets, count) => {
        const view = new DataView(memory());
        for (let k = 0; k < count; ++k) {
          const i = at(view.getUint32(targets + 4 * k, true));
          if (i >= 0)
            this.state[i] = { set: true, unread: true };
        }
      },
      filled: (target) => {
        const i = at(target);
        if (i >= 0)
          this.state[i] = { set: true, unread: false };
      },
    };
  }

  // What the program wrote, to tell a printed rounding.
  output(text) {
    this.wrote += text;
  }

  // The line about to run (null at the end), and the frame of main.
  reached(line, frame) {
    if (frame !== null)
      this.frame = frame;
    const view = new DataView(this.memory());
    const values = this.variables.map((v, i) => {
      const address = this.frame + v.place;
      const value = v.type === 'int' ? view.getInt32(address, true) : view.getFloat32(address, true);
      return { text: this.state[i].set ? valueText(v.type, value) : null, value, ...this.state[i],
        printed: null };
    });
    const step = { line, values, wrote: this.wrote };
    this.wrote = '';
    // A float printed rounded: the printed text beside its value, from
    // this step on until it changes.
    const before = this.steps[this.steps.length - 1];
    values.forEach((value, i) => {
      if (before && before.values[i].text === value.text)
        value.printed = before.values[i].printed;
      if (this.variables[i].type !== 'float' || !value.set)
        return;
      for (const [number, decimals] of numbers(step.wrote)) {
        if (Number(number) !== value.value && fixed(value.value, decimals) === number)
          value.printed = number;
      }
    });
    this.steps.push(step);
    return step;
  }

  // The rows of the table up to step `upTo`: one for each step after
  // which a variable changed, with the line that changed it.
  rows(upTo = this.steps.length - 1) {
    const rows = [];
    for (let k = 1; k <= upTo && k < this.steps.length; ++k) {
      const was = this.steps[k - 1].values;
      const now = this.steps[k].values;
      const which = changed(now, was);
      if (which.some(Boolean))
        rows.push({ line: this.steps[k - 1].line, values: now, changed: which });
    }
    return rows;
  }
}

// Which of a step's values differ from those of the step before: another
// value, or zero from a read instead of a number.
export function changed(now, was) {
  return now.map((v, i) => v.text !== was[i].text || v.unread !== was[i].unread);
}

// The numbers in a text, each with its count of decimals.
function numbers(text) {
  return [...text.matchAll(/-?\d+(?:\.(\d+))?/g)].map((m) => [m[0], m[1] ? m[1].length : 0]);
}
