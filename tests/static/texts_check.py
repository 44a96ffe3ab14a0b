#!/usr/bin/env python3
"""Keeps the program's texts in its resources, whole in every language.

- English (res/lang/en-US.rc) is the master list: every other script under
  res/lang has each of its strings and dialogs, no string it lacks, the same
  controls in each dialog, and the same placeholders in each text, in order.
- Every script is in res/lang/languages.rc, with a LANGUAGE statement of its own.
- A text loaded into the program's fixed buffer (IDS_TEXT_FIRST to IDS_TEXT_LAST)
  leaves room for what fills its placeholders.
- No wide string literal is left in the program's code (app, input, keys,
  render) but the names of ALLOWED below, which no user or assistive program
  meets: class, registry and mutex names, and the samples that measure text.

Usage: texts_check.py [SOURCE_DIR]     checks the tree (default: this repository)
       texts_check.py --self-test      checks the check on small trees of its own
"""
import re
import sys
import tempfile
from pathlib import Path

CODE_FOLDERS = ("app", "input", "keys", "render")
MASTER = "en-US.rc"
# What fills a placeholder is at most this long (a key's name, the hotkey's, a
# number); the fixed buffer of keys/texts.h holds 128 characters with its end.
TEXT_CAPACITY = 128
FILLING = 28
# The notice's texts, outside that range, load into app/key_notice.cpp's format
# of 256 characters with its end; LoadString cuts a longer one short.
NOTICE_CAPACITY = 256

# (file, literal): names the system or the registry reads, never shown.
ALLOWED = {
    ("app/key_notice.h", "OrvixNoticeClass"): "window class",
    ("app/startup.h", "OrvaneClass"): "window class",
    ("app/startup.h", "Velicor.Orvane.SingleInstance"): "mutex",
    ("input/key_windows.h", "SubKeysClass"): "window class",
    ("app/settings_box.cpp", "STATIC"): "control class",
    ("app/settings_box.cpp", "BUTTON"): "control class",
    ("app/saved_position.h", r"Software\\Velicor\\Keys"): "registry key",
    ("app/saved_position.h", "Param"): "registry value",
    ("app/start_with_windows.h", r"Software\\Microsoft\\Windows\\CurrentVersion\\Run"): "registry key",
    ("app/start_with_windows.h",
     r"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run"): "registry key",
    ("app/start_with_windows.h", "Orvix"): "registry value",
    ("app/about_box.cpp", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"):
        "the sample of the dialog manager's base units",
}
# The full build's stored values under the keypad's key.
ALLOWED.update({("app/settings.cpp", name): "registry value" for name in
                ("Typing", "RestTime", "ScanStep", "Scale", "Switch", "Fade", "Hotkey",
                 "Digits", "Decimal")})

DEFINE = re.compile(r"^\s*#\s*define\s+(\w+)\s+([^/\n]+)", re.M)
PLACEHOLDER = re.compile(r"%(?:%|[-+ #0]*\d*(?:\.\d+)?[hlI]*[a-zA-Z])")
RC_STRING = r'"(?:[^"]|"")*"'
ENTRY = re.compile(r"^\s*([A-Za-z_]\w*(?:\s*\+\s*\d+)?|\d+)\s+(" + RC_STRING + r")\s*$")
DIALOG = re.compile(r"^\s*(\w+)\s+DIALOG(?:EX)?\b")
CONTROL = re.compile(r"^\s*CONTROL\s+(?:" + RC_STRING + r"|\w+)\s*,\s*([-\w]+)\s*,")
BRANCH = re.compile(r"^\s*#\s*(ifdef|ifndef|if|else|endif)\b\s*(\w*)")
LANGUAGE = re.compile(r"^\s*LANGUAGE\s+\w+\s*,\s*\w+", re.M)


def defines(root):
    values = {}
    for name, value in DEFINE.findall((root / "res/resource_ids.h").read_text(encoding="utf-8")):
        values[name] = value.strip()
    return values


def number(token, values):
    """A resource number as written: a literal, a name, or a name plus a literal."""
    token = token.strip()
    if "+" in token:
        left, right = token.split("+", 1)
        return number(left, values) + number(right, values)
    if re.fullmatch(r"-?\d+|0x[0-9a-fA-F]+", token):
        return int(token, 0)
    if token in values:
        return number(values[token], values)
    return token  # a system name (IDOK): compared as written


def unquote(text):
    return text[1:-1].replace('""', '"')


def read_script(path, values):
    """Strings {id: text} and dialogs {(id, branch): [control ids]} of a script."""
    strings, dialogs, problems = {}, {}, []
    branch, section, dialog = [], None, None
    for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.strip().startswith("//"):
            continue
        if m := BRANCH.match(line):
            kind, name = m.groups()
            if kind in ("ifdef", "ifndef", "if"):
                branch.append(f"{kind} {name}")
            elif kind == "else" and branch:
                branch[-1] += " else"
            elif kind == "endif" and branch:
                branch.pop()
            continue
        word = line.strip().split()[0] if line.strip() else ""
        if word == "STRINGTABLE":
            section = "strings"
        elif m := DIALOG.match(line):
            section = "dialog"
            dialog = (number(m.group(1), values), "/".join(branch))
            dialogs[dialog] = []
        elif word == "END":
            section, dialog = None, None
        elif section == "strings" and (m := ENTRY.match(line)):
            key = number(m.group(1), values)
            if key in strings:
                problems.append(f"{path.name}:{n}: string {key} twice")
            strings[key] = unquote(m.group(2))
        elif section == "dialog" and (m := CONTROL.match(line)):
            dialogs[dialog].append(number(m.group(1), values))
    return strings, dialogs, problems


def check_languages(root):
    problems = []
    values = defines(root)
    lang = root / "res/lang"
    scripts = sorted(lang.glob("*-*.rc"))
    if not (lang / MASTER).is_file():
        return [f"res/lang/{MASTER}: missing, and it is the master list"]
    listed = set(re.findall(r'#\s*include\s+"([^"/]+)"',
                            (lang / "languages.rc").read_text(encoding="utf-8")))
    master, master_dialogs, found = read_script(lang / MASTER, values)
    problems += found
    first, last = number("IDS_TEXT_FIRST", values), number("IDS_TEXT_LAST", values)
    for path in scripts:
        name = path.name
        if name not in listed:
            problems.append(f"res/lang/{name}: not included by res/lang/languages.rc")
        if not LANGUAGE.search(path.read_text(encoding="utf-8")):
            problems.append(f"res/lang/{name}: no LANGUAGE statement")
        strings, dialogs, found = read_script(path, values)
        problems += found
        for key in sorted(master, key=str):
            if key not in strings:
                problems.append(f"res/lang/{name}: string {key} missing")
                continue
            text = strings[key]
            if not text.strip():
                problems.append(f"res/lang/{name}: string {key} empty")
            want, got = PLACEHOLDER.findall(master[key]), PLACEHOLDER.findall(text)
            if want != got:
                problems.append(f"res/lang/{name}: string {key} has placeholders {got}, "
                                f"English {want}")
            if isinstance(key, int) and first <= key <= last and \
                    len(text) + FILLING * len(got) >= TEXT_CAPACITY:
                problems.append(f"res/lang/{name}: string {key} too long for the buffer")
            elif isinstance(key, int) and not first <= key <= last and len(text) >= NOTICE_CAPACITY:
                problems.append(f"res/lang/{name}: string {key} too long for the notice's buffer")
        for key in sorted(set(strings) - set(master), key=str):
            problems.append(f"res/lang/{name}: string {key} that English does not have")
        for key, controls in master_dialogs.items():
            if key not in dialogs:
                problems.append(f"res/lang/{name}: dialog {key[0]} ({key[1] or 'both builds'}) missing")
            elif dialogs[key] != controls:
                problems.append(f"res/lang/{name}: dialog {key[0]} has controls {dialogs[key]}, "
                                f"English {controls}")
        for key in sorted(set(dialogs) - set(master_dialogs), key=str):
            problems.append(f"res/lang/{name}: dialog {key[0]} that English does not have")
    for name in sorted(listed - {p.name for p in scripts}):
        problems.append(f"res/lang/languages.rc: includes {name}, which is not there")
    return problems


def strip_comments(source):
    """The code with its comments blanked, strings and line numbers kept."""
    out, i, n = [], 0, len(source)
    while i < n:
        if source.startswith("//", i):
            j = source.find("\n", i)
            i = n if j < 0 else j
        elif source.startswith("/*", i):
            j = source.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * source.count("\n", i, j))
            i = j
        elif source[i] in "\"'":
            quote, j = source[i], i + 1
            while j < n and source[j] != quote:
                j += 2 if source[j] == "\\" else 1
            out.append(source[i:j + 1])
            i = j + 1
        else:
            out.append(source[i])
            i += 1
    return "".join(out)


WIDE = re.compile(r'\bL"((?:[^"\\\n]|\\.)*)"')


def check_code(root):
    problems = []
    for folder in CODE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            code = strip_comments(path.read_text(encoding="utf-8"))
            for m in WIDE.finditer(code):
                literal = m.group(1)
                if literal and (relative, literal) not in ALLOWED:
                    line = code.count("\n", 0, m.start()) + 1
                    problems.append(f'{relative}:{line}: text L"{literal}" in the code; '
                                    "load it from the resources by number")
    return problems


def check(root):
    return check_languages(root) + check_code(root)


MINI_IDS = """#define IDS_TEXT_FIRST 400
#define IDS_HELLO 400 // a comment
#define IDS_NAMED 401
#define IDS_KEY_NAME_FIRST 410
#define IDS_TEXT_LAST 499
#define IDD_BOX 103
#define IDS_NOTICE 300
"""
MINI_EN = """LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
STRINGTABLE
BEGIN
    IDS_HELLO "Hello"
    IDS_NAMED "Hotkey %s (%u s)"
    IDS_KEY_NAME_FIRST + 1 "Backspace"
    IDS_NOTICE "Keys do not reach %s"
END
#ifdef PLAIN
IDD_BOX DIALOG 0, 0, 10, 10
BEGIN
    CONTROL "OK", IDOK, "BUTTON", 0, 1, 1, 1, 1
END
#else
IDD_BOX DIALOG 0, 0, 10, 10
BEGIN
    CONTROL "OK", IDOK, "BUTTON", 0, 1, 1, 1, 1
    CONTROL "x", -1, "STATIC", 0, 1, 1, 1, 1
END
#endif
"""
MINI_DE = MINI_EN.replace("LANG_ENGLISH, SUBLANG_ENGLISH_US", "LANG_GERMAN, SUBLANG_GERMAN") \
    .replace('"Hello"', '"Hallo"').replace('"Hotkey %s (%u s)"', '"Taste %s (%u s)"') \
    .replace('"Backspace"', '"Rücktaste"') \
    .replace('"Keys do not reach %s"', '"Tasten erreichen %s nicht"')
MINI_CODE = 'const wchar_t *CLASS = L"OrvixNoticeClass"; // L"in a comment"\n'


def self_test():
    """Each fault once in a small tree, and a clean tree clean."""
    cases = [
        ("clean", {}, None),
        ("a missing German string", {"res/lang/de-DE.rc": MINI_DE.replace('    IDS_HELLO "Hallo"\n', "")},
         "string 400 missing"),
        ("a missing German key name",
         {"res/lang/de-DE.rc": MINI_DE.replace('    IDS_KEY_NAME_FIRST + 1 "Rücktaste"\n', "")},
         "string 411 missing"),
        ("a wrong placeholder", {"res/lang/de-DE.rc": MINI_DE.replace("Taste %s (%u s)", "Taste %u (%s s)")},
         "placeholders"),
        ("a lost placeholder", {"res/lang/de-DE.rc": MINI_DE.replace("Taste %s (%u s)", "Taste (%u s)")},
         "placeholders"),
        ("a string English lacks",
         {"res/lang/de-DE.rc": MINI_DE.replace("END", '    420 "Extra"\nEND', 1)}, "does not have"),
        ("a missing dialog of one build",
         {"res/lang/de-DE.rc": MINI_DE.split("#else")[0] + "#endif\n"}, "dialog 103 (ifdef PLAIN else) missing"),
        ("a dialog without a control",
         {"res/lang/de-DE.rc": MINI_DE.replace('    CONTROL "x", -1, "STATIC", 0, 1, 1, 1, 1\n', "")},
         "has controls"),
        ("a script left out", {"res/lang/languages.rc": '#include "en-US.rc"\n'}, "not included"),
        ("no LANGUAGE", {"res/lang/de-DE.rc": MINI_DE.replace("LANGUAGE LANG_GERMAN, SUBLANG_GERMAN", "")},
         "no LANGUAGE"),
        ("a text too long", {"res/lang/de-DE.rc": MINI_DE.replace('"Hallo"', '"' + "x" * 130 + '"')},
         "too long"),
        ("a notice too long", {"res/lang/de-DE.rc": MINI_DE.replace("Tasten erreichen %s nicht", "x" * 256 + " %s")},
         "string 300 too long"),
        ("a literal left in code", {"app/menu.cpp": 'AppendMenuW(menu, 0, 1, L"Settings...");\n'},
         'L"Settings..."'),
        ("an allowed name in another file", {"input/other.h": 'auto c = L"OrvixNoticeClass";\n'},
         "input/other.h:1"),
    ]
    failed = 0
    for name, changes, expected in cases:
        with tempfile.TemporaryDirectory() as temp:
            root = Path(temp)
            files = {"res/resource_ids.h": MINI_IDS, "res/lang/en-US.rc": MINI_EN,
                     "res/lang/de-DE.rc": MINI_DE,
                     "res/lang/languages.rc": '#include "en-US.rc"\n#include "de-DE.rc"\n',
                     "app/key_notice.h": MINI_CODE, "keys/empty.cpp": 'auto e = L"";\n'}
            files.update(changes)
            for relative, text in files.items():
                (root / relative).parent.mkdir(parents=True, exist_ok=True)
                (root / relative).write_text(text, encoding="utf-8")
            for folder in CODE_FOLDERS:
                (root / folder).mkdir(exist_ok=True)
            problems = check(root)
            ok = not problems if expected is None else any(expected in p for p in problems)
            if not ok:
                failed += 1
                print(f"FAIL {name}: {problems}")
    print(f"{len(cases) - failed} of {len(cases)} cases as expected")
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]
    problems = check(root)
    for problem in problems:
        print(problem)
    if not problems:
        print("every text in the resources, whole in every language")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
