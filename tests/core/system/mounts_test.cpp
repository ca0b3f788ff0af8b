// SPDX-License-Identifier: GPL-3.0-or-later
// The drive list, built from the text of /proc/self/mounts.
#include "system/mounts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

// Checks the reading of the mount tables against fixed texts and against the running system.
// parseMounts and mountTypeOf take their text as an argument, so the table-driven tests give the
// same result on any machine; listMounts and mountTypeOfDevice read the live system, so their
// tests assert only broad properties. mountOf gets a short hand-made list of mount points, and
// storesUtf16Names gets type names of the kind mountTypeOf returns. Rows keep input and expected
// result side by side, and the tests share no state that changes.
struct MountsRow {
  const char* name;
  // Fields are separated by blanks: source, mount point, type, options and two numbers. A blank
  // inside a mount point therefore arrives as \040; the doubled backslash in the literals gives
  // the parser those four characters.
  const char* mounts;  // lines of /proc/self/mounts
  // The exact result, order included: sorted by bytes, each place once. "/" is expected in every
  // row, even where the text has no line for it.
  Lines drives;
};

// The type alone does not settle it. A tmpfs counts at /tmp or /home/ann/scratch but not at /run,
// /dev/shm or /sys/fs/cgroup, and /running counts because only whole path components match /run.
// Among FUSE types, fuse.sshfs and fuse.gvfsd-fuse are kept, the latter even below /run, while
// fuse.portal and fuse.lxcfs are dropped.
TEST(Mounts, DrivesByTypeWhereverMounted) {
  // An escape is a backslash and exactly three octal digits: in "Photos\0402024" the \040 becomes
  // a blank and 2024 stays text. "\08a" and "\esc" are no escapes and stay as written. A line with
  // too few fields, or with a mount point that does not start with "/", such as "here", is skipped
  // without stopping the lines after it.
  const MountsRow rows[] = {
      {"nothing readable: the root alone", "", {"/"}},
      {"a desktop's disks and pseudo file systems",
       "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
       "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
       "udev /dev devtmpfs rw,nosuid,relatime,size=8034528k,mode=755 0 0\n"
       "devpts /dev/pts devpts rw,nosuid,noexec,relatime,gid=5,mode=620 0 0\n"
       "tmpfs /run tmpfs rw,nosuid,nodev,noexec,relatime,size=1614240k,mode=755 0 0\n"
       "/dev/nvme0n1p2 / ext4 rw,relatime,errors=remount-ro 0 0\n"
       "securityfs /sys/kernel/security securityfs rw,nosuid,nodev,noexec,relatime 0 0\n"
       "tmpfs /dev/shm tmpfs rw,nosuid,nodev 0 0\n"
       "tmpfs /run/lock tmpfs rw,nosuid,nodev,noexec,relatime,size=5120k 0 0\n"
       "cgroup2 /sys/fs/cgroup cgroup2 rw,nosuid,nodev,noexec,relatime 0 0\n"
       "pstore /sys/fs/pstore pstore rw,nosuid,nodev,noexec,relatime 0 0\n"
       "efivarfs /sys/firmware/efi/efivars efivarfs rw,nosuid,nodev,noexec,relatime 0 0\n"
       "bpf /sys/fs/bpf bpf rw,nosuid,nodev,noexec,relatime,mode=700 0 0\n"
       "systemd-1 /proc/sys/fs/binfmt_misc autofs rw,relatime,fd=29,pgrp=1 0 0\n"
       "mqueue /dev/mqueue mqueue rw,nosuid,nodev,noexec,relatime 0 0\n"
       "hugetlbfs /dev/hugepages hugetlbfs rw,relatime,pagesize=2M 0 0\n"
       "debugfs /sys/kernel/debug debugfs rw,nosuid,nodev,noexec,relatime 0 0\n"
       "tracefs /sys/kernel/tracing tracefs rw,nosuid,nodev,noexec,relatime 0 0\n"
       "fusectl /sys/fs/fuse/connections fusectl rw,nosuid,nodev,noexec,relatime 0 0\n"
       "configfs /sys/kernel/config configfs rw,nosuid,nodev,noexec,relatime 0 0\n"
       "/dev/nvme0n1p1 /boot/efi vfat rw,relatime,fmask=0077,dmask=0077 0 0\n"
       "/dev/nvme0n1p3 /home ext4 rw,relatime 0 0\n"
       "binfmt_misc /proc/sys/fs/binfmt_misc binfmt_misc rw,nosuid,nodev,noexec,relatime 0 0\n"
       "tmpfs /run/user/1000 tmpfs rw,nosuid,nodev,relatime,size=1614236k,uid=1000 0 0\n"
       "portal /run/user/1000/doc fuse.portal rw,nosuid,nodev,relatime,user_id=1000 0 0\n"
       "nsfs /run/netns/blue nsfs rw 0 0\n",
       {"/", "/boot/efi", "/home"}},
      {"removable media under /run/media and /media",
       "/dev/sda1 / btrfs rw,relatime 0 0\n"
       "/dev/sdb1 /run/media/ann/CARD vfat rw,nosuid,nodev,relatime,uid=1000 0 0\n"
       "/dev/sdc1 /run/media/ann/Windows fuseblk rw,nosuid,nodev,relatime,user_id=0 0 0\n"
       "/dev/sdd1 /media/ann/STICK exfat rw,nosuid,nodev,relatime,uid=1000 0 0\n"
       "/dev/sde1 /media/ann/BACKUP ntfs3 rw,nosuid,nodev,relatime,uid=1000 0 0\n"
       "/dev/sr0 /media/ann/DVD iso9660 ro,nosuid,nodev,relatime 0 0\n"
       "/dev/sdf1 /mnt/x xfs rw,relatime 0 0\n",
       {"/", "/media/ann/BACKUP", "/media/ann/DVD", "/media/ann/STICK", "/mnt/x",
        "/run/media/ann/CARD", "/run/media/ann/Windows"}},
      {"FUSE and network file systems",
       "/dev/vda / ext4 rw 0 0\n"
       "/home/ann/card.img /home/ann/card fuse.fusefat rw,nosuid,nodev,user_id=1000 0 0\n"
       "/home/ann/disk.img /home/ann/disk fuse rw,relatime,user_id=0,allow_other 0 0\n"
       "ann@host:/srv /home/ann/remote fuse.sshfs rw,nosuid,nodev,user_id=1000 0 0\n"
       "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw,nosuid,nodev,user_id=1000 0 0\n"
       "//nas/photos /mnt/photos cifs rw,relatime,vers=3.1.1 0 0\n"
       "nas:/export /mnt/nfs nfs4 rw,relatime,vers=4.2 0 0\n"
       "lxcfs /var/lib/lxcfs fuse.lxcfs rw,nosuid,nodev,relatime 0 0\n"
       "/dev/loop3 /snap/core22/1380 squashfs ro,nodev,relatime 0 0\n",
       {"/", "/home/ann/card", "/home/ann/disk", "/home/ann/remote", "/mnt/nfs", "/mnt/photos",
        "/run/user/1000/gvfs"}},
      {"memory file systems: the user's, not the system's",
       "overlay / overlay rw,relatime,lowerdir=/l,upperdir=/u,workdir=/w 0 0\n"
       "tmpfs /tmp tmpfs rw,nosuid,nodev 0 0\n"
       "tmpfs /home/ann/scratch tmpfs rw,relatime,size=1g 0 0\n"
       "none /mnt/ram ramfs rw,relatime 0 0\n"
       "tmpfs /run tmpfs rw,nosuid,nodev,mode=755 0 0\n"
       "tmpfs /running tmpfs rw 0 0\n"
       "tmpfs /sys/fs/cgroup tmpfs rw,relatime,mode=755 0 0\n"
       "tmpfs /dev/shm tmpfs rw,nosuid,nodev 0 0\n",
       {"/", "/home/ann/scratch", "/mnt/ram", "/running", "/tmp"}},
      {"escaped blanks, tabs and backslashes in mount points",
       "/dev/sdb1 /media/ann/USB\\040STICK vfat rw,relatime 0 0\n"
       "/dev/sdb2 /media/ann/My\\040Photos\\0402024 exfat rw 0 0\n"
       "/dev/sdb3 /mnt/tab\\011here ext4 rw 0 0\n"
       "/dev/sdb4 /mnt/back\\134slash ext4 rw 0 0\n"
       "/dev/sdb5 /mnt/not\\08an\\escape ext4 rw 0 0\n",
       {"/", "/media/ann/My Photos 2024", "/media/ann/USB STICK", "/mnt/back\\slash",
        "/mnt/not\\08an\\escape", "/mnt/tab\there"}},
      {"the same place twice, short lines and no final line break",
       "/dev/sdb1 /mnt/x ext4 rw 0 0\n"
       "/dev/sdb1 /mnt/x ext4 rw 0 0\n"
       "broken /mnt/short\n"
       "\n"
       "relative here ext4 rw 0 0\n"
       "/dev/sdc1 /mnt/last vfat rw 0 0",
       {"/", "/mnt/last", "/mnt/x"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Whole lists are compared, so a pseudo file system let through fails the row just as a
    // missing drive does.
    EXPECT_EQ(parseMounts(row.mounts), row.drives);
  }
}

TEST(Mounts, ThisSystemsListHoldsTheRootAndNoPseudoFileSystem) {
  Lines mounts = listMounts();
  EXPECT_NE(std::find(mounts.begin(), mounts.end(), "/"), mounts.end());
  EXPECT_TRUE(std::is_sorted(mounts.begin(), mounts.end()));
  for (const auto& m : mounts) {
    // rfind with position 0 can match only at the start, so this is a prefix test that also covers
    // mounts below /proc, such as binfmt_misc.
    EXPECT_NE(m.rfind("/proc", 0), 0u) << m;
    // Compared whole, unlike the cgroup check below, which also covers mounts beneath its
    // directory.
    EXPECT_NE(m, "/sys");
    EXPECT_NE(m.rfind("/sys/fs/cgroup", 0), 0u) << m;
    EXPECT_NE(m, "/dev/pts");
  }
}

TEST(Mounts, LongestPrefixHolds) {
  Lines some = {"/", "/home", "/home/ann/usb", "/media", "/run/media/ann/CARD"};
  EXPECT_EQ(mountOf(some, "/home/ann/usb/photos"), "/home/ann/usb");
  EXPECT_EQ(mountOf(some, "/home/ann"), "/home");
  // "/homestead" begins with the text "/home", but the next character is not "/", so the match
  // falls back to the root. CARDS against CARD below is the same case at a deeper level.
  EXPECT_EQ(mountOf(some, "/homestead"), "/");
  EXPECT_EQ(mountOf(some, "/media"), "/media");
  EXPECT_EQ(mountOf(some, "/run/media/ann/CARD/DCIM"), "/run/media/ann/CARD");
  EXPECT_EQ(mountOf(some, "/run/media/ann/CARDS"), "/");
}

struct TypeRow {
  const char* name;
  // major and minor are matched against the third field of a mountinfo line, as in "254:0".
  unsigned major;
  unsigned minor;
  // An empty string is the answer when no usable line matches the device.
  const char* type;
};

// Lines of /proc/self/mountinfo: a desktop's disks, a card and an NTFS disk through FUSE, an
// image through fusefat, optional fields of any number, escapes and broken lines.
constexpr const char* kMountinfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard\n"
    "29 28 254:0 /home /srv/home\\040bind rw,relatime shared:1 master:2 - ext4 /dev/vda rw\n"
    "46 28 0:41 / /tmp/card rw,nosuid,nodev,relatime - fuse.fusefat fusefat rw,user_id=0\n"
    "47 28 0:42 / /tmp/image rw,relatime - fuse /tmp/ntfs.img rw,user_id=0,allow_other\n"
    "48 28 0:43 / /media/ann/Windows rw,relatime - fuseblk /dev/sdc1 rw,allow_other\n"
    "49 28 8:17 / /media/ann/CARD rw,nosuid,nodev shared:7 - vfat /dev/sdb1 rw,utf8\n"
    "50 28 8:33 / /media/ann/STICK rw - exfat /dev/sdc1 rw\n"
    "51 28 8:49 / /media/ann/BACKUP rw - ntfs3 /dev/sdd1 rw\n"
    "52 28 0:44 / /mnt/exfat rw - fuseblk.exfat /dev/sde1 rw\n"
    "broken line\n"
    "53 28 1x:2 / /mnt/odd rw - xfs /dev/odd rw\n"
    "54 28 9:1 / /mnt/cut rw -\n"
    "55 28 9:2 / /mnt/last rw - btrfs /dev/sdf1 rw";

// The type is the first field after the lone "-". The fields before it vary in number: none extra
// for /proc, "shared:1" for the root, "shared:1 master:2" for the bind mount. A fixed field
// position would therefore read the wrong word.
TEST(Mounts, TypeOfTheMountOfADevice) {
  // Numbers must match whole: 0:4 must not find 0:41, nor 8:1 find 8:17. "1x:2" is not read as
  // 1:2, and 9:1 has its "-" but no type after it. Device 254:0 is listed twice with the same
  // type, so its rows do not show which line is used.
  const TypeRow rows[] = {
      {"the root", 254, 0, "ext4"},
      {"a bind mount of the same device", 254, 0, "ext4"},
      {"fusefat: FUSE with its subtype", 0, 41, "fuse.fusefat"},
      {"ntfs-3g on an image: FUSE without a subtype", 0, 42, "fuse"},
      {"ntfs-3g on a disk", 0, 43, "fuseblk"},
      {"FAT", 8, 17, "vfat"},
      {"exFAT", 8, 33, "exfat"},
      {"NTFS in the kernel", 8, 49, "ntfs3"},
      {"a FUSE block device with its subtype", 0, 44, "fuseblk.exfat"},
      {"a device not listed", 8, 1, ""},
      {"the minor of another", 0, 4, ""},
      {"a mount cut short", 9, 1, ""},
      {"device numbers that are not numbers", 1, 2, ""},
      {"the last line, without a line end", 9, 2, "btrfs"},
  };
  for (const TypeRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(mountTypeOf(kMountinfo, row.major, row.minor), row.type);
  }
  // Text without lines gives the same answer as a device that is not listed.
  EXPECT_EQ(mountTypeOf("", 254, 0), "");
}

TEST(Mounts, FileSystemsThatKeepNamesInUtf16) {
  // The plain kernel types and their FUSE drivers both count, the latter with either the fuse or
  // the fuseblk prefix.
  for (const char* type :
       {"vfat", "msdos", "exfat", "ntfs", "ntfs3", "fuseblk", "fuse.fusefat", "fuseblk.exfat",
        "fuse.exfat", "fuse.ntfs-3g", "fuse.lowntfs-3g", "fuseblk.ntfs-3g", "fuse.exfat-fuse"}) {
    EXPECT_TRUE(storesUtf16Names(type)) << type;
  }
  // Plain "fuse" does not say what lies behind it and gives false, while plain "fuseblk" above
  // gives true. "vfatx", "fuseblkx" and "fuse.vfat2" show that names are matched whole, and
  // "fuse." that an empty subtype matches nothing.
  for (const char* type : {"ext4", "btrfs", "xfs", "tmpfs", "fuse", "fuse.sshfs", "fuse.vfat2",
                           "nfs4", "cifs", "iso9660", "", "fuse.", "vfatx", "fuseblkx"}) {
    EXPECT_FALSE(storesUtf16Names(type)) << type;
  }
}

TEST(Mounts, TypeOfThisSystemsRoot) {
  struct stat st;
  // ASSERT ends the test here on failure, because st would otherwise be read below without having
  // been filled in.
  ASSERT_EQ(::stat("/", &st), 0);
  // st_dev holds major and minor in one value, the pair by which mountinfo lists a mount.
  const std::string type = mountTypeOfDevice(st.st_dev);
  EXPECT_FALSE(type.empty()) << "the root's device is in /proc/self/mountinfo";
  // This expects the machine running the tests to have a root that is not FAT, exFAT or NTFS.
  EXPECT_FALSE(storesUtf16Names(type)) << type;
}

}  // namespace
}  // namespace quorbix::test
