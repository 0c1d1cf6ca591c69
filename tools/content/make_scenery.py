#!/usr/bin/env python3
"""Writes the scenery of the character themes (content/templates/scenery.json).

Each theme dresses the island it stands on: a ground in the theme's own ground colours
and decorations of its own (palms and the sea, mesas and cacti, pines and an igloo,
glowing mushrooms and crystals), plus what travels with the camera (a low sun, falling
snow, a moon with stars and fireflies). The tower stands at z = -8.7 in front of the
camera; decorations keep behind it (z > -4) or to the sides (|x| > 5) so they never
hide the figure or the blocks.

Colours are written out here rather than taken from the theme: every template is built
for every theme, and these belong to one.

Run again after editing: python3 tools/content/make_scenery.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_figures import box, capsule, cylinder, look_at, node, r4, sphere, torus  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "templates")


def mat(name, color, shader=None, blend=None):
    m = {"name": name, "color": color}
    if shader:
        m["shader"] = shader
    if blend:
        m["blend"] = blend
    return m


def island(prefix, top_radius=13.1):
    return [
        node("Island", (0, -1.45, 0), mesh=cylinder(12.6, 2.3, 72), material=mat(prefix + " Ground Side", "theme:groundSide")),
        node("IslandFoot", (0, -3.2, 0), mesh=cylinder(11.4, 1.6, 72), material=mat(prefix + " Ground Deep", "theme:groundDeep")),
        node("Top", (0, -0.18, 0), mesh=cylinder(top_radius, 0.36, 72), material=mat(prefix + " Ground Top", "theme:ground")),
    ]


def palm(name, pos, height, lean, turn):
    segs = []
    x = y = 0.0
    for i in range(6):
        segs.append(node(f"Trunk{i}", (x, y + height / 12, 0), rot=(0, 0, -lean * (i + 1) / 6), mesh=cylinder(0.26 - 0.02 * i, height / 6 + 0.05, 10),
                         material=mat("Palm Trunk", "#B07B4F" if i % 2 == 0 else "#9C6A42")))
        x += math.sin(math.radians(lean * (i + 1) / 6)) * height / 6
        y += height / 6
    fronds = []
    for k in range(7):
        a = 360 * k / 7
        fronds.append(node(f"Frond{k}", (x, y, 0), rot=(0, a, 0), children=[
            node("Leaf", (0, -0.15, 1.05), rot=(28, 0, 0), scale=(0.42, 0.09, 1.0), mesh=sphere(1.2, 16, 8),
                 material=mat("Palm Leaf", "#2BB673" if k % 2 == 0 else "#3DCB7F"))]))
    nuts = [node(f"Coconut{k}", (x + 0.18 * math.cos(k * 2.1), y - 0.22, 0.18 * math.sin(k * 2.1)), mesh=sphere(0.17, 12, 8),
                 material=mat("Coconut", "#7A5230")) for k in range(3)]
    return node(name, pos, rot=(0, turn, 0), children=segs + fronds + nuts)


def lagoon():
    decor = [
        node("Sea", (0, -1.25, 0), mesh=cylinder(90, 0.2, 96), material=mat("Lagoon Sea", "#2EC4D6")),
        node("Shallows", (0, -1.1, 0), mesh=cylinder(16.5, 0.2, 72), material=mat("Lagoon Shallows", "#8BE8E2")),
        node("Foam", (0, -1.05, 0), mesh=torus(14.0, 0.1, 96, 6), material=mat("Lagoon Foam", "#F2FFFD")),
        palm("PalmBack", (-4.2, 0, 7.0), 4.6, 14, 20),
        palm("PalmRight", (-10.2, 0, 4.0), 3.6, -12, -40),
        palm("PalmLeft", (9.4, 0, 6.2), 4.0, 16, 150),
        node("Umbrella", (6.0, 0, 2.5), rot=(0, 0, 8), children=[
            node("Pole", (0, 1.1, 0), mesh=cylinder(0.06, 2.2, 8), material=mat("Umbrella Pole", "#FFFFFF")),
            node("Canopy", (0, 2.15, 0), scale=(1.0, 0.32, 1.0), mesh=sphere(1.4, 24, 12), material=mat("Umbrella", "#FF6F91")),
            node("Band", (0, 2.0, 0), mesh=torus(1.28, 0.09, 32, 8), material=mat("Umbrella Band", "#FFFFFF"))]),
        node("Towel", (6.6, 0.02, 1.2), rot=(0, 20, 0), mesh=box((1.6, 0.04, 0.8)), material=mat("Towel", "#FFD23F")),
        *[node(f"Rock{i}", p, rot=(0, 30 * i, 8), scale=s, mesh=sphere(r, 14, 10), material=mat("Lagoon Rock", "#CFC6BA"))
          for i, (p, s, r) in enumerate([((-11.4, 0.2, 1.8), (1.2, 0.7, 1.0), 0.6), ((11.6, 0.15, -1.5), (1.3, 0.6, 1.0), 0.5),
                                          ((2.6, 0.1, 4.2), (1.1, 0.6, 1.0), 0.3)])],
        *[node(f"Star{i}", p, rot=(0, 40 * i, 0), scale=(1.0, 0.25, 1.0), mesh=sphere(0.22, 10, 6), material=mat("Starfish", c))
          for i, (p, c) in enumerate([((-6.2, 0.03, 2.4), "#FF8FA3"), ((3.8, 0.03, 6.4), "#FFB347"), ((-1.8, 0.03, 9.0), "#FF8FA3")])],
    ]
    return {"name": "GroundLagoon", "children": island("Lagoon") + decor}


def cactus(name, pos, h, turn, arms=2):
    parts = [node("Stem", (0, h / 2, 0), mesh=capsule(0.45, h, 16), material=mat("Desert Cactus", "#4FA36C"))]
    for k in range(arms):
        side = 1 if k == 0 else -1
        y = h * (0.45 + 0.15 * k)
        parts.append(node(f"Arm{k}", (side * 0.55, y, 0), children=[
            node("Out", (side * -0.05, 0, 0), rot=(0, 0, 90), mesh=capsule(0.2, 0.6, 12), material=mat("Desert Cactus", "#4FA36C")),
            node("Up", (side * 0.2, 0.35, 0), mesh=capsule(0.2, 0.9, 12), material=mat("Desert Cactus", "#4FA36C"))]))
    parts.append(node("Flower", (0.1, h + 0.05, 0.1), scale=(1.0, 0.6, 1.0), mesh=sphere(0.16, 12, 8), material=mat("Cactus Flower", "#FF70A6")))
    return node(name, pos, rot=(0, turn, 0), children=parts)


def mesa(name, pos, w, h, d, turn):
    return node(name, pos, rot=(0, turn, 0), children=[
        node("Body", (0, h / 2, 0), mesh=box((w, h, d), 0.5, 2), material=mat("Mesa", "#C96B4B")),
        node("Band", (0, h * 0.55, 0), mesh=box((w + 0.06, h * 0.12, d + 0.06), 0.3, 2), material=mat("Mesa Band", "#E08A5F")),
        node("Cap", (0, h + 0.1, 0), mesh=box((w * 0.94, 0.3, d * 0.94), 0.14, 2), material=mat("Mesa Cap", "#A9553A"))])


def dunes():
    decor = [
        node("Sand", (0, -1.3, 0), mesh=cylinder(90, 0.2, 96), material=mat("Desert Floor", "#E9A26F")),
        *[node(f"Dune{i}", p, scale=s, mesh=sphere(1.0, 32, 16), material=mat("Dune", c))
          for i, (p, s, c) in enumerate([((-16, -1.6, 30), (16, 5.0, 9), "#F0B07C"), ((18, -1.8, 34), (18, 6.0, 10), "#E89E6C"),
                                          ((0, -2.2, 46), (22, 7.0, 10), "#F3BC8A")])],
        mesa("MesaLeft", (-9.0, 0, 8.0), 3.4, 3.6, 2.6, 15),
        mesa("MesaRight", (10.4, 0, 5.0), 2.4, 2.6, 2.2, -20),
        cactus("CactusBack", (-3.2, 0, 7.6), 2.6, 10),
        cactus("CactusRight", (-11.0, 0, -0.5), 1.8, 70, 1),
        cactus("CactusLeft", (7.0, 0, 9.0), 2.2, -30),
        *[node(f"Rock{i}", p, rot=(0, 40 * i, 10), scale=s, mesh=sphere(r, 14, 10), material=mat("Desert Rock", "#B5613F"))
          for i, (p, s, r) in enumerate([((11.6, 0.2, -2.2), (1.3, 0.7, 1.0), 0.6), ((2.6, 0.1, 4.0), (1.2, 0.6, 1.0), 0.35),
                                          ((-6.4, 0.14, 3.0), (1.2, 0.6, 1.0), 0.45)])],
        node("Skull", (4.6, 0.16, 5.6), rot=(0, -30, 0), scale=(1.2, 0.7, 1.0), mesh=sphere(0.28, 12, 8), material=mat("Bleached Stone", "#F5E6D3")),
    ]
    return {"name": "GroundDunes", "children": island("Dunes") + decor}


def pine(name, pos, h, turn):
    tiers = []
    for i in range(4):
        r = 1.3 * (1 - i * 0.22)
        y = 0.8 + i * h * 0.2
        tiers.append(node(f"Tier{i}", (0, y, 0), mesh=cylinder(r, h * 0.22, 14), material=mat("Pine", "#2F7D6D" if i % 2 == 0 else "#39917F")))
        tiers.append(node(f"Snow{i}", (0, y + h * 0.11, 0), scale=(1.0, 0.18, 1.0), mesh=sphere(r * 0.92, 16, 8), material=mat("Snow Cap", "#FFFFFF")))
    tiers.append(node("Trunk", (0, 0.4, 0), mesh=cylinder(0.22, 0.8, 10), material=mat("Pine Trunk", "#7A5C48")))
    tiers.append(node("Top", (0, 0.8 + h * 0.8, 0), mesh=sphere(0.26, 12, 8), material=mat("Snow Cap", "#FFFFFF")))
    return node(name, pos, rot=(0, turn, 0), children=tiers)


def frost():
    decor = [
        node("Ice", (0, -1.3, 0), mesh=cylinder(90, 0.2, 96), material=mat("Frozen Sea", "#CFE6F7")),
        *[node(f"Peak{i}", p, scale=s, mesh=sphere(1.0, 24, 12), material=mat("Far Peak", c))
          for i, (p, s, c) in enumerate([((-20, -2, 40), (12, 14, 8), "#B9D3EA"), ((14, -2, 44), (14, 17, 8), "#C8DDF0"),
                                          ((-2, -3, 56), (18, 12, 8), "#D6E6F5")])],
        pine("PineBack", (-3.6, 0, 7.2), 4.4, 0),
        pine("PineRight", (-9.6, 0, 5.0), 3.4, 30),
        pine("PineFar", (3.2, 0, 10.4), 3.8, 60),
        node("Igloo", (8.6, 0, 5.4), rot=(0, -35, 0), children=[
            node("Dome", (0, 0, 0), scale=(1.0, 0.85, 1.0), mesh=sphere(2.0, 28, 16), material=mat("Igloo", "#F7FBFF")),
            node("Rows", (0, 0.75, 0), mesh=torus(1.8, 0.05, 40, 6), material=mat("Igloo Seam", "#D3E4F5")),
            node("Door", (0, 0.55, -1.75), rot=(90, 0, 0), scale=(1.0, 1.0, 1.3), mesh=cylinder(0.6, 0.5, 18), material=mat("Igloo Door", "#6C8EB5"))]),
        *[node(f"Snowball{i}", p, mesh=sphere(r, 16, 10), material=mat("Snowball", "#FFFFFF"))
          for i, (p, r) in enumerate([((-11.2, 0.35, 1.4), 0.45), ((-10.6, 0.25, 2.2), 0.3), ((11.4, 0.3, -1.6), 0.4), ((2.4, 0.2, 4.4), 0.25)])],
        *[node(f"Crystal{i}", p, rot=rot, mesh=box((0.4, 1.2, 0.4), 0.12, 2), material=mat("Ice Crystal", "#9FD8F5CC", blend="alpha"))
          for i, (p, rot) in enumerate([((-6.0, 0.5, 3.2), (10, 20, 15)), ((-5.6, 0.35, 3.6), (-15, 50, -25)), ((5.2, 0.45, 2.8), (0, 10, -12))])],
    ]
    return {"name": "GroundFrost", "children": island("Frost") + decor}


def mushroom(name, pos, h, r, cap, turn):
    return node(name, pos, rot=(0, turn, 0), children=[
        node("Stem", (0, h / 2, 0), mesh=cylinder(r * 0.28, h, 12), material=mat("Mushroom Stem", "#E9E3FF")),
        node("Cap", (0, h, 0), scale=(1.0, 0.55, 1.0), mesh=sphere(r, 20, 12), material=mat("Glow " + cap, cap, shader="unlit")),
        *[node(f"Dot{k}", (r * 0.5 * math.cos(k * 2.3), h + r * 0.42, r * 0.5 * math.sin(k * 2.3)), scale=(1, 0.5, 1), mesh=sphere(r * 0.13, 8, 6),
               material=mat("Glow Dot", "#FFFFFF", shader="unlit")) for k in range(3)]])


def night():
    decor = [
        node("Dark", (0, -1.3, 0), mesh=cylinder(90, 0.2, 96), material=mat("Night Floor", "#2A2159")),
        *[node(f"Hill{i}", p, scale=s, mesh=sphere(1.0, 24, 12), material=mat("Night Hill", c))
          for i, (p, s, c) in enumerate([((-18, -2, 36), (14, 8, 8), "#3B2D72"), ((16, -2, 40), (16, 10, 8), "#33286A")])],
        mushroom("MushroomBig", (-4.0, 0, 7.0), 2.4, 1.3, "#FF6FB5", 0),
        mushroom("MushroomSmall", (-2.6, 0, 6.0), 1.2, 0.6, "#5CE1E6", 0),
        mushroom("MushroomRight", (-10.4, 0, 2.4), 1.6, 0.9, "#5CE1E6", 0),
        mushroom("MushroomLeft", (9.2, 0, 6.0), 2.0, 1.1, "#C77DFF", 0),
        mushroom("MushroomTiny", (10.6, 0, 4.4), 0.9, 0.45, "#FF6FB5", 0),
        *[node(f"Crystal{i}", p, rot=rot, mesh=box((0.5, 1.6, 0.5), 0.14, 2), material=mat("Night Crystal", c, shader="unlit"))
          for i, (p, rot, c) in enumerate([((6.0, 0.7, 2.6), (0, 20, -14), "#A66CFF"), ((6.5, 0.45, 3.2), (12, 60, 20), "#7B5CFF"),
                                            ((-7.0, 0.6, 3.0), (-10, 10, 16), "#A66CFF")])],
        *[node(f"Rock{i}", p, rot=(0, 50 * i, 10), scale=(1.2, 0.7, 1.0), mesh=sphere(r, 12, 8), material=mat("Night Rock", "#4A3F85"))
          for i, (p, r) in enumerate([((11.6, 0.2, -1.8), 0.55), ((2.4, 0.1, 4.2), 0.3), ((-11.6, 0.18, 0.4), 0.5)])],
    ]
    return {"name": "GroundNight", "children": island("Night") + decor}


def low_sun():
    # Authored in world space for the camera's starting place (0, 2.6, -22.2).
    return {"name": "LowSun", "position": [7, 10, 30], "children": [
        node("Disc", mesh=sphere(5.0, 32, 16), material=mat("Low Sun", "#FFE29A", shader="unlit")),
        node("Halo", (0, 0, 1.0), mesh=sphere(7.0, 32, 16), material=mat("Sun Halo", "#FFD07A55", shader="unlit", blend="alpha"))]}


def moon_and_stars():
    stars = []
    k = 0
    for i in range(28):
        x = (i * 37 % 44) - 22
        y = 6 + (i * 53 % 18)
        z = 30 + (i * 17 % 8)
        stars.append(node(f"Star{k}", (x, y, z), mesh=sphere(0.07 + 0.04 * (i % 3), 8, 6), material=mat("Star", "#FFF6D8", shader="unlit")))
        k += 1
    return {"name": "NightSky", "position": [0, 2.6, -22.2], "children": [
        node("Moon", (-7, 15, 36), mesh=sphere(2.2, 32, 16), material=mat("Moon", "#FFF4D6", shader="unlit")),
        node("MoonShade", (-6.3, 15.5, 35.6), mesh=sphere(2.0, 32, 16), material=mat("Moon Shade", "#E8DDBE", shader="unlit")),
        *stars]}


def particles(name, pos, rate, life, speed, size, color_from, color_to, box_size, blend, extra=None, rot=None):
    p = {"duration": 1, "looping": True, "playOnAwake": True, "rateOverTime": rate, "startLifetime": life,
         "startSpeed": speed, "startSize": size, "startColor": {"from": color_from, "to": color_to},
         "drag": 0.2, "shape": "box", "boxSize": box_size,
         "sizeOverLifetime": {"keys": [[0, 0.4], [0.2, 1], [0.8, 1], [1, 0]]},
         "colorOverLifetime": {"keys": [[0, "#FFFFFF00"], [0.15, "#FFFFFFE0"], [0.85, "#FFFFFFE0"], [1, "#FFFFFF00"]]},
         "blend": blend, "softness": 0.9, "maxParticles": 240}
    if extra:
        p.update(extra)
    n = {"name": name, "position": pos, "particles": p}
    if rot:
        n["rotation"] = rot
    return n


def main():
    templates = [
        lagoon(), dunes(), frost(), night(), low_sun(), moon_and_stars(),
        particles("Snowfall", [0, 9, -11], 40, [4, 6], [0.6, 1.2], [0.08, 0.18], "#FFFFFF", "#DDEEFF", [24, 2, 8], "alpha",
                  rot=[180, 0, 0]),
        particles("Fireflies", [0, 2.5, -12], 10, [3, 5], [0.1, 0.4], [0.08, 0.16], "#E9FF70", "#70FFD0", [22, 5, 6], "additive",
                  extra={"gravityModifier": -0.01, "maxParticles": 60}),
    ]
    with open(os.path.join(ROOT, "scenery.json"), "w") as out:
        json.dump({"templates": templates}, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
