#!/usr/bin/env bash
# Makes, once, the drawings of other programs that the foreign content is checked against, into
# signdesk/document/foreign/tests/data/samples/ (committed; CI runs none of these tools).
# Needs: inkscape, ps2eps, epstool, pstoedit, python3-ezdxf, librecad-data, libgsf-bin.
#   scripts/make-foreign-samples.sh [output folder]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/signdesk/document/foreign/tests/data/samples}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in inkscape ps2eps epstool pstoedit gsf python3; do
  command -v "$tool" > /dev/null || { echo "missing: $tool" >&2; exit 1; }
done

# The drawing: 100 x 50 mm, a red square at the top left, a blue triangle at the bottom right
# and a ring (a compound path with a hole), so that a mirrored or shifted import shows.
cat > "$out/drawing.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">
  <rect x="5" y="5" width="20" height="20" fill="#ff0000"/>
  <path d="M 70 45 L 95 45 L 95 25 Z" fill="#0000ff"/>
  <path d="M 50 10 A 10 10 0 1 0 50.01 10 Z M 50 15 A 5 5 0 1 1 49.99 15 Z"
        fill="#000000" fill-rule="evenodd"/>
</svg>
SVG

for kind in emf wmf eps ps; do
  inkscape "$out/drawing.svg" --export-type="$kind" --export-filename="$out/drawing.$kind"
done
# A converted EPS and a binary (preview) EPS.
cp "$out/drawing.ps" "$work/page.ps"
ps2eps -f "$work/page.ps"
cp "$work/page.eps" "$out/ps2eps.eps"
epstool --add-tiff-preview "$out/drawing.eps" "$out/binary.eps"
# PostScript flattened into drawings the converters read.
pstoedit -f dxf "$out/drawing.ps" "$out/pstoedit.dxf"
pstoedit -f hpgl "$out/drawing.ps" "$out/pstoedit.plt"
# A DXF of another writer: lines, arcs, circles and a polyline, in millimetres.
python3 - "$out/ezdxf.dxf" <<'PY'
import sys
import ezdxf
doc = ezdxf.new("R12")
doc.header["$LUNITS"] = 2
msp = doc.modelspace()
msp.add_line((0, 0), (100, 0))
msp.add_arc((50, 25), 10, 0, 180)
msp.add_circle((80, 25), 5)
msp.add_polyline2d([(0, 50), (20, 40), (40, 50)])
doc.saveas(sys.argv[1])
PY
# Two drawings of LibreCAD's library.
cp /usr/share/librecad/library/algoritm/alg1.dxf "$out/librecad-alg1.dxf"
cp /usr/share/librecad/library/algoritm/alg10.dxf "$out/librecad-alg10.dxf"
# A compound file with one stream, as an embedded object's storage is kept.
printf 'sample stream' > "$work/Contents"
gsf createole "$out/storage.ole" "$work/Contents"
echo "samples in $out"
