#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A slow drive for the tests: a FUSE passthrough of one directory in which every rename and
every hard link takes 20 ms longer, as on a share over Wi-Fi, a phone through MTP or a slow
card reader. With --hold-at N the Nth of those operations also waits, before it is carried
out, until a line is written to the FIFO CONTROL/release; CONTROL/held appears when it starts
to wait, so a test can act while one rename is in progress and then let it end.

Usage: slowfs.py BACKING MOUNTPOINT [--hold-at N --control DIR]
Runs in the foreground until it is unmounted. Needs python3-fusepy (Debian) and /dev/fuse.
"""

import argparse
import errno
import os
import threading
import time

from fusepy import FUSE, FuseOSError, Operations

# What each rename or link costs on the drive the tests stand in for.
DELAY_SECONDS = 0.02


class SlowPassthrough(Operations):
    def __init__(self, root, hold_at, control):
        self.root = os.path.realpath(root)
        self.hold_at = hold_at
        self.control = control
        self.naming = 0
        self.lock = threading.Lock()

    def _full(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    # The slow part: a name is made on the drive.
    def _slow_naming(self):
        with self.lock:
            self.naming += 1
            count = self.naming
        time.sleep(DELAY_SECONDS)
        if count == self.hold_at:
            release = os.path.join(self.control, "release")
            os.mkfifo(release)
            with open(os.path.join(self.control, "held"), "w") as held:
                held.write(f"{count}\n")
            with open(release) as fifo:
                fifo.readline()

    def __call__(self, op, *args):
        try:
            return super().__call__(op, *args)
        except OSError as e:
            raise FuseOSError(e.errno or errno.EIO) from e

    def access(self, path, mode):
        if not os.access(self._full(path), mode):
            raise FuseOSError(errno.EACCES)

    def chmod(self, path, mode):
        os.chmod(self._full(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._full(path), uid, gid)

    def getattr(self, path, fh=None):
        st = os.lstat(self._full(path))
        keys = ("st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink", "st_size",
                "st_uid", "st_ino")
        return {key: getattr(st, key) for key in keys}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._full(path))

    def readlink(self, path):
        return os.readlink(self._full(path))

    def mknod(self, path, mode, dev):
        os.mknod(self._full(path), mode, dev)

    def rmdir(self, path):
        os.rmdir(self._full(path))

    def mkdir(self, path, mode):
        os.mkdir(self._full(path), mode)

    def statfs(self, path):
        st = os.statvfs(self._full(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
                "f_flag", "f_frsize", "f_namemax")
        return {key: getattr(st, key) for key in keys}

    def unlink(self, path):
        os.unlink(self._full(path))

    def symlink(self, name, target):
        os.symlink(target, self._full(name))

    def rename(self, old, new):
        self._slow_naming()
        # The kernel asks for a plain rename only; RENAME_NOREPLACE is refused before it comes
        # here, so the program makes its renames with a link and an unlink.
        os.rename(self._full(old), self._full(new))

    def link(self, target, name):
        self._slow_naming()
        os.link(self._full(name), self._full(target))

    def utimens(self, path, times=None):
        os.utime(self._full(path), times)

    def open(self, path, flags):
        return os.open(self._full(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._full(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, length, offset, fh):
        return os.pread(fh, length, offset)

    def write(self, path, buf, offset, fh):
        return os.pwrite(fh, buf, offset)

    def truncate(self, path, length, fh=None):
        with open(self._full(path), "r+") as f:
            f.truncate(length)

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)

    def fsync(self, path, fdatasync, fh):
        os.fsync(fh)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("backing")
    parser.add_argument("mountpoint")
    parser.add_argument("--hold-at", type=int, default=0)
    parser.add_argument("--control", default="")
    args = parser.parse_args()
    FUSE(SlowPassthrough(args.backing, args.hold_at, args.control), args.mountpoint,
         foreground=True, nothreads=False, attr_timeout=0, entry_timeout=0)


if __name__ == "__main__":
    main()
