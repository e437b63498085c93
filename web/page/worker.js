// The worker that runs the engine, off the page's thread: a run of a large
// set never stops the page, and the page ends a run that an edit makes
// stale by ending the worker.
'use strict';
const POLICIES = ['r', 'e', 'l', 'm'];
let engine = null;
let openSet = null; // {name, text} of the set the engine holds

function text() {
  return engine.UTF8ToString(engine._tp_text(), engine._tp_text_size());
}

// The last text's bytes exactly as the engine wrote them.
function bytes() {
  const start = engine._tp_text();
  return engine.HEAPU8.slice(start, start + engine._tp_text_size());
}

// A copy of the numbers the engine packed at `start`.
function packed(start) {
  return engine.HEAP16.slice(start >> 1, (start >> 1) + engine._tp_packed_size());
}

function call(name, types, args) {
  return engine.ccall(name, 'number', types, args);
}

// Opens the set unless the engine holds it already; returns the refusal,
// or null.
function open(name, setText) {
  if (openSet && openSet.name === name && openSet.text === setText) return null;
  openSet = null;
  if (call('tp_open', ['string', 'string'], [name, setText]) !== 0) {
    return { message: text(), line: engine._tp_error_line() };
  }
  openSet = { name, text: setText };
  return null;
}

function code(letter) {
  return letter.charCodeAt(0);
}

function handle(request) {
  const refusal = open(request.name, request.text);
  if (refusal) return { refused: refusal };
  if (request.kind === 'runs') {
    const runs = {};
    let simulated = 0;
    for (const policy of POLICIES) {
      const started = performance.now();
      if (call('tp_simulate', ['number'], [code(policy)]) !== 0) return { refused: { message: text(), line: 0 } };
      simulated += performance.now() - started;
      engine._tp_summary();
      const summary = text();
      engine._tp_timeline();
      runs[policy] = { summary, timeline: text(), jobs: packed(engine._tp_jobs()), events: packed(engine._tp_events()) };
    }
    engine._tp_palette();
    const palette = text();
    engine._tp_task_lines();
    return { runs, palette, lines: JSON.parse(text()), simulated };
  }
  if (request.kind === 'report') {
    const status = call('tp_report', ['number'], [code(request.policy)]);
    return { report: text(), bytes: bytes(), status };
  }
  if (request.kind === 'analysis') {
    const status = call('tp_analysis', [], []);
    return status === 0 ? {analysis: text()} :
                          {refused: {message: text(), line: 0}};
  }
  if (request.kind === 'document') {
    call('tp_simulate', ['number'], [code(request.policy)]);
    call('tp_document', ['number'], [code(request.format)]);
    return { bytes: bytes() };
  }
  return { refused: { message: 'unknown request', line: 0 } };
}

const ready = createEngine().then((module) => {
  engine = module;
});

self.onmessage = (event) => {
  ready.then(() => {
    const request = event.data;
    // The page shows that a run is in progress, and its tests wait for it.
    if (request.kind === 'runs') self.postMessage({ id: request.id, started: true });
    let answer;
    try {
      answer = handle(request);
    } catch (error) {
      answer = { refused: { message: 'The engine failed: ' + error, line: 0 } };
    }
    answer.id = request.id;
    const transfer = [];
    if (answer.runs) for (const run of Object.values(answer.runs)) transfer.push(run.jobs.buffer, run.events.buffer);
    self.postMessage(answer, transfer);
  });
};
