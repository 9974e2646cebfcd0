"""Writes the DXF benchmark drawing: n entities (lines, bulged lightweight polylines, arcs, texts
in turn) over 100 layers. Usage: make_dxf.py <path> <n>"""
import math
import random
import sys

import ezdxf


def main():
    path, n = sys.argv[1], int(sys.argv[2])
    random.seed(7)
    doc = ezdxf.new("R2010")
    for i in range(100):
        doc.layers.add("L%02d" % i, color=1 + i % 250)
    msp = doc.modelspace()
    for i in range(n):
        x, y = random.uniform(0, 10000), random.uniform(0, 10000)
        layer = "L%02d" % (i % 100)
        kind = i % 4
        if kind == 0:
            msp.add_line((x, y), (x + 10, y + 5), dxfattribs={"layer": layer})
        elif kind == 1:
            msp.add_lwpolyline([(x, y, 0, 0, 0.5), (x + 20, y, 0, 0, 0), (x + 20, y + 20, 0, 0, -0.3)],
                               format="xyseb", dxfattribs={"layer": layer})
        elif kind == 2:
            msp.add_arc((x, y), 15, 10, 200, dxfattribs={"layer": layer})
        else:
            msp.add_text("P%d" % i, dxfattribs={"layer": layer, "height": 2.5, "insert": (x, y),
                                                "rotation": math.fmod(i, 360)})
    doc.saveas(path)


if __name__ == "__main__":
    main()
