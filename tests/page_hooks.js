// What the page's tests ask of the page (web_page.py), brought by the tests
// into each page they open: nothing of it is in the page a user gets. It
// reads the page as a person sees it, the page's own elements and the
// state they show (data-state on #run, data-waits on the console), and
// the site's data (#site).
window.pageTest = (() => {
  const byId = (id) => document.getElementById(id);
  const site = () => JSON.parse(byId('site').textContent);

  // The width of one column of the console's monospace text.
  function cellWidth(box) {
    const probe = document.createElement('span');
    probe.textContent = '0'.repeat(10);
    box.append(probe);
    const width = probe.getBoundingClientRect().width / 10;
    probe.remove();
    return width;
  }

  // The console's rows as shown: each character where the browser put it,
  // at the column its place gives, a Tab as the spaces it takes. The line
  // being typed is measured on a copy of it, laid out alike, since a text
  // field's own text has no place to ask for.
  function rows() {
    const box = byId('console');
    const line = byId('line');
    const copy = document.createElement('div');
    copy.setAttribute('aria-hidden', 'true');
    const style = getComputedStyle(line);
    for (const name of ['font', 'lineHeight', 'textIndent', 'whiteSpace', 'wordBreak', 'tabSize',
      'width', 'boxSizing', 'padding', 'letterSpacing'])
      copy.style[name] = style[name];
    copy.style.position = 'absolute';
    copy.style.visibility = 'hidden';
    copy.style.left = `${line.offsetLeft}px`;
    copy.style.top = `${line.offsetTop}px`;
    copy.textContent = line.value;
    box.append(copy);
    const cell = cellWidth(box);
    const height = parseFloat(getComputedStyle(box).lineHeight);
    const left = box.getBoundingClientRect().left + parseFloat(getComputedStyle(box).paddingLeft);
    const top = box.getBoundingClientRect().top + parseFloat(getComputedStyle(box).paddingTop);
    const shown = [];
    const range = document.createRange();
    for (const part of [byId('screen'), copy]) {
      const walker = document.createTreeWalker(part, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (let i = 0; i < node.data.length; ++i) {
          const ch = node.data[i];
          if (ch === '\n')
            continue;
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          const rect = [...range.getClientRects()].pop();
          if (!rect)
            continue;
          const row = Math.round((rect.top - top) / height);
          const column = Math.round((rect.left - left) / cell);
          while (shown.length <= row)
            shown.push('');
          if (ch !== '\t')
            shown[row] = shown[row].padEnd(column) + ch;
        }
      }
    }
    copy.remove();
    while (shown.length > 0 && shown[shown.length - 1] === '')
      shown.pop();
    return shown;
  }

  return {
    version: () => site().version,
    file: (name) => site().programs.find((p) => p.name === name).file,
    screen: () => rows().map((row) => row.trimEnd()).join('\n'),
    rows,
    columns: () => {
      const box = byId('console');
      const style = getComputedStyle(box);
      const width = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      return Math.floor(width / cellWidth(box) + 0.01);
    },
    // What the program wrote, as the log shows it: everything in it but
    // what was typed.
    output: () => {
      const walker = document.createTreeWalker(byId('screen'), NodeFilter.SHOW_TEXT);
      let text = '';
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (!node.parentElement.closest('.typed'))
          text += node.data;
      }
      return text;
    },
    // Whether the program chosen is running: it has arrived and not ended.
    running: () => byId('run').dataset.state === 'running',
    // Whether a read waits for what is typed (a line, or the pause's key),
    // and for what: "line", "quiet" (the pause's moment of quiet), "key".
    waiting: () => Boolean(byId('console').dataset.waits),
    waits: () => byId('console').dataset.waits || '',
    line: () => byId('line').value,
  };
})();
