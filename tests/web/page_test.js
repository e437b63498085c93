// The browser page in headless Chromium, driven over the DevTools protocol:
// what it shows against what tickplan and tickplan-trace print for the
// same files, its drawing, its link, its downloads and its speed.
// Usage: node page_test.js PAGE_HTML PROGRAM_DIR SOURCE_DIR [--update-docs]
'use strict';
const puppeteer = require('puppeteer-core');
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [pageFile, programDir, sourceDir, ...flags] = process.argv.slice(2);
const updateDocs = flags.includes('--update-docs');
const pageUrl = 'file://' + path.resolve(pageFile);
const examplesDir = path.join(sourceDir, 'examples');
const examples = fs.readdirSync(examplesDir).filter((f) => f.endsWith('.tp')).sort();
const POLICIES = ['r', 'e', 'l', 'm'];
// Waits are long: on a machine busy with other builds a page may take a
// while; only the drawing's speed is measured, against the frame interval.
const WAIT = 180000;
// The browser's profile and the test's files, removed at the end.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tickplan-page-test-'));

// What a program writes on standard output, run in the file's folder.
function programOutput(program, args, dir, input) {
  return execFileSync(path.join(programDir, program), args, { cwd: dir, input: input || '', maxBuffer: 1 << 30, stdio: 'pipe' });
}

// What tickplan-trace writes for the file under the policy letter.
function traceOutput(args, file) {
  const [policy, ...rest] = args;
  return programOutput('tickplan-trace', [policy, path.basename(file), ...rest], path.dirname(file));
}

// tickplan's report as the page must show it: answer y, the name as given.
function tickplanReport(policy, file) {
  try {
    return programOutput('tickplan', ['-' + policy, path.basename(file)], path.dirname(file), 'y\n');
  } catch (error) {
    return error.stdout; // a run with misses ends with status -1
  }
}

function traceRefusal(file) {
  try {
    traceOutput(['-e', '--format', 'json'], file);
  } catch (error) {
    return error.stderr.toString();
  }
  throw new Error(file + ' was not refused');
}

// The page's run, whose jobs and events come packed from the engine, in
// the shape of tickplan-trace's JSON.
function asTraceJson(shown) {
  const tasks = shown.data.tasks.map((t) => {
    const task = { letter: t.letter, name: t.name, critical: t.critical, period: t.period, exec_time: t.exec_time };
    if (shown.data.policy === 'm') task.rejected_from_critical_set = t.rejected_from_critical_set;
    return task;
  });
  const tick = (v) => (v < 0 ? null : v);
  const jobs = [];
  for (let at = 0; at < shown.jobs.length; at += 10) {
    const [task, instance, release, deadline, start, finish, executed, preemptions, outcome, lost] = shown.jobs.slice(at, at + 10);
    jobs.push({ task: tasks[task].letter, name: tasks[task].name, instance, release, deadline, start: tick(start), finish: tick(finish),
      response: finish < 0 ? null : finish - release, executed, preemptions, outcome: ['met', 'missed', 'pending'][outcome], lost_at: tick(lost) });
  }
  const events = [];
  for (let at = 0; at < shown.events.length; at += 4) {
    const [t, kind, task, instance] = shown.events.slice(at, at + 4);
    const event = { tick: t, kind: kind ? 'lost' : 'failure', task: tasks[task].letter, instance };
    if (kind) event.deadline = jobs.find((j) => j.task === event.task && j.instance === instance).deadline;
    events.push(event);
  }
  const d = shown.data;
  return { set: d.set, policy: d.policy, max_time: d.max_time, context_switches: d.context_switches, tasks, timeline: shown.timeline, jobs, events };
}

// The iterations column of tickplan-analyze's response-time table, by task.
function textIterations(report) {
  const lines = report.split('\n');
  const head = lines.findIndex((l) => /^    task +period +response +slack +iterations$/.test(l));
  const at = lines[head].indexOf('iterations');
  const rows = {};
  for (let i = head + 1; /^    [a-x] /.test(lines[i]); i++) rows[lines[i][4]] = lines[i].slice(at);
  return rows;
}

// The numbers, elisions and words of a list of iterations, whichever way
// it is written.
function iterationTokens(text) {
  return text.replace(/\.\.\./g, '…').match(/\d+|…|[a-z]+/g);
}

// The page's response times by task: the whole line, and its iterations.
async function shownIterations(tab) {
  return tab.$$eval('#analysis ul.responses li', (items) => items.map((li) => {
    const text = li.textContent;
    const steps = /\(iterations (.*)\)$/.exec(text);
    return { task: li.dataset.task, text, steps: steps ? steps[1] : text.replace(/^R\S*\s/, '') };
  }));
}

let failures = 0;
async function check(name, body, tab) {
  try {
    if (tab) await tab.bringToFront();
    await body();
    console.log('ok   ' + name);
  } catch (error) {
    failures++;
    console.log('FAIL ' + name + '\n' + (error.stack || error));
  }
}

// The folder that the browser saves downloads into.
const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));

// Chromium's word on each download: the browser's download events, in
// the order the downloads began, each with the name the page gave it and
// its state; `changed` wakes whoever waits for the next word.
const downloadLog = { list: [], byGuid: new Map(), changed: new (require('events'))(), extraClicks: 0 };

async function watchDownloads(browser) {
  const session = await browser.target().createCDPSession();
  // 'default' keeps Chromium's own handling of a page's downloads (the
  // profile's folder, and the downloads that it blocks) and adds its
  // events.
  await session.send('Browser.setDownloadBehavior', { behavior: 'default', eventsEnabled: true });
  session.on('Browser.downloadWillBegin', (e) => {
    const entry = { name: e.suggestedFilename, state: 'inProgress' };
    downloadLog.list.push(entry);
    downloadLog.byGuid.set(e.guid, entry);
    downloadLog.changed.emit('change');
  });
  session.on('Browser.downloadProgress', (e) => {
    const entry = downloadLog.byGuid.get(e.guid);
    if (!entry) return;
    entry.state = e.state;
    downloadLog.changed.emit('change');
  });
}

// Resolves with the first value of `probe()` that is not undefined, tried
// at each word from Chromium and after `every` ms with `again()` called
// first; fails after WAIT with `why()`.
function untilDownload(probe, why, again, every) {
  return new Promise((resolve, reject) => {
    const finish = (value, error) => {
      downloadLog.changed.off('change', check);
      clearTimeout(limit);
      clearInterval(retry);
      if (error) reject(error);
      else resolve(value);
    };
    const check = () => {
      const value = probe();
      if (value !== undefined) finish(value);
    };
    const limit = setTimeout(() => finish(undefined, new Error(why())), WAIT);
    const retry = again ? setInterval(() => Promise.resolve(again()).then(check, (error) => finish(undefined, error)), every) : 0;
    downloadLog.changed.on('change', check);
    check();
  });
}

// Clicks the link and returns Chromium's record of the download it began.
// Chromium now and then begins no download at all for a click that comes
// just after another download ended (no event, no file; the same click a
// moment later works), so a click that has begun none after a second is
// made again: a late first download only leaves a second copy, and the
// record is the first one begun after the first click.
async function clickForDownload(tab, selector, name) {
  const mark = downloadLog.list.length;
  await tab.click(selector);
  return untilDownload(() => downloadLog.list.slice(mark).find((d) => d.name === name),
    () => 'no download of ' + name + ' began; Chromium began ' + downloadLog.list.slice(mark).map((d) => d.name).join(', '),
    () => { downloadLog.extraClicks++; return tab.click(selector); }, 1000);
}

// Returns the download's file once Chromium says it is whole under its
// name in the downloads' folder; fails when Chromium cancels it.
async function downloaded(entry) {
  const state = await untilDownload(() => (entry.state === 'inProgress' ? undefined : entry.state),
    () => entry.name + ' did not finish downloading; the folder holds ' + fs.readdirSync(downloads).join(', '));
  assert.equal(state, 'completed', entry.name + ' was not downloaded');
  return path.join(downloads, entry.name);
}

// Chromium with the flags of every test's browser (tests/support), and
// tabs in the background kept running at full speed. Its profile names
// the downloads' folder, as a user's settings would: the DevTools
// protocol's own download setting would also let through the downloads
// that Chromium blocks for a page.
async function launch() {
  const shared = fs.readFileSync(path.join(sourceDir, 'tests', 'support', 'chromium.flags'), 'utf8')
    .split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#'));
  const profile = fs.mkdtempSync(path.join(scratch, 'chromium-'));
  fs.mkdirSync(path.join(profile, 'Default'));
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify({ download: { default_directory: downloads, prompt_for_download: false } }));
  const args = [...shared, '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows', '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.TICKPLAN_CHROMIUM || '/usr/bin/chromium', headless: true, args, timeout: WAIT, protocolTimeout: WAIT });
}

// Opens the page; every request it makes must stay off the network.
async function openPage(browser, url) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1400, height: 900, deviceScaleFactor: 1 });
  tab.setDefaultTimeout(WAIT);
  tab.setDefaultNavigationTimeout(WAIT);
  tab.offline = [];
  tab.errors = [];
  tab.on('request', (request) => {
    if (!/^(file|blob|data):/.test(request.url())) tab.offline.push(request.url());
  });
  tab.on('pageerror', (error) => tab.errors.push(error.message));
  await tab.goto(url || pageUrl);
  return tab;
}

async function runsDone(tab) {
  return tab.evaluate(() => window.tickplanPage.page.runsDone);
}

// Waits until the page has shown a run after `before` runs.
async function nextRun(tab, before) {
  await tab.waitForFunction((n) => window.tickplanPage.page.runsDone > n, { timeout: WAIT }, before);
}

async function openExample(tab, name) {
  const before = await runsDone(tab);
  const current = await tab.evaluate(() => window.tickplanPage.page.name);
  if (current === name) return;
  await tab.select('#examples', name);
  await nextRun(tab, before);
}

// Types the text into the editor as a user's edit.
async function setEditorText(tab, text) {
  await tab.$eval('#text', (area, value) => {
    area.value = value;
    area.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
}

async function reportText(tab, policy) {
  await tab.evaluate(() => { document.getElementById('report-panel').open = true; });
  await tab.select('#report-policy', policy);
  await tab.waitForFunction((p) => {
    const r = window.tickplanPage.page.report;
    return r && r.policy === p;
  }, { timeout: WAIT }, policy);
  return tab.$eval('#report', (e) => e.textContent);
}

// Every pair of texts drawn on one chart that overlap.
async function overlappingLabels(tab) {
  return tab.evaluate(() => {
    const labels = window.tickplanPage.page.labels;
    const bad = [];
    for (let i = 0; i < labels.length; i++) {
      for (let j = i + 1; j < labels.length; j++) {
        const a = labels[i];
        const b = labels[j];
        if (a.chart !== b.chart) continue;
        if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height) bad.push([a, b]);
      }
    }
    return bad;
  });
}

async function view(tab) {
  return tab.evaluate(() => ({ ...window.tickplanPage.page.view }));
}

async function axisLabels(tab) {
  return tab.evaluate(() => window.tickplanPage.page.labels.filter((l) => l.chart === 'axis').map((l) => Number(l.text)));
}

async function drawn(tab) {
  await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function main() {
  const browser = await launch();
  await watchDownloads(browser);
  const tab = await openPage(browser);
  await tab.waitForFunction(() => window.tickplanPage && window.tickplanPage.page.runsDone > 0, { timeout: WAIT });

  await check('every example under every policy: the jobs, timeline and events of tickplan-trace, the report of tickplan', async () => {
    for (const example of examples) {
      const file = path.join(examplesDir, example);
      await openExample(tab, example);
      for (const policy of POLICIES) {
        const expected = JSON.parse(traceOutput(['-' + policy, '--format', 'json'], file));
        const shown = await tab.evaluate((p) => {
          const run = window.tickplanPage.page.runs[p];
          return { data: run.data, timeline: run.timeline, jobs: Array.from(run.jobs), events: Array.from(run.events) };
        }, policy);
        assert.deepEqual(asTraceJson(shown), expected, example + ' -' + policy);
        const report = await reportText(tab, policy);
        assert.equal(report, tickplanReport(policy, file).toString(), 'report of ' + example + ' -' + policy);
      }
    }
  }, tab);

  await check(
      'the analysis panel holds tickplan-analyze --json of every example; a first failure moves the charts to it',
      async () => {
        for (const example of examples) {
          const file = path.join(examplesDir, example);
          await openExample(tab, example);
          await tab.waitForFunction(
              () => window.tickplanPage.page.analysis, {timeout: WAIT});
          const shown =
              await tab.evaluate(() => window.tickplanPage.page.analysisText);
          assert.equal(
              shown,
              programOutput(
                  'tickplan-analyze', ['--json', example], examplesDir)
                  .toString(),
              example);
        }
        await openExample(tab, 'overload.tp');
        await tab.waitForFunction(
            () => window.tickplanPage.page.analysis, {timeout: WAIT});
        const responses = await shownIterations(tab);
        assert.deepEqual(responses.map((r) => r.text), [
          'Ra = 2 (iterations 2)',
          'Rb = 5 (iterations 5)',
          'Rc = 10 (iterations 8, 10)',
          'Rd = 108, past the period 20 (iterations 12, 19, 24, 29, 34, 39, …, 108 (22 values))',
        ]);
        const failure = await tab.evaluate(
            () => window.tickplanPage.page.analysis.llf.first_failure);
        const buttons = await tab.$$('#analysis tbody button');
        assert.equal(
            buttons.length, 4,
            'a first failure for each policy of the overload');
        await buttons[2].click();  // LLF's
        await drawn(tab);
        const shownView = await view(tab);
        assert.ok(
            shownView.from <= failure.tick && failure.tick < shownView.to,
            JSON.stringify([shownView, failure]));
        assert.ok(shownView.to - shownView.from < 61, 'zoomed in on it');
        const selected =
            await tab.evaluate(() => window.tickplanPage.page.selected);
        assert.equal(selected.policy, 'l');
        assert.match(
            await tab.$eval('#selected', (e) => e.textContent),
            new RegExp(
                'task ' + failure.jobs[0].task + ' .*instance ' +
                failure.jobs[0].instance + ':'));
        // The response times' iterations as the text report gives them:
        // the examples, a recurrence long enough to be cut short, and a
        // task whose recurrence is unbounded.
        const cases = path.join(sourceDir, 'tests', 'analyze', 'cases');
        const sets = examples.map((e) => path.join(examplesDir, e)).concat(
            ['text_long_recurrence_elided', 'text_two_tasks_fail_at_the_same_tick'].map(
                (c) => path.join(cases, c, 'set.tp')));
        for (const file of sets) {
          const before = await tab.evaluate(() => window.tickplanPage.page.analysesDone);
          await setEditorText(tab, fs.readFileSync(file, 'utf8'));
          await tab.waitForFunction((n) => window.tickplanPage.page.analysesDone > n, { timeout: WAIT }, before);
          const expected = textIterations(programOutput('tickplan-analyze', [path.basename(file)], path.dirname(file)).toString());
          const shown = await shownIterations(tab);
          assert.deepEqual(shown.flatMap((r) => r.task.split(',')).sort(), Object.keys(expected).sort(), file);
          for (const r of shown) {
            for (const task of r.task.split(',')) assert.deepEqual(iterationTokens(r.steps).filter((t) => t !== 'each' && t !== 'it'), iterationTokens(expected[task]).filter((t) => t !== 'each' && t !== 'it'), file + ': ' + r.text);
          }
        }
        await openExample(tab, 'example.tp');  // the edited text goes
      },
      tab);

  await check('downloads are tickplan-trace\'s and tickplan\'s bytes for every example under every policy, also when clicked in quick succession', async () => {
    // Takes the file once it has arrived (and removes it, so that the
    // next download of the same name keeps its name).
    const takeDownload = async (entry, bytes) => {
      const target = await downloaded(entry);
      if (!fs.readFileSync(target).equals(bytes)) {
        fs.writeFileSync(path.join(path.dirname(pageFile), 'differs-' + entry.name), fs.readFileSync(target));
        fs.writeFileSync(path.join(path.dirname(pageFile), 'expected-' + entry.name), bytes);
      }
      assert.ok(fs.readFileSync(target).equals(bytes), entry.name + ' differs (both beside the page)');
      fs.rmSync(target);
    };
    // Waits until the button offers the named file: a download link is
    // ready when it links to its file under that name, or to '#' for a
    // file it makes when clicked.
    const offered = (button, name) => tab.waitForFunction((selector, file) => {
      const e = document.querySelector(selector);
      return e.tagName !== 'A' || e.getAttribute('href') === '#' || (e.hasAttribute('href') && e.download === file);
    }, { timeout: WAIT }, button, name);
    // Clicks each button once it offers its file and takes the file; or,
    // `together`, clicks them all in quick succession before taking any.
    const expectDownloads = async (buttons, wanted, together) => {
      const files = Object.entries(wanted);
      if (together) for (const [at, [name]] of files.entries()) await offered(buttons[at], name);
      const begun = [];
      for (const [at, [name, bytes]] of files.entries()) {
        await offered(buttons[at], name);
        const entry = await clickForDownload(tab, buttons[at], name);
        if (together) begun.push([entry, bytes]);
        else await takeDownload(entry, bytes);
      }
      for (const [entry, bytes] of begun) await takeDownload(entry, bytes);
    };
    for (const example of examples) {
      const file = path.join(examplesDir, example);
      const base = example.replace(/\.tp$/, '');
      await openExample(tab, example);
      await expectDownloads(['#save-file'], { [example]: fs.readFileSync(file) });
      for (const policy of POLICIES) {
        await reportText(tab, policy);
        await expectDownloads(['#download-svg', '#download-csv', '#download-json', '#download-report'], {
          [base + '-' + policy + '.svg']: traceOutput(['-' + policy], file),
          [base + '-' + policy + '.csv']: traceOutput(['-' + policy, '--format', 'csv'], file),
          [base + '-' + policy + '.json']: traceOutput(['-' + policy, '--format', 'json'], file),
          [base + '-' + policy + '.txt']: tickplanReport(policy, file),
        });
      }
    }

    // A report longer than the panel: its beginning shown, the whole in
    // the download.
    const longer = fs.readFileSync(path.join(examplesDir, 'overload.tp'), 'utf8').replace(/MAXTIME: \d+/, 'MAXTIME: 12000');
    // An edited text is no longer the opened file's: it is untitled.tp.
    const file = path.join(fs.mkdtempSync(path.join(scratch, 'long-')), 'untitled.tp');
    fs.writeFileSync(file, longer);
    await openExample(tab, 'overload.tp');
    const before = await runsDone(tab);
    await setEditorText(tab, longer);
    await nextRun(tab, before);
    const whole = tickplanReport('l', file);
    const lines = whole.toString().split('\n');
    assert.ok(lines.length > 2001, 'the report is longer than the panel: ' + lines.length + ' lines');
    assert.equal(await reportText(tab, 'l'), lines.slice(0, 2000).join('\n') + '\n');
    assert.match(await tab.$eval('#report-note', (e) => e.textContent), /^The first 2000 of \d+ lines; the download holds the whole report\.$/);
    assert.equal(await tab.$eval('#file-name', (e) => e.textContent), 'untitled.tp');
    await expectDownloads(['#download-report'], { 'untitled-l.txt': whole });
    // Every click gives its file, however soon after another it comes.
    await expectDownloads(['#download-json', '#download-report', '#download-svg', '#download-csv'], {
      'untitled-l.json': traceOutput(['-l', '--format', 'json'], file),
      'untitled-l.txt': whole,
      'untitled-l.svg': traceOutput(['-l'], file),
      'untitled-l.csv': traceOutput(['-l', '--format', 'csv'], file),
    }, true);

    // A run of more jobs than the page makes files for before a click
    // (72,024): opening the panel makes none, a click makes its own.
    const many = fs.readFileSync(path.join(sourceDir, 'bench', 'overloaded-24.tp'), 'utf8').replace(/MAXTIME: \d+/, 'MAXTIME: 3000');
    const manyFile = path.join(fs.mkdtempSync(path.join(scratch, 'many-')), 'untitled.tp');
    fs.writeFileSync(manyFile, many);
    const beforeMany = await runsDone(tab);
    await setEditorText(tab, many);
    await nextRun(tab, beforeMany);
    await reportText(tab, 'e');
    await offered('#download-json', '');
    for (const id of ['#download-svg', '#download-csv', '#download-json'])
      assert.equal(await tab.$eval(id, (e) => e.getAttribute('href')), '#', id + ' holds no file made before the click');
    await expectDownloads(['#download-svg', '#download-report'], {
      'untitled-e.svg': traceOutput(['-e'], manyFile),
      'untitled-e.txt': tickplanReport('e', manyFile),
    });
    await openExample(tab, 'example.tp');  // the edited text goes
    console.log('     ' + downloadLog.list.length + ' downloads; ' + downloadLog.extraClicks + ' clicks made again when Chromium had begun no download');
  }, tab);

  await check('a refused file shows the reader\'s message and marks its line; nothing runs', async () => {
    const file = path.join(examplesDir, 'example.tp');
    const lines = fs.readFileSync(file, 'utf8').split('\n');
    const bad = lines.findIndex((l) => l.startsWith('Control loop'));
    lines[bad] = 'Control loop, high, 20, 25.';
    const broken = path.join(fs.mkdtempSync(path.join(scratch, 'bad-')), 'example.tp');
    fs.writeFileSync(broken, lines.join('\n'));
    await openExample(tab, 'example.tp');
    const refusals = await tab.evaluate(() => window.tickplanPage.page.refusalsDone);
    await setEditorText(tab, lines.join('\n'));
    await tab.waitForFunction((n) => window.tickplanPage.page.refusalsDone > n, { timeout: WAIT }, refusals);
    assert.equal(await tab.$eval('#refusal', (e) => e.textContent), traceRefusal(broken));
    assert.equal(await tab.$eval('#gutter .bad', (e) => Number(e.textContent)), bad + 1);
    assert.equal(await tab.$$eval('#chart-list canvas', (c) => c.length), 0);
    assert.equal(await tab.$eval('#analysis', (e) => e.textContent), '', 'the last good set\'s analysis is gone with its charts');
    assert.equal(await tab.evaluate(() => window.tickplanPage.page.analysis), null);
    assert.equal(await tab.$eval('#file-name', (e) => e.textContent), 'untitled.tp', 'the edited text is no longer example.tp');
    // The opened file's text again: its name again.
    await setEditorText(tab, lines.join('\n').replace('Control loop, high, 20, 25.', fs.readFileSync(file, 'utf8').split('\n')[bad]));
    assert.equal(await tab.$eval('#file-name', (e) => e.textContent), 'example.tp');
  }, tab);

  await check('the analysis panel says which test says what, groups equal lines and writes a whole utilisation whole', async () => {
    const rmVerdict = () => tab.$eval('#analysis tbody tr:first-child td', (e) => e.textContent);
    const cases = {
      'above_the_bound.tp': 'schedulable by exact response times; the Liu-Layland bound alone cannot tell: load 86.0% > 78.0%',
      'harmonic.tp': 'schedulable by exact response times; the Liu-Layland bound alone cannot tell: load 100.0% > 78.0%; harmonic periods: schedulable exactly when the load is at most 100%',
      'example.tp': null,
    };
    for (const [example, expected] of Object.entries(cases)) {
      await openExample(tab, example);
      await tab.waitForFunction(() => window.tickplanPage.page.analysis, { timeout: WAIT });
      const said = await rmVerdict();
      if (expected) assert.equal(said, expected, example);
      assert.doesNotMatch(said, /may not be schedulable/, example);
    }
    const before = await tab.evaluate(() => window.tickplanPage.page.analysesDone);
    await setEditorText(tab, fs.readFileSync(path.join(sourceDir, 'bench', 'overloaded-24.tp'), 'utf8'));
    await tab.waitForFunction((n) => window.tickplanPage.page.analysesDone > n, { timeout: WAIT }, before);
    assert.match(await tab.$eval('#analysis p', (e) => e.textContent), /^Utilisation 24 \(2400\.0%\), hyperperiod 1 /);
    assert.deepEqual((await shownIterations(tab)).map((r) => r.text), ['Ra = 1 (iterations 1)', 'Rb–x unbounded: the tasks before each use the whole processor']);
    assert.equal(await rmVerdict(), 'not schedulable by exact response times; tickplan -r says not schedulable: load 2400.0% > 100%; harmonic periods: schedulable exactly when the load is at most 100%');
    await openExample(tab, 'example.tp');
  }, tab);

  await check('a link holds the set and the view; a link that does not decode is refused', async () => {
    await openExample(tab, 'overload.tp');
    await tab.evaluate(() => document.getElementById('zoom-in').click());
    await tab.select('#report-policy', 'l');
    // The page writes the link a while after the last change.
    await tab.waitForFunction(() => location.hash === window.tickplanPage.fragmentOf(), { timeout: WAIT });
    const link = await tab.evaluate(() => location.href);
    const shown = await view(tab);
    const again = await openPage(browser, link);
    await again.waitForFunction(() => window.tickplanPage.page.runsDone > 0, { timeout: WAIT });
    assert.equal(await again.$eval('#text', (e) => e.value), fs.readFileSync(path.join(examplesDir, 'overload.tp'), 'utf8'));
    assert.equal(await again.evaluate(() => window.tickplanPage.page.name), 'overload.tp');
    assert.equal(await again.$eval('#report-policy', (e) => e.value), 'l');
    const reopened = await view(again);
    assert.deepEqual([reopened.from, reopened.to], [Math.floor(shown.from), Math.ceil(shown.to)]);
    await again.close();
    for (const fragment of ['#set=%%%', '#set=_w', '#name=a&policy=e', '#set=QQ&policy=x']) {
      const refused = await openPage(browser, pageUrl + fragment);
      await refused.waitForFunction(() => document.getElementById('refusal').textContent !== '', { timeout: WAIT });
      assert.match(await refused.$eval('#refusal', (e) => e.textContent), /^The link does not hold a task set/, fragment);
      assert.equal(await refused.evaluate(() => window.tickplanPage.page.runsDone), 0, fragment);
      await refused.close();
    }
  }, tab);

  await check('each job\'s colour fills its lane at its ticks (pixels of a screenshot)', async () => {
    await openExample(tab, 'example.tp');
    await tab.evaluate(() => document.getElementById('zoom-all').click());
    await drawn(tab);
    const canvas = await tab.$('#chart-e');
    const box = await canvas.boundingBox();
    const png = await canvas.screenshot();
    const layout = await tab.evaluate(() => window.tickplanPage.layout);
    const palette = await tab.evaluate(() => window.tickplanPage.page.palette.tasks);
    const run = JSON.parse(traceOutput(['-e', '--format', 'json'], path.join(examplesDir, 'example.tp')).toString());
    const width = box.width - layout.left - layout.right;
    const ppt = width / (run.max_time + 1);
    const points = [];
    [...run.timeline].forEach((holder, tick) => {
      const lane = run.tasks.findIndex((t) => t.letter === holder);
      run.tasks.forEach((task, index) => {
        const x = Math.floor(layout.left + (tick + 0.5) * ppt);
        const y = Math.floor(layout.pad + index * (layout.laneHeight + layout.laneGap) + layout.laneHeight / 2);
        points.push({ x, y, colour: index === lane ? palette[index % palette.length] : '#f2f2f2', tick, task: task.letter });
      });
    });
    const wrong = await tab.evaluate(async (data, list) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const c = document.createElement('canvas');
      c.width = image.width;
      c.height = image.height;
      const g = c.getContext('2d');
      g.drawImage(image, 0, 0);
      const hex = (v) => v.toString(16).padStart(2, '0');
      return list.filter((p) => {
        const [r, gr, b] = g.getImageData(p.x, p.y, 1, 1).data;
        return '#' + hex(r) + hex(gr) + hex(b) !== p.colour;
      });
    }, png.toString('base64'), points);
    assert.deepEqual(wrong, []);
  }, tab);

  await check('hovering a box shows its job; clicking a miss selects the missed job', async () => {
    await openExample(tab, 'overload.tp');
    await tab.click('#zoom-all');
    await drawn(tab);
    const run = JSON.parse(traceOutput(['-r', '--format', 'json'], path.join(examplesDir, 'overload.tp')).toString());
    const miss = run.events.find((e) => e.kind === 'failure');
    const lane = run.tasks.findIndex((t) => t.letter === miss.task);
    const layout = await tab.evaluate(() => window.tickplanPage.layout);
    const box = await (await tab.$('#chart-r')).boundingBox();
    const ppt = (box.width - layout.left - layout.right) / (run.max_time + 1);
    const y = box.y + layout.pad + lane * (layout.laneHeight + layout.laneGap) + layout.laneHeight / 2;
    const job = run.jobs.find((j) => j.task === miss.task && j.instance === miss.instance);
    await tab.mouse.move(box.x + layout.left + (job.start + 0.5) * ppt, y);
    assert.match(await tab.$eval('#hover', (e) => e.textContent), new RegExp('^task ' + job.task + ' .*instance ' + job.instance + ': release ' + job.release + ', deadline ' + job.deadline));
    await tab.mouse.click(box.x + layout.left + miss.tick * ppt + 1, y);
    const selected = await tab.evaluate(() => window.tickplanPage.page.selected);
    assert.equal(selected.policy, 'r');
    assert.match(await tab.$eval('#selected', (e) => e.textContent), new RegExp('Rate Monotonic.*task ' + job.task + ' .*instance ' + job.instance + ':.*missed'));
  }, tab);

  await check('zoom and pan move the axis as asked and no labels overlap; the 24-task overload stays responsive', async () => {
    const file = path.join(sourceDir, 'bench', 'overloaded-24.tp');
    const before = await runsDone(tab);
    const input = await tab.$('#open-file');
    await input.uploadFile(file);
    await nextRun(tab, before);
    assert.equal(await tab.evaluate(() => window.tickplanPage.page.name), 'overloaded-24.tp');
    const expected = traceOutput(['-l', '--format', 'csv'], file).toString().split('\n');
    const timeline = await tab.evaluate(() => window.tickplanPage.page.runs.l.timeline);
    assert.equal(timeline.length, 32767);
    assert.equal(await tab.evaluate(() => window.tickplanPage.page.runs.l.jobs.length / 10), expected.length - 2);
    await drawn(tab);
    const full = await view(tab);
    assert.deepEqual(full, { from: 0, to: 32767 });
    assert.deepEqual(await overlappingLabels(tab), []);
    const stepOf = (labels) => labels[1] - labels[0];
    const wideStep = stepOf(await axisLabels(tab));

    // The wheel zooms around the pointer: the tick under it stays put.
    const axis = await (await tab.$('#axis')).boundingBox();
    const layout = await tab.evaluate(() => window.tickplanPage.layout);
    const width = axis.width - layout.left - layout.right;
    const pointerX = axis.x + layout.left + width * 0.25;
    const chart = await (await tab.$('#chart-r')).boundingBox();
    await tab.mouse.move(pointerX, chart.y + 20);
    const anchor = full.from + 0.25 * (full.to - full.from);
    for (let i = 0; i < 6; i++) {
      await tab.mouse.wheel({ deltaY: -200 });
    }
    await drawn(tab);
    const zoomed = await view(tab);
    assert.ok(zoomed.to - zoomed.from < (full.to - full.from) / 4, 'the wheel zoomed in: ' + JSON.stringify(zoomed));
    assert.ok(Math.abs(zoomed.from + 0.25 * (zoomed.to - zoomed.from) - anchor) < 1e-6 * anchor + 1e-6, 'the tick under the pointer stayed');
    const zoomedLabels = await axisLabels(tab);
    assert.ok(stepOf(zoomedLabels) < wideStep, 'a finer axis after the zoom');
    assert.ok(zoomedLabels[0] >= zoomed.from && zoomedLabels[zoomedLabels.length - 1] <= zoomed.to);
    assert.deepEqual(await overlappingLabels(tab), []);

    // A drag to the right shows earlier ticks by the dragged pixels.
    const ppt = width / (zoomed.to - zoomed.from);
    await tab.mouse.move(pointerX, chart.y + 20);
    await tab.mouse.down();
    await tab.mouse.move(pointerX + 50, chart.y + 20, { steps: 5 });
    await tab.mouse.move(pointerX + 120, chart.y + 20, { steps: 5 });
    await tab.mouse.up();
    await drawn(tab);
    const panned = await view(tab);
    assert.ok(Math.abs(zoomed.from - panned.from - 120 / ppt) < 1e-6 * zoomed.from + 1e-6, 'panned by the drag: ' + JSON.stringify([zoomed, panned]));
    assert.ok(Math.abs(panned.to - panned.from - (zoomed.to - zoomed.from)) < 1e-6);
    assert.deepEqual(await overlappingLabels(tab), []);

    // The range fields and the keyboard.
    await tab.$eval('#range-from', (e) => { e.value = '1000'; e.dispatchEvent(new Event('change')); });
    await tab.$eval('#range-to', (e) => { e.value = '1099'; e.dispatchEvent(new Event('change')); });
    await drawn(tab);
    assert.deepEqual(await view(tab), { from: 1000, to: 1100 });
    await tab.focus('#charts');
    await tab.keyboard.press('ArrowRight');
    await drawn(tab);
    assert.ok((await view(tab)).from > 1000, 'the arrow key panned');
    assert.deepEqual(await overlappingLabels(tab), []);

    // Responsive: a zoom of the whole run drawn within the frame interval
    // that this browser keeps in this run.
    const frame = await tab.evaluate(() => new Promise((resolve) => {
      const times = [];
      const step = (t) => {
        times.push(t);
        if (times.length < 31) requestAnimationFrame(step);
        else {
          const gaps = times.slice(1).map((v, i) => v - times[i]).sort((a, b) => a - b);
          resolve(gaps[gaps.length >> 1]);
        }
      };
      requestAnimationFrame(step);
    }));
    // The median of several zooms, so that one slow frame of a busy
    // machine does not decide.
    const draws = [];
    for (const button of ['#zoom-all', '#zoom-in', '#zoom-in', '#zoom-out', '#zoom-in', '#zoom-in', '#zoom-in']) {
      await tab.click(button);
      await drawn(tab);
      draws.push(await tab.evaluate(() => window.tickplanPage.page.lastDrawMs));
    }
    draws.sort((a, b) => a - b);
    const drawMs = draws[draws.length >> 1];
    const simulated = await tab.evaluate(() => window.tickplanPage.page.simulatedMs);
    console.log('     frame interval ' + frame.toFixed(1) + ' ms, a zoom drawn in ' + drawMs.toFixed(1) + ' ms (median), four policies simulated in ' + simulated.toFixed(0) + ' ms');
    assert.ok(drawMs <= frame, 'a zoom drawn in ' + drawMs + ' ms, over the frame interval ' + frame + ' ms');
  }, tab);

  await check('a window narrower than the charts\' margins is drawn without hanging, and drawn again when it grows', async () => {
    await tab.setViewport({ width: 150, height: 900, deviceScaleFactor: 1 });
    await drawn(tab);
    await tab.evaluate(() => document.getElementById('zoom-in').click());
    await drawn(tab);
    assert.equal(await tab.evaluate(() => 1 + 1), 2);
    await tab.setViewport({ width: 1400, height: 900, deviceScaleFactor: 1 });
    await drawn(tab);
    assert.ok((await axisLabels(tab)).length > 1, 'the axis has its labels again');
  }, tab);

  await check('a new edit ends the run in progress: only the last text\'s run is shown', async () => {
    const bigFile = path.join(sourceDir, 'bench', 'overloaded-24.tp');
    const big = fs.readFileSync(bigFile, 'utf8').replace(/MAXTIME: \d+/, 'MAXTIME: 32765');
    const smallFile = path.join(examplesDir, 'harmonic.tp');
    const small = fs.readFileSync(smallFile, 'utf8');
    const state = () => tab.evaluate(() => {
      const p = window.tickplanPage.page;
      return { runsDone: p.runsDone, analysesDone: p.analysesDone, shown: p.shown.length };
    });
    const before = await state();
    // The second edit comes the moment the worker says that it has begun
    // the first text's runs, in the page's own handler of that signal: the
    // first run is then in progress, however fast or slow the machine.
    const during = await tab.evaluate((first, second) => new Promise((resolve) => {
      const area = document.getElementById('text');
      document.addEventListener('tickplan-run-started', () => {
        const seen = { work: document.getElementById('status').dataset.work, workEnded: window.tickplanPage.page.workEnded };
        area.value = second;
        area.dispatchEvent(new Event('input', { bubbles: true }));
        resolve(seen);
      }, { once: true });
      area.value = first;
      area.dispatchEvent(new Event('input', { bubbles: true }));
    }), big, small);
    assert.equal(during.work, 'running', 'the page shows the run in progress');
    // The last text's analysis is its last answer: after it nothing more
    // is on its way.
    await tab.waitForFunction((n) => window.tickplanPage.page.analysesDone > n, { timeout: WAIT }, before.analysesDone);
    const after = await state();
    assert.equal(await tab.evaluate(() => window.tickplanPage.page.workEnded), during.workEnded + 1, 'the edit ended the worker\'s run in progress');
    assert.equal(after.runsDone, before.runsDone + 1, 'only the last text was shown');
    const set = (file) => JSON.parse(traceOutput(['-e', '--format', 'json'], file).toString()).set;
    const shown = await tab.evaluate((n) => window.tickplanPage.page.shown.slice(n), before.shown);
    assert.deepEqual(shown.map((s) => s.set), [set(smallFile)], 'the ended run\'s result never shown');
    assert.equal(await tab.evaluate(() => window.tickplanPage.page.runs.e.data.set), set(smallFile));
    assert.equal(await tab.$eval('#status', (e) => e.dataset.work), 'idle');
  }, tab);

  await check('texts and files of 1.3, 1.32, 15 and 45 MB: read or refused by the reader, refused above 16 MiB by their size; an example runs after each', async () => {
    const harmonicFile = path.join(examplesDir, 'harmonic.tp');
    const harmonic = fs.readFileSync(harmonicFile, 'utf8');
    const expected = JSON.parse(traceOutput(['-e', '--format', 'json'], harmonicFile).toString());
    const limit = 16 * 1024 * 1024;
    // The harmonic set with comment lines after its first line, to the size.
    const padded = (size) => {
      const [first, ...rest] = harmonic.split('\n');
      const line = ';' + 'x'.repeat(78) + '\n';
      return first + '\n' + line.repeat(Math.floor((size - harmonic.length) / line.length)) + rest.join('\n');
    };
    const counts = () => tab.evaluate(() => {
      const p = window.tickplanPage.page;
      return { runs: p.runsDone, refusals: p.refusalsDone };
    });
    const waitFor = (before) => tab.waitForFunction((n) => {
      const p = window.tickplanPage.page;
      return p.runsDone > n.runs || p.refusalsDone > n.refusals;
    }, { timeout: WAIT }, before);
    const exampleRuns = async (what) => {
      const before = await runsDone(tab);
      await tab.select('#examples', 'example.tp');
      await nextRun(tab, before);
      assert.equal(await tab.evaluate(() => window.tickplanPage.page.name), 'example.tp', 'an example runs after ' + what);
    };
    const refusal = () => tab.$eval('#refusal', (e) => e.textContent);
    const sizeRefusal = (size) => new RegExp('The text is ' + (size / 1048576).toFixed(1) + ' MiB \\(' + size.toLocaleString('en') +
      ' bytes\\), above the page\'s limit of 16.0 MiB \\(16,777,216 bytes\\)');
    for (const size of [1300000, 1320000, 15000000, 45000000]) {
      const label = (size / 1e6) + ' MB';
      // In the editor: letters alone (the reader's refusal) and the padded
      // set (run), both made in the page.
      for (const kind of size < 2e6 ? ['letters', 'set'] : ['set']) {
        const before = await counts();
        await tab.evaluate((n, k, set) => {
          const area = document.getElementById('text');
          const [first, ...rest] = set.split('\n');
          const line = ';' + 'x'.repeat(78) + '\n';
          area.value = k === 'letters' ? 'A'.repeat(n) : first + '\n' + line.repeat(Math.floor((n - set.length) / line.length)) + rest.join('\n');
          area.dispatchEvent(new Event('input', { bubbles: true }));
        }, size, kind, harmonic);
        await waitFor(before);
        if (size > limit) {
          assert.match(await refusal(), sizeRefusal(Buffer.byteLength(padded(size))), label + ' text');
        } else if (kind === 'letters') {
          const dir = fs.mkdtempSync(path.join(scratch, 'letters-'));
          fs.writeFileSync(path.join(dir, 'untitled.tp'), 'A'.repeat(size));
          assert.equal(await refusal(), traceRefusal(path.join(dir, 'untitled.tp')), label + ' of letters');
        } else {
          assert.equal(await refusal(), '', label + ' set text');
          assert.equal(await tab.evaluate(() => window.tickplanPage.page.runs.e.timeline), expected.timeline, label + ' set text');
        }
        await exampleRuns(label + ' text of ' + kind);
      }
      // As a file, read by the worker.
      const file = path.join(fs.mkdtempSync(path.join(scratch, 'size-')), 'big.tp');
      fs.writeFileSync(file, padded(size));
      const bytes = fs.statSync(file).size;
      const before = await counts();
      await (await tab.$('#open-file')).uploadFile(file);
      await waitFor(before);
      assert.equal(await tab.$eval('#file-name', (e) => e.textContent), 'big.tp');
      if (bytes > limit) {
        assert.match(await refusal(), sizeRefusal(bytes), label + ' file');
        assert.equal(await tab.$eval('#text', (e) => e.value.length), 0, 'the refused file is not in the editor');
        assert.equal(await tab.$$eval('#chart-list canvas', (c) => c.length), 0);
        assert.equal(await tab.$eval('#analysis', (e) => e.textContent), '');
      } else {
        assert.equal(await refusal(), '', label + ' file');
        assert.equal(await tab.evaluate(() => window.tickplanPage.page.runs.e.timeline), expected.timeline, label + ' file');
        assert.equal(await tab.$eval('#text', (e) => e.value.length), bytes);
      }
      await exampleRuns(label + ' file');
    }
  }, tab);

  await check('on a phone (390x844, touch): the editor above the charts, every lane drawn, nothing off screen, every control a thumb\'s size, a pinch zooms', async () => {
    const phone = await openPage(browser);
    await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await phone.waitForFunction(() => window.tickplanPage && window.tickplanPage.page.runsDone > 0, { timeout: WAIT });
    await phone.waitForFunction(() => window.tickplanPage.page.analysis, { timeout: WAIT });
    await drawn(phone);
    const shot = await phone.screenshot({ fullPage: true });
    fs.writeFileSync(path.join(path.dirname(pageFile), 'phone.png'), shot);
    const layout = await phone.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      const width = window.innerWidth;
      const off = [];
      for (const e of document.body.querySelectorAll('*')) {
        const r = e.getBoundingClientRect();
        if (r.width === 0 && r.height === 0) continue;
        if (e.closest('#report, .hidden-input')) continue;
        if (r.left < -0.5 || r.right > width + 0.5) off.push((e.id || e.tagName) + ' ' + Math.round(r.left) + '..' + Math.round(r.right));
      }
      const small = [];
      for (const e of document.querySelectorAll('button, select, input, summary, .button, textarea')) {
        if (e.classList.contains('hidden-input')) continue;
        const r = e.getBoundingClientRect();
        if (r.width === 0 && r.height === 0) continue;
        if (r.width < 24 || r.height < 24) small.push((e.id || e.tagName) + ' ' + r.width.toFixed(1) + 'x' + r.height.toFixed(1));
      }
      return { edit: box('edit'), view: box('view'), scrollWidth: document.documentElement.scrollWidth, width, off, small };
    });
    assert.ok(layout.edit.bottom <= layout.view.top, 'the editor stands above the charts: ' + JSON.stringify([layout.edit, layout.view]));
    assert.ok(layout.scrollWidth <= layout.width, 'no side scrolling: the page is ' + layout.scrollWidth + ' px wide');
    assert.deepEqual(layout.off, [], 'nothing off screen');
    assert.deepEqual(layout.small, [], 'every control at least 24x24');
    // Every lane of every chart drawn: its grey across the plot, and the
    // tasks' colours in each chart (the pixels of the canvases).
    const lanes = await phone.evaluate(() => {
      const { layout, page } = window.tickplanPage;
      const hex = (d) => '#' + [d[0], d[1], d[2]].map((v) => v.toString(16).padStart(2, '0')).join('');
      const result = [];
      for (const canvas of document.querySelectorAll('#chart-list canvas')) {
        const ratio = canvas.width / canvas.clientWidth;
        const g = canvas.getContext('2d');
        const run = page.runs[canvas.dataset.policy];
        const colours = new Set();
        let grey = 0;
        run.lanes.forEach((lane, index) => {
          const y = Math.floor((layout.pad + index * (layout.laneHeight + layout.laneGap) + 2) * ratio);
          const yMiddle = Math.floor((layout.pad + index * (layout.laneHeight + layout.laneGap) + layout.laneHeight / 2) * ratio);
          const x0 = Math.ceil(layout.left * ratio);
          const x1 = Math.floor((canvas.clientWidth - layout.right) * ratio);
          if (x1 - x0 < 50) return;
          const top = g.getImageData(x0, y, x1 - x0, 1).data;
          const middle = g.getImageData(x0, yMiddle, x1 - x0, 1).data;
          if (hex(top.subarray(0, 3)) === '#f2f2f2' || hex(top.subarray(4, 7)) === '#f2f2f2') grey++;
          for (let i = 0; i < middle.length; i += 4) colours.add(hex(middle.subarray(i, i + 3)));
        });
        const fills = page.palette.tasks.filter((c) => colours.has(c));
        result.push({ id: canvas.id, width: canvas.clientWidth, lanes: run.lanes.length, grey, fills: fills.length });
      }
      return result;
    });
    assert.equal(lanes.length, 4);
    for (const chart of lanes) {
      assert.ok(chart.width > 0, chart.id + ' has no width');
      assert.equal(chart.grey, chart.lanes, chart.id + ': every lane drawn: ' + JSON.stringify(chart));
      assert.ok(chart.fills > 0, chart.id + ': the tasks\' boxes drawn: ' + JSON.stringify(chart));
    }
    // Two fingers moving apart on a chart zoom in around their middle.
    await phone.evaluate(() => document.getElementById('chart-e').scrollIntoView({ block: 'center' }));
    const before = await view(phone);
    const box = await (await phone.$('#chart-e')).boundingBox();
    const touch = await phone.target().createCDPSession();
    const y = box.y + 20;
    const middle = box.x + (box.width + (await phone.evaluate(() => window.tickplanPage.layout.left))) / 2;
    const at = (spread) => [{ x: middle - spread, y, id: 1 }, { x: middle + spread, y, id: 2 }];
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(20) });
    for (const spread of [30, 45, 60, 80]) await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(spread) });
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await drawn(phone);
    const after = await view(phone);
    assert.ok(after.to - after.from < (before.to - before.from) / 2, 'the pinch zoomed in: ' + JSON.stringify([before, after]));
    await phone.close();
  }, tab);

  await check('the screenshot in docs/ is current', async () => {
    const shot = await openPage(browser);
    await shot.waitForFunction(() => window.tickplanPage.page.runsDone > 0, { timeout: WAIT });
    await openExample(shot, 'overload.tp');
    await shot.waitForFunction(
        () => window.tickplanPage.page.analysis, {timeout: WAIT});
    // The measured time of the run changes from run to run.
    await shot.$eval('#status', (e) => { e.textContent = ''; });
    await drawn(shot);
    const png = await shot.screenshot({fullPage: true});
    const target = path.join(sourceDir, 'docs', 'web.png');
    if (updateDocs) fs.writeFileSync(target, png);
    const same = await shot.evaluate(async (a, b) => {
      const pixels = async (data) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + data;
        await image.decode();
        const c = document.createElement('canvas');
        c.width = image.width;
        c.height = image.height;
        c.getContext('2d').drawImage(image, 0, 0);
        return c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      };
      const [p, q] = [await pixels(a), await pixels(b)];
      return p.length === q.length && p.every((v, i) => v === q[i]);
    }, png.toString('base64'), fs.readFileSync(target).toString('base64'));
    if (!same) fs.writeFileSync(path.join(path.dirname(pageFile), 'web-shown.png'), png);
    assert.ok(same, 'docs/web.png differs from the page (see web-shown.png beside the page); run tests/web/run.sh with --update-docs and look at it');
    await shot.close();
  }, tab);

  await check('the page made no request off the machine and raised no error', async () => {
    assert.deepEqual(tab.offline, []);
    assert.deepEqual(tab.errors, []);
  }, tab);

  const size = fs.statSync(pageFile).size;
  console.log('     the page with its engine: ' + size + ' bytes');
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(error.stack || error);
  process.exit(1);
});
