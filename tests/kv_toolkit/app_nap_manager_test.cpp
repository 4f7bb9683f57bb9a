// The idle guard's two tokens: a start while held keeps the first activity,
// the tokens are independent, and the destructor ends nothing.
#include "kv/app_nap_manager.h"

#include <gtest/gtest.h>

TEST(app_nap_manager, second_start_keeps_the_first_reason) {
    kv::app_nap_manager m;
    EXPECT_FALSE(m.user_held());
    m.start_user("rendering");
    m.start_user("saving");
    EXPECT_TRUE(m.user_held());
    EXPECT_EQ(m.user_reason(), "rendering");
    m.stop_user();
    EXPECT_FALSE(m.user_held());
    m.start_user("saving");
    EXPECT_EQ(m.user_reason(), "saving");
}

TEST(app_nap_manager, tokens_are_independent) {
    kv::app_nap_manager m;
    m.start_user("u");
    m.stop_background();
    EXPECT_TRUE(m.user_held());
    EXPECT_FALSE(m.background_held());
    m.start_background("b");
    m.stop_user();
    EXPECT_FALSE(m.user_held());
    EXPECT_TRUE(m.background_held());
    EXPECT_EQ(m.background_reason(), "b");
    m.stop_user();  // while empty: nothing changes
    EXPECT_TRUE(m.background_held());
}

TEST(app_nap_manager, destroying_a_holding_manager_is_harmless) {
    auto* m = new kv::app_nap_manager;
    m->start_user("u");
    m->start_background("b");
    delete m;
    kv::app_nap_manager fresh;
    EXPECT_FALSE(fresh.user_held());
    EXPECT_FALSE(fresh.background_held());
}
