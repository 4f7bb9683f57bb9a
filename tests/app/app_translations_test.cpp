// The program's catalogues are in its resource collection under the names
// main loads (without the suffix).
#include "app_resources.h"

#include <QTranslator>

#include <gtest/gtest.h>

namespace {

TEST(app_translations, catalogues_load_from_the_resources) {
    huvola_init_resources();
    for (const char* name : {":/Huvola/translations/de", ":/Huvola/translations/en"}) {
        QTranslator t;
        EXPECT_TRUE(t.load(name)) << name;
    }
}

}  // namespace
