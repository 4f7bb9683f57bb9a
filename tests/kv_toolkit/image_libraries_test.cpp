/*
 * Checks what the FreeImage and Little CMS error handlers print to standard error, both when they
 * are called directly and when the libraries call them once the first image container has
 * installed them. The FreeImage report holds the format number and FreeImage's name for it. A
 * number with no format, such as -1 or 60, is reported as Unknown Format.
 */
#include "kv/image_freeimage.h"
#include "kv/image_libraries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Captures gtest's standard error around fn and returns only what fn wrote there.
std::string stderr_of(const std::function<void()>& fn) {
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

TEST(ImageLibraries, ErrorReportsOfFreeImage) {
    EXPECT_EQ(stderr_of([] { kv::FreeImageErrorHandler(FIF_UNKNOWN, "no reader"); }),
              "\nFreeImage Error (fif=-1, format=Unknown Format): 'no reader'\n");
    EXPECT_EQ(stderr_of([] { kv::FreeImageErrorHandler(FIF_PNG, "bad chunk"); }),
              "\nFreeImage Error (fif=13, format=PNG Format): 'bad chunk'\n");
    // A number FreeImage has no format for, within what the enumeration can
    // hold (999 would not be a value of it at all).
    EXPECT_EQ(stderr_of([] { kv::FreeImageErrorHandler(FREE_IMAGE_FORMAT(60), "x"); }),
              "\nFreeImage Error (fif=60, format=Unknown Format): 'x'\n");
}

TEST(ImageLibraries, ErrorReportsOfLittleCms) {
    EXPECT_EQ(stderr_of([] { kv::LCMS2ErrorHandler(nullptr, 8, "Corrupted memory profile"); }),
              "LCMS2 Error (8): Corrupted memory profile\n");
}

// The first container installs both handlers.
TEST(ImageLibraries, HandlersAreInstalledWithTheFirstContainer) {
    kv::image_freeimage::init();
    // FreeImage formats the message itself and passes the result to the handler that init
    // installed.
    EXPECT_EQ(stderr_of([] { FreeImage_OutputMessageProc(FIF_JPEG, "%s", "from the library"); }),
              "\nFreeImage Error (fif=2, format=JPEG Format): 'from the library'\n");
    const std::string lcms = stderr_of([] {
        const char garbage[200] = "not a profile";
        // A zero-padded 200-byte buffer is not a valid profile, so Little CMS reports through the
        // installed handler and returns null.
        cmsHPROFILE profile = cmsOpenProfileFromMem(garbage, sizeof garbage);
        EXPECT_EQ(profile, nullptr);
    });
    // The code and the text come from Little CMS, so only the prefix is checked, with rfind from
    // position 0.
    EXPECT_EQ(lcms.rfind("LCMS2 Error (", 0), 0u) << lcms;
}

}  // namespace
