// Services of the GUI kit: timers, the file selector and the plug-in editor
// base that finds the plug-in's bundle.
#pragma once

#include "vstgui/view.h"

#include <functional>

namespace VSTGUI {

// A periodic timer. Timers fire only from idle turns (runIdleTurn, called by
// the window's event loop), never from another thread; the clock they read
// can be replaced for tests.
class CVSTGUITimer : public CBaseObject {
public:
    // Message sent to the target's notify on every tick.
    static constexpr IdStringPtr kMsgTimer = "timer";

    CVSTGUITimer(CBaseObject* target, uint32_t intervalMs = 100, bool doStart = false);
    CVSTGUITimer(std::function<void(CVSTGUITimer*)> callback, uint32_t intervalMs = 100, bool doStart = true);
    ~CVSTGUITimer() override;

    bool start();
    bool stop();
    bool isRunning() const { return running; }
    bool setFireTime(uint32_t ms);
    uint32_t getFireTime() const { return interval; }

    // Milliseconds of the timers' clock.
    static uint64_t now();
    // Replaces the clock (an empty function restores the steady clock).
    static void setClock(std::function<uint64_t()> clock);
    // Fires every running timer whose time has come, once each.
    static void runDueTimers();

private:
    void fire();
    CBaseObject* target = nullptr;
    std::function<void(CVSTGUITimer*)> callback;
    uint32_t interval;
    uint64_t due = 0;
    bool running = false;
};

// One turn of idle work: due timers. The window's event loop calls it once
// per turn; a frame's window sink does so too.
void runIdleTurn();

struct CFileExtension {
    std::string description, extension, mimeType, uti;
    int32_t macType = 0;
    CFileExtension(const std::string& description, const std::string& extension, const std::string& mimeType = "",
                   int32_t macType = 0, const std::string& uti = "")
        : description(description), extension(extension), mimeType(mimeType), uti(uti), macType(macType) {}
    bool operator==(const CFileExtension& o) const { return extension == o.extension && description == o.description; }
};

// Asks the user for files. The answer comes from a process-wide handler when
// one is set (tests); otherwise a save dialog goes to the window services'
// save panel when they are built, and every other dialog counts as
// cancelled.
class CNewFileSelector : public CBaseObject {
public:
    enum Style { kSelectFile, kSelectSaveFile, kSelectDirectory };
    using Handler = std::function<bool(CNewFileSelector& selector, std::vector<std::string>& chosen)>;

    static CNewFileSelector* create(CFrame* frame = nullptr, Style style = kSelectFile);
    static void setHandler(Handler handler);

    void setTitle(const std::string& t) { title = t; }
    const std::string& getTitle() const { return title; }
    void addFileExtension(const CFileExtension& e) { extensions.push_back(e); }
    const std::vector<CFileExtension>& getFileExtensions() const { return extensions; }
    void setDefaultExtension(const CFileExtension& e) {
        defaultExtension = e;
        hasDefault = true;
    }
    const CFileExtension* getDefaultExtension() const { return hasDefault ? &defaultExtension : nullptr; }
    void setDefaultSaveName(const std::string& n) { defaultSaveName = n; }
    const std::string& getDefaultSaveName() const { return defaultSaveName; }
    void setInitialDirectory(const std::string& d) { initialDirectory = d; }
    const std::string& getInitialDirectory() const { return initialDirectory; }
    Style getStyle() const { return style; }
    CFrame* getFrame() const { return frame; }

    // Runs the dialog; false when it was cancelled or chose nothing.
    bool runModal();
    uint32_t getNumSelectedFiles() const { return uint32_t(selected.size()); }
    UTF8StringPtr getSelectedFile(uint32_t index) const {
        return index < selected.size() ? selected[index].c_str() : nullptr;
    }

private:
    CNewFileSelector(CFrame* frame, Style style) : frame(frame), style(style), defaultExtension("", "") {}
    CFrame* frame;
    Style style;
    std::string title, defaultSaveName, initialDirectory;
    std::vector<CFileExtension> extensions;
    CFileExtension defaultExtension;
    bool hasDefault = false;
    std::vector<std::string> selected;
};

// The window services' dialog for a selector (see createFrameWindow); false
// when cancelled or when there is none.
bool runPlatformFileSelector(CNewFileSelector& selector, std::vector<std::string>& chosen);

// Base of the plug-in's editor utilities. Its construction records the
// plug-in's bundle, the folder three path components above the loaded code
// file (HuvolaFx.plugin/Contents/Linux/HuvolaFx.so gives HuvolaFx.plugin),
// as the folder bitmaps are loaded from; prints "Could not determine bundle
// location.\n" when the path has fewer components.
class PluginGUIEditor {
public:
    PluginGUIEditor();
    virtual ~PluginGUIEditor();
    // The bundle folder for a code file path; empty when it cannot be split.
    static std::string bundleFromCodePath(const std::string& codePath);
};

}  // namespace VSTGUI
