// What Linux's /proc and cgroup files say about the memory the process can
// still get: MemAvailable of /proc/meminfo; every memory cgroup limit that
// applies to the process, v1 and v2, through every mount that shows its
// cgroup; and the address-space limit (RLIMIT_AS, what `ulimit -v` sets)
// less what the process has mapped already.
//
// Everything here is pure: each figure is parsed from a file text handed in
// through a reader, which tests replace with small fixtures. The one reader
// of the real files is system_figures.cpp.
#pragma once

#include "platform/memory_figures.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A figure in kB of a /proc/meminfo or /proc/self/status text ("Key: n kB"),
// in bytes; a figure too large for 64 bits is the largest count.
std::optional<std::uint64_t> parseKilobyteEntry(std::string_view text, std::string_view key);

// MemAvailable of a /proc/meminfo text, in bytes.
std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo);

// A cgroup limit or usage file: a byte count, or "max" (v2) for no limit,
// which like an unreadable text gives no figure. The v1 "no limit", a count
// near 2^63, is kept as a count: it limits nothing once compared.
std::optional<std::uint64_t> parseCgroupBytes(std::string_view text);

// The value of `key` in a memory.stat text ("key value" lines).
std::optional<std::uint64_t> parseStatEntry(std::string_view stat, std::string_view key);

// The process's cgroup path in the memory hierarchy of a /proc/self/cgroup
// text: the v1 line that names the memory controller, or the v2 line "0::".
std::optional<std::string> cgroupPath(std::string_view procCgroup, bool unified);

// A field of /proc/self/mountinfo with the kernel's octal escapes (\040 for
// a space, \134 for a backslash, ...) decoded.
std::string decodeMountField(std::string_view field);

// Where a hierarchy is mounted: the cgroup that the mount shows as its root,
// and the mount point, both decoded.
struct CgroupMount {
    std::string root;
    std::string mountPoint;
};

// Every mount of a /proc/self/mountinfo text that shows a memory hierarchy:
// cgroup2 mounts, or v1 mounts with the memory controller.
std::vector<CgroupMount> cgroupMounts(std::string_view mountinfo, bool unified);

// The directory of cgroup `path` under `mount`, when the mount shows it.
std::optional<std::string> cgroupDirectory(const CgroupMount& mount, std::string_view path);

// The text of a file, or nothing when it cannot be read.
using ReadText = std::function<std::optional<std::string>(const std::string& path)>;

// The figures of /proc/meminfo, of both cgroup hierarchies, and of the
// address space, through `read`; `addressSpaceLimit` is RLIMIT_AS (absent
// when unlimited), weighed against the process's VmSize.
MemoryFigures memoryFiguresFrom(const ReadText& read, std::optional<std::uint64_t> addressSpaceLimit);
