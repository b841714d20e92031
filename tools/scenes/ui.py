"""Small builders for scene-file widgets, shared by the scene generators."""

_ids = {}


def uid(base):
    n = _ids.get(base, 0)
    _ids[base] = n + 1
    return base if n == 0 else f"{base}_{n}"


def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=None, anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot or anchor), "sizeDelta": list(size), "anchoredPosition": list(pos)}


def stretch():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}


def node(name, comps, children=(), id=None, active=True, tag=None):
    e = {"id": id or uid(name.lower()), "name": name, "components": comps}
    if not active:
        e["active"] = False
    if tag:
        e["tag"] = tag
    if children:
        e["children"] = list(children)
    return e


def image(color, radius=12, gradient=None, shadow=True, outline=None, **extra):
    c = {"type": "Image", "color": color, "cornerRadius": radius}
    if gradient:
        c["gradientColor"] = gradient
    if shadow:
        c["shadowColor"] = "#00000088" if isinstance(shadow, bool) else shadow
        c["shadowOffset"] = [0, 4]
        c["shadowSoftness"] = 12
    if outline:
        c["outlineColor"] = outline
        c["outlineWidth"] = 2
    c.update(extra)
    return c


def text(s, size=28, color="#ffffff", align="MiddleCenter", bold=False, **extra):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}
    if bold:
        c["fontStyle"] = "Bold"
    c.update(extra)
    return c


def label(name, s, r, size=28, **kw):
    return node(name, [r, text(s, size, **kw)], id=kw.pop("id", None) if "id" in kw else None)


def button(name, caption, r, bindings, color="#2b7de9", gradient="#1d5fb8", size=30, hotkey=None, id=None, active=True):
    b = {"type": "Button", "onClick": bindings}
    if hotkey:
        b["hotkey"] = hotkey
    return node(name, [r, image(color, radius=18, gradient=gradient, outline="#ffffff40"), b],
                [node("Label", [stretch(), text(caption, size, bold=True, shadow=True)])], id=id, active=active)


def bind(entity, component, op, *args):
    b = {"entity": entity, "component": component, "op": op}
    if args:
        b["args"] = list(args)
    return b
