"""scripts/setup.sh without root or sudo, and scripts/survey.sh and
scripts/test.sh: where the survey runs, and JOBS.  The build steps run
against a stand-in cmake and ctest on PATH that record their arguments, so
the tests take no build."""
import os
import shutil
import stat
import subprocess
import tempfile

import pytest


def fake_repo(source, root):
    """A tree with the scripts, a setup.sh that does nothing, and bin/ with
    a cmake and ctest that log their arguments; cmake --build also makes
    build/quorvel, which prints its directory and arguments."""
    (root / "scripts").mkdir()
    for name in ("survey.sh", "test.sh"):
        shutil.copy(source / "scripts" / name, root / "scripts" / name)
    (root / "scripts" / "setup.sh").write_text("#!/bin/sh\necho setup \"$@\" >> \"$LOG\"\n")
    bindir = root / "bin"
    bindir.mkdir()
    (bindir / "cmake").write_text(
        "#!/bin/sh\necho cmake \"$@\" >> \"$LOG\"\n"
        "if [ \"$1\" = --build ]; then mkdir -p build; "
        "printf '#!/bin/sh\\necho \"$PWD\" \"$@\"\\n' > build/quorvel; chmod +x build/quorvel; fi\n")
    (bindir / "ctest").write_text("#!/bin/sh\necho ctest \"$@\" >> \"$LOG\"\n")
    for f in [*(root / "scripts").iterdir(), *bindir.iterdir()]:
        f.chmod(0o755)
    return bindir


@pytest.fixture
def repo(source, tmp_path):
    root = tmp_path / "repo"
    root.mkdir()
    bindir = fake_repo(source, root)
    log = tmp_path / "log"
    env = {**os.environ, "PATH": "%s:%s" % (bindir, os.environ["PATH"]), "LOG": str(log)}
    env.pop("JOBS", None)
    return root, env, log


def test_survey_runs_in_the_callers_directory(repo, tmp_path):
    root, env, log = repo
    caller = tmp_path / "caller"
    caller.mkdir()
    r = subprocess.run([str(root / "scripts" / "survey.sh"), "--list=where.tsv", "1000"],
                       cwd=caller, env=env, capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    assert r.stdout.split() == [str(caller), "--list=where.tsv", "1000"]
    # Without JOBS, every core.
    cores = subprocess.run(["nproc"], capture_output=True, text=True).stdout.strip()
    assert "cmake --build build -j%s --target quorvel_tool" % cores in log.read_text().splitlines()
    assert not (caller / "build").exists() and (root / "build" / "quorvel").exists()


@pytest.mark.parametrize("script, expect", [
    ("survey.sh", ["cmake --build build -j3 --target quorvel_tool"]),
    ("test.sh", ["cmake --build build -j3", "ctest --output-on-failure -j3"]),
])
def test_jobs_sets_the_parallelism(repo, script, expect):
    root, env, log = repo
    r = subprocess.run([str(root / "scripts" / script)], cwd=root, env={**env, "JOBS": "3"},
                       capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    lines = log.read_text().splitlines()
    for want in expect:
        assert want in lines, lines


def test_setup_without_root_or_sudo_lists_the_packages(source):
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        pytest.skip("needs root to run the script as another user")
    # A directory nobody can read, with the script and a PATH that has a
    # shell and id but neither sudo nor cmake, g++, make.
    work = tempfile.mkdtemp()
    try:
        os.chmod(work, 0o755)
        shutil.copy(source / "scripts" / "setup.sh", work)
        bindir = os.path.join(work, "bin")
        os.mkdir(bindir)
        for tool in ("bash", "id", "env"):
            os.symlink(shutil.which(tool), os.path.join(bindir, tool))
        os.chmod(os.path.join(work, "setup.sh"), 0o755)
        r = subprocess.run([shutil.which("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups",
                            os.path.join(bindir, "bash"), os.path.join(work, "setup.sh"), "build"],
                           env={"PATH": bindir, "HOME": work}, capture_output=True, text=True,
                           cwd=work)
    finally:
        shutil.rmtree(work)
    assert r.returncode == 1
    assert r.stdout == ""
    lines = r.stderr.splitlines()
    assert lines[0] == "scripts/setup.sh: these Debian packages are missing; install them as root:"
    assert lines[1].startswith("  apt-get install cmake g++ make")
