/*
 * Tests the built-in Adobe RGB profile both as raw header bytes and through Little CMS, that each
 * load returns a separate handle, the monitor profile helper's text lookups on full, missing and
 * empty tags, that a malformed description tag yields no text, and the 15.16 fixed-point helpers.
 * Every profile is held in a profile_ptr, so each test closes what it opens, even when an
 * assertion returns early.
 */
#include "icc_fixtures.h"
#include "kv/icc_profile.h"
#include "kv/icc_monitor_profile_helper.h"

#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using icc_fixtures::profile_ptr;

profile_ptr adobe_rgb() {
    return profile_ptr(kv::load_adobe_rgb_profile(), &cmsCloseProfile);
}

// Reads four bytes at offset as a big-endian unsigned word, the byte order of ICC headers; bytes
// 00 00 F6 D6 give 63190. The caller must keep offset + 4 within bytes.
uint32_t big_endian_at(const QByteArray& bytes, int offset) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// The resource holds a version 2.1 display profile whose header illuminant is
// D50 and whose white point, gamma and colorants are those of Adobe RGB (1998).
TEST(IccProfile, BuiltInAdobeRgbProfile) {
    kv::init_toolkit_data();
    QFile file(":/data/icc/AdobeRGB1998.icc");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 128 bytes is the ICC header's length, so every header read below stays inside the data.
    ASSERT_GE(bytes.size(), 128);
    // The first header word holds the profile's size, which must equal the file's length.
    EXPECT_EQ(big_endian_at(bytes, 0), uint32_t(bytes.size()));
    EXPECT_EQ(big_endian_at(bytes, 8), 0x02100000u);
    EXPECT_EQ(bytes.mid(12, 4), QByteArray("mntr"));
    EXPECT_EQ(bytes.mid(16, 4), QByteArray("RGB "));
    EXPECT_EQ(bytes.mid(20, 4), QByteArray("XYZ "));
    // Header bytes 68..79 hold the illuminant as three s15Fixed16 numbers; these are the same
    // three values FixedPointHelpers expects for Little CMS's D50.
    EXPECT_EQ(big_endian_at(bytes, 68), 63190u);
    EXPECT_EQ(big_endian_at(bytes, 72), 65536u);
    EXPECT_EQ(big_endian_at(bytes, 76), 54061u);

    const profile_ptr profile = adobe_rgb();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(kv::get_profile_info(profile.get(), cmsInfoDescription), QString("Adobe RGB (1998)"));
    EXPECT_EQ(cmsGetDeviceClass(profile.get()), cmsSigDisplayClass);

    struct xyz_case {
        cmsTagSignature tag;
        double x, y, z;
    };
    const xyz_case published[] = {
        {cmsSigMediaWhitePointTag, 0.9505, 1.0, 1.0891}, {cmsSigMediaBlackPointTag, 0, 0, 0},
        {cmsSigRedColorantTag, 0.6097, 0.3111, 0.0195},  {cmsSigGreenColorantTag, 0.2053, 0.6257, 0.0609},
        {cmsSigBlueColorantTag, 0.1492, 0.0632, 0.7446},
    };
    for (const xyz_case& c : published) {
        // cmsReadTag returns a pointer owned by the profile, so it is not freed here.
        const auto* value = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), c.tag));
        ASSERT_NE(value, nullptr) << c.tag;
        // A tolerance of 1e-4 covers both the s15Fixed16 step of about 1.5e-5 and the four-decimal
        // rounding of the expected values.
        EXPECT_NEAR(value->X, c.x, 1e-4) << c.tag;
        EXPECT_NEAR(value->Y, c.y, 1e-4) << c.tag;
        EXPECT_NEAR(value->Z, c.z, 1e-4) << c.tag;
    }
    for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile.get(), tag));
        ASSERT_NE(curve, nullptr) << tag;
        // Each channel holds a single-exponent curve: its first parameter is the exponent 563/256
        // (2.19921875), and evaluating it at 0.5 gives 0.5 to that power, about 0.218.
        EXPECT_DOUBLE_EQ(cmsGetToneCurveParams(curve)[0], 563.0 / 256.0) << tag;
        EXPECT_NEAR(cmsEvalToneCurveFloat(curve, 0.5f), std::pow(0.5, 563.0 / 256.0), 1e-4) << tag;
    }
}

TEST(IccProfile, EveryLoadIsTheCallersOwn) {
    const profile_ptr first = adobe_rgb();
    const profile_ptr second = adobe_rgb();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Distinct handles show that each call opens its own profile, so closing one through its
    // profile_ptr leaves the other usable.
    EXPECT_NE(first.get(), second.get());
}

// A profile with the given texts; a null text leaves the tag out.
profile_ptr profile_with_texts(const wchar_t* description, const wchar_t* manufacturer, const wchar_t* model,
                               const wchar_t* copyright) {
    // A placeholder profile starts with no tags, so only the texts written below exist in it.
    profile_ptr profile(cmsCreateProfilePlaceholder(nullptr), &cmsCloseProfile);
    const std::pair<cmsTagSignature, const wchar_t*> texts[] = {
        {cmsSigProfileDescriptionTag, description},
        {cmsSigDeviceMfgDescTag, manufacturer},
        {cmsSigDeviceModelDescTag, model},
        {cmsSigCopyrightTag, copyright},
    };
    for (const auto& [tag, text] : texts) {
        if (!text) continue;
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetWide(mlu, "en", "US", text);
        cmsWriteTag(profile.get(), tag, mlu);
        // cmsWriteTag stores its own copy of the multi-language text, which is why it can be freed
        // right after the write.
        cmsMLUfree(mlu);
    }
    return profile;
}

TEST(IccProfile, ProfileTexts) {
    using helper = kv::monitor_profile_helper;
    // A null profile gives an empty string, both from the toolkit lookup and from the helper.
    EXPECT_TRUE(kv::get_profile_info(nullptr, cmsInfoDescription).isEmpty());
    EXPECT_TRUE(helper::get_profile_description(nullptr).isEmpty());

    const profile_ptr full =
        profile_with_texts(L"Büro-Monitor \u2713 kalibriert", L"Maker", L"Model 27", L"No rights reserved");
    EXPECT_EQ(helper::get_profile_description(full.get()), QString::fromWCharArray(L"Büro-Monitor \u2713 kalibriert"));
    EXPECT_EQ(helper::get_profile_manufacturer(full.get()), QString("Maker"));
    EXPECT_EQ(helper::get_profile_model(full.get()), QString("Model 27"));
    EXPECT_EQ(helper::get_profile_copyright(full.get()), QString("No rights reserved"));
    // No NUL characters of the buffer's remainder come along.
    EXPECT_FALSE(helper::get_profile_description(full.get()).contains(QChar(0)));

    const profile_ptr missing = profile_with_texts(nullptr, nullptr, L"Only a model", nullptr);
    EXPECT_TRUE(helper::get_profile_description(missing.get()).isEmpty());
    EXPECT_TRUE(helper::get_profile_manufacturer(missing.get()).isEmpty());
    EXPECT_EQ(helper::get_profile_model(missing.get()), QString("Only a model"));

    // A tag holding an empty text reads back as empty, the same result as a missing tag.
    const profile_ptr empty = profile_with_texts(L"", nullptr, nullptr, nullptr);
    EXPECT_TRUE(helper::get_profile_description(empty.get()).isEmpty());
}

TEST(IccProfile, ADescriptionClaimingMoreRecordsThanItsTagHoldsHasNoText) {
    // Found by fuzzing: 340 bytes whose description claims 16777217 records
    // of a multi-language text held up the read for over half a minute.
    for (const char* name : {"timeout_description_tag_a40e2d44", "timeout_description_tag_37baf53c"}) {
        const QByteArray bytes = [&] {
            QFile file(QString(HUVOLA_TEST_SOURCE_DIR) + "/fuzz/corpus/icc_profile/" + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        ASSERT_FALSE(bytes.isEmpty()) << name;
        const profile_ptr profile(cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size())),
                                  &cmsCloseProfile);
        // The profile must still open; only its description lookup is expected to give nothing.
        ASSERT_NE(profile, nullptr) << name;
        EXPECT_TRUE(kv::get_profile_info(profile.get(), cmsInfoDescription).isEmpty()) << name;
    }
}

TEST(IccProfile, FixedPointHelpers) {
    // The bytes are reversed: 11 22 33 44 becomes 44 33 22 11, and the high byte FF moves to the
    // low end.
    EXPECT_EQ(kv::cmsAdjustEndianess32(0x11223344u), 0x44332211u);
    EXPECT_EQ(kv::cmsAdjustEndianess32(0xFF000080u), 0x800000FFu);

    struct fixed_case {
        int fixed;
        double value;
    };
    // The conversion divides the signed integer by 65536: 0x8000 is 0.5, -0x18000 is -1.5,
    // 0x7FFFFFFF is the largest value and INT_MIN the smallest, -32768.
    const fixed_case cases[] = {
        {0, 0.0},
        {0x10000, 1.0},
        {0x8000, 0.5},
        {-0x8000, -0.5},
        {-0x18000, -1.5},
        {63190, 63190 / 65536.0},
        {0x7FFFFFFF, 32767.0 + 65535 / 65536.0},
        {INT_MIN, -32768.0},
    };
    // Exact comparison holds because every case is a multiple of 1/65536, which a double
    // represents exactly.
    for (const fixed_case& c : cases) EXPECT_EQ(kv::cms15Fixed16toDouble(c.fixed), c.value) << c.fixed;

    // The D50 white point of Little CMS, rounded half up.
    EXPECT_EQ(kv::cmsDoubleTo15Fixed16(cmsD50_XYZ()->X), 63190);
    EXPECT_EQ(kv::cmsDoubleTo15Fixed16(cmsD50_XYZ()->Y), 65536);
    EXPECT_EQ(kv::cmsDoubleTo15Fixed16(cmsD50_XYZ()->Z), 54061);
    // Ties go upwards even for negative values: plus half a step gives 1 while minus half a step
    // gives 0.
    EXPECT_EQ(kv::cmsDoubleTo15Fixed16(0.5 / 65536), 1);
    EXPECT_EQ(kv::cmsDoubleTo15Fixed16(-0.5 / 65536), 0);
    // -1.5 is an exact multiple of the step, so it needs no rounding and maps back to -0x18000.
    EXPECT_EQ(kv::cmsDoubleTo15Fixed16(-1.5), -0x18000);
}

}  // namespace
