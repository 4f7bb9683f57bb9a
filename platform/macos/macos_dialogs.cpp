#include "macos_dialogs.h"

#include <deque>
#include <iostream>
#include <mutex>

namespace platform::macos {

namespace {

struct dialog_state {
    std::mutex mutex;
    std::deque<bool> alert_answers;
    std::deque<std::optional<std::string>> save_answers;
    std::vector<alert_request> alerts;
    std::vector<save_panel_request> panels;
};

dialog_state& dialogs() {
    static dialog_state* s = new dialog_state;
    return *s;
}

bool has_extension(const std::string& path, const std::string& ext) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.size() > ext.size() + 1 &&
           name.compare(name.size() - ext.size() - 1, std::string::npos, "." + ext) == 0;
}

}  // namespace

bool run_alert(const alert_request& request) {
    std::optional<bool> scripted;
    {
        std::lock_guard<std::mutex> lock(dialogs().mutex);
        dialogs().alerts.push_back(request);
        if (!dialogs().alert_answers.empty()) {
            scripted = dialogs().alert_answers.front();
            dialogs().alert_answers.pop_front();
        }
    }
    const bool has_alternate = !request.alternate.empty();
    if (!scripted) {
        std::cerr << "alert: " << request.title << ": " << request.text
                  << (has_alternate ? " [answered: " + request.alternate + "]" : std::string(" [answered: OK]"))
                  << std::endl;
        return !has_alternate;
    }
    return *scripted || !has_alternate;
}

void push_alert_answer(bool default_button) {
    std::lock_guard<std::mutex> lock(dialogs().mutex);
    dialogs().alert_answers.push_back(default_button);
}

std::vector<alert_request> shown_alerts() {
    std::lock_guard<std::mutex> lock(dialogs().mutex);
    return dialogs().alerts;
}

std::optional<std::string> run_save_panel(const save_panel_request& request) {
    std::optional<std::string> answer;
    {
        std::lock_guard<std::mutex> lock(dialogs().mutex);
        dialogs().panels.push_back(request);
        if (dialogs().save_answers.empty()) return std::nullopt;
        answer = dialogs().save_answers.front();
        dialogs().save_answers.pop_front();
    }
    if (!answer || answer->empty()) return std::nullopt;
    bool known = request.types.empty();
    for (const auto& type : request.types) known = known || has_extension(*answer, type.second);
    if (!known && !request.default_extension.empty()) *answer += "." + request.default_extension;
    return answer;
}

void push_save_panel_answer(std::optional<std::string> path) {
    std::lock_guard<std::mutex> lock(dialogs().mutex);
    dialogs().save_answers.push_back(std::move(path));
}

std::vector<save_panel_request> shown_save_panels() {
    std::lock_guard<std::mutex> lock(dialogs().mutex);
    return dialogs().panels;
}

void reset_dialogs() {
    std::lock_guard<std::mutex> lock(dialogs().mutex);
    dialogs().alert_answers.clear();
    dialogs().save_answers.clear();
    dialogs().alerts.clear();
    dialogs().panels.clear();
}

}  // namespace platform::macos
