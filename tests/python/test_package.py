"""The package around the functions: its version, typed signatures that
help() and inspect.signature show and that the shipped stubs declare, the
message for an extension built for another interpreter, and floats read as
float() reads them."""
import ast
import inspect
import math
import os
import pathlib
import pydoc
import shutil
import subprocess
import sys
import sysconfig

import pytest

import quorvel

PACKAGE = pathlib.Path(quorvel.__file__).parent
BIN = os.environ.get("QUORVEL_BIN")


def stub_functions():
    tree = ast.parse((PACKAGE / "_quorvel.pyi").read_text())
    return {node.name: node for node in tree.body if isinstance(node, ast.FunctionDef)}


def test_stubs_and_marker_ship_with_the_package():
    assert (PACKAGE / "py.typed").exists()
    stubs = stub_functions()
    exported = {name for name in quorvel.__all__ if callable(getattr(quorvel, name, None))
                and not isinstance(getattr(quorvel, name), type) and name != "plot"}
    assert set(stubs) == exported


@pytest.mark.parametrize("name", sorted(stub_functions()))
def test_signature_agrees_with_the_stub(name):
    stub = stub_functions()[name]
    sig = inspect.signature(getattr(quorvel, name))
    args = stub.args
    positional = [a.arg for a in args.args]
    keyword = [a.arg for a in args.kwonlyargs]
    assert [p.name for p in sig.parameters.values()] == positional + keyword
    kinds = {p.name: p.kind for p in sig.parameters.values()}
    assert all(kinds[k] is inspect.Parameter.KEYWORD_ONLY for k in keyword)
    defaults = dict(zip(positional[len(positional) - len(args.defaults):], args.defaults))
    defaults.update({a.arg: d for a, d in zip(args.kwonlyargs, args.kw_defaults) if d is not None})
    for p in sig.parameters.values():
        if p.name in defaults:
            assert p.default == ast.literal_eval(defaults[p.name]), p.name
        else:
            assert p.default is inspect.Parameter.empty, p.name
    # help() shows the typed signature, never pybind11's handles.
    text = pydoc.render_doc(getattr(quorvel, name), renderer=pydoc.plaintext)
    assert "handle" not in text and "->" in text


def test_typed_signature_in_help():
    text = pydoc.render_doc(quorvel.bpsw, renderer=pydoc.plaintext)
    assert "bpsw(n: int, strong: bool = False) -> bool" in text
    assert str(inspect.signature(quorvel.survey)) == \
        "(lb=None, ub=None, threads=1, list=False, *, tests=None, candidates=None, progress=None)"


@pytest.mark.skipif(not BIN, reason="QUORVEL_BIN (the program) not set")
def test_version_is_the_programs():
    first = subprocess.run([BIN, "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    assert first == "quorvel " + quorvel.__version__


def test_extension_for_another_interpreter_is_named(tmp_path):
    copy = tmp_path / "quorvel"
    shutil.copytree(PACKAGE, copy, ignore=shutil.ignore_patterns("__pycache__", "_quorvel*.so"))
    (copy / "_quorvel.cpython-399-x86_64-linux-gnu.so").write_bytes(b"")
    here = "_quorvel" + sysconfig.get_config_var("EXT_SUFFIX")
    r = subprocess.run([sys.executable, "-c", "import quorvel"], capture_output=True, text=True,
                       env={**os.environ, "PYTHONPATH": str(tmp_path)}, cwd=tmp_path)
    assert r.returncode == 1
    last = r.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: quorvel's extension in %s is built for another Python "
                           "(_quorvel.cpython-399-x86_64-linux-gnu.so)" % copy)
    assert here in last and "-DPython_EXECUTABLE=" + sys.executable in last
    assert "No module named" not in r.stderr
    (copy / "_quorvel.cpython-399-x86_64-linux-gnu.so").unlink()
    r = subprocess.run([sys.executable, "-c", "import quorvel"], capture_output=True, text=True,
                       env={**os.environ, "PYTHONPATH": str(tmp_path)}, cwd=tmp_path)
    assert "is missing; this is Python" in r.stderr


@pytest.mark.parametrize("f", [quorvel.li, quorvel.riemann_r, quorvel.zeta])
def test_large_ints_convert_as_floats_do(f):
    assert f(10**300) == f(1e300) and f(2**64) == f(float(2**64))
    with pytest.raises(OverflowError, match="int too large to convert to float"):
        f(10**400)
    with pytest.raises(TypeError):
        f("7")
    assert math.isinf(quorvel.li(float("inf")))
