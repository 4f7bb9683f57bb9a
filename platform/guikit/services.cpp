#include "vstgui/services.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace VSTGUI {

// ---------------------------------------------------------------- timers

namespace {
// Never destroyed: timers of objects torn down at process exit may still
// unregister themselves.
std::vector<CVSTGUITimer*>& timers() {
    static auto* list = new std::vector<CVSTGUITimer*>();
    return *list;
}
std::function<uint64_t()>& clockFunction() {
    static std::function<uint64_t()> clock;
    return clock;
}
}  // namespace

uint64_t CVSTGUITimer::now() {
    if (clockFunction()) return clockFunction()();
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CVSTGUITimer::setClock(std::function<uint64_t()> clock) {
    clockFunction() = std::move(clock);
}

CVSTGUITimer::CVSTGUITimer(CBaseObject* t, uint32_t ms, bool doStart) : target(t), interval(ms) {
    timers().push_back(this);
    if (doStart) start();
}

CVSTGUITimer::CVSTGUITimer(std::function<void(CVSTGUITimer*)> cb, uint32_t ms, bool doStart)
    : callback(std::move(cb)), interval(ms) {
    timers().push_back(this);
    if (doStart) start();
}

CVSTGUITimer::~CVSTGUITimer() {
    auto& list = timers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool CVSTGUITimer::start() {
    if (running) return false;
    running = true;
    due = now() + interval;
    return true;
}

bool CVSTGUITimer::stop() {
    if (!running) return false;
    running = false;
    return true;
}

bool CVSTGUITimer::setFireTime(uint32_t ms) {
    interval = ms;
    if (running) due = now() + interval;
    return true;
}

void CVSTGUITimer::fire() {
    // The next time is set first, so a callback may stop or restart its timer.
    due = now() + interval;
    if (callback)
        callback(this);
    else if (target)
        target->notify(this, kMsgTimer);
}

void CVSTGUITimer::runDueTimers() {
    const uint64_t t = now();
    const std::vector<CVSTGUITimer*> snapshot = timers();
    for (CVSTGUITimer* timer : snapshot) {
        // A callback may destroy other timers: only those still alive fire.
        const auto& list = timers();
        if (std::find(list.begin(), list.end(), timer) == list.end()) continue;
        if (!timer->running || t < timer->due) continue;
        timer->remember();
        timer->fire();
        timer->forget();
    }
}

void runIdleTurn() {
    CVSTGUITimer::runDueTimers();
}

// ---------------------------------------------------------------- file selector

namespace {
CNewFileSelector::Handler& fileHandler() {
    static CNewFileSelector::Handler handler;
    return handler;
}
}  // namespace

CNewFileSelector* CNewFileSelector::create(CFrame* frame, Style style) {
    return new CNewFileSelector(frame, style);
}

void CNewFileSelector::setHandler(Handler handler) {
    fileHandler() = std::move(handler);
}

bool CNewFileSelector::runModal() {
    selected.clear();
    std::vector<std::string> chosen;
    const bool answered = fileHandler() ? fileHandler()(*this, chosen) : runPlatformFileSelector(*this, chosen);
    if (!answered) return false;
    selected = std::move(chosen);
    return !selected.empty();
}

// ---------------------------------------------------------------- editor base

std::string PluginGUIEditor::bundleFromCodePath(const std::string& codePath) {
    std::string path = codePath;
    for (int i = 0; i < 3; ++i) {
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos || slash == 0) return {};
        path.erase(slash);
    }
    return path;
}

namespace {
// The recorded bundle, so the last editor base to go can release it. Made on
// first use: the plug-in constructs its editor base while its static data is
// initialised, in an order this file does not control.
struct EditorRecord {
    std::string bundle;
    int count = 0;
};
EditorRecord& editorRecord() {
    static EditorRecord record;
    return record;
}
}  // namespace

PluginGUIEditor::PluginGUIEditor() {
    ++editorRecord().count;
    Dl_info info{};
    std::string bundle;
    // The code's path is as it was loaded, relative when the host (or the
    // shell, for a program) named it so: the bundle must stay found after
    // the working folder changes.
    if (dladdr(reinterpret_cast<void*>(&PluginGUIEditor::bundleFromCodePath), &info) != 0 && info.dli_fname &&
        *info.dli_fname) {
        std::error_code ec;
        const std::filesystem::path code = std::filesystem::absolute(info.dli_fname, ec).lexically_normal();
        if (!ec) bundle = bundleFromCodePath(code.string());
    }
    if (bundle.empty()) {
        std::printf("Could not determine bundle location.\n");
        return;
    }
    editorRecord().bundle = bundle;
    setBundlePath(bundle);
}

PluginGUIEditor::~PluginGUIEditor() {
    EditorRecord& r = editorRecord();
    if (--r.count == 0 && !r.bundle.empty() && getBundlePath() == r.bundle) setBundlePath("");
}

}  // namespace VSTGUI
