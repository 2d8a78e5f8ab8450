// The memory figures, parsed from the texts of /proc and of the cgroup
// files. No file is opened here: every text comes through a reader.
#include "platform/linux/proc_texts.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

// A whole field of decimal digits, nothing else: no sign, no unit, and no
// value beyond 64 bits.
std::optional<std::uint64_t> parseCount(std::string_view text)
{
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> splitOn(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The lines of a text, whether or not the last one ends with a newline.
std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> result = splitOn(text, '\n');
    if (!result.empty() && result.back().empty()) {
        result.pop_back();
    }
    return result;
}

// The words of a line, between spaces and tabs.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> result;
    std::size_t start = line.find_first_not_of(" \t");
    while (start != std::string_view::npos) {
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        result.push_back(line.substr(start, end - start));
        start = line.find_first_not_of(" \t", end);
    }
    return result;
}

bool listHas(std::string_view commaList, std::string_view name)
{
    const std::vector<std::string_view> names = splitOn(commaList, ',');
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

} // namespace

std::optional<std::uint64_t> parseKilobyteEntry(std::string_view text, std::string_view key)
{
    constexpr std::uint64_t KIB = 1024;
    for (std::string_view line : lines(text)) {
        const std::vector<std::string_view> fields = words(line);
        if (fields.size() != 3 || fields[2] != "kB" || !fields[0].ends_with(':') ||
            fields[0].substr(0, fields[0].size() - 1) != key) {
            continue;
        }
        const std::optional<std::uint64_t> kilobytes = parseCount(fields[1]);
        if (!kilobytes) {
            return std::nullopt;
        }
        // More than 64 bits can count is more than any request.
        return *kilobytes > UINT64_MAX / KIB ? UINT64_MAX : *kilobytes * KIB;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo)
{
    return parseKilobyteEntry(meminfo, "MemAvailable");
}

std::optional<std::uint64_t> parseCgroupBytes(std::string_view text)
{
    return parseCount(trimmed(text));
}

std::optional<std::uint64_t> parseStatEntry(std::string_view stat, std::string_view key)
{
    for (std::string_view line : lines(stat)) {
        const std::vector<std::string_view> fields = words(line);
        if (fields.size() == 2 && fields[0] == key) {
            return parseCount(fields[1]);
        }
    }
    return std::nullopt;
}

std::optional<std::string> cgroupPath(std::string_view procCgroup, bool unified)
{
    for (std::string_view line : lines(procCgroup)) {
        // "id:controllers:path"; the path itself may hold colons.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) {
            continue;
        }
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const bool wanted = unified ? id == "0" && controllers.empty() : listHas(controllers, "memory");
        if (wanted) {
            return std::string(line.substr(second + 1));
        }
    }
    return std::nullopt;
}

std::string decodeMountField(std::string_view field)
{
    std::string decoded;
    for (std::size_t k = 0; k < field.size(); ++k) {
        const bool escaped = field[k] == '\\' && k + 3 < field.size() && isOctalDigit(field[k + 1]) &&
                             isOctalDigit(field[k + 2]) && isOctalDigit(field[k + 3]);
        if (escaped) {
            decoded += static_cast<char>((field[k + 1] - '0') * 64 + (field[k + 2] - '0') * 8 + (field[k + 3] - '0'));
            k += 3;
        } else {
            decoded += field[k];
        }
    }
    return decoded;
}

std::vector<CgroupMount> cgroupMounts(std::string_view mountinfo, bool unified)
{
    std::vector<CgroupMount> mounts;
    for (std::string_view line : lines(mountinfo)) {
        // "id parent major:minor root mount-point options [tags...] - type source super-options"
        const std::vector<std::string_view> fields = words(line);
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 6 || dash == fields.end() || fields.end() - dash < 2) {
            continue;
        }
        const std::string_view type = dash[1];
        const bool wanted =
            unified ? type == "cgroup2" : type == "cgroup" && fields.end() - dash >= 4 && listHas(dash[3], "memory");
        if (wanted) {
            mounts.push_back({decodeMountField(fields[3]), decodeMountField(fields[4])});
        }
    }
    return mounts;
}

std::optional<std::string> cgroupDirectory(const CgroupMount& mount, std::string_view path)
{
    // The mount shows the hierarchy from its root cgroup down; a path
    // outside it cannot be reached through this mount.
    const std::string_view root = mount.root == "/" ? std::string_view{} : std::string_view{mount.root};
    if (!path.starts_with(root) || (path.size() > root.size() && path[root.size()] != '/')) {
        return std::nullopt;
    }
    std::string_view relative = path.substr(root.size());
    if (relative == "/") {
        relative = {};
    }
    const bool slashEnded = !mount.mountPoint.empty() && mount.mountPoint.back() == '/';
    return mount.mountPoint + std::string(slashEnded && !relative.empty() ? relative.substr(1) : relative);
}

namespace {

// Limit less usage of one cgroup directory, absent where it has no limit or
// its files cannot be read. Inactive file pages count as free: the kernel
// reclaims them before it runs out, so the usage alone would undercount.
// A v1 cgroup also states the tightest limit of all its ancestors, those
// above a container's view among them, as hierarchical_memory_limit.
std::optional<std::uint64_t> remainingIn(const ReadText& read, const std::string& directory, bool unified)
{
    const auto text = [&](const char* name) { return read(directory + "/" + name).value_or(""); };
    const std::string stat = text("memory.stat");
    std::optional<std::uint64_t> limit = parseCgroupBytes(text(unified ? "memory.max" : "memory.limit_in_bytes"));
    if (!unified) {
        limit = smallerKnown(limit, parseStatEntry(stat, "hierarchical_memory_limit"));
    }
    const std::optional<std::uint64_t> usage =
        parseCgroupBytes(text(unified ? "memory.current" : "memory.usage_in_bytes"));
    if (!limit || !usage) {
        return std::nullopt;
    }
    const std::uint64_t reclaimable =
        parseStatEntry(stat, unified ? "inactive_file" : "total_inactive_file").value_or(0);
    const std::uint64_t used = *usage - std::min(reclaimable, *usage);
    return *limit > used ? *limit - used : 0;
}

// The tightest remaining limit from `directory` up to the mount point: an
// ancestor's limit binds its whole subtree.
std::optional<std::uint64_t> remainingUpTo(const ReadText& read, std::string directory, const std::string& mountPoint,
                                           bool unified)
{
    std::optional<std::uint64_t> tightest;
    while (true) {
        tightest = smallerKnown(tightest, remainingIn(read, directory, unified));
        const std::size_t slash = directory.rfind('/');
        if (directory.size() <= mountPoint.size() || slash == std::string::npos || slash < mountPoint.size()) {
            return tightest;
        }
        directory.erase(slash);
    }
}

// The tightest limit over every mount of the hierarchy that shows the
// process's cgroup: a mount that shows another subtree says nothing.
std::optional<std::uint64_t> cgroupRemaining(const ReadText& read, std::string_view procCgroup,
                                             std::string_view mountinfo, bool unified)
{
    const std::optional<std::string> path = cgroupPath(procCgroup, unified);
    if (!path) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> tightest;
    for (const CgroupMount& mount : cgroupMounts(mountinfo, unified)) {
        if (const std::optional<std::string> directory = cgroupDirectory(mount, *path)) {
            tightest = smallerKnown(tightest, remainingUpTo(read, *directory, mount.mountPoint, unified));
        }
    }
    return tightest;
}

std::optional<std::uint64_t> addressSpaceRemaining(std::string_view status, std::optional<std::uint64_t> limit)
{
    const std::optional<std::uint64_t> mapped = parseKilobyteEntry(status, "VmSize");
    if (!limit || !mapped) {
        return std::nullopt;
    }
    return *limit > *mapped ? *limit - *mapped : 0;
}

} // namespace

MemoryFigures memoryFiguresFrom(const ReadText& read, std::optional<std::uint64_t> addressSpaceLimit)
{
    const std::string procCgroup = read("/proc/self/cgroup").value_or("");
    const std::string mountinfo = read("/proc/self/mountinfo").value_or("");
    return {parseMemAvailable(read("/proc/meminfo").value_or("")),
            smallerKnown(cgroupRemaining(read, procCgroup, mountinfo, false),
                         cgroupRemaining(read, procCgroup, mountinfo, true)),
            addressSpaceRemaining(read("/proc/self/status").value_or(""), addressSpaceLimit)};
}
