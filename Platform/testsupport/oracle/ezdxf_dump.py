"""Writes, for each DXF file named on standard input, what ezdxf reads of it: the layer table in
order (name, colour) and the entities of model space and of paper space in order (type, handle,
layer, colour). One block per file:
  FILE <path>
  LAYER <colour> <name>
  E <space> <type> <handle> <colour> <layer>
  ERROR <text>        (when ezdxf cannot read the file)
"""
import sys

import ezdxf


def main():
    out = sys.stdout
    for line in sys.stdin:
        path = line.rstrip("\n")
        if not path:
            continue
        out.write("FILE %s\n" % path)
        try:
            doc = ezdxf.readfile(path)
        except Exception as e:  # noqa: BLE001 - any failure is reported for the file
            out.write("ERROR %s\n" % str(e).replace("\n", " "))
            continue
        for layer in doc.layers:
            out.write("LAYER %d %s\n" % (abs(layer.dxf.color), layer.dxf.name))
        for space, layout in ((0, doc.modelspace()), (1, doc.layouts.active_layout())):
            for e in layout:
                out.write("E %d %s %s %d %s\n" % (space, e.dxftype(), e.dxf.get("handle", "0"),
                                                   e.dxf.get("color", 256), e.dxf.get("layer", "0")))


if __name__ == "__main__":
    main()
