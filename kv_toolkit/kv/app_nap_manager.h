#pragma once
// Holds the process's "busy" activities: one user-initiated and one
// background activity, each with the reason it was started for. Linux
// desktops do not throttle an idle program's timers, so holding an activity
// asks nothing of the system here; the class keeps the bookkeeping so that
// code written for systems that do throttle runs unchanged.

#include <QString>

#include <memory>

namespace kv {

class app_nap_manager {
public:
    app_nap_manager();
    ~app_nap_manager();
    app_nap_manager(const app_nap_manager&) = delete;
    app_nap_manager& operator=(const app_nap_manager&) = delete;

    // A start while the activity is held keeps the first one (and its reason).
    void start_user(const QString& reason);
    void stop_user();
    void start_background(const QString& reason);
    void stop_background();

    bool user_held() const;
    bool background_held() const;
    // The reason of the held activity, empty when none is held.
    QString user_reason() const;
    QString background_reason() const;

private:
    struct token {
        bool held = false;
        QString reason;
    };
    struct record {
        token user;
        token background;
    };
    std::unique_ptr<record> record_;
};

}  // namespace kv
