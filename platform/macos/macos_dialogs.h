#pragma once
// Alerts and the save panel. Both take scripted answers, which tests (or a
// host) queue before the plug-in asks; every request is also recorded.
//
// Unscripted, with a display, they are drawn modal windows over their parent
// that wait for the person: the alert with its message, informative text and
// buttons (Return presses the default button, Escape the cancel button), the
// save panel with a name field, the folder, the folder's entries, Save and
// Cancel, and a question before it replaces a file. Their own texts are
// German where the desktop's language is. While one is up, the input for
// every other window is dropped.
//
// Unscripted and without a display, an alert is written to standard error
// and answered with its alternate button when it has one (so a question is
// declined), else with its default button; a save panel is cancelled.

#include "macos_window.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::macos {

struct alert_request {
    std::string title;      // the message
    std::string text;       // the informative text, shown as it is
    std::string alternate;  // the second button's label; empty for none
};

// Shows an application-modal alert; true when the default button was
// pressed, false for the alternate button. An answer of "alternate" for an
// alert without an alternate button counts as the default.
bool run_alert(const alert_request& request);
// Queues the answer to the next alert: true presses the default button.
void push_alert_answer(bool default_button);
std::vector<alert_request> shown_alerts();

struct save_panel_request {
    std::string title;
    // (description, extension without the dot), in the order offered.
    std::vector<std::pair<std::string, std::string>> types;
    std::string default_extension;
    window_ref parent = nullptr;
    // Where the drawn panel starts: the folder (else the one last saved to
    // in this process, else the working folder) and the name (else
    // "Untitled").
    std::string directory{};
    std::string default_name{};
};

// The chosen path, or nothing when cancelled. A chosen name that ends in none
// of the offered extensions gets the default extension appended, as a save
// panel that offers file types does.
std::optional<std::string> run_save_panel(const save_panel_request& request);
// Queues the answer to the next save panel; nothing cancels it.
void push_save_panel_answer(std::optional<std::string> path);
std::vector<save_panel_request> shown_save_panels();

// Forgets queued answers and recorded requests.
void reset_dialogs();

}  // namespace platform::macos
