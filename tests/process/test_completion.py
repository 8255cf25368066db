"""Bash completion (scripts/completion/quorvel.bash): every option of
--help offered, file names after the options that write a file, nothing
for a number; and cmake --install puts it where bash-completion looks."""
import os
import pathlib
import shutil
import subprocess

import pytest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "completion" / "quorvel.bash"


def complete(words, cwd, program):
    """COMPREPLY for the command line `words`, the last one being
    completed, with the program at `program`."""
    line = " ".join("'%s'" % w for w in [program, *words])
    script = ('source "%s"; COMP_WORDS=(%s); COMP_CWORD=%d; _quorvel; '
              'printf "%%s\\n" "${COMPREPLY[@]}"' % (SCRIPT, line, len(words)))
    r = subprocess.run(["bash", "-c", script], capture_output=True, text=True, cwd=cwd)
    assert r.returncode == 0, r.stderr
    return [w for w in r.stdout.splitlines() if w]


def help_options(quorvel_bin):
    out = subprocess.run([quorvel_bin, "--help"], capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        if line.startswith("  -") and not line.startswith("  --"):
            short, long_ = line.split()[:2]
            found += [short.rstrip(","), long_.split("=")[0] + ("=" if "=" in long_ else "")]
        elif line.startswith("      --"):
            word = line.split()[0]
            found.append(word.split("=")[0] + ("=" if "=" in word else ""))
    return found


def test_every_option_of_help_is_offered(quorvel_bin, tmp_path):
    offered = complete(["-"], tmp_path, quorvel_bin)
    expected = help_options(quorvel_bin)
    assert {"--threads=", "--quiet", "-q", "-t", "-v", "--list=", "--checkpoint-every=", "--"} \
        <= set(expected)
    assert sorted(offered) == sorted(expected)


@pytest.mark.parametrize("words, expected", [
    (["--th"], ["--threads="]),
    (["1e20", "--checkpoint"], ["--checkpoint=", "--checkpoint-every="]),
    (["--list=ru"], ["--list=run.tsv"]),
    (["--json", "ru"], ["run.tsv"]),
    (["--threads", ""], []),
    (["-t", ""], []),
    (["1e"], []),
])
def test_completions(quorvel_bin, tmp_path, words, expected):
    (tmp_path / "run.tsv").write_text("")
    assert sorted(complete(words, tmp_path, quorvel_bin)) == sorted(expected)


def test_options_without_the_program(tmp_path):
    # The list that stands in when the program cannot be run.
    offered = complete(["--c"], tmp_path, str(tmp_path / "no-such-quorvel"))
    assert sorted(offered) == ["--checkpoint-every=", "--checkpoint="]


def test_installed_where_bash_completion_looks(quorvel_bin, tmp_path):
    build = os.environ.get("QUORVEL_BUILD_DIR")
    if not build or not shutil.which("cmake"):
        pytest.skip("QUORVEL_BUILD_DIR (the build tree) not set")
    r = subprocess.run(["cmake", "--install", build, "--prefix", str(tmp_path)],
                       capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    installed = tmp_path / "share" / "bash-completion" / "completions" / "quorvel"
    assert installed.read_text() == SCRIPT.read_text()
    assert (tmp_path / "share" / "doc" / "quorvel" / "LICENSE").exists()
