// The tag tables generated from the installed ExifTool.
#include "kv/exiftool_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

using kv::exiftool_data::filesystem_tags;
using kv::exiftool_data::forbidden_tags;
using kv::exiftool_data::writable_file_extensions;

// Uses binary search, so the answer is right only while forbidden_tags stays sorted by
// std::string_view's operator<, which the next test checks.
bool forbidden(std::string_view name) {
    return std::binary_search(forbidden_tags.begin(), forbidden_tags.end(), name);
}

TEST(ExiftoolData, ForbiddenTagsAreSortedDistinctTagNames) {
    ASSERT_FALSE(forbidden_tags.empty());
    // The predicate flags the first neighbouring pair where a is not below b, so one check catches
    // both disorder and duplicates: {"B","A"} and {"A","A"} both fail.
    EXPECT_TRUE(std::adjacent_find(forbidden_tags.begin(), forbidden_tags.end(),
                                   [](std::string_view a, std::string_view b) { return !(a < b); }) ==
                forbidden_tags.end());
    for (std::string_view name : forbidden_tags) {
        EXPECT_GE(name.size(), 2u) << name;
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
            // The cast keeps a byte above 127 from reaching isalnum as a negative value, which
            // that function does not accept.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        })) << name;
    }
}

// A sample across kinds: properties of the file, the access date, composite values such as
// Aperture and GPSPosition, and ExifTool's own messages; each must be in the table.
TEST(ExiftoolData, ForbiddenTagsHoldWhatMustNotBeWrittenBack) {
    for (const char* name :
         {"ExifToolVersion", "FileSize", "FileType", "MIMEType", "FileAccessDate", "FileInodeChangeDate", "Megapixels",
          "ProfileDescription", "ProfileCMMType", "ColorComponents", "EncodingProcess", "GPSPosition", "Aperture",
          "ShutterSpeed", "Warning", "Error"})
        EXPECT_TRUE(forbidden(name)) << name;
}

// FileAccessDate is forbidden above, while FileCreateDate and FileModifyDate, the other two
// entries of filesystem_tags, must stay writable.
TEST(ExiftoolData, ForbiddenTagsLeaveOutWhatIsWrittenBack) {
    for (const char* name : {"Orientation", "ExifImageWidth", "ExifImageHeight", "ImageWidth", "ImageHeight",
                             "XResolution", "Make", "Model", "DateTimeOriginal", "CreateDate", "ModifyDate",
                             "FileCreateDate", "FileModifyDate", "Software", "CreatorTool", "ICC_Profile"})
        EXPECT_FALSE(forbidden(name)) << name;
}

TEST(ExiftoolData, WritableExtensionsAndFileSystemTags) {
    for (const char* ext : {"jpg", "jpeg", "png", "tif", "tiff", "dng", "xmp", "heic"})
        EXPECT_EQ(writable_file_extensions.count(ext), 1u) << ext;
    EXPECT_EQ(writable_file_extensions.count("bmp"), 0u);
    // Every entry is lowercase letters or digits only, with no dot: "jpg", never ".jpg" or "JPG".
    for (std::string_view ext : writable_file_extensions)
        EXPECT_TRUE(std::all_of(ext.begin(), ext.end(), [](char c) {
            return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
        })) << ext;
    // Exactly these three, in this order; the size is asserted first so the index reads below stay
    // in range.
    ASSERT_EQ(filesystem_tags.size(), 3u);
    EXPECT_EQ(filesystem_tags[0], "FileAccessDate");
    EXPECT_EQ(filesystem_tags[1], "FileCreateDate");
    EXPECT_EQ(filesystem_tags[2], "FileModifyDate");
}

}  // namespace
