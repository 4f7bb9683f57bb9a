// GoogleTest's own main, ending as the other test mains do (run_all_tests.h).
#include "run_all_tests.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return run_all_tests();
}
