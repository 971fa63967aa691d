/*
 * Writes each log message to stderr, an optional file and any registered sinks, and offers a
 * capture object that records messages for later checks. All share one state behind a mutex, but
 * sinks are called after it is released.
 */
#include "engine/Log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace engine {

namespace {
// mutex guards every other field.
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool console = true;
    std::ofstream file;
};
LogState& state() {
    // Built on first use, so logging also works from the initializers of other static objects.
    static LogState s;
    return s;
}
} // namespace

std::string_view toString(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enum.
    return "info";
}

void Log::write(LogLevel level, std::string_view message) {
    auto& s = state();
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        // A string_view need not end in a zero, so the length is passed along; the level names are
        // literals and do.
        if (s.console) std::fprintf(stderr, "[%s] %.*s\n", toString(level).data(), int(message.size()), message.data());
        if (s.file.is_open()) {
            s.file << '[' << toString(level) << "] " << message << '\n';
            s.file.flush();
        }
        sinks.reserve(s.sinks.size());
        // Sinks are copied, so one removed by another thread at this moment may still receive this
        // message.
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    // Outside the lock: a sink may log again.
    for (auto& sink : sinks) sink(level, message);
}

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

void Log::setConsole(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.console = on;
}

// Replaces the current file and appends to the new one. An empty path just closes the file and
// counts as success; false means the new file could not be opened.
bool Log::setFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

LogCapture::LogCapture() {
    // The sink holds this, so the capture must stay at its address until its destructor removes
    // the sink.
    sink_ = Log::addSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::removeSink(sink_); }

bool LogCapture::contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::count(LogLevel level) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& l : lines_) n += l.level == level;
    return n;
}

} // namespace engine
