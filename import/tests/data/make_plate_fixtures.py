#!/usr/bin/env python3
"""Writes the plate reader fixtures of the import tests (run from this directory).

Well w (row-major, A1 = 0) of read r holds w * 10 + r + 1 unless a fixture says otherwise, so a
test can tell from a value which well and which read it came from.
"""

WELLS = [f"{'ABCDEFGH'[w // 12]}{w % 12 + 1}" for w in range(96)]


def value(w, r, zero=()):
    return 0 if w in zero else w * 10 + r + 1


def write(name, lines, end="\r\n"):
    with open(name, "w", newline="") as f:
        f.write(end.join(lines) + end)


def plate_rows(r, zero=(), headings=True):
    rows = []
    for row in range(8):
        cells = [str(value(row * 12 + c, r, zero)) for c in range(12)]
        rows.append(("ABCDEFGH"[row] + "\t" if headings else "") + "\t".join(cells))
    return rows


# Columns layout, headings, kinetic: 3 reads; well A6 (index 5) reads 0 every time.
lines = ["\t" + "\t".join(WELLS)]
for r in range(3):
    lines.append(f"M{r + 1}\t" + "\t".join(str(value(w, r, zero={5})) for w in range(96)))
write("columns_kinetic.plt", lines)

# Plate images, headings, kinetic: 3 plates, a blank line before each later plate, whose heading
# line begins with M; well H12 (95) reads 0 every time.
lines = ["\t" + "\t".join(str(c + 1) for c in range(12))]
for r in range(3):
    if r > 0:
        lines += ["", f"Meas {r + 1}\t" + "\t".join(str(c + 1) for c in range(12))]
    lines += plate_rows(r, zero={95})
write("images_kinetic.plt", lines)

# Plate image, headings, single read.
write("image_single.plt", ["\t" + "\t".join(str(c + 1) for c in range(12))] + plate_rows(0))

# The same cut short in its 5th row (4 rows and a half).
rows = plate_rows(0)
write("image_short.plt", ["\t" + "\t".join(str(c + 1) for c in range(12))] + rows[:4], end="\n")

# Single read with a run of zeros from B10 to C3 (wells 21 to 26) and a lone zero at D5 (40); its
# 4th line (row C) holds "0<tab>" three times.
write("image_zero_runs.plt", ["\t" + "\t".join(str(c + 1) for c in range(12))] +
      plate_rows(0, zero={21, 22, 23, 24, 25, 26, 40}))

# Plate images without headings, kinetic: 2 plates of 8 lines.
write("images_plain_kinetic.plt", plate_rows(0, headings=False) + plate_rows(1, headings=False),
      end="\n")

# 10 lines without headings, the last one with 20 tabs.
write("ten_lines.plt", ["1\t2"] * 9 + ["\t".join(["3"] * 21)], end="\n")
