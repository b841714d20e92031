#!/usr/bin/env python3
"""Writes the minimap marker shapes to assets/models/: map_triangle.obj (the player, pointing
+z), map_diamond.obj (an enemy) and map_ring.obj (a pickup). Flat in the xz plane, about one
unit across, each face written in both windings so it shows from above whatever the culling.
"""
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))


def write(name, verts, faces):
    path = os.path.join(ROOT, "assets", "models", name + ".obj")
    with open(path, "w") as f:
        f.write(f"# {name}: minimap marker, written by tools/hud/make_map_markers.py\n")
        for x, z in verts:
            f.write(f"v {x:.4f} 0 {z:.4f}\n")
        for face in faces:
            f.write("f " + " ".join(str(i + 1) for i in face) + "\n")
            f.write("f " + " ".join(str(i + 1) for i in reversed(face)) + "\n")
    print("wrote", path)


def main():
    write("map_triangle", [(0, 0.6), (0.45, -0.4), (0, -0.2), (-0.45, -0.4)], [(0, 1, 2), (0, 2, 3)])
    write("map_diamond", [(0, 0.55), (0.42, 0), (0, -0.55), (-0.42, 0)], [(0, 1, 2, 3)])
    n, outer, inner = 24, 0.5, 0.3
    verts, faces = [], []
    for i in range(n):
        a = 2 * math.pi * i / n
        verts += [(outer * math.sin(a), outer * math.cos(a)), (inner * math.sin(a), inner * math.cos(a))]
    for i in range(n):
        j = (i + 1) % n
        faces.append((2 * i, 2 * j, 2 * j + 1, 2 * i + 1))
    write("map_ring", verts, faces)


if __name__ == "__main__":
    main()
