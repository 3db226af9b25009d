#!/usr/bin/env python3
"""Translates a stored window layout (a .ui file, which the Qt program reads
through uic) into what the Win32 program reads: a table of the window and
its controls, their resource ids, and the window's menu and short cuts as
resource script.

    layout_table.py UNIT.ui OUT_FOLDER

writes UNIT_layout.hpp, UNIT_ids.h and UNIT_menu.rc (empty without a menu bar).
Every length stays as stored, in pixels at 120 pixels per inch. A layout
that the Win32 program cannot show as the Qt one does stops the build: an
unknown kind of control, an anchor or a key it has no form for, a control
that takes the focus but has no place in the tab order.
"""
import os
import sys
import xml.etree.ElementTree as ElementTree

FIRST_CONTROL_ID = 100  # below are the dialog ids, IDOK among them
FIRST_ITEM_ID = 200
KINDS = {"QLabel": "label", "QFrame": "panel", "QToolButton": "tool_button",
         "QPushButton": "push_button", "QLineEdit": "edit", "QComboBox": "combo_box",
         "QTreeWidget": "list_view"}
# The kinds a person can move the focus to, and the only ones.
FOCUS_KINDS = {"push_button", "edit", "combo_box", "list_view"}
ANCHOR_EDGES = ("left", "top", "right", "bottom")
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


def anchors_of(props, name):
    """'left|top|right' as the edges the control keeps its distance to; a
    control follows its parent's top left corner unless told otherwise."""
    stored = text_of(props.get("anchors"))
    edges = stored.split("|") if stored else ["left", "top"]
    unknown = [e for e in edges if e not in ANCHOR_EDGES]
    if unknown:
        sys.exit("%s: no such anchor as %s" % (name, ", ".join(unknown)))
    if not {"left", "right"} & set(edges) or not {"top", "bottom"} & set(edges):
        sys.exit("%s: anchors %r hold it neither across nor down" % (name, stored))
    return {e: e in edges for e in ANCHOR_EDGES}


def columns_of(widget, props, name):
    """A list view's columns: their titles, and their widths as stored."""
    titles = [text_of(properties(c).get("text")) for c in widget.findall("column")]
    widths = (text_of(props.get("columnWidths")) or "").split()
    if not titles or len(widths) != len(titles) or not all(w.isdigit() for w in widths):
        sys.exit("%s: %d columns with the widths %r" % (name, len(titles), widths))
    return list(zip(titles, map(int, widths)))


def controls_of(widget, parent_index, table):
    for child in widget.findall("widget"):
        kind = KINDS.get(child.get("class"))
        props = properties(child)
        name = child.get("name")
        if kind is None:
            sys.exit("no Win32 control for %s %s" % (child.get("class"), name))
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
        takes_focus = kind in FOCUS_KINDS and focus != "Qt::NoFocus"
        is_default = kind == "push_button" and flag(props, "default") == "true"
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
            "anchors": anchors_of(props, name),
            "editable": flag(props, "editable") if kind == "combo_box" else "false",
            "columns": columns_of(child, props, name) if kind == "list_view" else [],
            "tab_order": -1,
            "buddy_name": text_of(props.get("buddy")) if kind == "label" else None,
        })
        controls_of(child, len(table) - 1, table)


def order_tabs(root, table):
    """Each control that takes the focus gets its place in the stored tab
    order, which must name those and no others."""
    stops = [t.text for t in root.findall("tabstops/tabstop")]
    by_name = {c["name"]: c for c in table}
    for place, name in enumerate(stops):
        c = by_name.get(name)
        if c is None or c["takes_focus"] != "true":
            sys.exit("tab stop %s is no control that takes the focus" % name)
        c["tab_order"] = place
    missing = [c["name"] for c in table if c["takes_focus"] == "true" and c["tab_order"] < 0]
    if missing:
        sys.exit("no place in the tab order for %s" % ", ".join(missing))


def name_buddies(table):
    """A label's buddy is the control it names: its mnemonic moves the focus
    there, and a screen reader reads the label as that control's name."""
    places = {c["name"]: i for i, c in enumerate(table)}
    for c in table:
        c["buddy"] = -1
        if c["buddy_name"] is None:
            continue
        place = places.get(c["buddy_name"])
        if place is None or table[place]["takes_focus"] != "true":
            sys.exit("%s: buddy %s is no control that takes the focus" % (c["name"], c["buddy_name"]))
        c["buddy"] = place


def fill_of(client):
    """A fixed colour where the layout paints the client area, else the
    system's button face."""
    colour = client.find(".//colorrole[@role='Window']/brush/color") if client is not None else None
    if colour is None:
        return "{.system_face = true}"
    return "{.system_face = false, .red = %s, .green = %s, .blue = %s}" % tuple(
        colour.find(c).text for c in ("red", "green", "blue"))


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


# Keys a short cut names beyond letters and digits, as Qt writes them.
NAMED_KEYS = dict([("Del", "VK_DELETE"), ("Ins", "VK_INSERT"), ("Home", "VK_HOME"),
                   ("End", "VK_END"), ("PgUp", "VK_PRIOR"), ("PgDown", "VK_NEXT"),
                   ("Backspace", "VK_BACK"), ("Return", "VK_RETURN"), ("Esc", "VK_ESCAPE")] +
                  [("F%d" % n, "VK_F%d" % n) for n in range(1, 13)])


def accelerator(shortcut):
    """'Alt+X' as a resource script's accelerator: the key, then its flags."""
    *modifiers, key = shortcut.split("+")
    flags = {"Alt": "ALT", "Ctrl": "CONTROL", "Shift": "SHIFT"}
    if any(m not in flags for m in modifiers):
        sys.exit("short cut %r has no accelerator form here" % shortcut)
    if key in NAMED_KEYS:
        code = NAMED_KEYS[key]
    elif len(key) == 1 and key.isascii() and key.isalnum():
        code = '"%s"' % key.upper()
    else:
        sys.exit("short cut %r has no accelerator form here" % shortcut)
    return code, "VIRTKEY" + "".join(", " + flags[m] for m in modifiers)


def main(source, folder):
    unit = os.path.splitext(os.path.basename(source))[0]
    root = ElementTree.parse(source).getroot()
    form = root.find("widget")
    props = properties(form)
    central = form.find("widget[@class='QWidget']")
    table = []
    controls_of(central if central is not None else form, -1, table)
    order_tabs(root, table)
    name_buddies(table)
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

    columns = []
    for c in table:
        c["first_column"] = len(columns)
        columns += c["columns"]
    rows = [control_row(c, unit) for c in table]
    position = place is not None
    header = [
        "// Made by layout_table.py from %s.ui: edit the layout, not this file." % unit,
        "#pragma once",
        "",
        '#include "%s_ids.h"' % unit,
        '#include "stored_layout.hpp"',
        "",
        "namespace kvalmark::ui::stored {",
        "",
    ]
    if columns:
        header += ["inline constexpr column %s_columns[] = {" % unit]
        header += ["    {.title = %s, .width = %d}," % (wide(t), w) for t, w in columns]
        header += ["};", ""]
    header += [
        "inline constexpr control %s_controls[] = {" % unit,
        *rows,
        "};",
        "",
        "inline constexpr window %s_window = {" % unit,
        '    .name = "%s",' % window,
        "    .caption = %s," % wide(text_of(props["windowTitle"])),
        "    .has_place = %s," % ("true" if position else "false"),
        "    .left = %s," % (place.find("x").text if position else "0"),
        "    .top = %s," % (place.find("y").text if position else "0"),
        "    .client_width = %s," % size.find("width").text,
        "    .client_height = %s," % size.find("height").text,
        "    .face = %s," % font_initializer(font_of(props)),
        "    .fill = %s," % fill_of(central),
        "    .first_control = %s_controls," % unit,
        "    .control_count = %d," % len(table),
        "    .menu = %s," % ("MENU_" + unit if menus else "0"),
        "    .keys = %s," % ("KEYS_" + unit if menus else "0"),
        "};",
        "",
        "// The controls by name: a name the layout lacks does not compile.",
        "namespace %s_control {" % unit,
    ]
    header += ["inline constexpr control_ref %s{&%s_window, %d};" % (c["name"], unit, i)
               for i, c in enumerate(table)]
    header += ["}  // namespace %s_control" % unit, "", "}  // namespace kvalmark::ui::stored"]
    open(os.path.join(folder, unit + "_layout.hpp"), "w").write("\n".join(header) + "\n")


def font_initializer(font):
    face, height, bold = font
    return "{.face = %s, .height = %d, .bold = %s}" % (face, height, bold)


def control_row(c, unit):
    """The control's entry, naming what differs from a plain label's."""
    x, y, width, height = c["box"]
    fields = [
        '.name = "%s"' % c["name"],
        ".id = %d" % c["id"],
        ".type = kind::%s" % c["kind"],
        ".parent = %d" % c["parent"],
        ".box = {.x = %d, .y = %d, .width = %d, .height = %d}" % (x, y, width, height),
        ".text = %s" % c["text"],
        ".face = %s" % font_initializer(c["font"]),
    ]
    optional = [("word_wrap", c["word_wrap"], "false"), ("auto_size", c["auto_size"], "false"),
                ("takes_focus", c["takes_focus"], "false"),
                ("is_default", c["is_default"], "false"),
                ("bevel", "frame::" + c["frame"], "frame::none"),
                ("picture", c["picture"], "nullptr"), ("hint", c["hint"], "nullptr"),
                ("accessible_name", c["accessible_name"], "nullptr")]
    fields += [".%s = %s" % (field, value) for field, value, plain in optional if value != plain]
    if c["anchors"] != {"left": True, "top": True, "right": False, "bottom": False}:
        fields += [".anchor = {%s}" % ", ".join(
            ".%s = %s" % (e, "true" if c["anchors"][e] else "false") for e in ANCHOR_EDGES)]
    if c["tab_order"] >= 0:
        fields += [".tab_order = %d" % c["tab_order"]]
    if c["buddy"] >= 0:
        fields += [".buddy = %d" % c["buddy"]]
    if c["editable"] == "true":
        fields += [".editable = true"]
    if c["columns"]:
        fields += [".first_column = %s_columns + %d" % (unit, c["first_column"]),
                   ".column_count = %d" % len(c["columns"])]
    return "    {" + ",\n     ".join(fields) + "},"


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
