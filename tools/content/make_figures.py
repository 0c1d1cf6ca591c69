#!/usr/bin/env python3
"""Writes the character figures (content/templates/figure.json and figures.json).

Every figure is built from primitives around the same skeleton, so one animator and the
run drive them all: a root carrying the shadow, the landing squash and the animator; a
"Body" that the clips squash and stretch about the feet; and two eye groups "Body/EyeL"
and "Body/EyeR" that blink (scale y) and look toward the coming block (move x). The
front of a figure is +z; the feet stand on y = 0 and the body keeps within the figure's
collider (radius 0.45, height 1.25) give or take ears, tails and hats.

Edit the figures here and run it again: python3 tools/content/make_figures.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "templates")


def r4(v):
    return [round(x, 4) for x in v] if isinstance(v, (list, tuple)) else round(v, 4)


class Fig:
    def __init__(self, name):
        self.name = name

    def mat(self, part, color, shader=None, blend=None):
        m = {"name": f"{self.name} {part}", "color": color}
        if shader:
            m["shader"] = shader
        if blend:
            m["blend"] = blend
        return m


def node(name, pos=(0, 0, 0), rot=None, scale=None, mesh=None, material=None, children=None):
    n = {"name": name, "position": r4(list(pos))}
    if rot is not None:
        n["rotation"] = r4(list(rot))
    if scale is not None:
        n["scale"] = r4(list(scale)) if isinstance(scale, (list, tuple)) else r4(scale)
    if mesh is not None:
        n["mesh"] = mesh
        n["material"] = material
    if children:
        n["children"] = children
    return n


def sphere(r, seg=24, lat=16):
    return {"shape": "sphere", "radius": r4(r), "segments": seg, "latitudeSegments": lat}


def capsule(r, h, seg=20):
    return {"shape": "capsule", "radius": r4(r), "height": r4(max(h, 2 * r)), "segments": seg}


def cylinder(r, h, seg=24):
    return {"shape": "cylinder", "radius": r4(r), "height": r4(h), "segments": seg}


def box(size, bevel=None, seg=3):
    if bevel:
        return {"shape": "bevelledBox", "size": r4(list(size)), "bevel": r4(bevel), "segments": seg}
    return {"shape": "box", "size": r4(list(size))}


def torus(R, r, seg=32, minor=12):
    return {"shape": "torus", "majorRadius": r4(R), "minorRadius": r4(r), "segments": seg, "minorSegments": minor}


def look_at(d):
    """Euler angles (degrees) that turn +z toward direction d (pitch about x, then yaw about y)."""
    x, y, z = d
    n = math.sqrt(x * x + y * y + z * z)
    x, y, z = x / n, y / n, z / n
    yaw = math.degrees(math.atan2(x, z))
    pitch = -math.degrees(math.asin(max(-1.0, min(1.0, y))))
    return [pitch, yaw, 0]


def mirror(n):
    """The same node on the other side (x flipped, rotation about y and z flipped)."""
    m = json.loads(json.dumps(n))

    def flip(k):
        k["position"][0] = -k["position"][0]
        if "rotation" in k:
            k["rotation"][1] = -k["rotation"][1]
            k["rotation"][2] = -k["rotation"][2]
        for c in k.get("children", []):
            flip(c)

    flip(m)
    if m["name"].endswith("L"):
        m["name"] = m["name"][:-1] + "R"
    return m


def pair(n):
    return [n, mirror(n)]


# ---- eyes -----------------------------------------------------------------------------

def round_eye(f, side, pos, r=0.2, pupil="#1E2A44", pupil_scale=0.6, white="#FFFFFF", squash=(1.0, 1.2, 0.55)):
    """A white with a pupil and a glint, the whole group blinking."""
    pr = r * pupil_scale
    # The pupil sits on the front of the white, whatever its depth.
    pz = r * squash[2] - pr * 0.5 * 0.45
    return node(f"Eye{side}", pos, children=[
        node("White", scale=squash, mesh=sphere(r, 20, 14), material=f.mat("Eye White", white)),
        node("Pupil", (0, -0.005, pz), scale=(1.0, 1.15, 0.5), mesh=sphere(pr, 16, 12),
             material=f.mat("Pupil", pupil), children=[
                 node("Glint", (-pr * 0.35, pr * 0.4, pr * 0.8), mesh=sphere(pr * 0.32, 10, 8),
                      material=f.mat("Glint", "#FFFFFF", shader="unlit"))])])


def dot_eye(f, side, pos, r=0.09, color="#1E2A44", squash=(1.0, 1.25, 0.6)):
    """A bead of an eye with a glint: no white."""
    return node(f"Eye{side}", pos, children=[
        node("Pupil", scale=squash, mesh=sphere(r, 16, 12), material=f.mat("Pupil", color), children=[
            node("Glint", (-r * 0.3, r * 0.35, r * 0.75), mesh=sphere(r * 0.33, 10, 8),
                 material=f.mat("Glint", "#FFFFFF", shader="unlit"))])])


def iris_eye(f, side, pos, r=0.2, iris="#FFB703", pupil="#1E2A44", slit=False, white="#FFFFFF"):
    """White, coloured iris and pupil (round or a slit)."""
    ps = (0.35, 1.25, 0.5) if slit else (1.0, 1.1, 0.5)
    return node(f"Eye{side}", pos, children=[
        node("White", scale=(1.0, 1.1, 0.6), mesh=sphere(r, 20, 14), material=f.mat("Eye White", white)),
        node("Iris", (0, 0, r * 0.38), scale=(1.0, 1.05, 0.45), mesh=sphere(r * 0.72, 18, 12),
             material=f.mat("Iris", iris)),
        node("Pupil", (0, 0, r * 0.62), scale=ps, mesh=sphere(r * 0.4, 14, 10), material=f.mat("Pupil", pupil),
             children=[node("Glint", (-r * 0.12, r * 0.16, r * 0.3), mesh=sphere(r * 0.13, 10, 8),
                            material=f.mat("Glint", "#FFFFFF", shader="unlit"))])])


def sleepy_eye(f, side, pos, r, lid):
    """A round eye under a heavy lid of the skin's colour."""
    e = round_eye(f, side, pos, r, pupil_scale=0.62)
    e["children"].append(node("Lid", (0, r * 0.45, r * 0.12), scale=(1.12, 0.75, 0.7), mesh=sphere(r * 1.02, 20, 14),
                              material=f.mat("Lid", lid)))
    return e


def led_eye(f, side, pos, color="#5CE1E6"):
    """A glowing panel."""
    return node(f"Eye{side}", pos, children=[
        node("Lamp", mesh=box((0.2, 0.14, 0.06), 0.04), material=f.mat("Eye Lamp", color, shader="unlit")),
        node("Glint", (-0.05, 0.03, 0.035), mesh=box((0.05, 0.03, 0.01)),
             material=f.mat("Glint", "#FFFFFF", shader="unlit"))])


def almond_eye(f, side, pos, tilt):
    """A big glossy black almond."""
    return node(f"Eye{side}", pos, rot=(0, 0, tilt), children=[
        node("Shell", scale=(1.35, 0.78, 0.42), mesh=sphere(0.2, 20, 14), material=f.mat("Eye", "#141226")),
        node("Glint", (-0.07, 0.05, 0.075), mesh=sphere(0.035, 10, 8), material=f.mat("Glint", "#FFFFFF", shader="unlit")),
        node("Glint2", (0.06, -0.03, 0.07), mesh=sphere(0.018, 8, 6), material=f.mat("Glint", "#FFFFFF", shader="unlit"))])


def cheeks(f, y, z, x=0.42, color="#FF8FA3", r=0.1, yaw=38):
    return pair(node("CheekL", (x, y, z), rot=(0, yaw, 0), scale=(1.0, 0.62, 0.3), mesh=sphere(r, 16, 10),
                     material=f.mat("Cheek", color)))


def smile(f, y, z, color="#7A2E3B", w=1.0):
    return [node("Mouth", (0, y, z), rot=(-12, 0, 0), scale=(w, 0.55, 0.45), mesh=sphere(0.09, 16, 10),
                 material=f.mat("Mouth", color))]


def feet(f, color, x=0.3, z=0.15, r=0.18, y=None):
    return pair(node("FootL", (x, r * 0.47 if y is None else y, z), scale=(1.0, 0.6, 1.3), mesh=sphere(r, 16, 10),
                     material=f.mat("Foot", color)))


def figure(name, body):
    return {
        "name": name,
        "shadow": {"radius": 1.0, "opacity": 0.45, "offset": 0.02, "fadeHeight": 3.0},
        "components": [
            {"type": "GroundedShadow", "feetOffset": 0.0},
            {"type": "LandingSquash", "jumpState": "Jump", "landState": "Land"},
        ],
        "animator": "anim/figure.json",
        "children": [node("Body", children=body)],
    }


FIGURES = []


def define(fn):
    FIGURES.append(fn)
    return fn


# ---- Meadow ---------------------------------------------------------------------------

def sprout():
    f = Fig("Figure")  # the first figure keeps the material names it always had
    skin, dark = "#2EC4B6", "#1FA394"
    return figure("Player", [
        node("Torso", (0, 0.7, 0), scale=(1.0, 0.98, 0.9), mesh=sphere(0.7, 32, 20), material=f.mat("Skin", skin)),
        node("Belly", (0, 0.42, 0.34), scale=(0.6, 0.5, 0.42), mesh=sphere(0.625, 24, 16), material=f.mat("Belly", "#C9F7EE")),
        *[round_eye(f, s, (x, 0.9, 0.5), 0.2125, pupil_scale=0.588) for s, x in (("L", 0.25), ("R", -0.25))],
        *smile(f, 0.72, 0.6),
        *cheeks(f, 0.65, 0.45, 0.45, r=0.1125, yaw=40),
        *feet(f, dark, 0.3, 0.15, 0.1875),
        node("Sprout", (0, 1.35, 0), rot=(0, 0, -8), children=[
            node("Stem", (0, 0.1, 0), mesh=cylinder(0.0312, 0.225, 8), material=f.mat("Sprout Stem", dark)),
            node("LeafL", (0.1125, 0.225, 0), rot=(0, 0, -30), scale=(1.0, 0.45, 0.6), mesh=sphere(0.125, 12, 8),
                 material=f.mat("Leaf", "#4CC25A")),
            node("LeafR", (-0.1, 0.2, 0), rot=(0, 0, 35), scale=(1.0, 0.45, 0.6), mesh=sphere(0.1063, 12, 8),
                 material=f.mat("Leaf", "#4CC25A"))]),
        node("Tail", (0, 0.32, -0.66), scale=(1, 0.9, 0.8), mesh=sphere(0.16, 16, 10), material=f.mat("Tail", dark)),
    ])


@define
def chick():
    f = Fig("Chick")
    return figure("FigureChick", [
        node("Torso", (0, 0.66, 0), scale=(1.0, 0.97, 0.95), mesh=sphere(0.66, 32, 20), material=f.mat("Down", "#FFE066")),
        node("Bib", (0, 0.46, 0.3), scale=(0.62, 0.5, 0.45), mesh=sphere(0.6, 24, 16), material=f.mat("Bib", "#FFF3B0")),
        *pair(node("WingL", (0.62, 0.62, 0.0), rot=(0, 0, 22), scale=(0.32, 0.62, 0.78), mesh=sphere(0.34, 20, 12),
                   material=f.mat("Wing", "#FFC93C"))),
        node("Beak", (0, 0.76, 0.64), children=[
            node("Upper", (0, 0.025, 0), scale=(1.0, 0.5, 1.1), mesh=sphere(0.12, 16, 10), material=f.mat("Beak", "#FF9F1C")),
            node("Lower", (0, -0.035, -0.01), scale=(0.8, 0.35, 0.9), mesh=sphere(0.11, 16, 10), material=f.mat("Beak Low", "#F3722C"))]),
        *[dot_eye(f, s, (x, 0.94, 0.56), 0.095) for s, x in (("L", 0.21), ("R", -0.21))],
        *cheeks(f, 0.74, 0.5, 0.4),
        node("Tuft", (0, 1.3, 0.02), children=[
            node("Plume1", (0, 0.06, 0), rot=(0, 0, 8), scale=(0.45, 1.0, 0.45), mesh=sphere(0.13, 12, 8), material=f.mat("Tuft", "#FFC93C")),
            node("Plume2", (0.09, 0.02, 0), rot=(0, 0, -28), scale=(0.4, 0.85, 0.4), mesh=sphere(0.11, 12, 8), material=f.mat("Tuft", "#FFC93C")),
            node("Plume3", (-0.09, 0.02, 0), rot=(0, 0, 34), scale=(0.4, 0.8, 0.4), mesh=sphere(0.1, 12, 8), material=f.mat("Tuft", "#FFC93C"))]),
        *feet(f, "#FF9F1C", 0.24, 0.2, 0.16),
        node("Tail", (0, 0.5, -0.64), rot=(-30, 0, 0), scale=(0.8, 0.5, 0.6), mesh=sphere(0.18, 12, 8), material=f.mat("Tail", "#FFC93C")),
    ])


@define
def bunny():
    f = Fig("Bunny")
    fur, pink = "#F4EFFF", "#FFB3C6"
    ear = node("EarL", (0.2, 1.5, -0.08), rot=(-6, 0, -9), children=[
        node("Outer", scale=(1.0, 1.0, 0.6), mesh=capsule(0.13, 0.82), material=f.mat("Fur", fur)),
        node("Inner", (0, 0.02, 0.055), scale=(0.6, 0.86, 0.3), mesh=capsule(0.12, 0.78), material=f.mat("Inner Ear", pink))])
    return figure("FigureBunny", [
        node("Torso", (0, 0.66, 0), scale=(1.0, 1.02, 0.95), mesh=sphere(0.66, 32, 20), material=f.mat("Fur", fur)),
        node("Belly", (0, 0.42, 0.32), scale=(0.58, 0.48, 0.42), mesh=sphere(0.6, 24, 16), material=f.mat("Belly", "#FFFFFF")),
        *pair(ear),
        *[round_eye(f, s, (x, 0.86, 0.52), 0.19, pupil="#4A2545") for s, x in (("L", 0.23), ("R", -0.23))],
        node("Nose", (0, 0.74, 0.64), scale=(1.2, 0.85, 0.8), mesh=sphere(0.06, 12, 8), material=f.mat("Nose", "#FF7096")),
        node("Teeth", (0, 0.63, 0.625), rot=(-10, 0, 0), mesh=box((0.09, 0.07, 0.03), 0.012), material=f.mat("Teeth", "#FFFFFF")),
        *cheeks(f, 0.66, 0.48, 0.42, pink),
        *feet(f, fur, 0.28, 0.22, 0.2),
        node("Tail", (0, 0.36, -0.64), mesh=sphere(0.17, 16, 10), material=f.mat("Tail", "#FFFFFF")),
    ])


@define
def ladybug():
    f = Fig("Ladybug")
    red, black = "#E63946", "#1D1B2C"
    spots = [(0.32, 1.02, -0.05), (-0.32, 1.02, -0.05), (0.5, 0.72, -0.25), (-0.5, 0.72, -0.25), (0.0, 1.12, -0.32),
             (0.36, 0.62, 0.42), (-0.36, 0.62, 0.42)]
    spot_nodes = []
    for i, (x, y, z) in enumerate(spots):
        d = (x, y - 0.55, z)
        spot_nodes.append(node(f"Spot{i}", (x, y, z), rot=look_at(d), scale=(1.0, 1.0, 0.35), mesh=sphere(0.13, 16, 10),
                               material=f.mat("Spot", black)))
    return figure("FigureLadybug", [
        node("Shell", (0, 0.55, -0.05), scale=(1.0, 0.86, 1.02), mesh=sphere(0.7, 32, 20), material=f.mat("Shell", red)),
        node("Seam", (0, 0.9, -0.08), rot=(90, 0, 0), scale=(0.05, 1.0, 0.4), mesh=cylinder(0.6, 0.05, 16), material=f.mat("Spot", black)),
        *spot_nodes,
        node("Head", (0, 0.6, 0.5), scale=(1.0, 0.9, 0.85), mesh=sphere(0.4, 28, 18), material=f.mat("Head", black)),
        *[round_eye(f, s, (x, 0.7, 0.8), 0.14, pupil="#1D1B2C", pupil_scale=0.55) for s, x in (("L", 0.15), ("R", -0.15))],
        *cheeks(f, 0.55, 0.79, 0.25, "#FF5C8A", 0.06, 30),
        *smile(f, 0.5, 0.84, "#FF8FA3", 0.8),
        *pair(node("AntennaL", (0.12, 0.92, 0.55), rot=(-20, 0, -25), children=[
            node("Stalk", (0, 0.13, 0), mesh=cylinder(0.02, 0.26, 8), material=f.mat("Spot", black)),
            node("Tip", (0, 0.27, 0), mesh=sphere(0.05, 12, 8), material=f.mat("Spot", black))])),
        *[n for k in range(3) for n in pair(node(f"LegL{k}", (0.42, 0.1, 0.25 - 0.3 * k), rot=(0, 0, -50),
                                                 mesh=capsule(0.05, 0.28, 10), material=f.mat("Spot", black)))],
    ])


@define
def frog():
    f = Fig("Frog")
    green = "#6BCB77"
    eye_bump = node("BumpL", (0.3, 1.0, 0.22), scale=(1.0, 0.9, 1.0), mesh=sphere(0.25, 20, 14), material=f.mat("Skin", green))
    return figure("FigureFrog", [
        node("Torso", (0, 0.52, 0), scale=(1.12, 0.74, 1.0), mesh=sphere(0.7, 32, 20), material=f.mat("Skin", green)),
        node("Belly", (0, 0.36, 0.36), scale=(0.75, 0.45, 0.4), mesh=sphere(0.6, 24, 16), material=f.mat("Belly", "#D8F3C4")),
        *pair(eye_bump),
        *[round_eye(f, s, (x, 1.06, 0.37), 0.18, pupil="#1B4332", pupil_scale=0.62, squash=(1.0, 1.05, 0.6))
          for s, x in (("L", 0.3), ("R", -0.3))],
        node("Mouth", (0, 0.6, 0.68), rot=(-8, 0, 0), scale=(3.2, 0.22, 0.3), mesh=sphere(0.1, 16, 10), material=f.mat("Mouth", "#2D6A4F")),
        *cheeks(f, 0.66, 0.52, 0.5, "#FF8FA3", 0.1, 50),
        *pair(node("SpotL", (0.5, 0.78, -0.2), rot=look_at((0.5, 0.3, -0.2)), scale=(1, 1, 0.3), mesh=sphere(0.1, 12, 8),
                   material=f.mat("Spot", "#4CAF50"))),
        *pair(node("FootL", (0.42, 0.07, 0.38), rot=(0, 25, 0), scale=(1.3, 0.35, 1.0), mesh=sphere(0.2, 16, 10),
                   material=f.mat("Foot", "#52B788"))),
    ])


@define
def bee():
    f = Fig("Bee")
    yellow, stripe = "#FFD23F", "#2B2D42"
    return figure("FigureBee", [
        node("Torso", (0, 0.68, 0), scale=(1.0, 0.96, 1.05), mesh=sphere(0.66, 32, 20), material=f.mat("Fuzz", yellow)),
        node("Stripe1", (0, 0.42, 0), scale=(1.0, 1.0, 1.06), mesh=torus(0.58, 0.085, 40, 12), material=f.mat("Stripe", stripe)),
        node("Stripe2", (0, 0.72, -0.04), rot=(-12, 0, 0), scale=(1.0, 1.0, 1.04), mesh=torus(0.655, 0.075, 40, 12), material=f.mat("Stripe", stripe)),
        *pair(node("WingL", (0.36, 1.18, -0.34), rot=(20, 30, -35), scale=(0.55, 1.0, 0.12), mesh=sphere(0.32, 20, 12),
                   material=f.mat("Wing", "#EAF6FFCC", shader="unlit", blend="alpha"))),
        *[round_eye(f, s, (x, 0.92, 0.52), 0.19) for s, x in (("L", 0.23), ("R", -0.23))],
        *smile(f, 0.72, 0.64, "#7A2E3B"),
        *cheeks(f, 0.7, 0.5, 0.44, "#FF9B85"),
        *pair(node("AntennaL", (0.14, 1.28, 0.12), rot=(-25, 0, -22), children=[
            node("Stalk", (0, 0.14, 0), mesh=cylinder(0.022, 0.28, 8), material=f.mat("Stripe", stripe)),
            node("Tip", (0, 0.3, 0), mesh=sphere(0.065, 12, 8), material=f.mat("Stripe", stripe))])),
        node("Stinger", (0, 0.5, -0.7), rot=(-80, 0, 0), scale=(0.5, 1.0, 0.5), mesh=sphere(0.1, 12, 8), material=f.mat("Stripe", stripe)),
        *feet(f, stripe, 0.26, 0.18, 0.15),
    ])


# ---- Lagoon ---------------------------------------------------------------------------

@define
def crab():
    f = Fig("Crab")
    shell, light = "#FF6B4A", "#FF9F80"
    claw = node("ClawL", (0.9, 0.72, 0.28), rot=(0, -20, 20), children=[
        node("Arm", (-0.2, -0.1, -0.1), rot=(0, 0, 60), mesh=capsule(0.07, 0.4, 10), material=f.mat("Shell", shell)),
        node("Palm", scale=(1.0, 0.82, 0.72), mesh=sphere(0.24, 20, 14), material=f.mat("Shell", shell)),
        node("Pincer", (0.05, 0.2, 0.02), rot=(0, 0, -25), scale=(0.55, 1.0, 0.55), mesh=sphere(0.14, 14, 10), material=f.mat("Shell", shell))])
    legs = [n for k in range(3) for n in pair(node(f"LegL{k}", (0.55, 0.2, 0.12 - 0.22 * k), rot=(0, 15 * (k - 1), -55),
                                                    mesh=capsule(0.05, 0.38, 10), material=f.mat("Leg", light)))]
    stalk = node("StalkL", (0.22, 0.98, 0.2), rot=(0, 0, -8), mesh=cylinder(0.045, 0.34, 10), material=f.mat("Shell", shell))
    return figure("FigureCrab", [
        node("Torso", (0, 0.52, 0), scale=(1.32, 0.68, 0.92), mesh=sphere(0.62, 32, 20), material=f.mat("Shell", shell)),
        node("Belly", (0, 0.36, 0.3), scale=(1.0, 0.45, 0.45), mesh=sphere(0.58, 24, 16), material=f.mat("Belly", "#FFD6C9")),
        *pair(stalk),
        *[round_eye(f, s, (x, 1.22, 0.24), 0.16, pupil_scale=0.62, squash=(1.0, 1.1, 0.85)) for s, x in (("L", 0.24), ("R", -0.24))],
        *smile(f, 0.56, 0.58, "#8C2F39", 1.3),
        *cheeks(f, 0.62, 0.52, 0.5, "#FFB4A2"),
        *pair(claw),
        *legs,
    ])


@define
def octopus():
    f = Fig("Octopus")
    skin = "#9B5DE5"
    arms = []
    for k in range(6):
        a = math.radians(30 + 60 * k)
        x, z = math.sin(a) * 0.42, math.cos(a) * 0.42
        arms.append(node(f"Arm{k}", (x, 0.2, z), rot=(0, math.degrees(a), 0), children=[
            node("Reach", (0, 0, 0.08), rot=(70, 0, 0), mesh=capsule(0.12, 0.42, 12), material=f.mat("Skin", skin)),
            node("Curl", (0, -0.06, 0.27), mesh=sphere(0.1, 12, 8), material=f.mat("Skin", skin))]))
    return figure("FigureOctopus", [
        node("Mantle", (0, 0.86, -0.04), scale=(1.0, 1.12, 1.0), mesh=sphere(0.62, 32, 20), material=f.mat("Skin", skin)),
        node("Skirt", (0, 0.36, 0), scale=(1.0, 0.55, 1.0), mesh=sphere(0.55, 28, 16), material=f.mat("Skin", skin)),
        *arms,
        *[node(f"Spot{i}", p, rot=look_at((p[0], p[1] - 0.86, p[2] + 0.04)), scale=(1, 1, 0.3), mesh=sphere(0.09, 12, 8),
               material=f.mat("Spot", "#C77DFF")) for i, p in enumerate([(0.3, 1.36, -0.1), (-0.22, 1.42, 0.05), (0.05, 1.5, -0.25), (-0.45, 1.12, -0.2)])],
        *[round_eye(f, s, (x, 0.9, 0.5), 0.21, pupil="#240046") for s, x in (("L", 0.25), ("R", -0.25))],
        *smile(f, 0.66, 0.6, "#5A189A"),
        *cheeks(f, 0.7, 0.48, 0.45, "#F15BB5"),
    ])


@define
def puffer():
    f = Fig("Puffer")
    skin, spike = "#F9C74F", "#F8961E"
    spikes = []
    k = 0
    for lat in (-35, 0, 35, 65):
        n = 6 if lat != 65 else 4
        for i in range(n):
            lon = math.radians(360 * i / n + (30 if lat in (0, 65) else 0))
            la = math.radians(lat)
            d = (math.cos(la) * math.sin(lon), math.sin(la), math.cos(la) * math.cos(lon))
            if d[2] > 0.55 and abs(d[1]) < 0.6:
                continue  # keep the face clear
            p = (d[0] * 0.66, 0.72 + d[1] * 0.66, d[2] * 0.66)
            spikes.append(node(f"Spike{k}", p, rot=look_at(d), scale=(0.5, 0.5, 1.6), mesh=sphere(0.09, 10, 8),
                               material=f.mat("Spike", spike)))
            k += 1
    return figure("FigurePuffer", [
        node("Torso", (0, 0.72, 0), mesh=sphere(0.68, 32, 20), material=f.mat("Skin", skin)),
        node("Belly", (0, 0.5, 0.28), scale=(0.75, 0.55, 0.5), mesh=sphere(0.6, 24, 16), material=f.mat("Belly", "#FFF1C1")),
        *spikes,
        *pair(node("FinL", (0.66, 0.66, 0.05), rot=(0, 30, -30), scale=(0.25, 0.7, 0.6), mesh=sphere(0.2, 12, 8),
                   material=f.mat("Fin", "#90BE6D"))),
        node("Tail", (0, 0.72, -0.72), rot=(0, 0, 45), scale=(0.2, 0.8, 0.8), mesh=sphere(0.24, 12, 8), material=f.mat("Fin", "#90BE6D")),
        *[round_eye(f, s, (x, 0.92, 0.54), 0.2, pupil="#1E2A44") for s, x in (("L", 0.26), ("R", -0.26))],
        node("Lips", (0, 0.64, 0.67), rot=(90, 0, 0), mesh=torus(0.07, 0.035, 20, 10), material=f.mat("Lips", "#F3722C")),
        *cheeks(f, 0.7, 0.54, 0.46, "#FF8FA3"),
    ])


@define
def turtle():
    f = Fig("Turtle")
    skin, shell, rim = "#95D5B2", "#40916C", "#2D6A4F"
    plates = [node(f"Plate{i}", p, rot=look_at((p[0], p[1] - 0.55, p[2])), scale=(1, 1, 0.3), mesh=sphere(0.2, 16, 10),
                   material=f.mat("Plate", "#74C69D"))
              for i, p in enumerate([(0, 1.0, -0.12), (0.36, 0.86, -0.1), (-0.36, 0.86, -0.1), (0.0, 0.86, -0.5)])]
    return figure("FigureTurtle", [
        node("Shell", (0, 0.58, -0.12), scale=(1.0, 0.72, 1.08), mesh=sphere(0.68, 32, 20), material=f.mat("Shell", shell)),
        *plates,
        node("Rim", (0, 0.36, -0.12), scale=(1.0, 1.0, 1.08), mesh=torus(0.64, 0.09, 40, 12), material=f.mat("Rim", rim)),
        node("Head", (0, 0.64, 0.56), scale=(1.0, 0.95, 0.95), mesh=sphere(0.36, 28, 18), material=f.mat("Skin", skin)),
        *[sleepy_eye(f, s, (x, 0.74, 0.84), 0.12, skin) for s, x in (("L", 0.15), ("R", -0.15))],
        *smile(f, 0.56, 0.9, "#2D6A4F", 0.9),
        *cheeks(f, 0.62, 0.84, 0.24, "#FFB3C1", 0.06, 30),
        *[n for z in (0.3, -0.5) for n in pair(node("LegL" if z > 0 else "BackLegL", (0.45, 0.12, z), scale=(1.0, 0.7, 1.0),
                                                       mesh=sphere(0.17, 14, 10), material=f.mat("Skin", skin)))],
        node("Tail", (0, 0.25, -0.85), rot=(-60, 0, 0), scale=(0.6, 1.0, 0.6), mesh=sphere(0.1, 10, 8), material=f.mat("Skin", skin)),
    ])


@define
def jelly():
    f = Fig("Jelly")
    dome = "#FF8FC7E6"
    tent = []
    for k in range(5):
        a = math.radians(36 + 72 * k)
        x, z = math.sin(a) * 0.36, math.cos(a) * 0.36
        sway = 12 if k % 2 else -12
        tent.append(node(f"Tentacle{k}", (x, 0.48, z), rot=(0, 0, sway), mesh=capsule(0.06, 0.62, 10),
                         material=f.mat("Tentacle", "#FFB5E8")))
    return figure("FigureJelly", [
        node("Dome", (0, 0.98, 0), scale=(1.0, 0.82, 1.0), mesh=sphere(0.62, 32, 20), material=f.mat("Dome", dome, blend="alpha")),
        node("Core", (0, 1.02, -0.05), scale=(1.0, 0.75, 1.0), mesh=sphere(0.4, 24, 16), material=f.mat("Core", "#FFD6EC")),
        node("Frill", (0, 0.64, 0), mesh=torus(0.56, 0.08, 40, 12), material=f.mat("Frill", "#FF6FB5")),
        *tent,
        *[dot_eye(f, s, (x, 0.98, 0.53), 0.085, "#5A189A") for s, x in (("L", 0.2), ("R", -0.2))],
        *smile(f, 0.84, 0.57, "#C9184A", 0.8),
        *cheeks(f, 0.86, 0.49, 0.38, "#FF4D8D", 0.08),
    ])


# ---- Dunes ----------------------------------------------------------------------------

@define
def cactus():
    f = Fig("Cactus")
    green, pot = "#57A773", "#D9794A"
    arm = node("ArmL", (0.42, 0.98, 0), children=[
        node("Elbow", (0.12, 0, 0), rot=(0, 0, 90), mesh=capsule(0.13, 0.36, 14), material=f.mat("Skin", green)),
        node("Up", (0.28, 0.18, 0), mesh=capsule(0.13, 0.5, 14), material=f.mat("Skin", green))])
    spines = [node(f"Spine{i}", p, mesh=sphere(0.025, 8, 6), material=f.mat("Spine", "#F1FAEE"))
              for i, p in enumerate([(0.38, 1.25, 0.12), (-0.38, 1.3, 0.1), (0.3, 0.8, 0.3), (-0.32, 0.78, 0.28),
                                     (0.0, 1.62, 0.3), (0.18, 1.45, -0.33), (-0.2, 1.0, -0.36)])]
    petals = [node(f"Petal{i}", (math.sin(math.radians(72 * i)) * 0.09, 0, math.cos(math.radians(72 * i)) * 0.09),
                   scale=(1.0, 0.5, 1.0), mesh=sphere(0.08, 12, 8), material=f.mat("Petal", "#FF70A6")) for i in range(5)]
    return figure("FigureCactus", [
        node("Pot", (0, 0.19, 0), mesh=cylinder(0.44, 0.38, 28), material=f.mat("Pot", pot)),
        node("PotRim", (0, 0.4, 0), mesh=cylinder(0.5, 0.1, 28), material=f.mat("Pot Rim", "#E9985E")),
        node("Soil", (0, 0.455, 0), mesh=cylinder(0.43, 0.02, 24), material=f.mat("Soil", "#7F4F24")),
        node("Stem", (0, 1.0, 0), mesh=capsule(0.4, 1.3, 24), material=f.mat("Skin", green)),
        *pair(arm),
        *spines,
        node("Flower", (0.05, 1.68, 0.02), rot=(0, 0, -10), children=petals + [
            node("Heart", (0, 0.03, 0), mesh=sphere(0.05, 10, 8), material=f.mat("Heart", "#FFD166"))]),
        *[dot_eye(f, s, (x, 1.16, 0.37), 0.075) for s, x in (("L", 0.15), ("R", -0.15))],
        *smile(f, 0.98, 0.39, "#2D6A4F", 0.8),
        *cheeks(f, 1.02, 0.34, 0.27, "#FF8FA3", 0.07, 35),
    ])


@define
def fennec():
    f = Fig("Fennec")
    fur, cream = "#F2C18D", "#FFF1DC"
    ear = node("EarL", (0.3, 1.52, -0.02), rot=(0, 0, -24), children=[
        node("Outer", scale=(0.5, 1.0, 0.18), mesh=sphere(0.42, 20, 14), material=f.mat("Fur", fur)),
        node("Inner", (0, -0.03, 0.05), scale=(0.32, 0.78, 0.1), mesh=sphere(0.4, 20, 14), material=f.mat("Inner Ear", "#FFCFB3"))])
    return figure("FigureFennec", [
        node("Torso", (0, 0.5, -0.05), scale=(0.95, 0.85, 1.0), mesh=sphere(0.5, 28, 18), material=f.mat("Fur", fur)),
        node("Chest", (0, 0.46, 0.26), scale=(0.6, 0.7, 0.45), mesh=sphere(0.4, 20, 14), material=f.mat("Cream", cream)),
        node("Head", (0, 1.05, 0.08), scale=(1.08, 0.92, 0.95), mesh=sphere(0.46, 28, 18), material=f.mat("Fur", fur)),
        *pair(ear),
        node("Muzzle", (0, 0.94, 0.44), scale=(1.0, 0.7, 0.8), mesh=sphere(0.2, 20, 14), material=f.mat("Cream", cream)),
        node("Nose", (0, 0.98, 0.6), scale=(1.2, 0.8, 0.8), mesh=sphere(0.055, 12, 8), material=f.mat("Nose", "#3D2C2E")),
        *[round_eye(f, s, (x, 1.12, 0.44), 0.14, pupil="#3D2C2E", pupil_scale=0.7) for s, x in (("L", 0.19), ("R", -0.19))],
        *cheeks(f, 0.98, 0.42, 0.3, "#FFA69E", 0.07, 35),
        node("Tail", (0.12, 0.42, -0.62), rot=(-35, 20, 0), children=[
            node("Brush", scale=(0.7, 0.7, 1.3), mesh=sphere(0.26, 20, 14), material=f.mat("Fur", fur)),
            node("Tip", (0, 0, -0.3), scale=(0.62, 0.62, 0.7), mesh=sphere(0.2, 16, 10), material=f.mat("Cream", cream))]),
        *feet(f, fur, 0.2, 0.15, 0.14),
    ])


@define
def armadillo():
    f = Fig("Armadillo")
    bands = []
    for i, z in enumerate((0.3, 0.06, -0.18, -0.42)):
        bands.append(node(f"Band{i}", (0, 0.56, z), scale=(1.0, 0.92, 0.42), mesh=sphere(0.6 - abs(z + 0.06) * 0.2, 28, 16),
                          material=f.mat("Band" if i % 2 == 0 else "Band Dark", "#B08968" if i % 2 == 0 else "#9C7A56")))
    return figure("FigureArmadillo", [
        *bands,
        node("Belly", (0, 0.3, 0), scale=(0.85, 0.35, 1.1), mesh=sphere(0.55, 24, 14), material=f.mat("Belly", "#E6CCB2")),
        node("Head", (0, 0.56, 0.56), scale=(0.85, 0.8, 1.25), mesh=sphere(0.28, 24, 16), material=f.mat("Head", "#E6B89C")),
        node("Snout", (0, 0.5, 0.86), scale=(0.65, 0.6, 1.0), mesh=sphere(0.12, 14, 10), material=f.mat("Head", "#E6B89C")),
        node("Nose", (0, 0.52, 0.97), mesh=sphere(0.045, 10, 8), material=f.mat("Nose", "#5E3023")),
        *pair(node("EarL", (0.17, 0.8, 0.5), rot=(0, 0, -25), scale=(0.5, 1.0, 0.3), mesh=sphere(0.12, 12, 8),
                   material=f.mat("Head", "#E6B89C"))),
        *[round_eye(f, s, (x, 0.66, 0.78), 0.09, pupil="#3D2C2E", pupil_scale=0.7) for s, x in (("L", 0.13), ("R", -0.13))],
        node("Tail", (0, 0.32, -0.7), rot=(-70, 0, 0), mesh=capsule(0.07, 0.4, 10), material=f.mat("Band Dark", "#9C7A56")),
        *[n for z in (0.3, -0.35) for n in pair(node("LegL" if z > 0 else "BackLegL", (0.32, 0.1, z), scale=(1.0, 0.8, 1.1),
                                                       mesh=sphere(0.13, 12, 8), material=f.mat("Head", "#E6B89C")))],
    ])


@define
def gecko():
    f = Fig("Gecko")
    skin = "#80ED99"
    tail = [node(f"Tail{i}", (0.05 * i, 0.25 + 0.04 * i, -0.5 - 0.15 * i), mesh=sphere(0.16 - 0.025 * i, 14, 10),
                 material=f.mat("Skin", skin)) for i in range(5)]
    return figure("FigureGecko", [
        node("Torso", (0, 0.5, 0), scale=(0.95, 0.95, 1.05), mesh=sphere(0.5, 28, 18), material=f.mat("Skin", skin)),
        node("Belly", (0, 0.44, 0.22), scale=(0.65, 0.7, 0.5), mesh=sphere(0.42, 20, 14), material=f.mat("Belly", "#D8F3DC")),
        node("Head", (0, 1.08, 0.06), scale=(1.18, 0.88, 1.0), mesh=sphere(0.45, 28, 18), material=f.mat("Skin", skin)),
        *[node(f"Spot{i}", p, rot=look_at((p[0], p[1] - 0.8, p[2])), scale=(1, 1, 0.3), mesh=sphere(0.07, 10, 8),
               material=f.mat("Spot", "#F4A261")) for i, p in enumerate([(0.22, 1.44, -0.05), (-0.12, 1.48, 0.0), (0.3, 0.7, -0.32), (-0.3, 0.6, -0.3)])],
        *[iris_eye(f, s, (x, 1.18, 0.34), 0.19, iris="#FFD166", pupil="#1B1B1E", slit=True) for s, x in (("L", 0.3), ("R", -0.3))],
        node("Mouth", (0, 0.95, 0.5), rot=(-6, 0, 0), scale=(3.4, 0.22, 0.3), mesh=sphere(0.09, 16, 10), material=f.mat("Mouth", "#2D6A4F")),
        *cheeks(f, 1.0, 0.42, 0.36, "#FF99AC", 0.07, 40),
        *tail,
        *pair(node("FootL", (0.28, 0.07, 0.18), rot=(0, 20, 0), scale=(1.3, 0.4, 1.0), mesh=sphere(0.15, 14, 8),
                   material=f.mat("Skin", skin))),
    ])


@define
def scarab():
    f = Fig("Scarab")
    shell, head, gold = "#1B998B", "#0B6E4F", "#F4D35E"
    return figure("FigureScarab", [
        node("Shell", (0, 0.55, -0.1), scale=(1.0, 0.82, 1.1), mesh=sphere(0.66, 32, 20), material=f.mat("Shell", shell)),
        node("Shine", (0.18, 0.98, -0.12), rot=(0, 0, -25), scale=(0.5, 0.25, 0.9), mesh=sphere(0.3, 16, 10),
             material=f.mat("Shine", "#5CE1C6")),
        node("Seam", (0, 0.86, -0.12), rot=(90, 0, 0), scale=(0.04, 1.0, 0.4), mesh=cylinder(0.66, 0.05, 16), material=f.mat("Gold", gold)),
        node("Head", (0, 0.56, 0.5), scale=(1.1, 0.85, 0.9), mesh=sphere(0.36, 28, 18), material=f.mat("Head", head)),
        node("Horn", (0, 0.92, 0.68), rot=(-28, 0, 0), children=[
            node("Base", mesh=capsule(0.08, 0.46, 12), material=f.mat("Horn", "#073B3A")),
            node("Tip", (0, 0.23, 0.05), rot=(40, 0, 0), mesh=capsule(0.055, 0.2, 10), material=f.mat("Horn", "#073B3A"))]),
        *[round_eye(f, s, (x, 0.64, 0.8), 0.12, pupil="#073B3A", pupil_scale=0.6) for s, x in (("L", 0.16), ("R", -0.16))],
        *cheeks(f, 0.5, 0.78, 0.24, "#FF8FA3", 0.055, 30),
        *[n for k in range(3) for n in pair(node(f"LegL{k}", (0.45, 0.1, 0.25 - 0.3 * k), rot=(0, 0, -50),
                                                 mesh=capsule(0.05, 0.3, 10), material=f.mat("Head", head)))],
    ])


# ---- Frost ----------------------------------------------------------------------------

@define
def penguin():
    f = Fig("Penguin")
    navy, white = "#2B2D42", "#FFFFFF"
    return figure("FigurePenguin", [
        node("Torso", (0, 0.74, 0), scale=(1.0, 1.0, 0.92), mesh=capsule(0.52, 1.46, 28), material=f.mat("Coat", navy)),
        node("Front", (0, 0.62, 0.2), scale=(0.82, 1.0, 0.6), mesh=capsule(0.44, 1.08, 24), material=f.mat("Front", white)),
        node("Face", (0, 1.1, 0.24), scale=(1.15, 0.75, 0.6), mesh=sphere(0.36, 24, 16), material=f.mat("Front", white)),
        *[round_eye(f, s, (x, 1.14, 0.47), 0.12, pupil=navy, pupil_scale=0.7) for s, x in (("L", 0.15), ("R", -0.15))],
        node("Beak", (0, 1.0, 0.54), rot=(-10, 0, 0), scale=(1.3, 0.6, 1.2), mesh=sphere(0.08, 14, 10), material=f.mat("Beak", "#FF9F1C")),
        *cheeks(f, 0.98, 0.46, 0.27, "#FF8FA3", 0.06, 35),
        node("Scarf", (0, 0.84, 0.0), rot=(-6, 0, 0), scale=(1.0, 1.0, 0.95), mesh=torus(0.5, 0.075, 36, 12), material=f.mat("Scarf", "#E63946")),
        node("ScarfTail", (0.26, 0.66, 0.38), rot=(10, 0, -10), scale=(1.0, 1.0, 0.5), mesh=box((0.14, 0.34, 0.08), 0.03), material=f.mat("Scarf", "#E63946")),
        *pair(node("FlipperL", (0.52, 0.66, 0.0), rot=(0, 0, 18), scale=(0.3, 1.0, 0.55), mesh=sphere(0.34, 16, 10),
                   material=f.mat("Coat", navy))),
        *pair(node("FootL", (0.2, 0.04, 0.22), rot=(0, 15, 0), scale=(1.3, 0.35, 1.4), mesh=sphere(0.13, 12, 8),
                   material=f.mat("Foot", "#FF9F1C"))),
    ])


@define
def snowman():
    f = Fig("Snowman")
    snow = "#F8FBFF"
    arm = node("ArmL", (0.42, 0.92, 0), rot=(0, 0, -55), children=[
        node("Stick", (0, 0.22, 0), mesh=cylinder(0.025, 0.44, 8), material=f.mat("Stick", "#7F5539")),
        node("Twig", (0.04, 0.36, 0), rot=(0, 0, -40), mesh=cylinder(0.018, 0.14, 6), material=f.mat("Stick", "#7F5539"))])
    buttons = [node(f"Coal{i}", (0, y, z), mesh=sphere(0.045, 10, 8), material=f.mat("Coal", "#2B2D42"))
               for i, (y, z) in enumerate([(0.6, 0.47), (0.42, 0.49), (0.85, 0.4)])]
    return figure("FigureSnowman", [
        node("Base", (0, 0.45, 0), scale=(1.0, 0.92, 1.0), mesh=sphere(0.5, 28, 18), material=f.mat("Snow", snow)),
        node("Head", (0, 1.1, 0.02), mesh=sphere(0.36, 28, 18), material=f.mat("Snow", snow)),
        *buttons,
        *pair(arm),
        node("Carrot", (0, 1.06, 0.42), rot=(90, 0, 0), children=[
            node("Root", scale=(1.0, 1.0, 1.0), mesh=capsule(0.05, 0.24, 10), material=f.mat("Carrot", "#F8961E"))]),
        *[dot_eye(f, s, (x, 1.18, 0.31), 0.05, "#2B2D42") for s, x in (("L", 0.13), ("R", -0.13))],
        *[node(f"Smile{i}", (0.06 * (i - 2), 0.98 - 0.012 * (2 - abs(i - 2)) ** 2 * 1.5, 0.32), mesh=sphere(0.025, 8, 6),
               material=f.mat("Coal", "#2B2D42")) for i in range(5)],
        *cheeks(f, 1.04, 0.3, 0.24, "#FFB3C1", 0.06, 40),
        node("Hat", (0, 1.42, 0), rot=(0, 0, 8), children=[
            node("Brim", mesh=cylinder(0.3, 0.04, 24), material=f.mat("Hat", "#293241")),
            node("Crown", (0, 0.16, 0), mesh=cylinder(0.2, 0.3, 24), material=f.mat("Hat", "#293241")),
            node("Band", (0, 0.05, 0), mesh=cylinder(0.205, 0.06, 24), material=f.mat("Hat Band", "#E63946"))]),
    ])


@define
def yeti():
    f = Fig("Yeti")
    fur, face = "#E8F1FF", "#9BB7D4"
    tufts = [node(f"Tuft{i}", p, mesh=sphere(0.2, 14, 10), material=f.mat("Fur", fur))
             for i, p in enumerate([(0.5, 1.0, -0.1), (-0.5, 1.0, -0.1), (0.0, 1.4, -0.1), (0.3, 1.32, -0.2),
                                    (-0.3, 1.32, -0.2), (0.55, 0.5, -0.15), (-0.55, 0.5, -0.15)])]
    return figure("FigureYeti", [
        node("Torso", (0, 0.74, 0), scale=(1.0, 1.08, 0.95), mesh=sphere(0.68, 32, 20), material=f.mat("Fur", fur)),
        *tufts,
        node("Face", (0, 0.9, 0.42), scale=(1.0, 0.8, 0.5), mesh=sphere(0.38, 24, 16), material=f.mat("Face", face)),
        node("Brow", (0, 1.1, 0.5), scale=(1.6, 0.35, 0.6), mesh=sphere(0.22, 16, 10), material=f.mat("Fur", fur)),
        *[dot_eye(f, s, (x, 0.99, 0.6), 0.07, "#1D3557") for s, x in (("L", 0.14), ("R", -0.14))],
        node("Mouth", (0, 0.76, 0.6), scale=(1.6, 0.7, 0.5), mesh=sphere(0.11, 16, 10), material=f.mat("Mouth", "#3D405B")),
        *pair(node("FangL", (0.07, 0.8, 0.64), mesh=box((0.05, 0.06, 0.03), 0.01), material=f.mat("Teeth", "#FFFFFF"))),
        *pair(node("HornL", (0.3, 1.46, 0.05), rot=(0, 0, -30), mesh=capsule(0.06, 0.26, 10), material=f.mat("Horn", "#CDB4DB"))),
        *pair(node("ArmL", (0.66, 0.5, 0.1), rot=(10, 0, 12), mesh=capsule(0.17, 0.7, 14), material=f.mat("Fur", fur))),
        *feet(f, face, 0.3, 0.22, 0.2),
    ])


@define
def polar_bear():
    f = Fig("PolarBear")
    fur = "#FFF8E7"
    return figure("FigurePolarBear", [
        node("Torso", (0, 0.52, -0.04), scale=(1.0, 0.9, 1.0), mesh=sphere(0.58, 30, 18), material=f.mat("Fur", fur)),
        node("Head", (0, 1.12, 0.06), mesh=sphere(0.44, 28, 18), material=f.mat("Fur", fur)),
        *pair(node("EarL", (0.3, 1.48, 0.02), children=[
            node("Outer", scale=(1.0, 1.0, 0.6), mesh=sphere(0.13, 14, 10), material=f.mat("Fur", fur)),
            node("Inner", (0, 0, 0.05), scale=(0.7, 0.7, 0.3), mesh=sphere(0.12, 14, 10), material=f.mat("Inner Ear", "#FFD6A5"))])),
        node("Muzzle", (0, 1.0, 0.44), scale=(1.1, 0.8, 0.8), mesh=sphere(0.17, 18, 12), material=f.mat("Muzzle", "#FFFFFF")),
        node("Nose", (0, 1.06, 0.58), scale=(1.4, 0.9, 0.8), mesh=sphere(0.06, 12, 8), material=f.mat("Nose", "#2B2D42")),
        *[dot_eye(f, s, (x, 1.2, 0.42), 0.065, "#2B2D42") for s, x in (("L", 0.16), ("R", -0.16))],
        *cheeks(f, 1.04, 0.4, 0.3, "#FFB3C1", 0.07, 40),
        node("Hat", (0, 1.5, 0.0), rot=(-8, 0, 10), children=[
            node("Cap", scale=(1.0, 0.7, 1.0), mesh=sphere(0.3, 20, 12), material=f.mat("Beanie", "#4CC9F0")),
            node("Rib", (0, -0.08, 0), mesh=torus(0.3, 0.05, 28, 10), material=f.mat("Beanie Rib", "#3A86FF")),
            node("Pompom", (0, 0.22, 0), mesh=sphere(0.09, 12, 8), material=f.mat("Pompom", "#FFFFFF"))]),
        *pair(node("PawL", (0.28, 0.4, 0.38), scale=(1.0, 0.9, 1.0), mesh=sphere(0.14, 14, 10), material=f.mat("Fur", fur))),
        *feet(f, fur, 0.26, 0.2, 0.18),
    ])


@define
def ice_cube():
    f = Fig("IceCube")
    return figure("FigureIceCube", [
        node("Cube", (0, 0.58, 0), rot=(0, 8, 0), mesh=box((1.08, 1.08, 1.0), 0.2, 4), material=f.mat("Ice", "#A8DDF5E0", blend="alpha")),
        node("Heart", (0, 0.58, 0), rot=(0, 8, 0), mesh=box((0.8, 0.8, 0.7), 0.16, 3), material=f.mat("Heart", "#D7F1FF")),
        node("Shine", (-0.3, 0.92, 0.46), rot=(0, 8, 25), mesh=box((0.34, 0.08, 0.04), 0.03), material=f.mat("Shine", "#FFFFFF", shader="unlit")),
        *[round_eye(f, s, (x, 0.7, 0.55), 0.16, pupil="#1D3557") for s, x in (("L", 0.22), ("R", -0.22))],
        *smile(f, 0.48, 0.55, "#1D3557", 0.9),
        *cheeks(f, 0.5, 0.53, 0.36, "#FF8FA3", 0.08, 10),
        node("Drop", (0.42, 0.1, 0.42), scale=(1.0, 1.3, 1.0), mesh=sphere(0.06, 10, 8), material=f.mat("Ice", "#A8DDF5E0", blend="alpha")),
    ])


# ---- Night ----------------------------------------------------------------------------

@define
def ghost():
    f = Fig("Ghost")
    sheet = "#F8F7FF"
    hem = [node(f"Hem{i}", (math.sin(math.radians(60 * i)) * 0.46, 0.26, math.cos(math.radians(60 * i)) * 0.46),
                mesh=sphere(0.16, 14, 10), material=f.mat("Sheet", sheet)) for i in range(6)]
    return figure("FigureGhost", [
        node("Head", (0, 1.02, 0), mesh=sphere(0.56, 32, 20), material=f.mat("Sheet", sheet)),
        node("Drape", (0, 0.62, 0), mesh=cylinder(0.56, 0.8, 32), material=f.mat("Sheet", sheet)),
        *hem,
        *pair(node("ArmL", (0.56, 0.7, 0.1), rot=(0, 0, -35), scale=(0.6, 1.0, 0.6), mesh=sphere(0.16, 12, 8), material=f.mat("Sheet", sheet))),
        *[dot_eye(f, s, (x, 1.08, 0.5), 0.1, "#24133D", squash=(0.85, 1.45, 0.6)) for s, x in (("L", 0.19), ("R", -0.19))],
        node("Mouth", (0, 0.84, 0.53), rot=(-15, 0, 0), scale=(0.8, 1.0, 0.4), mesh=sphere(0.08, 14, 10), material=f.mat("Mouth", "#24133D")),
        *cheeks(f, 0.92, 0.48, 0.36, "#FF9EC7", 0.08),
    ])


@define
def bat():
    f = Fig("Bat")
    fur, wing = "#4A3B6B", "#6D5A96"
    return figure("FigureBat", [
        node("Torso", (0, 0.7, 0), scale=(1.0, 1.0, 0.95), mesh=sphere(0.56, 30, 18), material=f.mat("Fur", fur)),
        node("Belly", (0, 0.55, 0.28), scale=(0.6, 0.62, 0.42), mesh=sphere(0.46, 20, 14), material=f.mat("Belly", "#8E7DBE")),
        *pair(node("EarL", (0.28, 1.26, 0.0), rot=(0, 0, -18), children=[
            node("Outer", scale=(0.55, 1.0, 0.25), mesh=sphere(0.24, 16, 10), material=f.mat("Fur", fur)),
            node("Inner", (0, -0.02, 0.04), scale=(0.35, 0.75, 0.15), mesh=sphere(0.22, 16, 10), material=f.mat("Inner Ear", "#FF9EC7"))])),
        *pair(node("WingL", (0.72, 0.8, -0.1), rot=(0, 20, -15), children=[
            node("Membrane", scale=(1.0, 0.75, 0.1), mesh=sphere(0.42, 20, 12), material=f.mat("Wing", wing)),
            node("Scallop", (0.05, -0.26, 0), scale=(0.9, 0.4, 0.08), mesh=sphere(0.3, 16, 10), material=f.mat("Wing", wing))])),
        *[round_eye(f, s, (x, 0.86, 0.46), 0.17, pupil="#2D1E45", pupil_scale=0.64) for s, x in (("L", 0.2), ("R", -0.2))],
        *pair(node("FangL", (0.06, 0.62, 0.53), rot=(-10, 0, 0), mesh=box((0.04, 0.07, 0.03), 0.01), material=f.mat("Fang", "#FFFFFF"))),
        node("Mouth", (0, 0.66, 0.52), rot=(-12, 0, 0), scale=(1.4, 0.4, 0.4), mesh=sphere(0.07, 12, 8), material=f.mat("Mouth", "#2D1E45")),
        *cheeks(f, 0.68, 0.44, 0.37, "#FF7EB6", 0.08),
        *feet(f, "#2D1E45", 0.2, 0.1, 0.12),
    ])


@define
def owl():
    f = Fig("Owl")
    brown, disc = "#8D6E63", "#F1E3C8"
    return figure("FigureOwl", [
        node("Torso", (0, 0.72, 0), scale=(1.0, 1.14, 0.95), mesh=sphere(0.62, 32, 20), material=f.mat("Feathers", brown)),
        node("Chest", (0, 0.5, 0.3), scale=(0.65, 0.62, 0.45), mesh=sphere(0.56, 24, 16), material=f.mat("Chest", "#D7CCC8")),
        *[node(f"Mark{i}", p, rot=(0, 0, 45), scale=(1.0, 0.4, 0.3), mesh=sphere(0.06, 10, 8), material=f.mat("Mark", "#A1887F"))
          for i, p in enumerate([(0.12, 0.56, 0.55), (-0.12, 0.56, 0.55), (0.0, 0.42, 0.56), (0.18, 0.36, 0.5), (-0.18, 0.36, 0.5)])],
        *pair(node("DiscL", (0.22, 0.98, 0.4), scale=(1.0, 1.0, 0.35), mesh=sphere(0.27, 20, 14), material=f.mat("Disc", disc))),
        *[iris_eye(f, s, (x, 0.99, 0.5), 0.19, iris="#FFB703", pupil="#1B1B1E") for s, x in (("L", 0.22), ("R", -0.22))],
        node("Beak", (0, 0.84, 0.6), rot=(20, 0, 0), scale=(0.8, 1.2, 0.8), mesh=sphere(0.07, 12, 8), material=f.mat("Beak", "#FB8500")),
        *pair(node("TuftL", (0.34, 1.46, 0.02), rot=(0, 0, -28), scale=(0.4, 1.0, 0.35), mesh=sphere(0.16, 12, 8),
                   material=f.mat("Feathers", brown))),
        *pair(node("WingL", (0.6, 0.7, -0.02), rot=(0, 0, 10), scale=(0.3, 0.85, 0.7), mesh=sphere(0.4, 16, 10),
                   material=f.mat("Wing", "#6D4C41"))),
        *feet(f, "#FB8500", 0.2, 0.22, 0.12),
    ])


@define
def alien():
    f = Fig("Alien")
    skin = "#A0E426"
    return figure("FigureAlien", [
        node("Torso", (0, 0.36, 0), mesh=capsule(0.3, 0.72, 18), material=f.mat("Skin", skin)),
        node("Suit", (0, 0.3, 0), mesh=cylinder(0.32, 0.3, 24), material=f.mat("Suit", "#7209B7")),
        node("Belt", (0, 0.46, 0), mesh=torus(0.31, 0.04, 28, 8), material=f.mat("Belt", "#F72585")),
        node("Head", (0, 1.06, 0.02), scale=(1.12, 0.95, 1.0), mesh=sphere(0.52, 32, 20), material=f.mat("Skin", skin)),
        *[almond_eye(f, s, (x, 1.05, 0.42), t) for s, x, t in (("L", 0.22, 22), ("R", -0.22, -22))],
        node("Mouth", (0, 0.82, 0.48), rot=(-10, 0, 0), scale=(1.2, 0.35, 0.4), mesh=sphere(0.06, 12, 8), material=f.mat("Mouth", "#3A5A40")),
        *pair(node("AntennaL", (0.18, 1.5, 0.0), rot=(0, 0, -20), children=[
            node("Stalk", (0, 0.12, 0), mesh=cylinder(0.025, 0.24, 8), material=f.mat("Skin", skin)),
            node("Bulb", (0, 0.27, 0), mesh=sphere(0.07, 12, 8), material=f.mat("Bulb", "#FF6FB5", shader="unlit"))])),
        *pair(node("ArmL", (0.36, 0.45, 0.05), rot=(0, 0, 30), mesh=capsule(0.08, 0.36, 10), material=f.mat("Skin", skin))),
        *feet(f, "#7209B7", 0.16, 0.1, 0.12),
    ])


@define
def robot():
    f = Fig("Robot")
    metal, joint, accent = "#C9D6DF", "#52616B", "#FF6B6B"
    return figure("FigureRobot", [
        node("Chassis", (0, 0.46, 0), mesh=box((0.76, 0.6, 0.6), 0.12, 3), material=f.mat("Metal", metal)),
        node("Panel", (0, 0.46, 0.3), mesh=box((0.44, 0.3, 0.04), 0.04), material=f.mat("Panel", "#34495E")),
        *[node(f"Button{i}", (x, 0.5, 0.33), mesh=sphere(0.04, 10, 8), material=f.mat(f"Button {i}", c, shader="unlit"))
          for i, (x, c) in enumerate([(-0.12, "#FF6B6B"), (0.0, "#FFD166"), (0.12, "#06D6A0")])],
        node("Neck", (0, 0.8, 0), mesh=cylinder(0.1, 0.12, 14), material=f.mat("Joint", joint)),
        node("Head", (0, 1.1, 0.02), mesh=box((0.86, 0.56, 0.64), 0.16, 3), material=f.mat("Metal", metal)),
        node("Visor", (0, 1.1, 0.32), mesh=box((0.66, 0.3, 0.04), 0.06), material=f.mat("Visor", "#1B263B")),
        *[led_eye(f, s, (x, 1.12, 0.35)) for s, x in (("L", 0.16), ("R", -0.16))],
        node("Antenna", (0, 1.44, 0), children=[
            node("Rod", (0, 0.08, 0), mesh=cylinder(0.02, 0.16, 8), material=f.mat("Joint", joint)),
            node("Lamp", (0, 0.19, 0), mesh=sphere(0.06, 12, 8), material=f.mat("Lamp", accent, shader="unlit"))]),
        *pair(node("EarL", (0.45, 1.1, 0), rot=(0, 0, 90), mesh=cylinder(0.1, 0.06, 14), material=f.mat("Joint", joint))),
        *pair(node("ArmL", (0.47, 0.5, 0.02), rot=(0, 0, 12), children=[
            node("Limb", mesh=capsule(0.07, 0.4, 10), material=f.mat("Joint", joint)),
            node("Hand", (0, -0.22, 0), mesh=sphere(0.1, 12, 8), material=f.mat("Hand", accent))])),
        *pair(node("LegL", (0.2, 0.09, 0.02), mesh=cylinder(0.12, 0.18, 14), material=f.mat("Joint", joint))),
    ])


def main():
    with open(os.path.join(ROOT, "figure.json"), "w") as out:
        json.dump({"templates": [sprout()]}, out, indent=1)
        out.write("\n")
    with open(os.path.join(ROOT, "figures.json"), "w") as out:
        json.dump({"templates": [fn() for fn in FIGURES]}, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
