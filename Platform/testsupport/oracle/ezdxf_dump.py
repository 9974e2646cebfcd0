"""Writes, for each DXF file named on standard input, what ezdxf reads of it: the layer table in
order (name, colour) and the entities of model space and of paper space in order (type, handle,
layer, colour). One block per file:
  FILE <path>
  LAYER <colour> <name>
  E <space> <type> <handle> <colour> <layer>
  ERROR <text>        (when ezdxf cannot read the file)
With --tags, each block also carries what ezdxf's tag loader and document give:
  RECOVERED           (readfile failed; the document is ezdxf's recover of it)
  VISIBLE <0|1> <colour> <name>    (per layer, in table order: on, colour without sign)
  STATS <headerSections> <classesSections> <tablesSections> <blocksSections> <entitiesSections>
        <objectsSections> <headerVariables> <blocks> <entities> <tables> <tableEntries>
        (counts of the raw tags: sections by name, code 9 in HEADER, BLOCK groups, code 0
        groups of entities in ENTITIES and inside blocks, TABLE groups, table entries)
  G <type> <numbers>  (model space, in order, for LINE: x1 y1 z1 x2 y2 z2; CIRCLE: x y z r;
        ARC: x y z r start end; POINT: x y z; TEXT: x y z height; LWPOLYLINE: x y per vertex,
        or "-" when it has a bulge or fewer than three vertices)
Readers that do not know a line's first word ignore the line.
"""
import sys

import ezdxf
from ezdxf import recover
from ezdxf.lldxf.tagger import ascii_tags_loader


def tag_stats(path):
    names = ["HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"]
    counts = dict.fromkeys(names, 0)
    header_vars = blocks = entities = tables = entries = 0
    with open(path, "rt", encoding="cp1252", errors="replace", newline=None) as stream:
        tags = list(ascii_tags_loader(stream, skip_comments=True))
    section = None
    expect_name = False
    in_block = False
    for tag in tags:
        code, value = tag.code, tag.value
        if expect_name:
            expect_name = False
            if code == 2:
                section = value
                if value in counts:
                    counts[value] += 1
                continue
        if code == 0 and value == "SECTION":
            expect_name = True
            continue
        if code == 0 and value == "ENDSEC":
            section = None
            continue
        if section == "HEADER" and code == 9:
            header_vars += 1
        elif section == "TABLES" and code == 0:
            if value == "TABLE":
                tables += 1
            elif value != "ENDTAB":
                entries += 1
        elif section == "BLOCKS" and code == 0:
            if value == "BLOCK":
                blocks += 1
                in_block = True
            elif value == "ENDBLK":
                in_block = False
            elif in_block:
                entities += 1
        elif section == "ENTITIES" and code == 0:
            entities += 1
    return [counts[n] for n in names] + [header_vars, blocks, entities, tables, entries]


def numbers(values):
    return " ".join(repr(float(v)) for v in values)


def entity_geometry(e):
    kind = e.dxftype()
    d = e.dxf
    if kind == "LINE":
        return numbers(list(d.start) + list(d.end))
    if kind == "CIRCLE":
        return numbers(list(d.center) + [d.radius])
    if kind == "ARC":
        return numbers(list(d.center) + [d.radius, d.start_angle, d.end_angle])
    if kind == "POINT":
        return numbers(list(d.location))
    if kind == "TEXT":
        return numbers(list(d.insert) + [d.height])
    if kind == "LWPOLYLINE":
        points = list(e.get_points("xyb"))
        if len(points) < 3 or any(p[2] != 0 for p in points):
            return "-"
        return numbers([c for p in points for c in p[:2]])
    return None


def main():
    out = sys.stdout
    with_tags = "--tags" in sys.argv[1:]
    for line in sys.stdin:
        path = line.rstrip("\n")
        if not path:
            continue
        out.write("FILE %s\n" % path)
        try:
            doc = ezdxf.readfile(path)
        except Exception as e:  # noqa: BLE001 - any failure is reported for the file
            if not with_tags:
                out.write("ERROR %s\n" % str(e).replace("\n", " "))
                continue
            try:
                doc, _ = recover.readfile(path)
                out.write("RECOVERED\n")
            except Exception as e2:  # noqa: BLE001
                out.write("ERROR %s\n" % str(e2).replace("\n", " "))
                continue
        for layer in doc.layers:
            out.write("LAYER %d %s\n" % (abs(layer.dxf.color), layer.dxf.name))
        if with_tags:
            for layer in doc.layers:
                out.write("VISIBLE %d %d %s\n" % (1 if layer.dxf.color >= 0 else 0, abs(layer.dxf.color),
                                                 layer.dxf.name))
            try:
                out.write("STATS %s\n" % " ".join(str(n) for n in tag_stats(path)))
            except Exception as e:  # noqa: BLE001
                out.write("ERROR tags: %s\n" % str(e).replace("\n", " "))
        if with_tags:
            for e in doc.modelspace():
                geometry = entity_geometry(e)
                if geometry is not None:
                    out.write("G %s %s\n" % (e.dxftype(), geometry))
        for space, layout in ((0, doc.modelspace()), (1, doc.layouts.active_layout())):
            for e in layout:
                out.write("E %d %s %s %d %s\n" % (space, e.dxftype(), e.dxf.get("handle", "0"),
                                                   e.dxf.get("color", 256), e.dxf.get("layer", "0")))


if __name__ == "__main__":
    main()
