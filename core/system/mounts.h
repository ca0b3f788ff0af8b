// SPDX-License-Identifier: GPL-3.0-or-later
// The drive list: the mounted file systems that hold files, each shown by its mount point.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorbix {

// Whether a file system of `type` (as /proc/self/mounts names it) mounted at `point` holds
// files the user may rename. The type decides: disks, cards, network shares and FUSE file
// systems are drives wherever they are mounted (/media/USER/LABEL, /run/media/USER/LABEL,
// /mnt/x); pseudo file systems (proc, sysfs, cgroup, ...) never are. Memory file systems are
// the one case the place decides: a tmpfs under /dev, /proc, /sys or /run is the system's
// own run-time state (/dev/shm, /run/lock, /run/user/UID), while /tmp or a tmpfs mounted by
// the user holds the user's files.
bool holdsFiles(std::string_view type, std::string_view point);

// The mount points of the drives in `mounts`, the text of /proc/self/mounts: sorted, each
// once, and always holding "/".
std::vector<std::string> parseMounts(std::string_view mounts);

// The drives of this system, from /proc/self/mounts.
std::vector<std::string> listMounts();

// The mount point among `mounts` that holds `path` (the longest prefix).
std::string mountOf(const std::vector<std::string>& mounts, std::string_view path);

// Undoes the octal escapes of /proc/self/mounts ("\040" for a blank, "\011" for a tab,
// "\012" for a line break, "\134" for a backslash).
std::string unescapeMount(std::string_view field);

// The file-system type of the mount whose device numbers are `major`:`minor` in `mountinfo`,
// the text of /proc/self/mountinfo: "ext4", "vfat", "fuseblk", or a FUSE type with its subtype
// such as "fuse.fusefat". Every mount of one device shares its type; empty where no line
// names the device.
std::string mountTypeOf(std::string_view mountinfo, unsigned major, unsigned minor);

// The type of the file system whose device is `dev` (a stat's st_dev), from
// /proc/self/mountinfo; empty where it cannot be told.
std::string mountTypeOfDevice(unsigned long long dev);

// Whether a file system of `type` (as mountTypeOf gives it) keeps names in UTF-16 as FAT,
// exFAT and NTFS do, and so counts a name's length in UTF-16 units: the kernel's vfat,
// msdos, exfat, ntfs and ntfs3, and FUSE drivers of them. "fuseblk" is a FUSE file system on
// a block device: ntfs-3g, lowntfs-3g and exfat-fuse mount so.
bool storesUtf16Names(std::string_view type);

}  // namespace quorbix
