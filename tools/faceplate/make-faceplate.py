#!/usr/bin/env python3
"""Writes resources/faceplate/faceplate.svg, the R-50's faceplate artwork.

The drawing uses only what SVG Tiny 1.2 offers (paths, gradients, text, opacity), which is what
Qt Svg renders. Its coordinates are faceplate pixels at scale 1 (630 x 478). Elements by id:
  faceplate            the housing, the screen bezel and the keypad well, without the keys
  <key>, <key>-pressed one image per key and state, drawn where the key sits; the program clips
                       each to its key's rectangle (the arrow keys are parts of one rocker)
  product              the "R-50" logo, which is also a button
Run: python3 tools/faceplate/make-faceplate.py > resources/faceplate/faceplate.svg
"""

FONT = "DejaVu Sans"

# name, x, y, w, h, label (the key table's rectangles)
CAPS = [
    ("zout", 462, 177, 59, 40, "ZOUT"),
    ("zin", 532, 177, 59, 40, "ZIN"),
    ("pages", 462, 238, 59, 41, "PAGES"),
    ("wpt", 532, 238, 59, 41, "WPT"),
    ("menu", 462, 290, 59, 45, "MENU"),
    ("exit", 532, 290, 59, 45, "EXIT"),
    ("ent", 462, 346, 59, 45, "ENT"),
    ("pwr", 532, 346, 59, 45, "PWR"),
]
ARROWS = [
    ("up", 469, 43, 122, 23),
    ("down", 469, 99, 122, 28),
    ("left", 469, 67, 31, 31),
    ("right", 560, 67, 31, 31),
]
ROCKER = (469, 43, 122, 84)  # the rocker's outline covers the four arrow keys and its centre
LCD = (80, 76, 320, 320)

out = []
w = out.append


def defs():
    w('<defs>')
    w('<linearGradient id="housing" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#3b3f45"/><stop offset="0.08" stop-color="#2c2f34"/>'
      '<stop offset="0.85" stop-color="#1c1e21"/><stop offset="1" stop-color="#121315"/>'
      '</linearGradient>')
    w('<linearGradient id="rim" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#6a7078"/><stop offset="0.5" stop-color="#2a2d31"/>'
      '<stop offset="1" stop-color="#0a0b0c"/></linearGradient>')
    w('<linearGradient id="face" x1="0" y1="0" x2="1" y2="1">'
      '<stop offset="0" stop-color="#2a2d31"/><stop offset="1" stop-color="#1d1f22"/>'
      '</linearGradient>')
    w('<linearGradient id="bezel" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#1b1d20"/><stop offset="1" stop-color="#0c0d0e"/>'
      '</linearGradient>')
    w('<linearGradient id="bezelEdge" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#000000"/><stop offset="1" stop-color="#4a4f56"/>'
      '</linearGradient>')
    w('<linearGradient id="glare" x1="0" y1="0" x2="1" y2="1">'
      '<stop offset="0" stop-color="#ffffff" stop-opacity="0.10"/>'
      '<stop offset="0.45" stop-color="#ffffff" stop-opacity="0.02"/>'
      '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></linearGradient>')
    w('<linearGradient id="well" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#111214"/><stop offset="0.06" stop-color="#1a1c1f"/>'
      '<stop offset="1" stop-color="#202226"/></linearGradient>')
    w('<linearGradient id="wellEdge" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#050506"/><stop offset="1" stop-color="#3d4147"/>'
      '</linearGradient>')
    w('<linearGradient id="cap" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#4b5058"/><stop offset="0.55" stop-color="#373b41"/>'
      '<stop offset="1" stop-color="#2a2d32"/></linearGradient>')
    w('<linearGradient id="capPressed" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#26292d"/><stop offset="1" stop-color="#33363b"/>'
      '</linearGradient>')
    w('<linearGradient id="capPower" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#5a4a46"/><stop offset="0.55" stop-color="#443633"/>'
      '<stop offset="1" stop-color="#332826"/></linearGradient>')
    w('<linearGradient id="capPowerPressed" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#2e2422"/><stop offset="1" stop-color="#3c302d"/>'
      '</linearGradient>')
    w('<radialGradient id="rocker" cx="0.5" cy="0.3" r="0.75">'
      '<stop offset="0" stop-color="#50555d"/><stop offset="0.7" stop-color="#33373c"/>'
      '<stop offset="1" stop-color="#25282c"/></radialGradient>')
    w('<radialGradient id="boss" cx="0.5" cy="0.35" r="0.6">'
      '<stop offset="0" stop-color="#2a2d31"/><stop offset="1" stop-color="#141517"/>'
      '</radialGradient>')
    w('<linearGradient id="chrome" x1="0" y1="0" x2="0" y2="1">'
      '<stop offset="0" stop-color="#ffffff"/><stop offset="0.45" stop-color="#c9ced6"/>'
      '<stop offset="0.55" stop-color="#8d949e"/><stop offset="1" stop-color="#dfe3e8"/>'
      '</linearGradient>')
    w('<linearGradient id="knob" x1="0" y1="0" x2="1" y2="0">'
      '<stop offset="0" stop-color="#16171a"/><stop offset="0.5" stop-color="#3a3e44"/>'
      '<stop offset="1" stop-color="#1a1c1f"/></linearGradient>')
    # A pressed arrow tilts the rocker: darkest at its edge, fading out where the key ends, so
    # that no seam shows at the key's border.
    # The side keys are short, with rocker above and below them: their shade is round and fades
    # out before their edges.
    shade = ('<stop offset="0" stop-color="#000000" stop-opacity="0.55"/>'
             '<stop offset="1" stop-color="#000000" stop-opacity="0"/>')
    for name, (y1, y2) in {"up": (43, 66), "down": (127, 99)}.items():
        w(f'<linearGradient id="press-{name}" gradientUnits="userSpaceOnUse" x1="0" y1="{y1}" '
          f'x2="0" y2="{y2}">{shade}</linearGradient>')
    for name, cx in {"left": 484.5, "right": 575.5}.items():
        w(f'<radialGradient id="press-{name}" gradientUnits="userSpaceOnUse" cx="{cx}" cy="82.5" '
          f'r="15.5">{shade}</radialGradient>')
    w('</defs>')


def rrect(x, y, width, height, r, fill, extra=""):
    w(f'<rect x="{x}" y="{y}" width="{width}" height="{height}" rx="{r}" ry="{r}" '
      f'fill="{fill}" {extra}/>')


def screw(cx, cy):
    w(f'<circle cx="{cx}" cy="{cy}" r="5.5" fill="#101113" stroke="#4a4e55" stroke-width="0.8"/>')
    w(f'<circle cx="{cx}" cy="{cy}" r="3.6" fill="#2b2e33"/>')
    w(f'<path d="M{cx - 2.6} {cy} H{cx + 2.6} M{cx} {cy - 2.6} V{cy + 2.6}" '
      f'stroke="#0b0c0d" stroke-width="1.2"/>')


def faceplate():
    w('<g id="faceplate">')
    # Gimbal knobs of the mounting bracket on both sides.
    for x in (0, 604):
        rrect(x, 176, 26, 126, 9, "url(#knob)", 'stroke="#08090a" stroke-width="1"')
        for i in range(9):
            y = 186 + i * 12.5
            w(f'<rect x="{x + 3}" y="{y}" width="20" height="3" rx="1.5" fill="#0d0e10" '
              f'opacity="0.8"/>')
    # The housing: a moulded shell with a lighter rim and the face inset from it.
    rrect(14, 4, 602, 470, 46, "url(#rim)")
    rrect(16, 6, 598, 466, 44, "url(#housing)")
    rrect(24, 14, 582, 450, 38, "url(#face)", 'stroke="#0e0f11" stroke-width="1.2"')
    w('<path d="M62 15.5 H568" stroke="#565b63" stroke-width="1" opacity="0.7"/>')
    for cx, cy in ((38, 450), (592, 450)):
        screw(cx, cy)
    # Screen bezel: black glass around the LCD opening.
    rrect(46, 36, 388, 404, 20, "url(#bezelEdge)")
    rrect(48, 38, 384, 400, 18, "url(#bezel)")
    x, y, width, height = LCD
    rrect(x - 6, y - 6, width + 12, height + 12, 4, "#050506", 'stroke="#2a2d31" stroke-width="1"')
    rrect(x - 2, y - 2, width + 4, height + 4, 1, "#000000")
    w(f'<rect x="{x}" y="{y}" width="{width}" height="{height}" fill="#0a0b0a"/>')
    w(f'<text x="{x}" y="{y - 15}" font-family="{FONT}" font-size="9.5" font-weight="bold" '
      f'letter-spacing="2.5" fill="#9aa1ab">DUAL BEAM SONAR</text>')
    # The light sensor of the automatic backlight.
    w(f'<circle cx="{x + width - 4}" cy="{y - 18}" r="3.2" fill="#07080a" stroke="#2c3036" '
      f'stroke-width="0.8"/>')
    w(f'<circle cx="{x + width - 5}" cy="{y - 19}" r="1" fill="#3a4048"/>')
    w(f'<text x="{x + width / 2}" y="{y + height + 27}" font-family="{FONT}" font-size="10" '
      f'font-weight="bold" text-anchor="middle" letter-spacing="6" fill="#7d848e">FISH FINDER</text>')
    # Glare across the glass, kept clear of the LCD opening's left and top edge.
    w('<path d="M50 40 H300 L60 420 Q50 420 50 410 Z" fill="url(#glare)"/>')
    # The keypad well.
    rrect(451, 29, 153, 376, 24, "url(#wellEdge)")
    rrect(452, 30, 151, 374, 23, "url(#well)")
    # The rocker's centre boss (not a key) sits on the rocker body.
    rocker_body()
    w('<circle cx="530" cy="83" r="14" fill="#0f1012"/>')
    w('<circle cx="530" cy="83" r="12" fill="url(#boss)" stroke="#44484f" stroke-width="0.8"/>')
    w('<circle cx="530" cy="83" r="4" fill="#0d0e10" opacity="0.8"/>')
    # Under the keys: how to switch the unit off.
    w(f'<text x="527" y="427" font-family="{FONT}" font-size="8" text-anchor="middle" '
      f'letter-spacing="1.6" fill="#5d636b">HOLD PWR TO EXIT</text>')
    w('</g>')


def rocker_body():
    x, y, width, height = ROCKER
    rrect(x - 3, y - 3, width + 6, height + 6, 40, "#0b0c0d")
    rrect(x, y, width, height, 37, "url(#rocker)", 'stroke="#121315" stroke-width="1"')
    w(f'<path d="M{x + 30} {y + 1.5} H{x + width - 30}" stroke="#7a808a" stroke-width="1" '
      f'opacity="0.6"/>')


def arrow(name, dx=0.0, dy=0.0, fill="#dde1e7"):
    cx, cy = 530 + dx, 83 + dy
    points = {
        "up": [(cx, cy - 36), (cx - 9, cy - 26), (cx + 9, cy - 26)],
        "down": [(cx, cy + 37), (cx - 9, cy + 27), (cx + 9, cy + 27)],
        "left": [(cx - 51, cy), (cx - 42, cy - 8), (cx - 42, cy + 8)],
        "right": [(cx + 51, cy), (cx + 42, cy - 8), (cx + 42, cy + 8)],
    }[name]
    d = "M" + " L".join(f"{px:.1f} {py:.1f}" for px, py in points) + " Z"
    w(f'<path d="{d}" fill="{fill}"/>')


def arrow_key(name, pressed):
    w(f'<g id="{name}{"-pressed" if pressed else ""}">')
    rocker_body()
    # Every arrow stays visible through the clip; the pressed side darkens and sinks.
    x, y, width, height = ROCKER
    if pressed:
        shift = {"up": (0, 1.5), "down": (0, -1.5), "left": (1.5, 0), "right": (-1.5, 0)}[name]
        rrect(x, y, width, height, 37, f"url(#press-{name})")
        arrow(name, shift[0], shift[1], "#a9aeb6")
    else:
        arrow(name)
    w('</g>')


def cap(name, x, y, width, height, label, pressed):
    power = name == "pwr"
    w(f'<g id="{name}{"-pressed" if pressed else ""}">')
    sink = 1.5 if pressed else 0.0
    # The hole in the well the cap sits in, then the cap.
    rrect(x + 0.5, y + 0.5, width - 1, height - 1, 10, "#0a0b0c")
    if not pressed:
        rrect(x + 2, y + 3, width - 4, height - 4, 9, "#000000", 'opacity="0.55"')
    fill = ("url(#capPowerPressed)" if pressed else "url(#capPower)") if power else (
        "url(#capPressed)" if pressed else "url(#cap)")
    rrect(x + 2, y + 1.5 + sink, width - 4, height - 5, 9, fill,
          'stroke="#0c0d0f" stroke-width="1"')
    if not pressed:
        w(f'<path d="M{x + 10} {y + 2.8} H{x + width - 10}" stroke="#8a9099" stroke-width="1" '
          f'opacity="0.55"/>')
    colour = "#b9bec6" if pressed else "#eef1f5"
    cx = x + width / 2
    if power:
        # The power sign above the label.
        cy = y + 15 + sink
        glow = "#d8542c" if pressed else "#ff6a36"
        w(f'<path d="M{cx - 4.6} {cy - 4.6} A6.5 6.5 0 1 0 {cx + 4.6} {cy - 4.6}" fill="none" '
          f'stroke="{glow}" stroke-width="1.8" stroke-linecap="round"/>')
        w(f'<path d="M{cx} {cy - 8} V{cy - 1.5}" stroke="{glow}" stroke-width="1.8" '
          f'stroke-linecap="round"/>')
        baseline = y + height - 9.5 + sink
        size = 10
    else:
        baseline = y + height / 2 + 2.5 + sink
        size = 11 if len(label) <= 4 else 10
    w(f'<text x="{cx}" y="{baseline:.1f}" font-family="{FONT}" font-size="{size}" '
      f'font-weight="bold" text-anchor="middle" letter-spacing="0.5" fill="{colour}">{label}</text>')
    w('</g>')


def product():
    w('<g id="product">')
    w('<rect x="462" y="133" width="131" height="37" fill="#000000" fill-opacity="0"/>')
    w(f'<text x="528" y="163" font-family="{FONT}" font-size="29" font-weight="bold" '
      f'font-style="italic" text-anchor="middle" fill="#08090a" opacity="0.8">R-50</text>')
    w(f'<text x="527" y="161.5" font-family="{FONT}" font-size="29" font-weight="bold" '
      f'font-style="italic" text-anchor="middle" fill="url(#chrome)" stroke="#5b616a" '
      f'stroke-width="0.5">R-50</text>')
    w('</g>')


w('<?xml version="1.0" encoding="UTF-8"?>')
w('<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
  'width="630" height="478" viewBox="0 0 630 478">')
w('<title>R-50 faceplate</title>')
defs()
faceplate()
for name, *_ in ARROWS:
    arrow_key(name, False)
    arrow_key(name, True)
for name, x, y, width, height, label in CAPS:
    cap(name, x, y, width, height, label, False)
    cap(name, x, y, width, height, label, True)
product()
w('</svg>')
print("\n".join(out))
