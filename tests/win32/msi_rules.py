#!/usr/bin/python3
"""Holds the MSI's tables to the Windows Installer's validation rules (ICE)
that bear on a package installed per user into the user's profile, as
Windows' own validation would; msiinfo (msitools) reads the tables.

    msi_rules.py PACKAGE.msi

  ICE38   a component installed under the profile has a key path under HKCU
  ICE43   a component with a shortcut that is not advertised likewise
  ICE57   no component mixes per-user and per-machine data; no ALLUSERS
  ICE64   every folder the package makes in the profile is removed again
          (a RemoveFile row for it)
  ICE105  a per-user package installs nothing outside the profile
  ICE91   accepted: it warns of files in per-user folders that would not
          follow ALLUSERS, which a package that is only ever per user
          means; Microsoft's own word on the rule says so.

Prints a line for each rule broken; exit status 1 then.
"""
import subprocess
import sys

PROFILE_FOLDERS = {"AppDataFolder", "LocalAppDataFolder", "PersonalFolder", "ProgramMenuFolder",
                   "StartMenuFolder", "StartupFolder", "DesktopFolder", "FavoritesFolder",
                   "SendToFolder", "TemplateFolder", "MyPicturesFolder", "RecentFolder"}
HKCU = "1"
REGISTRY_KEY_PATH = 4  # msidbComponentAttributesRegistryKeyPath


def table(package, name):
    """The rows of table NAME as dictionaries by column."""
    out = subprocess.run(["msiinfo", "export", package, name], capture_output=True, text=True,
                         check=True).stdout
    lines = out.replace("\r", "").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    package = sys.argv[1]
    broken = []
    directories = {d["Directory"]: d for d in table(package, "Directory")}

    def profile_root(directory):
        """The profile folder `directory` lies in, or None."""
        while directory in directories:
            if directory in PROFILE_FOLDERS:
                return directory
            directory = directories[directory]["Directory_Parent"]
        return None

    registry = {r["Registry"]: r for r in table(package, "Registry")}
    components = table(package, "Component")
    shortcut_components = {s["Component_"] for s in table(package, "Shortcut")}
    for c in components:
        name, key = c["Component"], c["KeyPath"]
        in_profile = profile_root(c["Directory_"]) is not None
        under_hkcu = (int(c["Attributes"]) & REGISTRY_KEY_PATH) != 0 and \
            registry.get(key, {}).get("Root") == HKCU
        if not in_profile:
            broken.append("ICE105: component %s installs to %s, outside the profile" %
                          (name, c["Directory_"]))
        if in_profile and not under_hkcu:
            broken.append("ICE38: component %s has no HKCU key path" % name)
        if name in shortcut_components and not under_hkcu:
            broken.append("ICE43: component %s has a shortcut and no HKCU key path" % name)
    for r in registry.values():
        if r["Root"] != HKCU:
            broken.append("ICE57: registry value %s under root %s, not HKCU" % (r["Registry"],
                                                                             r["Root"]))
    if any(p["Property"] == "ALLUSERS" for p in table(package, "Property")):
        broken.append("ICE57: ALLUSERS is set in a per-user package")

    # Folders the package itself makes in the profile: those with a name of
    # their own (a standard folder's is ".").
    removed = {r["DirProperty"] for r in table(package, "RemoveFile")
               if r["FileName"] == "" and r["InstallMode"] in ("2", "3")}
    for name, d in directories.items():
        made = name not in PROFILE_FOLDERS and d["DefaultDir"] not in (".", "SourceDir")
        if made and profile_root(name) is not None and name not in removed:
            broken.append("ICE64: folder %s in the profile is never removed" % name)

    for line in broken:
        print("BROKEN:", line)
    if not broken:
        print("%s keeps the per-user validation rules" % package)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
