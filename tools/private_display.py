"""What the picture-making scripts share: running on a private Xvfb with a Wine
prefix of their own, as the end-to-end tests do, and the tests' harness there."""

import contextlib
import os
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent
DESKTOP = "#3a3f44"


def enter(script, build, *args):
    """Starts script again under tools/with-xvfb.sh with build and args, unless it
    runs there already; there, answers the harness with the desktop painted and
    the display held."""
    if "ORVIX_WINEPREFIX" not in os.environ:
        runner = str(HERE / "with-xvfb.sh")
        os.execv(runner, [runner, str(build), sys.executable, str(script), str(build),
                          *map(str, args)])
    os.environ["ORVIX_BUILD_DIR"] = str(build)
    sys.path.insert(0, str(SOURCE / "tests" / "e2e"))
    import harness

    subprocess.run(["xsetroot", "-solid", DESKTOP], check=True)
    harness.hold_display()
    return harness


@contextlib.contextmanager
def session(harness):
    """A probe and a scratch folder, as (probe, folder, on_end); each program
    handed to on_end is ended on the way out, the last first."""
    work = tempfile.TemporaryDirectory(prefix="orvix-shot-")
    probe = harness.Probe(work.name)
    ended = []
    try:
        yield probe, work.name, ended.append
    finally:
        for end in reversed(ended):
            end()
        probe.close()
        work.cleanup()
