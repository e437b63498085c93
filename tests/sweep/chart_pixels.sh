#!/usr/bin/env bash
# Renders a sweep's acceptance.svg in headless Chromium and checks its
# pixels: the picture has its size, a white background around the plot,
# the colour of every curve it draws shows, and the band of the undecided
# simulations tints the plot. Chromium is started by the tests' one
# launcher, tests/support/headless_chromium.py: without a browser the test
# exits 77 (skipped), or fails when TICKPLAN_REQUIRE_BROWSER is set (as
# .ci/run does).
set -euo pipefail
sweep=$(realpath "$1")
chromium=(python3 "$(dirname "$0")/../support/headless_chromium.py")
"${chromium[@]}" --check "acceptance.svg was not checked in a browser" || exit $?
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$sweep" -n 3 --from 0.4 --to 1.4 --step 0.2 --sets 20 --seed 3 --threads 2 --out "$work/out"

# The page draws the picture into a canvas and writes what it counts into
# its title, which --dump-dom prints.
svg64=$(base64 -w0 "$work/out/acceptance.svg")
# The colour of every curve drawn (tests with equal curves share one).
colours=$(grep -o '<polyline [^>]*stroke="#[0-9a-f]*"' "$work/out/acceptance.svg" | sed 's/.*stroke="#\([0-9a-f]*\)"/"\1"/' | paste -sd,)
count=$(echo "$colours" | tr ',' '\n' | wc -l)
cat > "$work/page.html" <<HTML
<!DOCTYPE html><html><head><title>pending</title></head><body><script>
const colours = [$colours];
const img = new Image();
img.onload = () => {
  const c = document.createElement("canvas");
  c.width = img.naturalWidth; c.height = img.naturalHeight;
  const g = c.getContext("2d");
  g.drawImage(img, 0, 0);
  const d = g.getImageData(0, 0, c.width, c.height).data;
  const counts = colours.map(() => 0);
  let white = 0, outside = 0, tinted = 0;
  for (let i = 0; i < d.length; i += 4) {
    const x = (i / 4) % c.width, y = Math.floor(i / 4 / c.width);
    const isWhite = d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 255;
    if (x < 72 || x > 620 || y < 48 || y > 450) {
      outside++;
      if (isWhite) white++;
    } else if (!isWhite && Math.min(d[i], d[i + 1], d[i + 2]) > 190) {
      tinted++;
    }
    colours.forEach((h, k) => {
      const r = parseInt(h.slice(0, 2), 16), gr = parseInt(h.slice(2, 4), 16), b = parseInt(h.slice(4), 16);
      if (Math.abs(d[i] - r) < 4 && Math.abs(d[i + 1] - gr) < 4 && Math.abs(d[i + 2] - b) < 4) counts[k]++;
    });
  }
  document.title = "size " + c.width + "x" + c.height + " white " + (white / outside).toFixed(2) +
                   " tinted " + tinted + " colours " + counts.join(",");
};
img.onerror = () => { document.title = "error"; };
img.src = "data:image/svg+xml;base64,$svg64";
</script></body></html>
HTML

dom=$("${chromium[@]}" "file://$work/page.html" --virtual-time-budget=10000 --dump-dom)
title=$(sed -n 's:.*<title>\(.*\)</title>.*:\1:p' <<< "$dom")
echo "rendered: $title"
[[ $title =~ ^size\ 900x520\ white\ 0\.([0-9]+)\ tinted\ ([0-9]+)\ colours\ ([0-9,]+)$ ]] || { echo "unexpected: $title"; exit 1; }
white=${BASH_REMATCH[1]}
(( 10#$white >= 70 )) || { echo "background is not mostly white"; exit 1; }
# Most of these sets cover no hyperperiod: LLF and MUF leave them undecided.
grep -q 'class="undecided"' "$work/out/acceptance.svg" || { echo "no band of undecided sets"; exit 1; }
(( BASH_REMATCH[2] >= 5000 )) || { echo "the band of undecided sets tints only ${BASH_REMATCH[2]} pixels"; exit 1; }
IFS=, read -ra counts <<< "${BASH_REMATCH[3]}"
for k in "${!counts[@]}"; do
  (( counts[k] >= 20 )) || { echo "colour $k shows in only ${counts[k]} pixels"; exit 1; }
done
echo "acceptance.svg renders at 900x520 with the colours of all $count curves"
