# setup.py - the build step pyproject.toml leaves to code: the extension
# quorvel._quorvel is built by the project's CMake build (target _quorvel,
# for the interpreter that runs this), and the version is the CMake
# project's.  Everything setuptools writes goes under build/setuptools/,
# beside a CMake build in build/ and never into the sources.
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

# A virtual environment made by Debian's python3 -m venv has pip and
# setuptools but not wheel, whose bdist_wheel command setuptools (before
# 70.1) needs for every wheel, and with --no-build-isolation nothing
# installs it.  Then Debian's python3-wheel (pure Python) is loaded from its
# place, that package alone: nothing else of the system's dist-packages
# becomes importable.
DEBIAN_WHEEL = "/usr/lib/python3/dist-packages/wheel/__init__.py"
try:
    import wheel  # noqa: F401
except ImportError:
    if os.path.exists(DEBIAN_WHEEL):
        import importlib.util
        spec = importlib.util.spec_from_file_location(
            "wheel", DEBIAN_WHEEL, submodule_search_locations=[os.path.dirname(DEBIAN_WHEEL)])
        sys.modules["wheel"] = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(sys.modules["wheel"])
try:
    from wheel.bdist_wheel import bdist_wheel
    COMMANDS = {"bdist_wheel": bdist_wheel}
except ImportError:
    COMMANDS = {}

ROOT = Path(__file__).resolve().parent
(Path("build") / "setuptools").mkdir(parents=True, exist_ok=True)  # egg_info needs it


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(quorvel VERSION ([0-9.]+)", text).group(1)


class CMakeBuildExt(build_ext):
    """Configures a CMake build of the module alone and copies it in."""

    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        config = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython_EXECUTABLE={sys.executable}",
            "-DQUORVEL_PYTHON=ON", "-DQUORVEL_TESTS=OFF",
            "-DQUORVEL_FUZZ=OFF", "-DQUORVEL_EXAMPLES=OFF",
        ]
        try:  # pybind11 installed for this interpreter, else Debian's CMake package
            import pybind11
            config.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass
        jobs = os.environ.get("JOBS") or str(os.cpu_count() or 1)
        subprocess.run(config, check=True)
        subprocess.run(["cmake", "--build", str(build), "-j", jobs, "--target", "_quorvel"],
                       check=True)
        built = sorted((build / "python" / "quorvel").glob("_quorvel*.so"))
        if len(built) != 1:
            raise RuntimeError(f"expected one _quorvel*.so in {build}/python/quorvel, found {built}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=project_version(),
    ext_modules=[Extension("quorvel._quorvel", sources=[])],
    cmdclass={"build_ext": CMakeBuildExt, **COMMANDS},
    options={"build": {"build_base": "build/setuptools"},
             "egg_info": {"egg_base": "build/setuptools"}},
)
