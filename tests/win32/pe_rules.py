#!/usr/bin/python3
"""Holds the Windows program files that ship to what Windows itself requires
of their resources, where Wine forgives: a manifest that does not parse, for
one, stops a program on Windows with a side-by-side error and costs it
nothing under Wine.

    pe_rules.py VERSION CONSOLE.exe=ICON32.png WINDOW.exe=ICON32.png...

VERSION is the four-part version the programs must carry, each ICON32.png
the 32-pixel design of that program's icon. Prints a line for each rule broken; exit status 1 then.
"""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui",
                                "shared"))
import win32_pictures  # noqa: E402

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
# Windows 10 and 11 answer to one GUID.
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
COMMON_CONTROLS = {"type": "win32", "name": "Microsoft.Windows.Common-Controls",
                   "version": "6.0.0.0", "publicKeyToken": "6595b64144ccf1df"}
# Small sizes in 16 colours, as every Windows draws them; 256 as Windows
# stores its own large icons.
ICON_SIZES = {16: 4, 24: 4, 32: 4, 48: 4, 256: None}

broken = []
assembly_names = {}  # each window program's own, by file name


def rule(holds, what):
    if not holds:
        broken.append(what)


def resources(pe):
    """{(type, id): bytes} for every resource of the file."""
    found = {}
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for entry in kind.directory.entries:
            for language in entry.directory.entries:
                data = language.data.struct
                key = (kind.id if kind.id is not None else str(kind.name),
                       entry.id if entry.id is not None else str(entry.name))
                found[key] = pe.get_data(data.OffsetToData, data.Size)
    return found


# The resources that hold text; fonts, pictures and data are bytes.
TEXT_RESOURCES = {pefile.RESOURCE_TYPE[t] for t in
                  ("RT_MANIFEST", "RT_VERSION", "RT_STRING", "RT_MENU", "RT_DIALOG", "RT_HTML")}


def unfilled(name, blobs):
    """A template's @NAME@ that the build left in any text resource, in
    either encoding resource scripts store text in."""
    for (kind, ident), blob in blobs.items():
        if kind not in TEXT_RESOURCES:
            continue
        for text in (blob.decode("latin-1"), blob.decode("utf-16-le", errors="replace")):
            for hole in sorted(set(re.findall(r"@[A-Za-z_][A-Za-z0-9_]*@", text))):
                broken.append("%s: resource %s/%s holds the unfilled %s" % (name, kind, ident, hole))


def four_part(version):
    parts = version.split(".")
    return len(parts) == 4 and all(p.isdigit() and int(p) <= 65535 for p in parts)


def check_manifest(name, text, version):
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        broken.append("%s: the manifest does not parse: %s" % (name, error))
        return
    rule(root.tag == "{%s}assembly" % ASM_V1 and root.get("manifestVersion") == "1.0",
         "%s: the manifest's root is %s, not an asm.v1 assembly of version 1.0" % (name, root.tag))
    identities = list(root.iter("{%s}assemblyIdentity" % ASM_V1))
    for identity in identities:
        rule(four_part(identity.get("version", "")),
             "%s: assemblyIdentity %s has version \"%s\", not four numbers" %
             (name, identity.get("name"), identity.get("version")))
    own = root.find("{%s}assemblyIdentity" % ASM_V1)
    rule(own is not None and own.get("version") == version,
         "%s: the manifest's own version is not %s" % (name, version))
    # An assembly's name is dotted words without blanks; each program its own.
    own_name = own.get("name", "") if own is not None else ""
    rule(own is not None and own.get("type") == "win32" and
         re.fullmatch(r"[A-Za-z0-9]+(\.[A-Za-z0-9]+)*", own_name) is not None,
         "%s: the manifest's own assemblyIdentity is \"%s\" of type %s" %
         (name, own_name, own.get("type") if own is not None else None))
    rule(own_name not in assembly_names.values(), "%s: the assembly name %s is %s's too" %
         (name, own_name, next((k for k, v in assembly_names.items() if v == own_name), "")))
    assembly_names[name] = own_name
    settings = root.findall("{%s}application/{%s}windowsSettings" % (ASM_V3, ASM_V3))
    awareness = [e.text for s in settings for e in s.findall("{%s}dpiAwareness" % SETTINGS_2016)]
    rule([[w.strip() for w in (a or "").split(",")] for a in awareness] ==
         [["PerMonitorV2", "PerMonitor"]],
         "%s: dpiAwareness in its namespace is %s, not once \"PerMonitorV2, PerMonitor\"" %
         (name, awareness))
    # Elements in a namespace Windows does not know are ignored without a word.
    for s in settings:
        for element in s:
            local = element.tag.rsplit("}", 1)[-1]
            known = {"dpiAwareness": SETTINGS_2016, "dpiAware": SETTINGS_2005}.get(local)
            rule(known is not None and element.tag == "{%s}%s" % (known, local),
                 "%s: windowsSettings holds %s, which Windows does not read" % (name, element.tag))
    systems = [e.get("Id") for e in
               root.iter("{%s}supportedOS" % COMPATIBILITY)]
    rule(systems == [WINDOWS_10], "%s: supportedOS is %s, not Windows 10 and 11 alone" %
         (name, systems))
    dependencies = [i.attrib for i in root.findall(
        "{%s}dependency/{%s}dependentAssembly/{%s}assemblyIdentity" % (ASM_V1, ASM_V1, ASM_V1))]
    controls = [d for d in dependencies if d.get("name") == COMMON_CONTROLS["name"]]
    rule(len(controls) == 1 and all(controls[0].get(k) == v for k, v in COMMON_CONTROLS.items())
         and controls[0].get("processorArchitecture") in ("*", "amd64"),
         "%s: no dependency on common controls 6: %s" % (name, dependencies))


def check_version_block(name, pe, version):
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    fixed = getattr(pe, "VS_FIXEDFILEINFO", None)
    if not fixed:
        broken.append("%s: no version block" % name)
        return
    numbers = [int(n) for n in version.split(".")]
    for field in ("File", "Product"):
        ms, ls = getattr(fixed[0], field + "VersionMS"), getattr(fixed[0], field + "VersionLS")
        got = [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
        rule(got == numbers, "%s: %sVersion %s, not %s" % (name, field, got, version))
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    rule(strings.get("OriginalFilename") == name,
         "%s: OriginalFilename is \"%s\"" % (name, strings.get("OriginalFilename")))


def icon_image(blob):
    """(width, height, bits per pixel or None for PNG, palette indices by rows)."""
    if blob[:8] == b"\x89PNG\r\n\x1a\n":
        width, height = struct.unpack(">II", blob[16:24])
        return width, height, None, None
    _, width, height, _, bits = struct.unpack("<IiiHH", blob[:16])
    rows = None
    if bits == 4:
        stride = (width * 4 + 31) // 32 * 4
        start = 40 + 16 * 4
        rows = []
        for y in range(height // 2):
            line = blob[start + y * stride:start + (y + 1) * stride]
            row = [v for byte in line for v in (byte >> 4, byte & 15)]
            rows.append(row[:width])
        rows.reverse()
    return width, height // 2, bits, rows


def check_icon(name, blobs, design):
    groups = [blob for (kind, _), blob in blobs.items() if kind == pefile.RESOURCE_TYPE["RT_GROUP_ICON"]]
    if len(groups) != 1:
        broken.append("%s: %d icon groups, not one" % (name, len(groups)))
        return
    group = groups[0]
    _, _, count = struct.unpack("<HHH", group[:6])
    sizes = {}
    for i in range(count):
        width, height, colours, _, _, bits, _, ident = struct.unpack(
            "<BBBBHHIH", group[6 + 14 * i:6 + 14 * (i + 1)])
        image = blobs.get((pefile.RESOURCE_TYPE["RT_ICON"], ident))
        if image is None:
            broken.append("%s: the icon group names a missing image %d" % (name, ident))
            continue
        got = icon_image(image)
        size = width or 256
        rule(got[:2] == (size, height or 256),
             "%s: the %d-pixel entry holds a %d x %d image" % (name, size, got[0], got[1]))
        sizes[size] = got
    rule(sorted(sizes) == sorted(ICON_SIZES),
         "%s: the icon holds sizes %s, not %s" % (name, sorted(sizes), sorted(ICON_SIZES)))
    for size, bits in ICON_SIZES.items():
        if size in sizes:
            rule(sizes[size][2] == bits, "%s: the %d-pixel icon has %s bits a pixel, not %s" %
                 (name, size, sizes[size][2], bits))
    if 32 in sizes:
        rule(sizes[32][3] == design, "%s: the 32-pixel icon is not the icon's design" % name)


def check(path, version, design, window_program):
    name = os.path.basename(path)
    pe = pefile.PE(path)
    blobs = resources(pe)
    unfilled(name, blobs)
    manifests = [blob for (kind, _), blob in blobs.items() if kind == pefile.RESOURCE_TYPE["RT_MANIFEST"]]
    if window_program:
        rule(list(k for k in blobs if k[0] == pefile.RESOURCE_TYPE["RT_MANIFEST"]) ==
             [(pefile.RESOURCE_TYPE["RT_MANIFEST"], 1)],
             "%s: not one manifest, as the process's own (id 1)" % name)
        for text in manifests:
            check_manifest(name, text, version)
    else:
        # An activeCodePage would change the code page its files are read in.
        rule(not manifests, "%s: carries a manifest" % name)
    check_version_block(name, pe, version)
    check_icon(name, blobs, design)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    version, console, *windows = sys.argv[1:]
    designs = {}
    for pair in [console] + windows:
        program, icon = pair.rsplit("=", 1)
        designs[program] = win32_pictures.read_png(icon)[3]
    window_programs = [w.rsplit("=", 1)[0] for w in windows]
    console_program = console.rsplit("=", 1)[0]
    for program in window_programs:
        check(program, version, designs[program], True)
    check(console_program, version, designs[console_program], False)
    for line in broken:
        print("BROKEN:", line)
    if not broken:
        print("%s keep Windows' rules" % ", ".join(
            os.path.basename(p) for p in window_programs + [console_program]))
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
