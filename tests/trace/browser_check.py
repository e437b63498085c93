#!/usr/bin/env python3
"""Renders a run's SVG in headless Chromium and reads the screenshot's
pixels: every tick's holder shows its colour inside its own lane at that
tick, the other lanes stay empty there, and every missed deadline shows
red (every lost deadline black) in its lane at its tick.

Usage: browser_check.py TICKPLAN_TRACE POLICY TASK_SET WORK_DIR
Exits 77 (skipped) when no Chromium can be found, unless the environment
sets TICKPLAN_REQUIRE_BROWSER (as .ci/run does)."""

import json
import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import headless_chromium  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
# The palette the picture promises: Okabe-Ito, in file order of the tasks.
TASK_COLOURS = ["#56b4e9", "#e69f00", "#009e73", "#f0e442", "#0072b2", "#cc79a7"]
LANE_BACKGROUND = "#f2f2f2"
MISS = "#d55e00"
LOST = "#000000"


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def read_png(path):
    """The image as (width, height, rows of RGB tuples); 8-bit RGB or RGBA,
    not interlaced, which is what Chromium writes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise ValueError(f"unsupported PNG: depth {depth}, colour type {colour_type}, interlace {interlace}")
    channels = 3 if colour_type == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def screenshot(chromium, svg_path, png_path, width, height):
    headless_chromium.run(chromium, "file://" + os.path.abspath(svg_path), f"--screenshot={png_path}",
                          width=width, height=height, timeout=120)


def near(pixel, colour, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, rgb(colour)))


def main():
    trace, policy, task_set, work = sys.argv[1:5]
    chromium = headless_chromium.chromium_or_exit("the picture was not checked in a browser")
    os.makedirs(work, exist_ok=True)
    svg_path = os.path.join(work, "run.svg")
    png_path = os.path.join(work, "run.png")
    subprocess.run([trace, "-" + policy, task_set, "-o", svg_path], check=True)
    run = json.loads(subprocess.run([trace, "-" + policy, task_set, "--format", "json"], check=True,
                                    capture_output=True).stdout)

    root = ET.parse(svg_path).getroot()
    width, height = int(float(root.get("width")) + 0.999), int(root.get("height"))
    x0, scale = float(root.get("data-x0")), float(root.get("data-pixels-per-tick"))
    first, last = int(root.get("data-from")), int(root.get("data-to"))
    lanes = {g.get("data-task"): int(g.get("data-top")) for g in root.iter(SVG + "g") if g.get("class") == "lane"}
    letters = [t["letter"] for t in run["tasks"]]
    if sorted(lanes) != sorted(letters):
        print(f"lanes {sorted(lanes)} are not the tasks {letters}")
        return 1

    # The boxes' attributes tell the truth about the ticks they cover.
    for rect in root.iter(SVG + "rect"):
        if rect.get("class") != "run":
            continue
        start, end, letter = int(rect.get("data-start")), int(rect.get("data-end")), rect.get("data-task")
        if run["timeline"][start:end] != letter * (end - start):
            print(f"box {letter} {start}-{end} does not match the timeline {run['timeline'][start:end]}")
            return 1

    screenshot(chromium, svg_path, png_path, width, height)
    shot_width, shot_height, rows = read_png(png_path)
    if (shot_width, shot_height) != (width, height):
        print(f"screenshot is {shot_width}x{shot_height}, the picture {width}x{height}")
        return 1

    faults = []
    checked = 0
    for tick in range(first, last + 1):
        holder = run["timeline"][tick]
        x = int(x0 + (tick - first + 0.5) * scale)
        for letter, top in lanes.items():
            expected = TASK_COLOURS[letters.index(letter) % len(TASK_COLOURS)] if letter == holder else LANE_BACKGROUND
            for y in (top + 9, top + 25):  # inside a box, clear of the marks and of the instance numbers
                checked += 1
                if not near(rows[y][x], expected):
                    faults.append(f"tick {tick}, lane {letter}, pixel ({x},{y}): {rows[y][x]}, expected {expected}")
    marks = 0
    for event in run["events"]:
        if not first <= event["tick"] <= last:
            continue
        x = int(x0 + (event["tick"] - first) * scale)
        top = lanes[event["task"]]
        colour, y = (MISS, top + 31) if event["kind"] == "failure" else (LOST, top + 17)
        marks += 1
        if not near(rows[y][x], colour):
            faults.append(f"{event['kind']} of {event['task']}{event['instance']} at {event['tick']}, pixel ({x},{y}): {rows[y][x]}, expected {colour}")
    for fault in faults[:20]:
        print(fault)
    print(f"{checked} box pixels and {marks} deadline marks checked, {len(faults)} wrong")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
