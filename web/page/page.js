// The page: an editor of the task-set file and the four policies' schedules
// as Gantt charts on one time axis. Every rule of reading and scheduling is
// the engine's (WORKER_SOURCE, tickplan's own code in WebAssembly); this
// script only lays out and draws what the engine returns.
'use strict';

const POLICIES = [
  { letter: 'r', name: 'Rate Monotonic (RM)' },
  { letter: 'e', name: 'Earliest Deadline First (EDF)' },
  { letter: 'l', name: 'Least Laxity First (LLF)' },
  { letter: 'm', name: 'Maximum Urgency First (MUF)' },
];
const UNTITLED = 'untitled.tp';
const REPORT_LINES_SHOWN = 2000;

// The chart's grid, in CSS pixels.
// The lane labels' column: narrower on a phone, where the plot needs the
// room; set at each drawing from the window's width.
let LEFT = 190;
const NARROW = 600; // a window narrower than this has the narrow column

function labelColumn() {
  return window.innerWidth < NARROW ? 100 : 190;
}
const RIGHT = 12;
const LANE_HEIGHT = 30;
const LANE_GAP = 4;
const BOX_INSET = 6;
const MARK_SIZE = 5;
const CHART_PAD = 6;
const MIN_SPAN = 2; // fewest ticks a zoom shows
const LABEL_FONT = '11px sans-serif';
const AXIS_FONT = '11px sans-serif';

const $ = (id) => document.getElementById(id);

// All of the page's state in one record.
const page = {
  name: UNTITLED,
  text: '',
  opened: null, // {name, text} of the file, example or link opened last
  runs: null, // policy letter -> the run, as prepared for drawing
  palette: null,
  maxTime: 0,
  view: { from: 0, to: 1 }, // ticks [from, to) on the axis
  selected: null, // {policy, job}
  reportPolicy: 'e',
  report: null, // {policy, text, bytes}
  refusal: null,
  simulatedMs: 0,
  lastDrawMs: 0,
  labels: [], // every text drawn on the charts: {chart, x, y, width, height, text}
  drawPending: false,
  // What the page has done so far, for tests that wait for the next:
  runsDone: 0, // runs shown
  refusalsDone: 0,
  analysesDone: 0,
  runsStarted: 0, // runs that the worker has begun
  workEnded: 0, // times an edit ended the worker's work in progress
  shown: [], // the set and MAXTIME of each run shown, in order
};
// The page's state and layout, for its tests in the browser.
window.tickplanPage = { page, fragmentOf: () => fragmentOf(), layout: { left: LEFT, right: RIGHT, laneHeight: LANE_HEIGHT, laneGap: LANE_GAP, pad: CHART_PAD, boxInset: BOX_INSET } };

// ---- the worker -------------------------------------------------------

// The worker's script stays at one blob URL for the page's life: a worker
// loads its script after its construction, so the URL must outlive it.
const worker = { thread: null, nextId: 1, waiting: new Map(), busy: 0, url: '' };

function startWorker() {
  if (!worker.url) worker.url = URL.createObjectURL(new Blob([WORKER_SOURCE], { type: 'text/javascript' }));
  worker.thread = new Worker(worker.url);
  // A worker that stops (its memory gone, say) is replaced, and what was
  // asked of it is answered with the reason.
  worker.thread.onerror = (event) => {
    event.preventDefault();
    const asked = [...worker.waiting.values()];
    worker.waiting.clear();
    worker.busy = 0;
    worker.thread.terminate();
    startWorker();
    const message = 'The engine stopped (' + (event.message || 'no reason given') + '); it was started afresh.';
    $('status').textContent = message;
    for (const answer of asked) answer({ refused: { message, line: 0 } });
  };
  worker.thread.onmessage = (event) => {
    if (event.data.started) {
      runStarted();
      return;
    }
    const answer = worker.waiting.get(event.data.id);
    worker.waiting.delete(event.data.id);
    worker.busy = worker.waiting.size;
    if (answer) answer(event.data);
  };
}

// Returns a promise of the worker's answer to the request about the
// current text; a request that a restart cancels never settles.
function ask(request) {
  return new Promise((resolve) => {
    const id = worker.nextId++;
    worker.waiting.set(id, resolve);
    worker.busy = worker.waiting.size;
    // Every request but a file's is about the editor's text.
    const about = request.kind === 'file' ? {} : { name: page.name, text: page.text };
    worker.thread.postMessage(Object.assign({ id }, about, request));
  });
}

// Ends whatever the worker is doing: its answers would be of a text that
// is no longer in the editor.
function cancelWork() {
  if (worker.waiting.size === 0) return;
  worker.thread.terminate();
  worker.waiting.clear();
  worker.busy = 0;
  page.workEnded++;
  startWorker();
}

// The worker has begun the runs of the text: says so on the page (the
// status element's data-work) and to whoever listens for the event.
function runStarted() {
  page.runsStarted++;
  $('status').dataset.work = 'running';
  document.dispatchEvent(new CustomEvent('tickplan-run-started', { detail: { started: page.runsStarted } }));
}

// ---- the editor -------------------------------------------------------

function lineCount(text) {
  let count = 1;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) count++;
  return count;
}

// The gutter holds the numbers of the lines in sight and some around them
// (a large text has a million lines), between spacers as high as the
// lines left out, so that it scrolls with the text.
const GUTTER_MARGIN = 100;
const gutterShown = { first: 0, last: 0, count: -1, bad: 0 };

function drawGutter(force) {
  const gutter = $('gutter');
  const area = $('text');
  if (force !== false) gutterShown.count = -1;
  if (gutterShown.count < 0) page.lineCount = lineCount(area.value);
  const count = page.lineCount;
  const bad = page.refusal ? page.refusal.line : 0;
  const lineHeight = parseFloat(getComputedStyle(area).lineHeight) || 18;
  const top = Math.floor(area.scrollTop / lineHeight);
  const seen = Math.ceil(area.clientHeight / lineHeight) + 1;
  const inSight = gutterShown.count === count && gutterShown.bad === bad && top >= gutterShown.first &&
    Math.min(count, top + seen) <= gutterShown.last;
  if (!inSight) {
    const first = Math.max(0, top - GUTTER_MARGIN);
    const last = Math.min(count, top + seen + GUTTER_MARGIN);
    const parts = [];
    for (let n = first + 1; n <= last; n++) parts.push(n === bad ? '<span class="bad">' + n + '</span>' : String(n));
    gutter.innerHTML = '<span class="spacer" style="height:' + first * lineHeight + 'px"></span>' + parts.join('\n') +
      '\n<span class="spacer" style="height:' + (count - last) * lineHeight + 'px"></span>';
    Object.assign(gutterShown, { first, last, count, bad });
  }
  gutter.scrollTop = area.scrollTop;
}

// Opens the text as the named file: the name holds while the editor holds
// that text.
function setText(name, text) {
  page.opened = { name, text };
  $('text').value = text;
  edited();
}

// The name of the editor's text: the opened file's while it holds that
// file's text, untitled once it holds another.
function nameText() {
  page.name = page.opened && page.text === page.opened.text ? page.opened.name : UNTITLED;
  $('file-name').textContent = page.name;
}

// An edit ends at once whatever the worker does for the text before it,
// so that no answer about a text no longer in the editor is shown; the
// next run starts when the typing pauses.
let editTimer = 0;
function edited() {
  page.text = $('text').value;
  nameText();
  cancelWork();
  runNumber++;
  withdrawDownloads();
  drawGutter();
  clearTimeout(editTimer);
  editTimer = setTimeout(run, 120);
}

// ---- runs -------------------------------------------------------------

// A packed job: ten numbers, as the engine lays them out.
const JOB = 10;
const J_TASK = 0;
const J_INSTANCE = 1;
const J_RELEASE = 2;
const J_DEADLINE = 3;
const J_START = 4;
const J_FINISH = 5;
const J_EXECUTED = 6;
const J_PREEMPTIONS = 7;
const J_OUTCOME = 8;
const J_LOST = 9;
const OUTCOMES = ['met', 'missed', 'pending'];
const EVENT = 4; // tick, kind (0 failure, 1 lost), task index, instance

// Returns the run in the shape the drawing needs: per task its boxes
// (runs of ticks), its jobs (their places in the packed array, with their
// releases and deadlines), its misses and lost deadlines, each sorted.
function prepare(raw) {
  const data = JSON.parse(raw.summary);
  const lanes = data.tasks.map((task, index) => ({
    task, index, starts: [], ends: [], jobs: [], releases: [], deadlines: [], misses: [], missInstances: [], lost: [],
  }));
  const timeline = raw.timeline;
  for (let t = 0; t < timeline.length;) {
    let end = t + 1;
    while (end < timeline.length && timeline[end] === timeline[t]) end++;
    const lane = lanes[timeline.charCodeAt(t) - 97];
    if (lane) {
      lane.starts.push(t);
      lane.ends.push(end);
    }
    t = end;
  }
  const jobs = raw.jobs;
  for (let at = 0; at < jobs.length; at += JOB) {
    const lane = lanes[jobs[at + J_TASK]];
    lane.jobs.push(at);
    lane.releases.push(jobs[at + J_RELEASE]);
    lane.deadlines.push(jobs[at + J_DEADLINE]);
  }
  const events = raw.events;
  for (let at = 0; at < events.length; at += EVENT) {
    const lane = lanes[events[at + 2]];
    if (events[at + 1] === 0) {
      lane.misses.push(events[at]);
      lane.missInstances.push(events[at + 3]);
    } else {
      lane.lost.push(events[at]);
    }
  }
  // A lane's deadlines are in order, as its jobs are; its failures and
  // lost lines come in the order of the run's ticks.
  return { data, timeline, jobs, events, lanes };
}

// The job at the place in the packed array as a record.
function jobRecord(run, at) {
  const j = run.jobs;
  const tick = (v) => (v < 0 ? null : v);
  const task = run.data.tasks[j[at + J_TASK]];
  return {
    task: task.letter, name: task.name, instance: j[at + J_INSTANCE], release: j[at + J_RELEASE], deadline: j[at + J_DEADLINE],
    start: tick(j[at + J_START]), finish: tick(j[at + J_FINISH]), executed: j[at + J_EXECUTED],
    preemptions: j[at + J_PREEMPTIONS], outcome: OUTCOMES[j[at + J_OUTCOME]], lost_at: tick(j[at + J_LOST]),
  };
}

// The index of the first value at or above `value` in the sorted array.
function lowerBound(values, value) {
  let low = 0;
  let high = values.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (values[mid] < value) low = mid + 1;
    else high = mid;
  }
  return low;
}

// Visits the indices of the sorted ticks that lie in view, at most one in
// `gap` pixels: after each, the next is the first tick `gap` pixels on.
// A dense row thus costs the chart's width, not its length.
function visitSpaced(ticks, ppt, gap, visit) {
  let i = lowerBound(ticks, page.view.from);
  while (i < ticks.length && ticks[i] < page.view.to) {
    visit(i);
    i = Math.max(i + 1, lowerBound(ticks, ticks[i] + gap / ppt));
  }
}

let runNumber = 0;
async function run() {
  cancelWork();
  const mine = ++runNumber;
  $('status').textContent = 'Running…';
  const answer = await ask({ kind: 'runs' });
  if (mine !== runNumber) return;
  if (answer.refused) {
    refuse(answer.refused);
    return;
  }
  page.refusal = null;
  showRefusal('', '');
  $('text').removeAttribute('aria-invalid');
  drawGutter();
  page.palette = JSON.parse(answer.palette);
  page.lines = answer.lines;
  if (!$('table-view').hidden) fillTable();
  const runs = {};
  for (const policy of POLICIES) runs[policy.letter] = prepare(answer.runs[policy.letter]);
  const maxTime = runs.e.data.max_time;
  const sameSpan = page.runs && page.maxTime === maxTime;
  page.runs = runs;
  page.maxTime = maxTime;
  page.simulatedMs = answer.simulated;
  page.selected = null;
  $('selected').textContent = '';
  if (!sameSpan && !pendingView) page.view = { from: 0, to: maxTime + 1 };
  if (pendingView) {
    page.view = clampView(pendingView.from, pendingView.to);
    pendingView = null;
  }
  page.runsDone++;
  page.shown.push({ set: runs.e.data.set, max_time: maxTime });
  $('status').dataset.work = 'idle';
  $('status').textContent = 'Simulated the four policies in ' + Math.round(answer.simulated) + ' ms';
  buildCharts();
  page.report = null;
  // What a click on the panel offered before the run is made again.
  withdrawDownloads();
  fillReportPanel();
  storeInFragment();
  showAnalysis(mine);
}

// ---- the analysis -----------------------------------------------------

const ANALYSIS_POLICIES =
    [['rm', 'r'], ['edf', 'e'], ['llf', 'l'], ['muf', 'm']];

// Asks for the analysis of the shown set and lays it out: each policy's
// verdict, its response times and its first failure, which moves the
// charts to its tick when clicked.
async function showAnalysis(mine) {
  page.analysis = null;
  $('analysis').textContent = 'Analysing…';
  const answer = await ask({kind: 'analysis'});
  if (mine !== runNumber) return;
  if (answer.refused) {
    $('analysis').textContent = answer.refused.message;
    page.analysesDone++;
    return;
  }
  page.analysisText = answer.analysis;
  page.analysis = JSON.parse(answer.analysis);
  const a = page.analysis;
  const box = $('analysis');
  box.textContent = '';
  const head = document.createElement('p');
  head.textContent = 'Utilisation ' + fractionText(a.utilisation) + ' (' + percentText(a.utilisation) + '%), hyperperiod ' +
      a.hyperperiod +
      (a.covers_hyperperiod ? ' (MAXTIME covers it)' : ' (beyond MAXTIME)');
  box.append(head);
  const table = document.createElement('table');
  table.innerHTML =
      '<thead><tr><th scope="col">Policy</th><th scope="col">Verdict</th><th scope="col">Response times</th><th scope="col">First failure</th></tr></thead>';
  const body = document.createElement('tbody');
  for (const [key, letter] of ANALYSIS_POLICIES) {
    const verdict = a[key];
    if (!verdict) continue;
    const row = document.createElement('tr');
    const name = document.createElement('th');
    name.scope = 'row';
    name.textContent = POLICIES.find((p) => p.letter === letter).name;
    const said = document.createElement('td');
    said.textContent = verdictLine(key, verdict, a);
    const times = document.createElement('td');
    if (verdict.response_times)
      times.append(responseList(a));
    else
      times.textContent = '—';
    const failure = document.createElement('td');
    if (verdict.first_failure) {
      const button = document.createElement('button');
      button.type = 'button';
      const f = verdict.first_failure;
      button.textContent =
          'tick ' + f.tick + (f.tasks ? ', task ' + f.tasks.join(', ') : '');
      button.setAttribute(
          'aria-label',
          'Show the first failure under ' + name.textContent + ' at tick ' +
              f.tick);
      button.onclick = () => showFailure(letter, f);
      failure.append(button);
    } else {
      failure.textContent = 'none';
    }
    row.append(name, said, times, failure);
    body.append(row);
  }
  table.append(body);
  box.append(table);
  page.analysesDone++;
}

// The fraction "n/d" of the JSON report as a reader writes it: "24" for
// a whole number, as tickplan-analyze's text does.
function fractionText(value) {
  return String(value).replace(/\/1$/, '');
}

// The fraction "n/d" as a percentage to one decimal, a tie rounded away
// from zero, as tickplan-analyze's text gives it.
function percentText(value) {
  const [num, den] = String(value).split('/').map((v) => BigInt(v));
  const tenths = (num * 2000n + den) / (2n * den);
  return (tenths / 10n) + '.' + (tenths % 10n);
}

// What each test says of the policy, in words that name the test, so that
// a verdict and a test that cannot decide never read as a contradiction.
function verdictLine(key, verdict, a) {
  const yes = (v) => (v === null || v === undefined ? 'not decided' : v ? 'schedulable' : 'not schedulable');
  const load = percentText(a.utilisation) + '%';
  if (key === 'rm') {
    let text = yes(verdict.schedulable) + (verdict.response_times ? ' by exact response times' : '');
    const bound = (100 * verdict.liu_layland_bound).toFixed(1) + '%';
    if (verdict.verdict === 'is') text += '; the Liu-Layland bound agrees: load ' + load + ' ≤ ' + bound;
    else if (verdict.verdict === 'is not') text += '; tickplan -r says not schedulable: load ' + load + ' > 100%';
    else text += '; the Liu-Layland bound alone cannot tell: load ' + load + ' > ' + bound;
    if (verdict.hyperbolic) text += '; the hyperbolic bound agrees';
    if (verdict.harmonic) text += '; harmonic periods: schedulable exactly when the load is at most 100%';
    return text;
  }
  if (key === 'edf') return yes(verdict.schedulable) + ' by the exact utilisation test: load ' + load + (verdict.schedulable ? ' ≤ 100%' : ' > 100%');
  const how = {
    hyperperiod: ' by a run to the hyperperiod ' + a.hyperperiod,
    utilisation: ' by the exact utilisation test: load ' + load + (verdict.schedulable ? ' ≤ 100%' : ' > 100%'),
    'critical set': ' by the critical set: every task is in it and the load is at most 100%',
    'failure up to MAXTIME': ' by a failure within MAXTIME',
  }[verdict.decided_by] || '';
  return yes(verdict.schedulable) + how;
}

// Each task's response time under Rate Monotonic, highest priority first,
// with the recurrence's iterations as tickplan-analyze's text gives them.
function responseList(a) {
  const list = document.createElement('ul');
  list.className = 'responses';
  list.setAttribute('aria-label', 'Response times, highest priority first');
  const order = a.rm.order;
  for (let at = 0; at < order.length; at++) {
    const letter = order[at];
    const task = a.tasks.find((t) => t.letter === letter);
    const value = a.rm.response_times[letter];
    const steps = a.rm.response_iterations[letter];
    const item = document.createElement('li');
    item.dataset.task = letter;
    const sub = document.createElement('sub');
    sub.textContent = letter;
    item.append('R', sub);
    let text;
    if (!steps) {
      // The tasks after one whose recurrence is unbounded are unbounded
      // too: one line for them all.
      let last = at;
      while (last + 1 < order.length && !a.rm.response_iterations[order[last + 1]]) last++;
      const letters = order.slice(at, last + 1);
      item.dataset.task = letters.join(',');
      const run = letters.every((l, i) => l.charCodeAt(0) === letter.charCodeAt(0) + i);
      sub.textContent = letters.length > 2 && run ? letter + '–' + order[last] : letters.join(', ');
      text = letters.length > 1 ? ' unbounded: the tasks before each use the whole processor' :
        ' unbounded: the tasks before it use the whole processor';
      at = last;
    } else if (value === null) {
      text = ' past ' + task.period + ' (iterations ' + iterationsText(steps) +
          ', stopped after ' + (steps.length - 1) + ' steps)';
    } else {
      text = ' = ' + value +
          (value > task.period ? ', past the period ' + task.period : '') +
          ' (iterations ' + iterationsText(steps) + ')';
    }
    item.append(text);
    list.append(item);
  }
  return list;
}

// The recurrence's values, the middle left out when there are many, as in
// tickplan-analyze's text.
function iterationsText(values) {
  if (values.length <= 8) return values.join(', ');
  return values.slice(0, 6).join(', ') + ', …, ' + values[values.length - 1] +
      ' (' + values.length + ' values)';
}

// Moves the charts to the failure's tick and selects its first job.
function showFailure(letter, failure) {
  const span = Math.min(
      page.view.to - page.view.from, Math.max(20, (page.maxTime + 1) / 20));
  setView(failure.tick - span / 2, failure.tick + span / 2);
  const run = page.runs[letter];
  const wanted = failure.jobs && failure.jobs[0];
  const letterOf = wanted ? wanted.task : failure.tasks && failure.tasks[0];
  const lane = run.lanes.find((l) => l.task.letter === letterOf);
  if (!lane) return;
  const instance = wanted ? wanted.instance : null;
  let at = -1;
  for (const place of lane.jobs) {
    const matches = instance !== null ?
        run.jobs[place + J_INSTANCE] === instance :
        run.jobs[place + J_DEADLINE] === failure.tick;
    if (matches) {
      at = place;
      break;
    }
  }
  if (at >= 0) selectJob(letter, at);
}

function refuse(refusal) {
  page.refusal = refusal;
  page.runs = null;
  page.refusalsDone++;
  $('status').dataset.work = 'idle';
  showRefusal(refusal.message, refusal.line ? 'The reader stopped on line ' + refusal.line + '.' : '');
  $('text').setAttribute('aria-invalid', 'true');
  $('status').textContent = 'The file was refused';
  drawGutter();
  buildCharts();
  // The analysis was of the last set read, no longer in the editor.
  page.analysis = null;
  page.analysisText = '';
  $('analysis').textContent = '';
  $('report').textContent = '';
  $('report-note').textContent = '';
  if (refusal.line) scrollToLine(refusal.line);
}

function showRefusal(message, line) {
  $('refusal').textContent = message;
  $('refusal-line').textContent = line;
}

function scrollToLine(line) {
  const area = $('text');
  const lineHeight = parseFloat(getComputedStyle(area).lineHeight) || 18;
  const top = (line - 1) * lineHeight;
  if (top < area.scrollTop || top > area.scrollTop + area.clientHeight - lineHeight) {
    area.scrollTop = Math.max(0, top - area.clientHeight / 2);
  }
  drawGutter();
}

// ---- the charts -------------------------------------------------------

function laneTop(index) {
  return CHART_PAD + index * (LANE_HEIGHT + LANE_GAP);
}

function chartHeight(run) {
  return laneTop(run.lanes.length) + CHART_PAD;
}

function buildCharts() {
  const list = $('chart-list');
  list.textContent = '';
  if (!page.runs) {
    requestDraw();
    return;
  }
  for (const policy of POLICIES) {
    const run = page.runs[policy.letter];
    const title = document.createElement('div');
    title.className = 'chart-title';
    title.id = 'title-' + policy.letter;
    title.textContent = policy.name + ' — ' + verdictText(run);
    const canvas = document.createElement('canvas');
    canvas.id = 'chart-' + policy.letter;
    canvas.dataset.policy = policy.letter;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-labelledby', title.id);
    list.append(title, canvas);
  }
  requestDraw();
}

function verdictText(run) {
  const misses = run.lanes.reduce((sum, lane) => sum + lane.misses.length, 0);
  const lost = run.lanes.reduce((sum, lane) => sum + lane.lost.length, 0);
  let text = run.data.context_switches + ' context switches, ';
  text += misses === 0 ? 'no deadline missed' : misses + (misses === 1 ? ' deadline missed' : ' deadlines missed');
  if (lost > 0) text += ', ' + lost + ' lost';
  return text;
}

function plotWidth(canvas) {
  return canvas.clientWidth - LEFT - RIGHT;
}

function pixelsPerTick(width) {
  return width / (page.view.to - page.view.from);
}

function xOf(tick, ppt) {
  return LEFT + (tick - page.view.from) * ppt;
}

function requestDraw() {
  if (page.drawPending) return;
  page.drawPending = true;
  requestAnimationFrame(() => {
    page.drawPending = false;
    draw();
  });
}

// Returns the canvas's 2D context, sized to its box at the screen's
// resolution, with the box's CSS pixels as units.
function prepareCanvas(canvas, height) {
  const ratio = window.devicePixelRatio || 1;
  const width = canvas.clientWidth;
  canvas.style.height = height + 'px';
  if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
  }
  const g = canvas.getContext('2d');
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.clearRect(0, 0, width, height);
  return g;
}

// Records a text drawn on a chart, for the page's own check that none
// overlap, and draws it.
function label(g, chart, text, x, y, align) {
  const width = g.measureText(text).width;
  const left = align === 'center' ? x - width / 2 : align === 'right' ? x - width : x;
  g.textAlign = 'left';
  g.fillText(text, left, y);
  page.labels.push({ chart, x: left, y: y - 10, width, height: 12, text });
}

// The axis step: the least of 1, 2, 5 times a power of ten whose labels
// stand far enough apart for the widest tick number.
// The least step of 1, 2 or 5 times a power of ten whose labels keep
// `room` pixels apart; `ppt` must be above zero, or no step would do.
function axisStep(ppt, g) {
  const room = g.measureText(String(page.maxTime)).width + 24;
  for (let power = 1; ; power *= 10) {
    for (const m of [1, 2, 5]) if (m * power * ppt >= room) return m * power;
  }
}

function draw() {
  const started = performance.now();
  page.labels = [];
  LEFT = labelColumn();
  window.tickplanPage.layout.left = LEFT;
  const axis = $('axis');
  const g = prepareCanvas(axis, 28);
  if (!page.runs) {
    page.lastDrawMs = performance.now() - started;
    return;
  }
  const width = plotWidth(axis);
  const ppt = pixelsPerTick(width);
  // A chart narrower than its margins (a small window) has no room to
  // draw in; it is drawn when the window grows.
  if (!(ppt > 0) || !Number.isFinite(ppt)) {
    page.lastDrawMs = performance.now() - started;
    return;
  }
  g.font = AXIS_FONT;
  const step = axisStep(ppt, g);
  const ticks = [];
  for (let t = Math.ceil(page.view.from / step) * step; t <= Math.min(page.view.to, page.maxTime + 1); t += step) ticks.push(t);
  g.fillStyle = '#222';
  g.strokeStyle = '#888';
  g.beginPath();
  g.moveTo(LEFT, 27.5);
  g.lineTo(LEFT + width, 27.5);
  let lastRight = -Infinity;
  for (const t of ticks) {
    const x = xOf(t, ppt);
    g.moveTo(x + 0.5, 20);
    g.lineTo(x + 0.5, 28);
    const w = g.measureText(String(t)).width;
    const left = Math.max(LEFT, Math.min(x - w / 2, LEFT + width - w));
    if (left > lastRight + 4) {
      label(g, 'axis', String(t), left, 15, 'left');
      lastRight = left + w;
    }
  }
  g.stroke();
  g.fillText('tick', 8, 15);
  for (const policy of POLICIES) drawChart($('chart-' + policy.letter), page.runs[policy.letter], ticks, ppt);
  $('range-from').value = Math.floor(page.view.from);
  $('range-to').value = Math.ceil(page.view.to) - 1;
  page.lastDrawMs = performance.now() - started;
}

// The index of the first run that ends after `tick`.
function firstRunAfter(ends, tick) {
  let low = 0;
  let high = ends.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (ends[mid] <= tick) low = mid + 1;
    else high = mid;
  }
  return low;
}

function taskColour(index) {
  const fills = page.palette.tasks;
  return fills[index % fills.length];
}

function drawChart(canvas, run, ticks, ppt) {
  const g = prepareCanvas(canvas, chartHeight(run));
  const chart = canvas.id;
  const right = LEFT + plotWidth(canvas);
  g.font = LABEL_FONT;
  for (const lane of run.lanes) {
    const top = laneTop(lane.index);
    g.fillStyle = '#f2f2f2';
    g.fillRect(LEFT, top, right - LEFT, LANE_HEIGHT);
    g.fillStyle = '#222';
    g.font = 'bold 12px sans-serif';
    label(g, chart, lane.task.letter, 6, top + 13, 'left');
    g.font = LABEL_FONT;
    label(g, chart, fitText(g, lane.task.name, LEFT - 30), 22, top + 13, 'left');
    g.fillStyle = '#444';
    let kind = lane.task.critical ? 'HIGH' : 'low';
    if (lane.task.rejected_from_critical_set) kind += ', outside the critical set';
    label(g, chart, fitText(g, kind, LEFT - 30), 22, top + 26, 'left');
  }
  g.strokeStyle = '#d8d8d8';
  g.beginPath();
  for (const t of ticks) {
    const x = Math.round(xOf(t, ppt)) + 0.5;
    g.moveTo(x, CHART_PAD);
    g.lineTo(x, laneTop(run.lanes.length) - LANE_GAP);
  }
  g.stroke();
  g.save();
  g.beginPath();
  g.rect(LEFT, 0, right - LEFT, canvas.clientHeight);
  g.clip();
  for (const lane of run.lanes) drawLane(g, chart, lane, ppt, right);
  const selected = page.selected;
  if (selected && selected.policy === canvas.dataset.policy) drawSelection(g, run, selected.at, ppt);
  g.restore();
}

// Returns the text, shortened with an ellipsis to fit the width.
function fitText(g, text, width) {
  if (g.measureText(text).width <= width) return text;
  while (text.length > 1 && g.measureText(text + '…').width > width) text = text.slice(0, -1);
  return text + '…';
}

// Draws a lane's boxes, one rectangle per pixel column at most: runs that
// fall into the same pixels merge, so a zoomed-out long run costs no more
// than the chart's width.
function drawLane(g, chart, lane, ppt, right) {
  const top = laneTop(lane.index);
  g.fillStyle = taskColour(lane.index);
  let i = firstRunAfter(lane.ends, page.view.from);
  let boxLeft = 0;
  let boxRight = -Infinity;
  for (; i < lane.starts.length && lane.starts[i] < page.view.to; i++) {
    const x0 = xOf(lane.starts[i], ppt);
    const x1 = xOf(lane.ends[i], ppt);
    if (x0 > boxRight + 1) {
      if (boxRight > -Infinity) g.fillRect(boxLeft, top + BOX_INSET, Math.max(1, boxRight - boxLeft), LANE_HEIGHT - 2 * BOX_INSET);
      boxLeft = x0;
    }
    boxRight = x1;
  }
  if (boxRight > -Infinity) g.fillRect(boxLeft, top + BOX_INSET, Math.max(1, boxRight - boxLeft), LANE_HEIGHT - 2 * BOX_INSET);

  // Release marks under the lane, deadline marks over it; marks closer
  // than a mark's width would only blur together, so a task released that
  // often gets a line along the lane's edges instead, as in the SVG.
  g.fillStyle = '#333';
  const bottom = top + LANE_HEIGHT;
  if (lane.task.period * ppt < 2 * MARK_SIZE) {
    g.fillRect(LEFT, bottom - 2, right - LEFT, 2);
    g.fillRect(LEFT, top, right - LEFT, 2);
  } else {
    g.beginPath();
    visitSpaced(lane.releases, ppt, 2 * MARK_SIZE, (i) => triangle(g, xOf(lane.releases[i], ppt), bottom, -MARK_SIZE));
    visitSpaced(lane.deadlines, ppt, 2 * MARK_SIZE, (i) => triangle(g, xOf(lane.deadlines[i], ppt), top, MARK_SIZE));
    g.fill();
  }

  // Lost deadlines: a black diamond at the tick of the line.
  g.fillStyle = page.palette.lost;
  g.beginPath();
  visitSpaced(lane.lost, ppt, 3, (i) => {
    const x = xOf(lane.lost[i], ppt);
    g.moveTo(x, top + 2);
    g.lineTo(x + 4, top + 6);
    g.lineTo(x, top + 10);
    g.lineTo(x - 4, top + 6);
    g.closePath();
  });
  g.fill();

  // Misses: a vermilion line at the deadline, with the instance beside it
  // where there is room for it.
  g.strokeStyle = page.palette.miss;
  g.fillStyle = page.palette.miss;
  g.font = 'bold ' + LABEL_FONT;
  let labelRight = -Infinity;
  g.beginPath();
  const labels = [];
  // A label names one miss: only a miss with a label's room on either
  // side gets one, so no label stands among misses it does not name.
  const digit = g.measureText('0').width;
  const misses = lane.misses;
  // Misses closer than a few pixels make one band, drawn once.
  let bandLeft = 0;
  let bandRight = -Infinity;
  const band = () => {
    if (bandRight > -Infinity) g.fillRect(bandLeft - 1, top - 2, bandRight - bandLeft + 2, LANE_HEIGHT + 4);
  };
  visitSpaced(misses, ppt, 2, (i) => {
    const x = xOf(misses[i], ppt);
    if (x - bandRight > 3) {
      band();
      bandLeft = x;
    }
    bandRight = x;
    const alone = (i === 0 || (misses[i] - misses[i - 1]) * ppt >= 3 * digit + 6) &&
      (i + 1 === misses.length || (misses[i + 1] - misses[i]) * ppt >= 3 * digit + 6);
    if (alone && x > labelRight + 3 && x + 3 + digit <= right) {
      const text = String(lane.missInstances[i]);
      const width = g.measureText(text).width;
      if (x + 3 + width <= right) {
        labels.push([text, x + 3]);
        labelRight = x + 3 + width;
      }
    }
  });
  band();
  for (const [text, x] of labels) label(g, chart, text, x, top + LANE_HEIGHT / 2 + 4, 'left');
  g.font = LABEL_FONT;
}

function triangle(g, x, base, height) {
  g.moveTo(x - MARK_SIZE / 2 - 0.5, base);
  g.lineTo(x + MARK_SIZE / 2 + 0.5, base);
  g.lineTo(x, base + height);
  g.closePath();
}

function drawSelection(g, run, at, ppt) {
  const job = jobRecord(run, at);
  const lane = run.lanes.find((l) => l.task.letter === job.task);
  const top = laneTop(lane.index);
  const end = job.finish !== null ? job.finish : job.deadline;
  g.strokeStyle = '#000';
  g.lineWidth = 2;
  g.setLineDash([4, 3]);
  g.strokeRect(xOf(job.release, ppt), top + 1, Math.max(2, (end - job.release) * ppt), LANE_HEIGHT - 2);
  g.setLineDash([]);
  g.lineWidth = 1;
}

// ---- the view ---------------------------------------------------------

function clampView(from, to) {
  const full = page.maxTime + 1;
  // A zoom or a pan measured on a chart with no width gives no number:
  // every tick then.
  if (!Number.isFinite(from) || !Number.isFinite(to)) return { from: 0, to: full };
  let span = Math.min(full, Math.max(MIN_SPAN, to - from));
  from = Math.max(0, Math.min(from, full - span));
  return { from, to: from + span };
}

function setView(from, to) {
  page.view = clampView(from, to);
  requestDraw();
  storeInFragmentSoon();
}

// Zooms by the factor around the tick at the pixel `x` of the plot.
function zoom(factor, x) {
  if (!page.runs) return;
  const axis = $('axis');
  const width = plotWidth(axis);
  const at = x === undefined ? 0.5 : Math.min(1, Math.max(0, (x - LEFT) / width));
  const span = page.view.to - page.view.from;
  const anchor = page.view.from + at * span;
  const newSpan = Math.min(page.maxTime + 1, Math.max(MIN_SPAN, span * factor));
  setView(anchor - at * newSpan, anchor - at * newSpan + newSpan);
}

function pan(pixels) {
  if (!page.runs) return;
  const ticks = pixels / pixelsPerTick(plotWidth($('axis')));
  setView(page.view.from - ticks, page.view.to - ticks);
}

// Moves the view so that it shows the tick, keeping its span.
function showTick(tick) {
  const span = page.view.to - page.view.from;
  setView(tick - span / 2, tick + span / 2);
}

// ---- pointing ---------------------------------------------------------

// Returns what lies under the point of the chart canvas: the policy, the
// lane and the tick, or null outside the lanes.
function pointAt(canvas, clientX, clientY) {
  const box = canvas.getBoundingClientRect();
  const x = clientX - box.left;
  const y = clientY - box.top;
  const run = page.runs && page.runs[canvas.dataset.policy];
  if (!run || x < LEFT) return null;
  const index = Math.floor((y - CHART_PAD) / (LANE_HEIGHT + LANE_GAP));
  if (index < 0 || index >= run.lanes.length) return null;
  const ppt = pixelsPerTick(plotWidth(canvas));
  return { policy: canvas.dataset.policy, run, lane: run.lanes[index], x, tick: page.view.from + (x - LEFT) / ppt, ppt };
}

// The place of the lane's job that holds the tick: the last one released
// at or before it; -1 for none.
function jobAt(lane, tick) {
  const i = lowerBound(lane.releases, Math.floor(tick) + 1) - 1;
  return i < 0 ? -1 : lane.jobs[i];
}

function jobText(job) {
  const tick = (value) => (value === null ? '—' : value);
  return 'task ' + job.task + ' (' + job.name + '), instance ' + job.instance + ': release ' + job.release + ', deadline ' +
    job.deadline + ', start ' + tick(job.start) + ', finish ' + tick(job.finish) + ', executed ' + job.executed +
    ', preemptions ' + job.preemptions + ', ' + job.outcome + (job.lost_at !== null ? ', lost at ' + job.lost_at : '');
}

function hover(event) {
  const point = event.target.tagName === 'CANVAS' ? pointAt(event.target, event.clientX, event.clientY) : null;
  const at = point ? jobAt(point.lane, point.tick) : -1;
  $('hover').textContent = at >= 0 ? jobText(jobRecord(point.run, at)) : '';
}

// A click within a few pixels of a miss selects the missed job.
function click(event) {
  // The charts hold the pointer while it is down, so the release's target
  // is the charts' box: the canvas is the one under the point.
  const canvas = document.elementFromPoint(event.clientX, event.clientY);
  if (!canvas || canvas.tagName !== 'CANVAS' || !canvas.dataset.policy) return;
  const point = pointAt(canvas, event.clientX, event.clientY);
  if (!point) return;
  const misses = point.lane.misses;
  let best = -1;
  const near = lowerBound(misses, point.tick - 6 / point.ppt);
  for (let i = near; i < misses.length && misses[i] <= point.tick + 6 / point.ppt; i++) {
    if (best < 0 || Math.abs(misses[i] - point.tick) < Math.abs(misses[best] - point.tick)) best = i;
  }
  if (best < 0) return;
  const instance = point.lane.missInstances[best];
  const i = point.lane.jobs.findIndex((at) => point.run.jobs[at + J_INSTANCE] === instance);
  if (i >= 0) selectJob(point.policy, point.lane.jobs[i]);
}

function selectJob(policy, at) {
  page.selected = { policy, at };
  const name = POLICIES.find((p) => p.letter === policy).name;
  $('selected').textContent = 'Selected under ' + name + ': ' + jobText(jobRecord(page.runs[policy], at));
  requestDraw();
}

function setUpPointing() {
  const charts = $('charts');
  let drag = null;
  const touches = new Map();
  charts.addEventListener('wheel', (event) => {
    event.preventDefault();
    const box = $('axis').getBoundingClientRect();
    zoom(Math.exp(event.deltaY * (event.ctrlKey ? 0.01 : 0.002)), event.clientX - box.left);
  }, { passive: false });
  charts.addEventListener('pointerdown', (event) => {
    touches.set(event.pointerId, event.clientX);
    if (touches.size === 1) drag = { x: event.clientX, moved: false };
    charts.setPointerCapture(event.pointerId);
  });
  charts.addEventListener('pointermove', (event) => {
    if (touches.size === 2 && touches.has(event.pointerId)) {
      // A pinch: the view's span follows the distance of the two fingers.
      const [a, b] = [...touches.values()];
      const before = Math.abs(a - b);
      touches.set(event.pointerId, event.clientX);
      const [c, d] = [...touches.values()];
      const after = Math.abs(c - d);
      const box = $('axis').getBoundingClientRect();
      if (before > 0 && after > 0) zoom(before / after, (c + d) / 2 - box.left);
      return;
    }
    if (drag && touches.has(event.pointerId)) {
      const dx = event.clientX - drag.x;
      if (Math.abs(dx) > 2) drag.moved = true;
      if (drag.moved) {
        pan(dx);
        drag.x = event.clientX;
      }
      return;
    }
    hover(event);
  });
  const release = (event) => {
    touches.delete(event.pointerId);
    if (touches.size === 0) {
      if (drag && !drag.moved && event.type === 'pointerup') click(event);
      drag = null;
    }
  };
  charts.addEventListener('pointerup', release);
  charts.addEventListener('pointercancel', release);
  charts.addEventListener('pointerleave', () => { $('hover').textContent = ''; });
  charts.addEventListener('keydown', (event) => {
    const width = plotWidth($('axis'));
    const moves = { ArrowLeft: () => pan(width / 8), ArrowRight: () => pan(-width / 8), '+': () => zoom(0.5), '=': () => zoom(0.5),
      '-': () => zoom(2), Home: () => setView(0, page.maxTime + 1) };
    if (moves[event.key]) {
      event.preventDefault();
      moves[event.key]();
    }
  });
  $('zoom-in').onclick = () => zoom(0.5);
  $('zoom-out').onclick = () => zoom(2);
  $('zoom-all').onclick = () => setView(0, page.maxTime + 1);
  const range = () => {
    const from = Number($('range-from').value);
    const to = Number($('range-to').value) + 1;
    if (Number.isFinite(from) && Number.isFinite(to) && to > from) setView(from, to);
  };
  $('range-from').onchange = range;
  $('range-to').onchange = range;
  window.addEventListener('resize', requestDraw);
}

// ---- the report and the downloads ------------------------------------

// The files of the report's policy, each behind a link made before the
// click. Chromium lets a page start one download by itself but blocks the
// next until the user acts again, so a file saved when the worker answers
// a click is lost when another click came first; a click on the link is
// the user's own download every time.
const DOCUMENTS = [
  { id: 'download-svg', format: 'svg', type: 'image/svg+xml' },
  { id: 'download-csv', format: 'csv', type: 'text/csv' },
  { id: 'download-json', format: 'json', type: 'application/json' },
];
const REPORT_LINK = 'download-report';
// The most jobs of a run whose files are made before any click: some 20 MB
// of JSON. The files of a larger run (the 24-task overload makes 360 MB)
// are made only when their link is clicked and saved when they come, so
// that opening the panel costs no more than the report; Chromium then lets
// the first of several quick clicks through.
const OFFER_JOBS = 50000;
// Moves on whenever the files on offer go stale; `offering` is the value
// for which they were last asked.
const downloads = { number: 0, offering: -1 };

async function showReport() {
  if (!page.runs) return;
  const policy = page.reportPolicy;
  if (page.report && page.report.policy === policy) return;
  const mine = runNumber;
  const answer = await ask({ kind: 'report', policy });
  if (mine !== runNumber || answer.refused) return;
  page.report = { policy, text: answer.report, bytes: answer.bytes };
  const lines = answer.report.split('\n');
  if (lines.length > REPORT_LINES_SHOWN + 1) {
    $('report').textContent = lines.slice(0, REPORT_LINES_SHOWN).join('\n') + '\n';
    $('report-note').textContent = 'The first ' + REPORT_LINES_SHOWN + ' of ' + (lines.length - 1) + ' lines; the download holds the whole report.';
  } else {
    $('report').textContent = answer.report;
    $('report-note').textContent = '';
  }
}

function baseName() {
  return page.name.replace(/\.tp$/i, '');
}

// Saves the bytes as a file at once. Only a click's own handler may call
// it: a download the page starts later is the kind Chromium blocks.
function save(bytes, name, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// Puts the bytes behind the link, as the named file.
function offer(id, bytes, name, type) {
  const link = $(id);
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.removeAttribute('aria-disabled');
}

// Offers the file of the link to be made when it is clicked.
function offerOnClick(id) {
  const link = $(id);
  link.href = '#';
  link.removeAttribute('download');
  link.removeAttribute('aria-disabled');
}

// Makes and saves a large run's file when its link is clicked; a link to
// a file made before, or one not ready, is left to the browser.
async function makeOnClick(event, file) {
  if (event.currentTarget.getAttribute('href') !== '#') return;
  event.preventDefault();
  const mine = downloads.number;
  const policy = page.reportPolicy;
  const answer = await ask({ kind: 'document', policy, format: file.format[0] });
  if (mine !== downloads.number || answer.refused) return;
  save(answer.bytes, baseName() + '-' + policy + '.' + file.format, file.type);
}

// Takes back every file on offer: the text or the policy they were made
// of changed. Their addresses are revoked a while later, so that a
// download that one has just started can still read its file.
function withdrawDownloads() {
  downloads.number++;
  for (const id of [REPORT_LINK, ...DOCUMENTS.map((d) => d.id)]) {
    const link = $(id);
    const url = link.getAttribute('href');
    if (url && url.startsWith('blob:')) setTimeout(() => URL.revokeObjectURL(url), 10000);
    link.removeAttribute('href');
    link.removeAttribute('download');
    link.setAttribute('aria-disabled', 'true');
  }
}

// Shows the report of its policy and offers its files, made now for a run
// of at most OFFER_JOBS jobs. Only while the panel that holds their links
// is open: the files are large, and made only for a user who can click
// them.
async function fillReportPanel() {
  if (!page.runs || !$('report-panel').open || downloads.offering === downloads.number) return;
  const mine = downloads.offering = downloads.number;
  const policy = page.reportPolicy;
  const name = (extension) => baseName() + '-' + policy + '.' + extension;
  await showReport();
  if (mine !== downloads.number || !page.report || page.report.policy !== policy) return;
  offer(REPORT_LINK, page.report.bytes, name('txt'), 'text/plain');
  if (page.runs[policy].jobs.length / JOB > OFFER_JOBS) {
    for (const file of DOCUMENTS) offerOnClick(file.id);
    return;
  }
  for (const file of DOCUMENTS) {
    const answer = await ask({ kind: 'document', policy, format: file.format[0] });
    if (mine !== downloads.number || answer.refused) return;
    offer(file.id, answer.bytes, name(file.format), file.type);
  }
}

// ---- the link ---------------------------------------------------------

// The set and the view travel in the fragment: name, the text as base64url
// of its UTF-8, the report's policy and the ticks shown.
function fragmentOf() {
  const bytes = new TextEncoder().encode(page.text);
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  const set = btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  const params = new URLSearchParams({ name: page.name, policy: page.reportPolicy, set });
  if (page.runs) {
    params.set('from', String(Math.floor(page.view.from)));
    params.set('to', String(Math.ceil(page.view.to) - 1));
  }
  return '#' + params.toString();
}

// The longest link the page writes: Chromium takes no address above 2 MB.
const LINK_LIMIT = 1500000;

// Writes the set and the view into the page's address; a set too large for
// a link leaves the address without one, so that it never names an older
// set.
function storeInFragment() {
  const fragment = page.text.length * 4 / 3 < LINK_LIMIT ? fragmentOf() : '';
  history.replaceState(null, '', fragment.length < LINK_LIMIT ? fragment || location.pathname : location.pathname);
}

let fragmentTimer = 0;
function storeInFragmentSoon() {
  clearTimeout(fragmentTimer);
  fragmentTimer = setTimeout(storeInFragment, 300);
}

// Returns the fragment's set, or throws with the reason it is not one.
function readFragment(hash) {
  const params = new URLSearchParams(hash.slice(1));
  const set = params.get('set');
  if (set === null) throw new Error('it holds no set');
  if (!/^[A-Za-z0-9_-]*$/.test(set) || set.length % 4 === 1) throw new Error('the set is not base64url');
  const binary = atob(set.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (set.length % 4)) % 4));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  const name = params.get('name') || UNTITLED;
  if (/[/\\\0]/.test(name) || name === '.' || name === '..') throw new Error('the name is not a file name');
  const policy = params.get('policy') || 'e';
  if (!POLICIES.some((p) => p.letter === policy)) throw new Error('the policy is not one of r, e, l, m');
  const view = {};
  for (const key of ['from', 'to']) {
    const value = params.get(key);
    if (value === null) continue;
    if (!/^\d+$/.test(value)) throw new Error('the ' + key + ' tick is not a whole number');
    view[key] = Number(value);
  }
  const shown = view.from !== undefined && view.to !== undefined ? { from: view.from, to: view.to + 1 } : null;
  return { name, text, policy, view: shown };
}

let pendingView = null;

// ---- start ------------------------------------------------------------

function start() {
  startWorker();
  const examples = $('examples');
  const none = new Option('—', '');
  examples.append(none);
  for (const example of EXAMPLES) examples.append(new Option(example.name, example.name));
  examples.onchange = () => {
    const example = EXAMPLES.find((e) => e.name === examples.value);
    if (example) setText(example.name, example.text);
  };
  for (const policy of POLICIES) $('report-policy').append(new Option(policy.name, policy.letter));
  $('report-policy').value = page.reportPolicy;
  $('report-policy').onchange = () => {
    page.reportPolicy = $('report-policy').value;
    withdrawDownloads();
    fillReportPanel();
    storeInFragmentSoon();
  };
  $('report-panel').addEventListener('toggle', fillReportPanel);
  for (const file of DOCUMENTS) $(file.id).onclick = (event) => makeOnClick(event, file);
  $('open-file').onchange = () => {
    const file = $('open-file').files[0];
    if (!file) return;
    openFile(file);
  };
  $('save-file').onclick = () => save(new TextEncoder().encode(page.text), page.name, 'text/plain');
  const area = $('text');
  area.addEventListener('input', () => {
    examples.value = '';
    edited();
  });
  area.addEventListener('scroll', () => drawGutter(false));
  setUpTable();
  setUpPointing();

  if (location.hash.length > 1) {
    let opened;
    try {
      opened = readFragment(location.hash);
    } catch (error) {
      showRefusal('The link does not hold a task set (' + error.message + '); nothing was run.', '');
      $('status').textContent = 'The link was refused';
      drawGutter();
      return;
    }
    page.reportPolicy = opened.policy;
    $('report-policy').value = opened.policy;
    pendingView = opened.view;
    const example = EXAMPLES.find((e) => e.name === opened.name && e.text === opened.text);
    examples.value = example ? example.name : '';
    setText(opened.name, opened.text);
    return;
  }
  const first = EXAMPLES.find((e) => e.name === 'example.tp') || EXAMPLES[0];
  examples.value = first.name;
  setText(first.name, first.text);
}

// Has the worker read the file (off the page's thread, a large file
// refused before it is read) and opens its text; a refused file leaves
// the editor empty under its name, with the reason.
async function openFile(file) {
  cancelWork();
  const mine = ++runNumber;
  $('status').textContent = 'Reading ' + file.name + '…';
  const answer = await ask({ kind: 'file', file });
  if (mine !== runNumber) return;
  $('examples').value = '';
  if (answer.refused) {
    page.opened = { name: file.name, text: '' };
    $('text').value = '';
    page.text = '';
    nameText();
    withdrawDownloads();
    refuse({ message: file.name + ': ' + answer.refused.message, line: 0 });
    return;
  }
  setText(file.name, answer.text);
}

// ---- the table view ---------------------------------------------------

// The table shows the task lines the engine read (their file lines come
// with the run) and writes an edited cell back into that line of the text.
function setUpTable() {
  const showText = $('show-text');
  const showTable = $('show-table');
  const select = (table) => {
    showText.setAttribute('aria-selected', String(!table));
    showTable.setAttribute('aria-selected', String(table));
    $('editor').hidden = table;
    $('table-view').hidden = !table;
    if (table) fillTable();
  };
  showText.onclick = () => select(false);
  showTable.onclick = () => select(true);
}

function fillTable() {
  const body = $('task-table').querySelector('tbody');
  body.textContent = '';
  if (!page.runs) return;
  const lines = page.text.split('\n');
  page.runs.e.data.tasks.forEach((task, index) => {
    const row = document.createElement('tr');
    const line = page.lines[index];
    const cells = [String(line || '—'), task.name, task.critical ? 'HIGH' : 'low', String(task.period), String(task.exec_time)];
    cells.forEach((value, column) => {
      const cell = document.createElement('td');
      if (column === 0 || !line) {
        cell.textContent = value;
      } else {
        const input = document.createElement('input');
        input.value = value;
        input.setAttribute('aria-label', ['', 'Name', 'Criticality', 'Period', 'Execution time'][column] + ' of task ' + task.letter);
        input.onchange = () => {
          const fields = [task.name, task.critical ? 'HIGH' : 'low', String(task.period), String(task.exec_time)];
          fields[column - 1] = input.value;
          lines[line - 1] = fields[0] + ', ' + fields[1] + ', ' + fields[2] + ', ' + fields[3] + '.';
          $('text').value = lines.join('\n');
          edited();
        };
        cell.append(input);
      }
      row.append(cell);
    });
    body.append(row);
  });
}

start();
