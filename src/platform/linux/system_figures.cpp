// Linux's memory and thread figures: the only reader of the real /proc and
// /sys files; what their texts say is worked out in proc_texts.cpp.
#include "platform/linux/proc_texts.h"
#include "platform/memory_figures.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>

static std::optional<std::string> readTextFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        return std::nullopt;
    }
    return text.str();
}

// RLIMIT_AS, absent when there is none.
static std::optional<std::uint64_t> addressSpaceLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

MemoryFigures readMemoryFigures()
{
    return memoryFiguresFrom(readTextFile, addressSpaceLimit());
}

ThreadFigures readThreadFigures()
{
    ThreadFigures figures;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 1) {
        figures.processors = static_cast<unsigned>(online);
    }
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) == 0) {
        std::size_t stackBytes = 0;
        if (pthread_attr_getstacksize(&defaults, &stackBytes) == 0) {
            figures.defaultStackBytes = stackBytes;
        }
        pthread_attr_destroy(&defaults);
    }
    return figures;
}
