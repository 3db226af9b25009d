#!/usr/bin/env python3
"""Translates a stored window layout (a .ui file, which the Qt program reads
through uic) into what the Win32 program reads: a table of the window and
its controls, their resource ids, and the window's menu and short cuts as
resource script.

    layout_table.py UNIT.ui OUT_FOLDER

writes UNIT_layout.hpp, UNIT_ids.h and UNIT_menu.rc (empty without a menu bar).
Every length stays as stored, in pixels at 120 pixels per inch.
"""
import os
import sys
import xml.etree.ElementTree as ElementTree

FIRST_CONTROL_ID = 100  # below are the dialog ids, IDOK among them
FIRST_ITEM_ID = 200
KINDS = {"QLabel": "label", "QFrame": "panel", "QToolButton": "tool_button",
         "QPushButton": "push_button"}
IDOK = 1


def properties(widget):
    return {p.get("name"): p[0] for p in widget.findall("property")}


def text_of(value):
    return value.text or "" if value is not None else None


def wide(text):
    """A C++ wide string literal; anything beyond ASCII as a universal name."""
    if text is None:
        return "nullptr"
    out = ""
    for c in text:
        if c in '"\\':
            out += "\\" + c
        elif 32 <= ord(c) < 127:
            out += c
        else:
            out += "\\u%04x" % ord(c)
    return 'L"%s"' % out


def rc_string(text):
    if any(ord(c) >= 127 for c in text):
        sys.exit("menu texts are ASCII: %r" % text)
    return '"%s"' % text.replace('"', '""').replace("\t", "\\t")


def font_of(props, inherited=None):
    font, height = props.get("font"), props.get("fontHeight")
    if height is None:
        return inherited or ("nullptr", 0, "false")
    face = font.find("family").text if font is not None and font.find("family") is not None else None
    bold = font is not None and font.find("bold") is not None and font.find("bold").text == "true"
    return (wide(face), int(height.text), "true" if bold else "false")


def picture_resource(path):
    """':/ui/exit-door.png' is the bitmap resource EXIT_DOOR."""
    return '"%s"' % os.path.splitext(os.path.basename(path))[0].upper().replace("-", "_")


def flag(props, name):
    return "true" if name in props and props[name].text == "true" else "false"


def controls_of(widget, parent_index, table):
    for child in widget.findall("widget"):
        kind = KINDS.get(child.get("class"))
        props = properties(child)
        if kind is None:
            sys.exit("no Win32 control for %s %s" % (child.get("class"), child.get("name")))
        if kind == "label" and "pixmap" in props:
            kind = "picture"
        r = props["geometry"]
        box = [int(r.find(k).text) for k in ("x", "y", "width", "height")]
        frame = "none"
        if kind == "panel":
            shape, shadow = text_of(props.get("frameShape")), text_of(props.get("frameShadow"))
            frame = {("QFrame::Panel", "QFrame::Raised"): "raised",
                     ("QFrame::Box", "QFrame::Sunken"): "sunken_box"}.get((shape, shadow), "none")
        picture = props.get("pixmap") if kind == "picture" else props.get("picture")
        focus = text_of(props.get("focusPolicy"))
        takes_focus = kind == "push_button" and focus != "Qt::NoFocus"
        is_default = kind == "push_button" and flag(props, "default") == "true"
        name = child.get("name")
        table.append({
            "name": name, "id": IDOK if is_default else FIRST_CONTROL_ID + len(table),
            "kind": kind, "parent": parent_index, "box": box,
            "text": wide(text_of(props.get("text"))), "font": font_of(props),
            "word_wrap": flag(props, "wordWrap"), "auto_size": flag(props, "autoSize"),
            "takes_focus": "true" if takes_focus else "false",
            "is_default": "true" if is_default else "false", "frame": frame,
            "picture": picture_resource(picture.text) if picture is not None else "nullptr",
            "hint": wide(text_of(props.get("hint"))),
            "accessible_name": wide(text_of(props.get("accessibleName"))),
        })
        controls_of(child, len(table) - 1, table)


def fill_of(client):
    """A fixed colour where the layout paints the client area, else the
    system's button face."""
    colour = client.find(".//colorrole[@role='Window']/brush/color") if client is not None else None
    if colour is None:
        return "{true, 0, 0, 0}"
    return "{false, %s, %s, %s}" % tuple(colour.find(c).text for c in ("red", "green", "blue"))


def menus_of(form, unit):
    """The menu bar's pull-downs with their items, in the stored order."""
    bar = form.find("widget[@class='QMenuBar']")
    if bar is None:
        return [], {}
    actions = {}
    for action in form.findall("action"):
        props = properties(action)
        actions[action.get("name")] = (text_of(props["text"]), text_of(props.get("shortcut")))
    pulldowns = {m.get("name"): m for m in bar.findall("widget[@class='QMenu']")}
    menus = []
    for entry in bar.findall("addaction"):
        menu = pulldowns[entry.get("name")]
        items = [a.get("name") for a in menu.findall("addaction")]
        menus.append((entry.get("name"), text_of(properties(menu)["title"]), items))
    return menus, actions


def accelerator(shortcut):
    """'Alt+X' as a resource script's accelerator: the key, then its flags."""
    *modifiers, key = shortcut.split("+")
    flags = {"Alt": "ALT", "Ctrl": "CONTROL", "Shift": "SHIFT"}
    if len(key) != 1 or any(m not in flags for m in modifiers):
        sys.exit("short cut %r has no accelerator form here" % shortcut)
    return '"%s"' % key.upper(), "VIRTKEY" + "".join(", " + flags[m] for m in modifiers)


def main(source, folder):
    unit = os.path.splitext(os.path.basename(source))[0]
    form = ElementTree.parse(source).getroot().find("widget")
    props = properties(form)
    central = form.find("widget[@class='QWidget']")
    table = []
    controls_of(central if central is not None else form, -1, table)
    menus, actions = menus_of(form, unit)
    window = form.get("name")
    place = props.get("storedPosition")
    size = props["clientSize"]

    ids = ["// Made by layout_table.py from %s.ui: edit the layout, not this file." % unit,
           "#pragma once"]
    ids += ["#define ID_%s_%s %d" % (unit, c["name"], c["id"]) for c in table if c["id"] != IDOK]
    item_names = [item for _, _, items in menus for item in items]
    ids += ["#define ID_%s_%s %d" % (unit, name, FIRST_ITEM_ID + i)
            for i, name in enumerate(item_names)]
    if menus:
        ids += ["#define MENU_%s %d" % (unit, FIRST_ITEM_ID + 90),
                "#define KEYS_%s %d" % (unit, FIRST_ITEM_ID + 91)]
    open(os.path.join(folder, unit + "_ids.h"), "w").write("\n".join(ids) + "\n")

    rc = ['// Made by layout_table.py from %s.ui: edit the layout, not this file.' % unit,
          '#include "%s_ids.h"' % unit]
    if menus:
        rc += ["MENU_%s MENU" % unit, "BEGIN"]
        for _, title, items in menus:
            rc += ["  POPUP %s" % rc_string(title), "  BEGIN"]
            for item in items:
                text, shortcut = actions[item]
                shown = text + ("\t" + shortcut if shortcut else "")
                rc += ["    MENUITEM %s, ID_%s_%s" % (rc_string(shown), unit, item)]
            rc += ["  END"]
        rc += ["END", "KEYS_%s ACCELERATORS" % unit, "BEGIN"]
        for item in item_names:
            if actions[item][1]:
                key, flags = accelerator(actions[item][1])
                rc += ["  %s, ID_%s_%s, %s" % (key, unit, item, flags)]
        rc += ["END"]
    open(os.path.join(folder, unit + "_menu.rc"), "w").write("\n".join(rc) + "\n")

    rows = []
    for c in table:
        rows.append('    {"%s", %d, kind::%s, %d, {%s}, %s, {%s}, %s, %s, %s, %s, frame::%s, %s, %s, %s},'
                    % (c["name"], c["id"], c["kind"], c["parent"], ", ".join(map(str, c["box"])),
                       c["text"], ", ".join(map(str, c["font"])), c["word_wrap"], c["auto_size"],
                       c["takes_focus"], c["is_default"], c["frame"], c["picture"], c["hint"],
                       c["accessible_name"]))
    position = ("true, %s, %s" % (place.find("x").text, place.find("y").text)
                if place is not None else "false, 0, 0")
    header = [
        "// Made by layout_table.py from %s.ui: edit the layout, not this file." % unit,
        "#pragma once",
        "",
        '#include "%s_ids.h"' % unit,
        '#include "stored_layout.hpp"',
        "",
        "namespace kvalmark::ui::stored {",
        "",
        "// Name, id, kind, parent (an index, or -1 for the client area), box, text,",
        "// font (face, height, bold), word wrap, sizes to its text, takes the focus,",
        "// default button, frame, picture, hint, accessible name.",
        "inline constexpr control %s_controls[] = {" % unit,
        *rows,
        "};",
        "",
        "inline constexpr window %s_window = {" % unit,
        '    "%s", %s, %s, %s, %s, {%s}, %s, %s_controls, %d, %s, %s};'
        % (window, wide(text_of(props["windowTitle"])), position, size.find("width").text,
           size.find("height").text, ", ".join(map(str, font_of(props))), fill_of(central), unit,
           len(table), "MENU_" + unit if menus else "0", "KEYS_" + unit if menus else "0"),
        "",
        "}  // namespace kvalmark::ui::stored",
    ]
    open(os.path.join(folder, unit + "_layout.hpp"), "w").write("\n".join(header) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
