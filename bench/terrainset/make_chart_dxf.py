"""Writes the drawings of the DXF chart benchmark with ezdxf.

  make_chart_dxf.py mix <path> <n>   n model-space entities over 100 layers, in turn: LINE,
                                     LWPOLYLINE (3 to 6 vertices, every third closed), ARC,
                                     CIRCLE, POINT, TEXT.
  make_chart_dxf.py mesh <path> <n>  a triangulated depth grid as LINEs: the horizontal, vertical
                                     and diagonal edges of a k x k grid, k the largest with at
                                     most n edges. Shared corners are written with noise below
                                     half a millimetre, so they meet only after rounding to
                                     three decimals. Prints "<lines> <vertices> <triangles>".
"""
import math
import random
import sys

import ezdxf


def mix(path, n):
    random.seed(11)
    doc = ezdxf.new("R2010")
    for i in range(100):
        doc.layers.add("L%02d" % i, color=1 + i % 250)
    msp = doc.modelspace()
    for i in range(n):
        x, y = random.uniform(480000, 520000), random.uniform(6100000, 6140000)
        attribs = {"layer": "L%02d" % (i % 100)}
        kind = i % 6
        if kind == 0:
            msp.add_line((x, y, 0), (x + 12.5, y - 4.25, 0), dxfattribs=attribs)
        elif kind == 1:
            count = 3 + i % 4
            points = [(x + 8 * math.cos(k), y + 8 * math.sin(k)) for k in range(count)]
            msp.add_lwpolyline(points, format="xy", close=(i % 3 == 0), dxfattribs=attribs)
        elif kind == 2:
            msp.add_arc((x, y), 15, 10, 200, dxfattribs=attribs)
        elif kind == 3:
            msp.add_circle((x, y), 2.5 + i % 7, dxfattribs=attribs)
        elif kind == 4:
            msp.add_point((x, y, -12.5), dxfattribs=attribs)
        else:
            attribs.update({"height": 2.5, "insert": (x, y), "rotation": math.fmod(i, 360)})
            msp.add_text("%.1f" % (i % 1000 / 10.0), dxfattribs=attribs)
    doc.saveas(path)


def mesh(path, n):
    k = 2
    while k * (3 * k + 2) <= n:  # k x k corners have (k - 1) * (3k - 1) edges
        k += 1
    random.seed(5)
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()

    def corner(i, j):
        noise = lambda: random.uniform(-0.0002, 0.0002)
        depth = -20 - 5 * math.sin(i / 9.0) * math.cos(j / 7.0)
        return (500000 + 10.0 * i + noise(), 6100000 + 10.0 * j + noise(), round(depth, 3) + noise())

    lines = 0
    for j in range(k):
        for i in range(k):
            if i + 1 < k:
                msp.add_line(corner(i, j), corner(i + 1, j))
                lines += 1
            if j + 1 < k:
                msp.add_line(corner(i, j), corner(i, j + 1))
                lines += 1
            if i + 1 < k and j + 1 < k:
                msp.add_line(corner(i, j), corner(i + 1, j + 1))
                lines += 1
    doc.saveas(path)
    print(lines, k * k, 2 * (k - 1) * (k - 1))


def main():
    kind, path, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if kind == "mix":
        mix(path, n)
    elif kind == "mesh":
        mesh(path, n)
    else:
        sys.exit("unknown drawing kind: " + kind)


if __name__ == "__main__":
    main()
