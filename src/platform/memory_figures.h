// What the operating system says about the memory the process can still
// get: MemAvailable of /proc/meminfo, and the limit and usage of the
// process's memory cgroup (v1 or v2, the tightest along the path from its
// cgroup up to the root of the hierarchy).
//
// Everything here is pure: each figure is parsed from a file text handed in
// through a reader, which tests replace with small fixtures. The one reader
// of the real /proc and /sys is readSystemMemoryFigures (system_memory.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What the process can still get, as far as it can be known. An absent
// figure is not known, or not limited (no cgroup limit, files missing).
struct MemoryFigures {
    std::optional<std::uint64_t> systemAvailable; // MemAvailable of /proc/meminfo, bytes
    std::optional<std::uint64_t> cgroupRemaining; // tightest cgroup limit minus its usage, bytes
};

// The smaller of two figures where both are known, the known one where only
// one is, and none where neither is.
std::optional<std::uint64_t> smallerKnown(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b);

// The smaller of the known figures; absent when neither is known.
std::optional<std::uint64_t> availableMemory(const MemoryFigures& figures);

// --- the file texts ---------------------------------------------------------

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

// Where a hierarchy is mounted, from a /proc/self/mountinfo text: the cgroup
// that the mount shows as its root, and the mount point. For v1 only a mount
// with the memory controller counts.
struct CgroupMount {
    std::string root;
    std::string mountPoint;
};
std::optional<CgroupMount> cgroupMount(std::string_view mountinfo, bool unified);

// The text of a file, or nothing when it cannot be read.
using ReadText = std::function<std::optional<std::string>(const std::string& path)>;

// The figures of /proc/meminfo and of both cgroup hierarchies, through `read`.
MemoryFigures memoryFiguresFrom(const ReadText& read);
