#!/usr/bin/env bash
# Checks the tests themselves: plants each fault of the lists in
# tests/faults/*.faults, one at a time, in a copy of the tree, rebuilds, runs
# ctest, and reports every fault that no test caught. Runs on demand, not in
# CI: each fault costs a rebuild and a test run.
#
#   scripts/mutate.sh [--check] [pattern]
#
# pattern (an extended regular expression) picks the faults whose name
# matches. --check only verifies that every fault still applies to the tree
# (its text is found exactly once) and builds nothing.
#
# Environment: MUTATE_DIR (default build-mutate/) holds the copy and, in
# its build/, the copy's build, kept between runs; CTEST_ARGS are added to
# every ctest run (for example "-R velmor_" to run a subset); JOBS as for
# scripts/build.sh.
#
# A list is blocks separated by blank lines; lines starting with # are
# comments:
#   fault:   a short name, unique across the lists
#   file:    the file, relative to the repository
#   find:    text that occurs exactly once in the file
#   replace: what it becomes
#   sees:    what a player or user would see
# In find and replace, \n stands for a line break and \\ for a backslash.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
check_only=0
if [ "${1:-}" = "--check" ]; then
  check_only=1
  shift
fi
pattern="${1:-}"

exec python3 - "$root" "$check_only" "$pattern" <<'PY'
import filecmp, glob, os, re, shutil, subprocess, sys, time

root, check_only, pattern = sys.argv[1], sys.argv[2] == "1", sys.argv[3]

def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in "n\\":
            out.append("\n" if text[i + 1] == "n" else "\\")
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)

def read_lists():
    faults, problems = [], []
    keys = ("fault", "file", "find", "replace", "sees")
    for path in sorted(glob.glob(os.path.join(root, "tests/faults/*.faults"))):
        rel = os.path.relpath(path, root)
        block, start = {}, None
        lines = open(path, encoding="utf-8").read().split("\n") + [""]
        for number, line in enumerate(lines, 1):
            if line.startswith("#"):
                continue
            if not line.strip():
                if block:
                    missing = [k for k in keys if k not in block]
                    if missing:
                        problems.append(f"{rel}:{start}: missing {', '.join(missing)}")
                    else:
                        block["where"] = f"{rel}:{start}"
                        faults.append(block)
                block, start = {}, None
                continue
            key, sep, value = line.partition(":")
            if not sep or key not in keys:
                problems.append(f"{rel}:{number}: not a 'key: value' line of {', '.join(keys)}")
                continue
            if start is None:
                start = number
            block[key] = value[1:] if value.startswith(" ") else value
    names = {}
    for f in faults:
        if f["fault"] in names:
            problems.append(f"{f['where']}: the name '{f['fault']}' is also at {names[f['fault']]}")
        names[f["fault"]] = f["where"]
        target = os.path.join(root, f["file"])
        if not os.path.isfile(target):
            problems.append(f"{f['where']}: no file {f['file']}")
            continue
        count = open(target, encoding="utf-8").read().count(unescape(f["find"]))
        if count != 1:
            problems.append(f"{f['where']}: '{f['fault']}': the text to find occurs {count} times in {f['file']}")
        if unescape(f["find"]) == unescape(f["replace"]):
            problems.append(f"{f['where']}: '{f['fault']}': replace is the same as find")
    return faults, problems

faults, problems = read_lists()
if problems:
    print("The fault lists do not apply to this tree:", file=sys.stderr)
    for p in problems:
        print("  " + p, file=sys.stderr)
    sys.exit(1)
if pattern:
    faults = [f for f in faults if re.search(pattern, f["fault"])]
if check_only:
    print(f"{len(faults)} faults apply to the tree.")
    sys.exit(0)
if not faults:
    print("No fault matches.", file=sys.stderr)
    sys.exit(1)

# The copy lays out like the repository, its build in build/ inside it, so
# that a compiler cache shared with the repository's own build is hit.
tree = os.environ.get("MUTATE_DIR", os.path.join(root, "build-mutate"))
build = os.path.join(tree, "build")
os.makedirs(tree, exist_ok=True)

# The copy holds the tracked and new files as they are in the work tree now;
# a file whose content is unchanged keeps its time, so the build stays.
files = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                       check=True, capture_output=True).stdout.decode().split("\0")
wanted = {f for f in files if f and os.path.isfile(os.path.join(root, f))}
for f in wanted:
    source, copy = os.path.join(root, f), os.path.join(tree, f)
    if not os.path.isfile(copy) or not filecmp.cmp(source, copy, shallow=False):
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        shutil.copy2(source, copy)
for folder, subfolders, names in os.walk(tree):
    if folder == tree:
        subfolders[:] = [d for d in subfolders if not d.startswith("build")]
    for name in names:
        rel = os.path.relpath(os.path.join(folder, name), tree)
        if rel not in wanted:
            os.remove(os.path.join(folder, name))

env = dict(os.environ, BUILD_DIR=build, QT_QPA_PLATFORM="offscreen", QTWEBENGINE_DISABLE_SANDBOX="1")
ctest_args = os.environ.get("CTEST_ARGS", "").split()
jobs = os.environ.get("JOBS", str(os.cpu_count()))

def build_tree():
    launcher = ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"] if shutil.which("ccache") else []
    r = subprocess.run([os.path.join(tree, "scripts/build.sh")] + launcher, env=env, capture_output=True, text=True)
    return r.returncode == 0, r.stdout + r.stderr

def run_tests():
    # The check of the lists themselves would fail on every planted fault.
    r = subprocess.run(["ctest", "--parallel", jobs, "--timeout", "240", "--output-on-failure",
                        "-E", "^tests_faults_list_tests$"] + ctest_args,
                       cwd=build, env=env, capture_output=True, text=True)
    failed = re.findall(r"^\s*\d+ - (\S+) \(", r.stdout, re.M)
    return r.returncode == 0, failed, r.stdout

print("Building the unchanged copy and running its tests ...", flush=True)
ok, log = build_tree()
if not ok:
    print(log[-4000:])
    sys.exit("The unchanged copy does not build.")
ok, failed, log = run_tests()
if not ok:
    print(log[-4000:])
    sys.exit("The unchanged copy fails its tests: " + ", ".join(failed))

caught, missed, broken = [], [], []
for n, f in enumerate(faults, 1):
    path = os.path.join(tree, f["file"])
    original = open(path, encoding="utf-8").read()
    started = time.time()
    try:
        with open(path, "w", encoding="utf-8") as out:
            out.write(original.replace(unescape(f["find"]), unescape(f["replace"]), 1))
        ok, log = build_tree()
        if not ok:
            broken.append(f)
            verdict = "DOES NOT BUILD"
        else:
            ok, failed, log = run_tests()
            if ok:
                missed.append(f)
                verdict = "MISSED"
            else:
                caught.append((f, failed))
                verdict = "caught by " + ", ".join(failed[:4]) + (" ..." if len(failed) > 4 else "")
    finally:
        with open(path, "w", encoding="utf-8") as out:
            out.write(original)
    print(f"[{n}/{len(faults)}] {f['fault']}: {verdict} ({time.time() - started:.0f} s)", flush=True)

print()
print(f"{len(caught)} of {len(faults)} faults caught.")
for f in missed:
    print(f"MISSED  {f['fault']} ({f['where']}): {f['sees']}")
for f in broken:
    print(f"BROKEN  {f['fault']} ({f['where']}): the tree does not build with it")
# Leave the copy's build matching the unchanged tree.
build_tree()
sys.exit(1 if missed or broken else 0)
PY
