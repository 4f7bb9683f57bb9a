// Writes the Adobe RGB (1998) display profile that the toolkit falls back to,
// built with Little CMS from the published colour-space definition: D65
// white, gamma 563/256 on every channel, and the red, green and blue
// primaries. The colorants are adapted to the D50 connection space with the
// Bradford transform, as ICC version 2 display profiles expect.
//
// Usage: make_adobe_rgb_profile <output file>

#include <lcms2.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct primaries {
    cmsCIExyY red, green, blue;
};

constexpr cmsCIExyY d65_white = {0.3127, 0.3290, 1.0};
constexpr primaries adobe_rgb = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
constexpr double adobe_rgb_gamma = 563.0 / 256.0;

// The XYZ of each primary at full drive, scaled so that the three add up to
// the white point.
bool primaries_to_xyz(const cmsCIExyY& white, const primaries& p, cmsCIEXYZ out[3]) {
    const cmsCIExyY* list[3] = {&p.red, &p.green, &p.blue};
    cmsCIEXYZ unit[3];
    for (int i = 0; i < 3; ++i) cmsxyY2XYZ(&unit[i], list[i]);
    cmsCIEXYZ w;
    cmsxyY2XYZ(&w, &white);

    using matrix = double[3][3];
    matrix m;
    for (int i = 0; i < 3; ++i) {
        m[0][i] = unit[i].X;
        m[1][i] = unit[i].Y;
        m[2][i] = unit[i].Z;
    }
    // Cramer's rule: the scale of each primary.
    auto det3 = [](const matrix& a) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det3(m);
    if (d == 0) return false;
    const double wv[3] = {w.X, w.Y, w.Z};
    for (int i = 0; i < 3; ++i) {
        matrix mi;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) mi[r][c] = c == i ? wv[r] : m[r][c];
        const double scale = det3(mi) / d;
        out[i].X = unit[i].X * scale;
        out[i].Y = unit[i].Y * scale;
        out[i].Z = unit[i].Z * scale;
    }
    return true;
}

bool write_xyz_tag(cmsHPROFILE profile, cmsTagSignature tag, const cmsCIEXYZ& value) {
    return cmsWriteTag(profile, tag, &value) != 0;
}

std::vector<unsigned char> build_profile() {
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    if (!profile) return {};
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigXYZData);
    cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);

    bool ok = true;
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    ok = ok && description && cmsMLUsetASCII(description, "en", "US", "Adobe RGB (1998)");
    ok = ok && cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    if (description) cmsMLUfree(description);

    cmsCIEXYZ white;
    cmsxyY2XYZ(&white, &d65_white);
    ok = ok && write_xyz_tag(profile, cmsSigMediaWhitePointTag, white);
    ok = ok && write_xyz_tag(profile, cmsSigMediaBlackPointTag, cmsCIEXYZ{0, 0, 0});

    cmsToneCurve* curve = cmsBuildGamma(nullptr, adobe_rgb_gamma);
    ok = ok && curve;
    for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
        ok = ok && cmsWriteTag(profile, tag, curve);
    if (curve) cmsFreeToneCurve(curve);

    cmsCIEXYZ colorants[3];
    ok = ok && primaries_to_xyz(d65_white, adobe_rgb, colorants);
    const cmsTagSignature colorant_tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int i = 0; ok && i < 3; ++i) {
        cmsCIEXYZ adapted;
        ok = cmsAdaptToIlluminant(&adapted, &white, cmsD50_XYZ(), &colorants[i]) &&
             write_xyz_tag(profile, colorant_tags[i], adapted);
    }

    std::vector<unsigned char> bytes;
    cmsUInt32Number size = 0;
    if (ok && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
    }
    cmsCloseProfile(profile);

    // A fixed creation date (1998-01-01 00:00:00) in place of the clock's, so
    // every build produces the same bytes.
    if (bytes.size() >= 128) {
        const unsigned char date[12] = {0x07, 0xCE, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
        std::memcpy(bytes.data() + 24, date, sizeof date);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    const std::vector<unsigned char> bytes = build_profile();
    if (bytes.empty()) {
        std::fprintf(stderr, "Little CMS could not build the Adobe RGB (1998) profile\n");
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
