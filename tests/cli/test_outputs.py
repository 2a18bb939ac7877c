"""How -o and --plot replace a file: nothing left by an interrupted run, a link's target written,
the mode kept, read-only files only with --force, hard links noted, names up to the system's
limits, the first failed write ending the run, two outputs of a run on one file refused
(python3 test_outputs.py VELDRA)."""
import os
import resource
import signal
import stat
import subprocess
import time
import unittest

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import VELDRA, run_bytes, SLOW, InTempDir, DRIVER_160, shots

# Seconds: /dev/full must stop a run of 40 000 shots on one thread (12 s of work) at once.
FAIL_FAST = 5.0
# Seconds a run goes on before it is interrupted; the 40 000 shots on one thread take longer.
INTERRUPT_AFTER = 2.0
MANY = 40000


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def veldra(*args, umask=None, **kwargs):
    def child():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # SIGQUIT dumps no core here
        if umask is not None:
            os.umask(umask)
    return subprocess.Popen([VELDRA, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=child, **kwargs)


class Replacing(InTempDir):
    def test_a_fatal_signal_leaves_only_the_old_file(self):
        # Each signal on its own run in its own folder, all at once.
        runs = []
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT):
            folder = self.path(sig.name)
            os.mkdir(folder)
            with open(os.path.join(folder, "out.csv"), "w") as f:
                f.write("old\n")
            self.write(os.path.join(sig.name, "shots.csv"), shots(MANY))
            runs.append((sig, folder, veldra("batch", "shots.csv", "-o", "out.csv", "--jobs", "1", cwd=folder)))
        time.sleep(INTERRUPT_AFTER)
        for sig, folder, process in runs:
            process.send_signal(sig)
        for sig, folder, process in runs:
            with self.subTest(sig.name):
                _, err = process.communicate(timeout=SLOW)
                self.assertEqual(process.returncode, -sig, f"ended by the signal, not done: {err!r}")
                self.assertEqual(sorted(os.listdir(folder)), ["out.csv", "shots.csv"])
                with open(os.path.join(folder, "out.csv")) as f:
                    self.assertEqual(f.read(), "old\n")

    def test_a_link_keeps_and_its_target_is_written_in_its_mode(self):
        path = self.write("shots.csv", shots(3))
        os.mkdir(self.path("sub"))
        target = self.write("sub/target.csv", "old\n")
        os.chmod(target, 0o640)
        os.symlink("sub/target.csv", self.path("link.csv"))       # relative to the link's folder
        os.symlink("sub/absent.csv", self.path("dangling.csv"))   # writing it makes the target
        cases = [("link.csv", target, 0o640), ("dangling.csv", self.path("sub/absent.csv"), 0o640)]
        for name, written, want in cases:
            with self.subTest(name):
                process = veldra("batch", path, "-o", self.path(name), umask=0o027)
                _, err = process.communicate(timeout=SLOW)
                self.assertEqual(process.returncode, 0, err)
                self.assertTrue(os.path.islink(self.path(name)), "the link itself was replaced")
                with open(written) as f:
                    self.assertTrue(f.readline().startswith("line,label,"))
                self.assertEqual(mode(written), want, oct(mode(written)))
        self.assertEqual(sorted(os.listdir(self.path("sub"))), ["absent.csv", "target.csv"])

    def test_the_replaced_files_mode_and_owner_stay_and_a_new_file_takes_the_umask(self):
        path = self.write("shots.csv", shots(3))
        for before, umask, want in ((0o600, 0o022, 0o600), (0o664, 0o077, 0o664), (None, 0o022, 0o644),
                                    (None, 0o077, 0o600)):
            with self.subTest(before=oct(before or 0), umask=oct(umask)):
                out = self.path("out.csv")
                if before is not None:
                    self.write("out.csv", "old\n")
                    os.chmod(out, before)
                    if os.geteuid() == 0:
                        os.chown(out, 12345, 23456)
                elif os.path.exists(out):
                    os.remove(out)
                process = veldra("batch", path, "-o", out, umask=umask)
                _, err = process.communicate(timeout=SLOW)
                self.assertEqual(process.returncode, 0, err)
                self.assertEqual(mode(out), want, oct(mode(out)))
                if before is not None and os.geteuid() == 0:
                    self.assertEqual((os.stat(out).st_uid, os.stat(out).st_gid), (12345, 23456))

    def test_names_up_to_the_systems_limits_are_written(self):
        path = self.write("shots.csv", shots(3))
        name_max = os.pathconf(self.dir, "PC_NAME_MAX")
        path_max = os.pathconf(self.dir, "PC_PATH_MAX")
        # The deepest path: folders of 200 bytes down to PATH_MAX - 1 bytes in all.
        deep = self.dir
        while len(deep) + 1 + 200 + 1 + 10 < path_max - 1:
            deep = os.path.join(deep, "d" * 200)
        os.makedirs(deep)
        longest = os.path.join(deep, "p" * (path_max - 1 - len(deep) - 1 - 4) + ".csv")
        self.assertEqual(len(longest.encode()), path_max - 1)
        cases = [("batch", path, "-o", self.path("n" * (name_max - 4) + ".csv")),
                 ("fit", path, "--smoothness", "1", "-o", self.path("t" * (name_max - 4) + ".csv")),
                 ("shot", *DRIVER_160, "--plot", self.path("s" * (name_max - 4) + ".svg")),
                 ("batch", path, "-o", longest)]
        for args in cases:
            out = args[-1]
            with self.subTest(args[0], name=len(os.path.basename(out)), path=len(out)):
                result = run_bytes(*args, check=False)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertGreater(os.path.getsize(out), 0)
        # The outputs and nothing beside them.
        written = sorted(os.path.basename(args[-1]) for args in cases[:3])
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(written + ["shots.csv", "d" * 200]))
        self.assertEqual(os.listdir(deep), [os.path.basename(longest)])

    def test_a_read_only_file_is_replaced_only_with_force(self):
        path = self.write("shots.csv", shots(3))
        cases = [("batch", path, "-o"), ("fit", path, "--smoothness", "1", "-o"), ("shot", *DRIVER_160, "--plot"),
                 ("compare", path, "--plot"), ("fit", path, "-o", self.path("t.csv"), "--smoothness", "1", "--plot")]
        for args in cases:
            out = self.path("out.svg" if args[-1] == "--plot" else "out.csv")
            with self.subTest(" ".join(a for a in args if a != path)):
                self.write(os.path.basename(out), "old\n")
                os.chmod(out, 0o444)
                refused = run_bytes(*args, out, check=False)
                self.assertEqual(refused.returncode, 1, refused.stderr)
                self.assertIn(f"{out} is read-only; use --force to replace it".encode(), refused.stderr)
                self.assertEqual(refused.stdout, b"", "refused before anything is computed")
                with open(out) as f:
                    self.assertEqual(f.read(), "old\n")
                forced = run_bytes(*args, out, "--force", check=False)
                self.assertEqual(forced.returncode, 0, forced.stderr)
                with open(out) as f:
                    self.assertNotEqual(f.read(), "old\n")
                self.assertEqual(mode(out), 0o444, oct(mode(out)))
                os.remove(out)

    def test_other_hard_links_are_noted_and_keep_the_old_content(self):
        path = self.write("shots.csv", shots(3))
        out = self.write("out.csv", "old\n")
        os.link(out, self.path("other.csv"))
        result = run_bytes("batch", path, "-o", out)
        self.assertIn(f"note: {out} had 1 other hard link; it keeps the old content".encode(), result.stderr)
        with open(self.path("other.csv")) as f:
            self.assertEqual(f.read(), "old\n")
        with open(out) as f:
            self.assertTrue(f.readline().startswith("line,label,"))
        # A file of its own gets no note.
        self.assertNotIn(b"note:", run_bytes("batch", path, "-o", out).stderr)

    def test_the_first_failed_write_ends_the_run(self):
        path = self.write("shots.csv", shots(MANY))
        for name, args, where in (("-o /dev/full", ("-o", "/dev/full"), None),
                                  ("standard output", (), "/dev/full")):
            with self.subTest(name):
                stdout = open(where, "wb") if where else subprocess.DEVNULL
                start = time.monotonic()
                result = subprocess.run([VELDRA, "batch", path, "--jobs", "1", *args], stdout=stdout,
                                        stderr=subprocess.PIPE, timeout=SLOW)
                elapsed = time.monotonic() - start
                if where:
                    stdout.close()
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(b"No space left on device", result.stderr)
                self.assertEqual(result.stderr.count(b"No space left"), 1, result.stderr)
                self.assertLess(elapsed, FAIL_FAST, f"took {elapsed:.2f} s to stop")

    def test_two_outputs_of_a_run_on_one_file_are_refused(self):
        path = self.write("shots.csv", shots(3))
        os.mkdir(self.path("sub"))
        self.write("there.svg", "old\n")
        os.symlink("there.svg", self.path("link.svg"))
        cases = [("x.svg", "x.svg"),                     # neither there yet
                 ("sub/../x.svg", "x.svg"),              # by its resolved path
                 ("link.svg", "there.svg"),              # a link and its target
                 ("there.svg", "./there.svg")]
        for table, plot in cases:
            with self.subTest(table=table, plot=plot):
                before = sorted(os.listdir(self.dir))
                result = run_bytes("fit", path, "-o", table, "--plot", plot, check=False, cwd=self.dir)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(f"-o {table} and --plot {plot} name the same file".encode(), result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(sorted(os.listdir(self.dir)), before)
                with open(self.path("there.svg")) as f:
                    self.assertEqual(f.read(), "old\n")


if __name__ == "__main__":
    unittest.main()
