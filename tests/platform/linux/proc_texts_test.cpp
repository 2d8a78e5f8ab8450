// The memory figures as they are read from small fixture texts of /proc and
// of both cgroup versions, and the verdict they give on a larger grid.
#include "memory_guard/grid_cost.h"
#include "memory_guard/weighing.h"
#include "platform/linux/proc_texts.h"
#include "state/viewer_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Both shifts fit in unsigned int before being widened, so products such as 8 * GiB or 424 * MiB
// are worked out in 64 bits.
constexpr std::uint64_t MiB = 1u << 20;
constexpr std::uint64_t GiB = 1u << 30;

// The figure is the kB count times 1024. A count that fits in 64 bits but whose product does not
// is held at UINT64_MAX. Any text that is not a whole "MemAvailable:" entry, with a plain
// non-negative count and the unit kB, gives no figure.
TEST(MemoryTexts, KilobyteFigures)
{
    struct Case {
        const char* text;
        // No figure is expected where the text is to be refused.
        std::optional<std::uint64_t> bytes;
    };
    // A longer name that begins with MemAvailable is passed over, so the later entry's 7 kB is
    // read, not 5 kB.
    const Case cases[] = {
        {"MemTotal:       24684364 kB\nMemFree:        23361308 kB\n"
         "MemAvailable:   24022496 kB\nBuffers:           0 kB\n",
         24022496ull * 1024},
        {"MemAvailable: 24022496 kB", 24022496ull * 1024},                            // no newline at the end
        {"MemTotal:       24684364 kB\nMemFree:        23361308 kB\n", std::nullopt}, // kernels before 3.14
        {"MemAvailable:   lots kB\n", std::nullopt},
        {"MemAvailable:   -5 kB\n", std::nullopt},
        {"MemAvailable:   24022496\n", std::nullopt},                          // no unit
        {"MemAvailable:   24022496 MB\n", std::nullopt},                       // another unit
        {"MemAvailableSoon: 5 kB\nMemAvailable: 7 kB\n", 7ull * 1024},         // only the whole key
        {"MemAvailable: 18014398509481983 kB\n", 18014398509481983ull * 1024}, // the largest that fits
        {"MemAvailable: 18014398509481984 kB\n", UINT64_MAX},                  // 2^54 kB: 2^64 bytes
        {"MemAvailable: 18446744073709551615 kB\n", UINT64_MAX},
        {"MemAvailable: 18446744073709551616 kB\n", std::nullopt}, // beyond 64 bits
        {"", std::nullopt},
    };
    // Each failure prints the text it was given, since many cases share one expected figure.
    for (const Case& c : cases) {
        EXPECT_EQ(parseMemAvailable(c.text), c.bytes) << c.text;
    }
    // The same reader serves any key of /proc/self/status, past the tab and the spaces before the
    // count. VmPeak, listed first, is not taken, giving 281234 × 1024 = 287983616 bytes.
    EXPECT_EQ(parseKilobyteEntry("Name:\tvellacor\nVmPeak:\t  300000 kB\nVmSize:\t  281234 kB\n", "VmSize"),
              281234ull * 1024);
}

// A cgroup file holds one bare decimal count of bytes. v1's no-limit count is read as an ordinary
// number, while v2's word max, an empty text, a unit suffix and a count beyond 64 bits give no
// figure.
TEST(MemoryTexts, CgroupFiles)
{
    EXPECT_EQ(parseCgroupBytes("314572800\n"), 314572800u);
    EXPECT_EQ(parseCgroupBytes("9223372036854771712\n"), 9223372036854771712u) << "v1 without a limit";
    EXPECT_EQ(parseCgroupBytes("max\n"), std::nullopt) << "v2 without a limit";
    EXPECT_EQ(parseCgroupBytes(""), std::nullopt);
    EXPECT_EQ(parseCgroupBytes("12k\n"), std::nullopt);
    EXPECT_EQ(parseCgroupBytes("99999999999999999999999\n"), std::nullopt);
    // Keys in memory.stat are matched whole: inactive_file does not pick up total_inactive_file's
    // figure, nor does active_file pick up inactive_file's.
    const std::string stat = "cache 4096\nrss 1000\ninactive_file 815104\ntotal_inactive_file 915104\n";
    EXPECT_EQ(parseStatEntry(stat, "inactive_file"), 815104u);
    EXPECT_EQ(parseStatEntry(stat, "total_inactive_file"), 915104u);
    EXPECT_EQ(parseStatEntry(stat, "active_file"), std::nullopt);
}

// The second argument picks the hierarchy. True takes the path of the unified hierarchy's "0::"
// line; false takes the path of a v1 line whose controller list includes memory.
TEST(MemoryTexts, CgroupPathAndMount)
{
    const std::string hybrid = "9:name=systemd:/\n8:pids:/\n4:memory:/process_api/41d5\n3:cpu,cpuacct:/\n0::/\n";
    EXPECT_EQ(cgroupPath(hybrid, false), "/process_api/41d5");
    EXPECT_EQ(cgroupPath(hybrid, true), "/");
    EXPECT_EQ(cgroupPath("0::/user.slice/user-1000.slice/session-2.scope\n", true),
              "/user.slice/user-1000.slice/session-2.scope");
    // A file of the unified hierarchy alone has no memory line, so the v1 reading gives nothing.
    EXPECT_EQ(cgroupPath("0::/user.slice\n", false), std::nullopt);
    // The line is split at its first two colons only, so the rest of it, colons included, is the
    // path.
    EXPECT_EQ(cgroupPath("7:memory,hugetlb:/a:b\n", false), "/a:b") << "other controllers, a colon in the path";
    EXPECT_EQ(cgroupPath("", true), std::nullopt);

    // Only the fields after " - " choose a mount: false keeps cgroup mounts whose super options
    // name memory, true keeps cgroup2 mounts. Root and mount point are the fourth and fifth
    // fields.
    const std::string mountinfo =
        "25 30 0:23 / /sys rw,nosuid - sysfs sysfs rw\n"
        "31 25 0:26 / /sys/fs/cgroup/unified rw,nosuid shared:10 - cgroup2 cgroup2 rw,nsdelegate\n"
        "35 25 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
        "38 25 0:33 /docker/abc /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";
    const std::vector<CgroupMount> v1 = cgroupMounts(mountinfo, false);
    ASSERT_EQ(v1.size(), 1u);
    EXPECT_EQ(v1[0].root, "/docker/abc");
    EXPECT_EQ(v1[0].mountPoint, "/sys/fs/cgroup/memory");
    const std::vector<CgroupMount> v2 = cgroupMounts(mountinfo, true);
    ASSERT_EQ(v2.size(), 1u);
    EXPECT_EQ(v2[0].mountPoint, "/sys/fs/cgroup/unified");
    // A v1 mount of another controller alone gives an empty list.
    EXPECT_TRUE(cgroupMounts("35 25 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n", false).empty());

    // The kernel escapes spaces, tabs, newlines and backslashes in the root
    // and the mount point; /proc/self/cgroup prints the same path raw.
    EXPECT_EQ(decodeMountField("/run/my\\040cgroups"), "/run/my cgroups");
    // The kernel writes a backslash as \134, so a name that already holds backslashes comes back
    // with them kept literally, as /proc/self/cgroup prints it.
    EXPECT_EQ(decodeMountField("/machine.slice/machine-lxc\\134x2d1\\134x2dweb.scope"),
              "/machine.slice/machine-lxc\\x2d1\\x2dweb.scope");
    EXPECT_EQ(decodeMountField("/a\\011b\\012c"), "/a\tb\nc");
    // An escape that ends the field, as for a mount point ending in a space.
    EXPECT_EQ(decodeMountField("/run/cgroups\\040"), "/run/cgroups ");
    EXPECT_EQ(decodeMountField("\\134"), "\\");
    // Fields cut from a whole mountinfo line are decoded too, the trailing escaped space kept.
    EXPECT_EQ(cgroupMounts("36 25 0:31 / /run/my\\040cgroup\\040 rw - cgroup2 cgroup2 rw\n", true).at(0).mountPoint,
              "/run/my cgroup ");
    // Only a backslash followed by exactly three octal digits is decoded. \08 holds a non-octal
    // digit and \04 ends the field after two, so both are copied as they stand.
    EXPECT_EQ(decodeMountField("/not\\08escape\\04"), "/not\\08escape\\04") << "not three octal digits";
    // The cgroup path is mapped through the mount: the mount's root is cut off its front and the
    // rest is appended to the mount point. So root / adds the whole path, and a path equal to the
    // root gives the mount point itself.
    EXPECT_EQ(cgroupDirectory({"/", "/sys/fs/cgroup"}, "/user.slice/app.scope"), "/sys/fs/cgroup/user.slice/app.scope");
    EXPECT_EQ(cgroupDirectory({"/user.slice", "/run/u"}, "/user.slice/app.scope"), "/run/u/app.scope");
    EXPECT_EQ(cgroupDirectory({"/user.slice", "/run/u"}, "/user.slice"), "/run/u");
    // The root must be the path itself or a parent of whole components; a mere string prefix is
    // not enough.
    EXPECT_EQ(cgroupDirectory({"/user", "/run/u"}, "/user.slice/app.scope"), std::nullopt) << "a prefix, not a parent";
    EXPECT_EQ(cgroupDirectory({"/system.slice/foo.service", "/run/foo/cgroup"}, "/user.slice/app.scope"), std::nullopt);
}

// A /proc and /sys of fixture files; anything else cannot be read.
using Files = std::map<std::string, std::string>;

// Serves the fixture map as the file reader: a path in the map gives its text, and any other path
// reads as unreadable. The address-space limit, none by default, is passed on as given.
MemoryFigures figuresOf(const Files& files, std::optional<std::uint64_t> addressSpaceLimit = std::nullopt)
{
    return memoryFiguresFrom(
        [&files](const std::string& path) -> std::optional<std::string> {
            const auto found = files.find(path);
            return found == files.end() ? std::nullopt : std::optional<std::string>(found->second);
        },
        addressSpaceLimit);
}

// Whether the grids of a size, alone, fit what the figures leave.
bool gridsFit(int gridSize, const MemoryFigures& figures)
{
    // The second figure of the pair is left 0, so only the grids' own bytes are weighed.
    return memoryVerdict({gridBytes(gridSize), 0}, figures).fits;
}

// Only MemAvailable is taken; 8388608 kB is 2^33 bytes.
const std::string MEMINFO = "MemTotal: 24684364 kB\nMemAvailable: 8388608 kB\n"; // 8 GiB
// A cgroup2 mount beside a v1 memory mount, both with root /, so a v1 path lands directly under
// V1_ROOT.
const std::string HYBRID_MOUNTS = "31 25 0:26 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
                                  "38 25 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";
const std::string V1_ROOT = "/sys/fs/cgroup/memory";
// The kernel's v1 figure for no limit, read like any other limit.
const std::string V1_NO_LIMIT = "9223372036854771712\n";

// Every level from the cgroup up to the mount's root is weighed, each leaving its limit less its
// usage net of reclaimable file cache, and the smallest remainder is kept. Levels holding the
// no-limit figure leave far more than the leaf.
TEST(MemoryFigures, CgroupV1AlongThePathToTheRoot)
{
    Files files{
        {"/proc/meminfo", MEMINFO},
        {"/proc/self/cgroup", "4:memory:/session/viewer\n0::/\n"},
        {"/proc/self/mountinfo", HYBRID_MOUNTS},
        {V1_ROOT + "/memory.limit_in_bytes", V1_NO_LIMIT},
        {V1_ROOT + "/memory.usage_in_bytes", "5000000000\n"},
        {V1_ROOT + "/session/memory.limit_in_bytes", V1_NO_LIMIT},
        {V1_ROOT + "/session/memory.usage_in_bytes", "400000000\n"},
        {V1_ROOT + "/session/viewer/memory.limit_in_bytes", std::to_string(300 * MiB) + "\n"},
        {V1_ROOT + "/session/viewer/memory.usage_in_bytes", std::to_string(120 * MiB) + "\n"},
        {V1_ROOT + "/session/viewer/memory.stat",
         "inactive_file 1\ntotal_inactive_file " + std::to_string(20 * MiB) + "\n"},
    };
    // Of the stat's two figures, total_inactive_file's 20 MiB is subtracted, not inactive_file's 1
    // byte.
    MemoryFigures figures = figuresOf(files);
    EXPECT_EQ(figures.systemAvailable, 8 * GiB);
    EXPECT_EQ(figures.cgroupRemaining, 200 * MiB) << "300 MiB less 120 used, of which 20 reclaimable";
    // The 200 MiB that remains lies between the cost of the grids of size 4096 and of size 8192.
    EXPECT_FALSE(gridsFit(8192, figures));
    EXPECT_TRUE(gridsFit(4096, figures));

    // A tighter limit on an ancestor binds the viewer's cgroup as well.
    files[V1_ROOT + "/session/memory.limit_in_bytes"] = std::to_string(400000000 + 50 * MiB) + "\n";
    // The session uses 400000000 bytes under a limit 50 MiB above that, with no memory.stat to
    // offset it, so it leaves 50 MiB, below the viewer's own 200 MiB.
    EXPECT_EQ(figuresOf(files).cgroupRemaining, 50 * MiB);

    // Over its limit (usage may pass it briefly): nothing remains.
    files[V1_ROOT + "/session/viewer/memory.usage_in_bytes"] = std::to_string(301 * MiB) + "\n";
    // Without the stat, nothing offsets the usage.
    files.erase(V1_ROOT + "/session/viewer/memory.stat");
    // 301 MiB used under a 300 MiB limit clamps to 0 instead of wrapping round to a figure near
    // 2^64.
    EXPECT_EQ(figuresOf(files).cgroupRemaining, 0u);
}

// The leaf's max means no limit there, so the walk goes on to user.slice: 1 GiB less 700 MiB used,
// net of 100 MiB of inactive_file, is 1024 - 600 = 424 MiB. The leaf's missing memory.stat does
// not stop the reading.
TEST(MemoryFigures, CgroupV2WithMaxAtTheLeafAndALimitAbove)
{
    const std::string slice = "/sys/fs/cgroup/user.slice";
    Files files{
        {"/proc/meminfo", MEMINFO},
        {"/proc/self/cgroup", "0::/user.slice/session-2.scope\n"},
        {"/proc/self/mountinfo", "30 25 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw,nsdelegate\n"},
        {slice + "/memory.max", std::to_string(GiB) + "\n"},
        {slice + "/memory.current", std::to_string(700 * MiB) + "\n"},
        {slice + "/memory.stat", "anon 1\ninactive_file " + std::to_string(100 * MiB) + "\n"},
        {slice + "/session-2.scope/memory.max", "max\n"},
        {slice + "/session-2.scope/memory.current", std::to_string(300 * MiB) + "\n"},
    };
    const MemoryFigures figures = figuresOf(files);
    EXPECT_EQ(figures.systemAvailable, 8 * GiB);
    EXPECT_EQ(figures.cgroupRemaining, 424 * MiB);
    // The figure used is the smaller of the two, 424 MiB against 8 GiB.
    EXPECT_EQ(availableMemory(figures), 424 * MiB);
}

TEST(MemoryFigures, NoLimitAndUnreadableFiles)
{
    struct Case {
        const char* name;
        Files files;
        std::optional<std::uint64_t> systemAvailable, cgroupRemaining;
    };
    // In the first case the no-limit figure is weighed like any limit, giving 9223372036854771712
    // - 1000. The unified mount without memory files gives nothing. A readable limit with
    // unreadable usage gives nothing, and without meminfo there is no system figure. /elsewhere
    // lies outside the mount's root /docker/abc, so the files at V1_ROOT are not used. A path
    // equal to the root reads the mount point: 1000 - 10 = 990.
    const Case cases[] = {
        {"v1 without a limit anywhere: only MemAvailable counts",
         {{"/proc/meminfo", MEMINFO},
          {"/proc/self/cgroup", "4:memory:/a\n"},
          {"/proc/self/mountinfo", HYBRID_MOUNTS},
          {V1_ROOT + "/a/memory.limit_in_bytes", V1_NO_LIMIT},
          {V1_ROOT + "/a/memory.usage_in_bytes", "1000\n"}},
         8 * GiB,
         9223372036854771712u - 1000},
        {"the unified hierarchy without the memory controller",
         {{"/proc/meminfo", MEMINFO}, {"/proc/self/cgroup", "0::/a\n"}, {"/proc/self/mountinfo", HYBRID_MOUNTS}},
         8 * GiB,
         std::nullopt},
        {"a limit whose usage cannot be read",
         {{"/proc/self/cgroup", "4:memory:/a\n"},
          {"/proc/self/mountinfo", HYBRID_MOUNTS},
          {V1_ROOT + "/a/memory.limit_in_bytes", "1000\n"}},
         std::nullopt,
         std::nullopt},
        {"a cgroup the mount does not show",
         {{"/proc/self/cgroup", "4:memory:/elsewhere\n"},
          {"/proc/self/mountinfo", "38 25 0:33 /docker/abc /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"},
          {V1_ROOT + "/memory.limit_in_bytes", "1000\n"},
          {V1_ROOT + "/memory.usage_in_bytes", "10\n"}},
         std::nullopt,
         std::nullopt},
        {"a container whose mount shows its own cgroup as the root",
         {{"/proc/self/cgroup", "4:memory:/docker/abc\n"},
          {"/proc/self/mountinfo", "38 25 0:33 /docker/abc /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"},
          {V1_ROOT + "/memory.limit_in_bytes", "1000\n"},
          {V1_ROOT + "/memory.usage_in_bytes", "10\n"}},
         std::nullopt,
         990},
        {"nothing readable at all", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const MemoryFigures figures = figuresOf(c.files);
        EXPECT_EQ(figures.systemAvailable, c.systemAvailable) << c.name;
        EXPECT_EQ(figures.cgroupRemaining, c.cgroupRemaining) << c.name;
    }
    // With neither figure known, even the largest grid is let through.
    EXPECT_TRUE(gridsFit(MAX_GRID_SIZE, figuresOf({}))) << "no figure: the allocator decides";
}

// Each way a limit can be placed where a reader that looked only at the
// first mount, or compared mountinfo's escaped fields with raw paths, or
// stopped at a container's view, would not find it.
TEST(MemoryFigures, EveryLimitThatAppliesIsFound)
{
    // Counts end in a newline, as the cgroup fixtures above write them.
    const std::string bytes200 = std::to_string(200 * MiB) + "\n";
    const std::string bytes10 = std::to_string(10 * MiB) + "\n";
    struct Case {
        const char* name;
        Files files;
        std::optional<std::uint64_t> cgroupRemaining;
    };
    // Most cases leave 200 - 10 = 190 MiB from the limit found. In the machine scope, app has no
    // limit, so the mount point's level gives 200 - 20 = 180. In the last case, /sys/fs/cgroup
    // reaches user.slice with 200 - 50 = 150, while /run/user shows only app.scope's max; the
    // smaller is kept. Above the container's view, hierarchical_memory_limit in memory.stat
    // supplies the limit that memory.limit_in_bytes lacks.
    const Case cases[] = {
        {"a cgroup2 mount of another subtree is listed first",
         {{"/proc/self/mountinfo", "41 30 0:40 /system.slice/foo.service /run/foo/cgroup rw - cgroup2 cgroup2 rw\n"
                                   "30 25 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
          {"/proc/self/cgroup", "0::/user.slice/app.scope\n"},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.max", bytes200},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.current", bytes10},
          {"/run/foo/cgroup/memory.max", "max\n"},
          {"/run/foo/cgroup/memory.current", "1\n"}},
         190 * MiB},
        {"two v1 memory mounts, the first another's",
         {{"/proc/self/mountinfo", "38 25 0:33 /docker/other /run/other rw - cgroup cgroup rw,memory\n"
                                   "39 25 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"},
          {"/proc/self/cgroup", "4:memory:/session/viewer\n"},
          {"/sys/fs/cgroup/memory/session/viewer/memory.limit_in_bytes", bytes200},
          {"/sys/fs/cgroup/memory/session/viewer/memory.usage_in_bytes", bytes10}},
         190 * MiB},
        {"a mount point with a space",
         {{"/proc/self/mountinfo", "30 25 0:26 / /run/my\\040cgroups rw - cgroup2 cgroup2 rw\n"},
          {"/proc/self/cgroup", "0::/a\n"},
          {"/run/my cgroups/a/memory.max", bytes200},
          {"/run/my cgroups/a/memory.current", bytes10}},
         190 * MiB},
        {"a systemd machine scope, a backslash in its name",
         {{"/proc/self/mountinfo",
           "30 25 0:26 /machine.slice/machine-lxc\\134x2d1\\134x2dweb.scope /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
          {"/proc/self/cgroup", "0::/machine.slice/machine-lxc\\x2d1\\x2dweb.scope/app\n"},
          {"/sys/fs/cgroup/app/memory.max", "max\n"},
          {"/sys/fs/cgroup/app/memory.current", bytes10},
          {"/sys/fs/cgroup/memory.max", bytes200},
          {"/sys/fs/cgroup/memory.current", std::to_string(20 * MiB) + "\n"}},
         180 * MiB},
        {"a v1 limit above the container's view",
         {{"/proc/self/mountinfo", "38 25 0:33 /docker/abc /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"},
          {"/proc/self/cgroup", "4:memory:/docker/abc\n"},
          {"/sys/fs/cgroup/memory/memory.limit_in_bytes", V1_NO_LIMIT},
          {"/sys/fs/cgroup/memory/memory.usage_in_bytes", bytes10},
          {"/sys/fs/cgroup/memory/memory.stat", "cache 1\nhierarchical_memory_limit " + bytes200}},
         190 * MiB},
        {"the tighter of two mounts that both show the cgroup",
         {{"/proc/self/mountinfo", "30 25 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                                   "41 30 0:26 /user.slice /run/user rw - cgroup2 cgroup2 rw\n"},
          {"/proc/self/cgroup", "0::/user.slice/app.scope\n"},
          {"/sys/fs/cgroup/user.slice/memory.max", bytes200},
          {"/sys/fs/cgroup/user.slice/memory.current", std::to_string(50 * MiB) + "\n"},
          {"/run/user/app.scope/memory.max", "max\n"},
          {"/run/user/app.scope/memory.current", bytes10}},
         150 * MiB},
    };
    for (const Case& c : cases) {
        const MemoryFigures figures = figuresOf(c.files);
        EXPECT_EQ(figures.cgroupRemaining, c.cgroupRemaining) << c.name;
        // Every limit found leaves under 200 MiB, and the largest grid is expected not to fit it,
        // so a limit the reader missed would show here as a verdict that the grid fits.
        EXPECT_FALSE(gridsFit(MAX_GRID_SIZE, figures)) << c.name;
    }
}

// The mapped size, VmSize, is subtracted from the address-space limit passed in.
TEST(MemoryFigures, AddressSpaceLeftUnderItsLimit)
{
    const Files status{{"/proc/self/status", "Name:\tvellacor\nVmSize:\t  307200 kB\n"}}; // 300 MiB mapped
    // 700 - 300 = 400 MiB.
    EXPECT_EQ(figuresOf(status, 700 * MiB).addressSpaceRemaining, 400 * MiB);
    // 300 MiB mapped past a 200 MiB limit clamps to 0.
    EXPECT_EQ(figuresOf(status, 200 * MiB).addressSpaceRemaining, 0u) << "mapped beyond a limit lowered since";
    EXPECT_EQ(figuresOf(status).addressSpaceRemaining, std::nullopt) << "no limit";
    // A limit alone gives nothing without VmSize.
    EXPECT_EQ(figuresOf({}, 700 * MiB).addressSpaceRemaining, std::nullopt) << "the mapped size unknown";
}

} // namespace
