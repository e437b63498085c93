// The worker that runs the engine, off the page's thread: a run of a large
// set never stops the page, and the page ends a run that an edit makes
// stale by ending the worker.
'use strict';
const POLICIES = ['r', 'e', 'l', 'm'];
// The largest text the engine is given, in bytes of UTF-8: a set file of
// tickplan is a few kilobytes, and the engine holds a text several times.
const TEXT_LIMIT = 16 * 1024 * 1024;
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

// The bytes as a NUL-terminated copy in the engine's heap, where any size
// fits (the stack, where ccall puts a 'string', holds some 1.3 MB); the
// caller frees it.
function inHeap(bytes) {
  const at = engine._malloc(bytes.length + 1);
  if (!at) throw new Error('the engine has no memory for ' + bytes.length + ' bytes');
  engine.HEAPU8.set(bytes, at);
  engine.HEAPU8[at + bytes.length] = 0;
  return at;
}

// Returns the refusal of a text above the limit, or null.
function tooLarge(size) {
  if (size <= TEXT_LIMIT) return null;
  const mib = (n) => (n / (1024 * 1024)).toFixed(1) + ' MiB';
  return { message: 'The text is ' + mib(size) + ' (' + size.toLocaleString('en') + ' bytes), above the page\'s limit of ' +
    mib(TEXT_LIMIT) + ' (' + TEXT_LIMIT.toLocaleString('en') + ' bytes); it was not read.', line: 0 };
}

// Opens the set unless the engine holds it already; returns the refusal,
// or null.
function open(name, setText) {
  if (openSet && openSet.name === name && openSet.text === setText) return null;
  openSet = null;
  const bytes = new TextEncoder().encode(setText);
  const over = tooLarge(bytes.length);
  if (over) return over;
  const nameAt = inHeap(new TextEncoder().encode(name));
  let textAt = 0;
  let status;
  try {
    textAt = inHeap(bytes);
    status = engine._tp_open(nameAt, textAt, bytes.length);
  } finally {
    engine._free(nameAt);
    if (textAt) engine._free(textAt);
  }
  if (status !== 0) return { message: text(), line: engine._tp_error_line() };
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

// A fresh engine: after a failure the old one's memory may be in any
// state, so it is dropped rather than asked again.
let ready = null;
function startEngine() {
  engine = null;
  openSet = null;
  ready = createEngine().then((module) => {
    engine = module;
  });
}
startEngine();

// Reads an opened file here, off the page's thread, refusing one above the
// limit before reading it; returns its text or the refusal.
function readFile(file) {
  const refusal = tooLarge(file.size);
  if (refusal) return { refused: refusal };
  return { text: new FileReaderSync().readAsText(file) };
}

// Answers the request with the engine of the moment.
function answer(request) {
  // The page shows that a run is in progress, and its tests wait for it.
  if (request.kind === 'runs') self.postMessage({ id: request.id, started: true });
  let reply;
  try {
    reply = request.kind === 'file' ? readFile(request.file) : handle(request);
  } catch (error) {
    reply = { refused: { message: 'The engine failed: ' + error + '; it was started afresh.', line: 0 } };
    startEngine();
  }
  reply.id = request.id;
  const transfer = [];
  if (reply.runs) for (const run of Object.values(reply.runs)) transfer.push(run.jobs.buffer, run.events.buffer);
  self.postMessage(reply, transfer);
}

// Requests are answered one after another, each once the engine of that
// moment is ready: a request that comes after a failure waits for the
// fresh engine.
let queue = Promise.resolve();
self.onmessage = (event) => {
  const request = event.data;
  queue = queue.then(() => ready).then(() => answer(request), (error) => {
    self.postMessage({ id: request.id, refused: { message: 'The engine could not start: ' + error, line: 0 } });
    startEngine();
  });
};
