#!/usr/bin/python3
"""check-doc-examples.py - compiles the C++ examples of the documentation
against the library, and runs its marked shell examples, so that no page
shows a call that no longer exists or output the program no longer gives.

C++: every ```cpp or ```c++ block of a page that carries the line
"<!-- examples: checked by scripts/check-doc-examples.py -->" is compiled,
all of them in one translation unit, each in a namespace of its own, and
linked with the library and the driver's objects (never run: some show a
fatal call).  Inside a block, #include lines go to the top, `using
namespace` lines and function definitions that start at the line's first
column stay at namespace scope (`main` is renamed), and everything else
becomes the body of a function.  The names that examples take as given (a
FILE* fp, a buffer buf, a text szRecord, ...) are declared once before
them.  A block right after the line "<!-- example: declaration -->" shows a
declaration and is left out.  #line directives make the compiler's
messages name the page and its line.

Shell: a fenced block right after the line "<!-- example: run -->" is a
session: each line beginning with "$ " is run by bash in a scratch
directory, with the program's directory first on PATH, and the lines that
follow it up to the next "$ " line (if any) must be its standard output,
the times shown (T=1.355 sec) and carriage returns aside.  With
"<!-- example: run N -->" only the first N commands run (the others take
long).  Only cheap sessions are marked.

  scripts/check-doc-examples.py --root . --cxx g++ --work build/doc_examples \\
      --bin build --link <the driver's objects> build/libquorvel.a

(ctest runs it as docs_code_examples with the build's own options.)

Exit status 0 when every example compiles and every session gives its
output; 1 after a report of the first failures.
"""
import argparse
import os
import re
import subprocess
import sys

MARK_PAGE = "<!-- examples: checked by scripts/check-doc-examples.py -->"
MARK_DECLARATION = "<!-- example: declaration -->"
MARK_RUN = re.compile(r"^<!-- example: run( \d+)? -->$")

PRELUDE = r"""
#include <quorvel.h>
#include "driver/driver.h"
#include "expr/budget_api.h"
#include "expr/eval_api.h"

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// What the examples take as given.
namespace doc_given {
FILE* fp = nullptr;
FILE* fpOut = nullptr;
char szRecordText[] = "";
char* szRecord = szRecordText;
const char* szText = "1";
std::vector<char> buf(GAP_BUFFER_SIZE);
long double x = 1;
mpz_t z;
uint64_t ullMaxBits = 1, ullTotalBits = 1;
void handle_record(const char*) {}
void handle_record(int, const char*) {}
}  // namespace doc_given
"""

FUNCTION = re.compile(r"^(?!(if|for|while|switch|return|else|do)\b)[A-Za-z_][\w:<>,*& ]*\b\w+\s*\([^;]*\)\s*(const\s*)?\{")


def pages(root):
    names = ["README.md"] + sorted("docs/" + n for n in os.listdir(os.path.join(root, "docs"))
                                   if n.endswith(".md"))
    for name in names:
        with open(os.path.join(root, name), encoding="utf-8") as f:
            lines = f.read().split("\n")
        if MARK_PAGE in lines:
            yield name, lines


def blocks(lines):
    """(language, first line number of the code, its lines, the line before)."""
    i = 0
    while i < len(lines):
        m = re.match(r"^\s*```(\S*)\s*$", lines[i])
        if m:
            j = i + 1
            while j < len(lines) and not re.match(r"^\s*```\s*$", lines[j]):
                j += 1
            before = lines[i - 1].strip() if i else ""
            yield m.group(1), i + 2, lines[i + 1:j], before
            i = j
        i += 1


def split_block(code):
    """The block's #include lines, its namespace-scope lines and its body,
    each a list of (offset, text)."""
    includes, scope, body = [], [], []
    k = 0
    while k < len(code):
        line = code[k]
        if line.startswith("#include"):
            includes.append((k, line))
        elif line.startswith("using namespace"):
            scope.append((k, line))
        elif FUNCTION.match(line):
            depth = line.count("{") - line.count("}")
            scope.append((k, re.sub(r"\bmain\b", "main_example", line)))
            while depth > 0 and k + 1 < len(code):
                k += 1
                depth += code[k].count("{") - code[k].count("}")
                scope.append((k, code[k]))
        else:
            body.append((k, line))
        k += 1
    return includes, scope, body


def cpp_source(root):
    includes, parts, count = [], [], 0
    for name, lines in pages(root):
        for lang, first, code, before in blocks(lines):
            if lang not in ("cpp", "c++") or before == MARK_DECLARATION:
                continue
            count += 1
            inc, scope, body = split_block(code)
            for k, line in inc:
                includes.append('#line %d "%s"\n%s' % (first + k, name, line))
            text = ["namespace doc_example_%d {" % count, "using namespace doc_given;"]
            for k, line in scope:
                text.append('#line %d "%s"\n%s' % (first + k, name, line))
            text.append("void vBody() {")
            for k, line in body:
                text.append('#line %d "%s"\n%s' % (first + k, name, line))
            text.append("}\n}  // namespace doc_example_%d" % count)
            parts.append("\n".join(text))
    source = PRELUDE + "\n".join(includes) + "\n\n" + "\n\n".join(parts) + "\n\nint main() { return 0; }\n"
    return source, count


def check_cpp(args):
    os.makedirs(os.path.join(args.work, "shim", "quorvel"), exist_ok=True)
    # The installed layout's <quorvel/quorvel.h>, which README's example uses.
    with open(os.path.join(args.work, "shim", "quorvel", "quorvel.h"), "w") as f:
        f.write("#include <quorvel.h>\n")
    source, count = cpp_source(args.root)
    path = os.path.join(args.work, "doc_examples.cpp")
    with open(path, "w") as f:
        f.write(source)
    command = [args.cxx, "-std=c++17", "-pthread", "-I", os.path.join(args.root, "include"),
               "-I", args.root, "-I", os.path.join(args.work, "shim"), path,
               "-o", os.path.join(args.work, "doc_examples")]
    command[1:1] = args.flags
    command += args.link + ["-lgmp"]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        print("C++ examples: %d blocks, compiling them failed:\n%s" % (count, done.stderr[:6000]))
        return 1
    print("C++ examples: %d blocks compiled and linked" % count)
    return 0


# What differs from run to run and build to build: the times, and the
# provenance lines of a list's head (the commit, the compiler, the
# processor, the start).
PROVENANCE = re.compile(r"^# (commit|compiler|cpu|started): .*")


def mask(lines):
    return [PROVENANCE.sub(r"# \1: #", re.sub(r"T=[0-9.]+ sec", "T=# sec", line)) for line in lines]


def check_shell(args):
    failures, sessions = 0, 0
    env = dict(os.environ, PATH=args.bin + os.pathsep + os.environ.get("PATH", ""))
    env.pop("COLUMNS", None)
    scratch = os.path.join(args.work, "sessions")
    for name, lines in pages(args.root):
        for lang, first, code, before in blocks(lines):
            mark = MARK_RUN.match(before)
            if not mark:
                continue
            limit = int(mark.group(1)) if mark.group(1) else len(code)
            sessions += 1
            os.makedirs(scratch, exist_ok=True)
            k, run = 0, 0
            while k < len(code) and run < limit:
                if not code[k].startswith("$ "):
                    k += 1
                    continue
                run += 1
                command, expected = code[k][2:], []
                k += 1
                while k < len(code) and not code[k].startswith("$ "):
                    expected.append(code[k])
                    k += 1
                # Bytes, not text: universal newlines would make each "\r" a line.
                done = subprocess.run(["bash", "-c", command], cwd=scratch, env=env,
                                      capture_output=True, timeout=120)
                stdout = done.stdout.decode("utf-8", "replace")
                got = stdout.replace("\r", "").rstrip("\n").split("\n")
                got = [] if got == [""] else got
                if done.returncode != 0 or (expected and mask(got) != mask(expected)):
                    failures += 1
                    print("%s:%d: $ %s\n  status %d\n  expected: %r\n  got:      %r\n  stderr: %s"
                          % (name, first, command, done.returncode, expected, got,
                             done.stderr[-500:].decode("utf-8", "replace")))
    print("shell examples: %d sessions, %d commands failed" % (sessions, failures))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--cxx", default="c++")
    parser.add_argument("--work", required=True)
    parser.add_argument("--bin", required=True, help="the directory that holds quorvel")
    # --flags OPTION... -- and --link FILE... by hand: the options begin
    # with "-", and CMake hands a list of objects on as one ';'-joined word.
    argv, flags, link = sys.argv[1:], [], []
    if "--flags" in argv:
        at = argv.index("--flags")
        end = argv.index("--", at) if "--" in argv[at:] else len(argv)
        flags, argv = argv[at + 1:end], argv[:at] + argv[end + 1:]
    if "--link" in argv:
        at = argv.index("--link")
        link = [p for word in argv[at + 1:] for p in word.split(";") if p]
        argv = argv[:at]
    args = parser.parse_args(argv)
    args.flags, args.link = flags, link
    os.makedirs(args.work, exist_ok=True)
    status = check_cpp(args)
    status |= check_shell(args)
    sys.exit(status)


if __name__ == "__main__":
    main()
