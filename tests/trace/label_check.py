#!/usr/bin/env python3
"""Checks tickplan-trace's pictures in headless Chromium, from the geometry
the browser draws: no label (any text) overlaps another label or a mark
(a missed or lost deadline, a release or deadline triangle, a dense
period line, an axis tick), and the picture opened directly in a window
narrower than itself is shown whole.

Usage: label_check.py TICKPLAN_TRACE WORK_DIR CASE...
where each CASE is "POLICY FILE [OPTION...]" in one argument.
Exits 77 (skipped) when no Chromium can be found, unless the environment
sets TICKPLAN_REQUIRE_BROWSER (as .ci/run does)."""

import html
import os
import re
import shlex
import subprocess
import sys

from browser_check import near, read_png

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import headless_chromium  # noqa: E402

NARROW = 1000

# Runs in the page: every text's box against every other text's box and
# every mark's box; writes what it found into the page for --dump-dom.
MEASURE = r"""
<script>
(function () {
  const svg = document.currentScript.parentElement.querySelector('svg');
  const boxes = [];  // [kind, name, left, top, right, bottom]
  const add = (kind, name, b) => boxes.push([kind, name, b.x, b.y, b.x + b.width, b.y + b.height]);
  const widen = (b, half) => ({x: b.x - half, y: b.y - half, width: b.width + 2 * half, height: b.height + 2 * half});
  for (const t of svg.querySelectorAll('text')) add('text', t.textContent, t.getBBox());
  for (const g of svg.querySelectorAll('g.miss, g.lost')) {
    for (const p of g.querySelectorAll('path')) {
      const half = (parseFloat(p.getAttribute('stroke-width')) || 0) / 2;
      add('mark', g.getAttribute('class') + ' ' + g.dataset.task + g.dataset.instance, widen(p.getBBox(), half));
    }
  }
  for (const p of svg.querySelectorAll('path.release, path.deadline')) {
    const re = /M(-?[\d.]+) (-?[\d.]+)h(\d+)l-3 ?(-?\d+)z/g;
    let m;
    while ((m = re.exec(p.getAttribute('d'))) !== null) {
      const x = +m[1], y = +m[2], dy = +m[4];
      add('mark', p.getAttribute('class'), {x: x, y: Math.min(y, y + dy), width: +m[3], height: Math.abs(dy)});
    }
  }
  for (const p of svg.querySelectorAll('path.dense')) {
    const re = /M(-?[\d.]+) (-?[\d.]+)h(-?[\d.]+)/g;
    let m;
    while ((m = re.exec(p.getAttribute('d'))) !== null)
      add('mark', 'dense', {x: +m[1], y: +m[2] - 1, width: +m[3], height: 2});
  }
  const axis = svg.querySelector('g.axis path');
  if (axis) {
    const re = /M(-?[\d.]+) (-?[\d.]+)v5/g;
    let m;
    while ((m = re.exec(axis.getAttribute('d'))) !== null)
      add('mark', 'axis tick', {x: +m[1] - 0.5, y: +m[2], width: 1, height: 5});
  }
  // Boxes in cells of 64 pixels, so that big pictures stay quick.
  const cells = new Map();
  boxes.forEach((b, i) => {
    for (let cx = Math.floor(b[2] / 64); cx <= Math.floor(b[4] / 64); ++cx) {
      const key = cx;
      if (!cells.has(key)) cells.set(key, []);
      cells.get(key).push(i);
    }
  });
  const slack = 0.5;
  const faults = new Set();
  for (const list of cells.values()) {
    for (let a = 0; a < list.length; ++a) {
      for (let c = a + 1; c < list.length; ++c) {
        const p = boxes[list[a]], q = boxes[list[c]];
        if (p[0] !== 'text' && q[0] !== 'text') continue;
        if (p[2] < q[4] - slack && q[2] < p[4] - slack && p[3] < q[5] - slack && q[3] < p[5] - slack)
          faults.add(`${p[0]} "${p[1]}" [${p[2].toFixed(1)},${p[3].toFixed(1)}..${p[4].toFixed(1)},${p[5].toFixed(1)}]` +
                     ` overlaps ${q[0]} "${q[1]}" [${q[2].toFixed(1)},${q[3].toFixed(1)}..${q[4].toFixed(1)},${q[5].toFixed(1)}]`);
      }
    }
  }
  const texts = boxes.filter(b => b[0] === 'text').length;
  const out = document.createElement('pre');
  out.id = 'result';
  out.textContent = `texts ${texts} marks ${boxes.length - texts} overlaps ${faults.size}\n` + [...faults].slice(0, 20).join('\n');
  document.currentScript.parentElement.appendChild(out);
})();
</script>
"""


def overlaps(chromium, svg_paths, work):
    """The measuring script's report for each picture, from one page that
    holds them all."""
    parts = []
    for number, path in enumerate(svg_paths):
        with open(path, encoding="utf-8") as f:
            svg = f.read()
        parts.append(f'<div class="case" id="case{number}">' + svg[svg.index("<svg"):] + MEASURE + "</div>")
    page = os.path.join(work, "measure.html")
    with open(page, "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE html><html><body style=\"margin:0\">" + "".join(parts) + "</body></html>")
    dom = headless_chromium.run(chromium, "file://" + os.path.abspath(page), "--dump-dom", width=1600, height=900)
    found = [html.unescape(m) for m in re.findall(r'<pre id="result">(.*?)</pre>', dom, re.S)]
    return found + ["no result from the page"] * (len(svg_paths) - len(found))


def picture_size(svg_path):
    with open(svg_path, encoding="utf-8") as f:
        head = f.read(2000)
    width = float(re.search(r'<svg[^>]* width="([\d.]+)"', head).group(1))
    height = float(re.search(r'<svg[^>]* height="([\d.]+)"', head).group(1))
    return width, height


def shown_whole(chromium, svg_paths, work):
    """Each picture opened as a document in a frame NARROW pixels wide, as
    a window that narrow would show it: it is drawn scaled down to the
    frame, so its last drawn row is where the scaled picture ends."""
    frames, tops, top = [], [], 0
    for path in svg_paths:
        width, height = picture_size(path)
        frame_height = int(height * min(1.0, NARROW / width)) + 40
        frames.append(f'<iframe src="{os.path.basename(path)}" scrolling="no" '
                      f'style="display:block;border:0;width:{NARROW}px;height:{frame_height}px"></iframe>')
        tops.append((top, frame_height, width, height))
        top += frame_height
    page = os.path.join(work, "narrow.html")
    with open(page, "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE html><html><body style=\"margin:0\">" + "".join(frames) + "</body></html>")
    png = os.path.join(work, "narrow.png")
    headless_chromium.run(chromium, "file://" + os.path.abspath(page), f"--screenshot={png}", width=NARROW, height=top)
    _, _, rows = read_png(png)
    faults = []
    for frame_top, frame_height, width, height in tops:
        expected = height * min(1.0, NARROW / width)
        inked = [y for y in range(frame_height) if any(not near(p, "#ffffff", 8) for p in rows[frame_top + y])]
        if not inked or not expected * 0.8 <= inked[-1] <= expected + 2:
            faults.append(f"in a {NARROW} pixel window the picture ({width:g} by {height:g}) ends at row {inked[-1] if inked else None}, not near {expected:.0f}")
        else:
            faults.append(None)
    return faults


def main():
    trace, work = sys.argv[1:3]
    chromium = headless_chromium.chromium_or_exit("the pictures were not checked")
    os.makedirs(work, exist_ok=True)
    cases = sys.argv[3:]
    paths = []
    for number, case in enumerate(cases):
        words = shlex.split(case)
        paths.append(os.path.join(work, f"case{number}.svg"))
        subprocess.run([trace, "-" + words[0], *words[1:], "-o", paths[-1]], check=True)
    reports = overlaps(chromium, paths, work)
    whole = shown_whole(chromium, paths, work)
    status = 0
    for case, report, fault in zip(cases, reports, whole):
        bad = not report.startswith("texts") or " overlaps 0\n" not in report + "\n" or fault
        print(("FAIL " if bad else "ok   ") + case + ": " + report.strip() + ("\n  " + fault if fault else ""))
        status |= 1 if bad else 0
    return status


if __name__ == "__main__":
    sys.exit(main())
