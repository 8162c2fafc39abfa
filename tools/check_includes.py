#!/usr/bin/env python3
"""Fails when a file under src/ includes a folder above its own.

The folders stack up as platform <- common <- console <- game <- the editors
(nodes, world, items, players, maintenance) <- text <- shell <- main.cpp: a file may
include its own folder and any folder below it, never one above. The editors
stand side by side and do not include one another, with these exceptions:
  * the player editor shows what a player carries by name, so it reads the
    item file (players/player_editor.* -> items/), and so does its list of
    the items a player has, which the variable editors' table draws
    (players/variable_editors.* -> items/);
  * the diagnostics check every data file, so they read the item and the
    player files (maintenance/diagnostics.* -> items/, players/).
Every quoted include must name a folder of src/ ("folder/file.h").
"""
import pathlib
import re
import sys

LEVELS = {
    "platform": 0,
    "common": 1,
    "console": 2,
    "game": 3,
    "nodes": 4,
    "world": 4,
    "items": 4,
    "players": 4,
    "maintenance": 4,
    # the game as text (dump, load, diff, check) reads every editor's records
    "text": 5,
    "shell": 6,
    "": 7,  # main.cpp, at the top of src/
}

# (folder, file stem) -> editor folders it may read beside its own.
ALLOWED_SIDEWAYS = {
    ("players", "player_editor"): {"items"},
    ("players", "variable_editors"): {"items"},
    ("maintenance", "diagnostics"): {"items", "players"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def check(src):
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(src)
        folder = rel.parts[0] if len(rel.parts) > 1 else ""
        if folder not in LEVELS:
            faults.append(f"{path}: folder {folder!r} has no place in the layering")
            continue
        level = LEVELS[folder]
        sideways = ALLOWED_SIDEWAYS.get((folder, path.stem), set())
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            parts = target.split("/")
            if len(parts) != 2 or parts[0] not in LEVELS or not parts[0]:
                faults.append(f"{path}:{number}: include \"{target}\" names no folder of src/")
                continue
            to = parts[0]
            if to == folder or LEVELS[to] < level:
                continue
            if to in sideways:
                continue
            where = "beside" if LEVELS[to] == level else "above"
            faults.append(f"{path}:{number}: includes \"{target}\", {where} {folder or 'src'}/")
    return faults


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    faults = check(root / "src")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check_includes: {len(faults)} include(s) point the wrong way", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
