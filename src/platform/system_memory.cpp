// The only reader of the real /proc and /sys files; what their texts say is
// worked out in memory_figures.cpp.
#include "platform/system_memory.h"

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

MemoryFigures readSystemMemoryFigures()
{
    return memoryFiguresFrom(readTextFile);
}
