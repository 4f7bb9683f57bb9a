/*
 * Keeps two independent activity tokens, user and background, in a heap-held record. Each start
 * and stop pair hands its token to a shared helper that sets or clears the flag and reason, and
 * the getters read the record back.
 */
#include "kv/app_nap_manager.h"

namespace kv {

app_nap_manager::app_nap_manager() : record_(new record) {}

app_nap_manager::~app_nap_manager() = default;

namespace {
template <typename Token>
void start(Token& t, const QString& reason) {
    // A second start while held returns here, so the first reason stays until stop clears it.
    if (t.held) return;
    t.held = true;
    t.reason = reason;
}
template <typename Token>
void stop(Token& t) {
    t.held = false;
    t.reason.clear();
}
}  // namespace

void app_nap_manager::start_user(const QString& reason) {
    start(record_->user, reason);
}
void app_nap_manager::stop_user() {
    stop(record_->user);
}
void app_nap_manager::start_background(const QString& reason) {
    start(record_->background, reason);
}
void app_nap_manager::stop_background() {
    stop(record_->background);
}

bool app_nap_manager::user_held() const {
    return record_->user.held;
}
bool app_nap_manager::background_held() const {
    return record_->background.held;
}
QString app_nap_manager::user_reason() const {
    return record_->user.reason;
}
QString app_nap_manager::background_reason() const {
    return record_->background.reason;
}

}  // namespace kv
