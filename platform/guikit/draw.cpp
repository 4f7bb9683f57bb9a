/*
 * Cairo backend for the kit: it loads FreeSans fonts through FreeType, resolves resource names
 * inside the bundle, keeps bitmaps as ARGB32 image surfaces decoded from PNGs through a
 * process-wide cache, records graphics paths and replays them into cairo, and implements the draw
 * context that controls paint with. CDrawContext holds a small state (font, colors, line style,
 * draw mode, global alpha) that saveGlobalState and restoreGlobalState push and pop together with
 * cairo's own state, and that each primitive applies before drawing. A bitmap whose scale factor
 * differs from the context's can keep up to three resampled copies, keyed by device transform and
 * covered area and dropped whenever its pixels change. Offscreen contexts draw into a bitmap that
 * other contexts can then draw.
 */
#include "vstgui/draw.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include <sys/stat.h>

namespace VSTGUI {

namespace {
const char* const kFontFolder = "/usr/share/fonts/truetype/freefont/";

struct FontFace {
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
};

// Font faces are made once per file and kept for the life of the process:
// cairo caches glyphs per face, and the library stays loaded with them.
cairo_font_face_t* fontFace(const std::string& path) {
    // The FreeType library is created on first use; if that fails every call returns null and text
    // keeps cairo's current face. A failed load is also stored, as a null face, so a missing file
    // is not tried again.
    static FT_Library library = nullptr;
    static std::map<std::string, FontFace> faces;
    if (!library && FT_Init_FreeType(&library) != 0) return nullptr;
    auto it = faces.find(path);
    if (it != faces.end()) return it->second.cairoFace;
    FontFace f;
    if (FT_New_Face(library, path.c_str(), 0, &f.face) == 0)
        f.cairoFace = cairo_ft_font_face_create_for_ft_face(f.face, 0);
    faces[path] = f;
    return f.cairoFace;
}

CFontDesc normalFontDesc("FreeSans", 12, kNormalFace);
}  // namespace

const CFontRef kNormalFont = &normalFontDesc;

// The file name comes from the style bits only and the font's name is not read, so every font maps
// to a FreeSans file: bold with italic gives FreeSansBoldOblique.ttf.
std::string fontFilePath(const CFontDesc& font) {
    const bool bold = (font.getStyle() & kBoldFace) != 0;
    const bool italic = (font.getStyle() & kItalicFace) != 0;
    std::string file = "FreeSans";
    if (bold) file += "Bold";
    if (italic) file += "Oblique";
    return kFontFolder + file + ".ttf";
}

// ---------------------------------------------------------------- bundle

namespace {
// A function-local static, so the path exists before any static initializer that reads it.
std::string& bundlePath() {
    static std::string path;
    return path;
}
}  // namespace

const std::string& getBundlePath() {
    return bundlePath();
}
void setBundlePath(const std::string& path) {
    bundlePath() = path;
}

// Returns an empty string when no bundle is set or the name is empty; otherwise a name such as
// knob.png gives the bundle path followed by /Contents/Resources/knob.png.
std::string getResourcePath(const std::string& name) {
    if (bundlePath().empty() || name.empty()) return {};
    // A resource is a file name inside the bundle's resources, never a path.
    if (name.find('/') != std::string::npos || name == "." || name == "..") return {};
    return bundlePath() + "/Contents/Resources/" + name;
}

// ---------------------------------------------------------------- bitmaps

namespace {
// Raw pixel access for its lifetime: construction flushes cairo and, when straight alpha is asked
// for, divides colors by alpha; destruction multiplies them back, tells cairo the data changed and
// calls pixelsChanged, which bumps the generation and drops scaled copies.
class PixelAccess : public IPlatformBitmapPixelAccess {
public:
    PixelAccess(IPlatformBitmap* b, bool premultiplied) : bitmap(b), premultiplied(premultiplied) {
        cairo_surface_flush(bitmap->surface());
        if (!premultiplied) convert(true);
    }
    ~PixelAccess() override {
        if (!premultiplied) convert(false);
        cairo_surface_mark_dirty(bitmap->surface());
        bitmap->pixelsChanged();
    }
    uint8_t* getAddress() const override { return cairo_image_surface_get_data(bitmap->surface()); }
    uint32_t getBytesPerRow() const override { return uint32_t(cairo_image_surface_get_stride(bitmap->surface())); }
    PixelFormat getPixelFormat() const override { return PixelFormat::kBGRA; }

private:
    // Converts in place between premultiplied and straight alpha, rounding to nearest, with byte 3
    // as alpha and bytes 0 to 2 as color: unpremultiplying 64 at alpha 128 gives (64 * 255 + 64) /
    // 128 = 128, and premultiplying 128 at alpha 128 gives (128 * 128 + 127) / 255 = 64. Pixels
    // with alpha 0 get zero color, and the min keeps results within 255.
    void convert(bool unpremultiply) {
        const int w = int(bitmap->getSize().x), h = int(bitmap->getSize().y);
        uint8_t* base = getAddress();
        for (int y = 0; y < h; ++y) {
            uint8_t* p = base + size_t(y) * getBytesPerRow();
            for (int x = 0; x < w; ++x, p += 4) {
                const unsigned a = p[3];
                for (int c = 0; c < 3; ++c) {
                    if (unpremultiply)
                        p[c] = a == 0 ? 0 : uint8_t(std::min(255u, (p[c] * 255u + a / 2) / a));
                    else
                        p[c] = uint8_t((p[c] * a + 127) / 255);
                }
            }
        }
    }
    // The shared pointer keeps the bitmap alive for as long as the access exists.
    SharedPointer<IPlatformBitmap> bitmap;
    bool premultiplied;
};
}  // namespace

// Negative sizes become 0; lockPixels refuses such empty bitmaps.
IPlatformBitmap::IPlatformBitmap(int w, int h)
    : surf(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(0, w), std::max(0, h))),
      width(std::max(0, w)),
      height(std::max(0, h)) {}

// Takes over the caller's surface reference; the destructor releases it.
IPlatformBitmap::IPlatformBitmap(cairo_surface_t* adopted)
    : surf(adopted), width(cairo_image_surface_get_width(adopted)), height(cairo_image_surface_get_height(adopted)) {}

IPlatformBitmap::~IPlatformBitmap() {
    dropScaledCopies();
    cairo_surface_destroy(surf);
}

void IPlatformBitmap::setKeepsScaledCopy(bool keep) {
    // Turning copies off also frees those already made.
    keepScaled = keep;
    if (!keep) dropScaledCopies();
}

void IPlatformBitmap::pixelsChanged() {
    // A new generation makes any copy made from older pixels unmatchable; the copies are freed as
    // well.
    ++generation;
    dropScaledCopies();
}

void IPlatformBitmap::dropScaledCopies() {
    for (ScaledCopy& c : scaledCopies) cairo_surface_destroy(c.pixels);
    scaledCopies.clear();
}

namespace {

// Decodes a PNG into an ARGB32 surface, or null.
cairo_surface_t* decodePNG(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Cairo returns an error surface rather than null on failure, so the status is checked and the
    // surface released.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
        // Opaque PNGs come as RGB24; the kit's pixels are always ARGB32.
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                           cairo_image_surface_get_height(s));
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        s = argb;
    }
    cairo_surface_flush(s);
    return s;
}

// Every PNG is decoded once per process while its file stays the same (same
// file, size and modification time): an editor opens with dozens of them.
// Each bitmap still gets pixels of its own, copied from the decoded ones.
class decoded_pngs {
public:
    // stat runs first, so a missing file returns null without decoding. Under the lock, a new or
    // changed file is decoded and replaces the old entry; a failed decode returns null and leaves
    // an existing entry in place. The caller owns the returned copy.
    cairo_surface_t* copyOf(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return nullptr;
        const file_id id{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
        std::lock_guard<std::mutex> lock(mutex);
        auto it = files.find(path);
        if (it == files.end() || !(it->second.id == id)) {
            cairo_surface_t* decoded = decodePNG(path);
            if (!decoded) return nullptr;
            if (it != files.end()) {
                cairo_surface_destroy(it->second.pixels);
                files.erase(it);
            }
            it = files.emplace(path, entry{id, decoded}).first;
        }
        cairo_surface_t* source = it->second.pixels;
        const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(copy);
            return nullptr;
        }
        // Rows are copied one by one because the two surfaces may have different strides; only w *
        // 4 bytes of each row are pixels.
        const int from = cairo_image_surface_get_stride(source), to = cairo_image_surface_get_stride(copy);
        for (int y = 0; y < h; ++y)
            std::memcpy(cairo_image_surface_get_data(copy) + size_t(y) * size_t(to),
                        cairo_image_surface_get_data(source) + size_t(y) * size_t(from), size_t(w) * 4);
        // Marking dirty tells cairo its data was written directly.
        cairo_surface_mark_dirty(copy);
        return copy;
    }

private:
    // Device and inode tell files apart; size and the modification time down to nanoseconds catch
    // a file rewritten in place, even twice within one second.
    struct file_id {
        dev_t device;
        ino_t inode;
        off_t size;
        time_t seconds;
        long nanoseconds;
        bool operator==(const file_id& o) const {
            return device == o.device && inode == o.inode && size == o.size && seconds == o.seconds &&
                   nanoseconds == o.nanoseconds;
        }
    };
    struct entry {
        file_id id;
        cairo_surface_t* pixels;
    };
    std::mutex mutex;
    std::map<std::string, entry> files;
};

decoded_pngs& decodedPNGs() {
    // Never destroyed: bitmaps may be made from static destructors.
    static decoded_pngs* cache = new decoded_pngs;
    return *cache;
}

}  // namespace

SharedPointer<IPlatformBitmap> IPlatformBitmap::createFromPNG(const std::string& path) {
    // Returns null for an empty path, a missing file or one that fails to decode.
    if (path.empty()) return {};
    cairo_surface_t* s = decodedPNGs().copyOf(path);
    if (!s) return {};
    return owned(new IPlatformBitmap(s));
}

SharedPointer<IPlatformBitmapPixelAccess> IPlatformBitmap::lockPixels(bool alphaPremultiplied) {
    // A zero-sized bitmap has no pixels to lock, so it returns null.
    if (width == 0 || height == 0) return {};
    return owned<IPlatformBitmapPixelAccess>(new PixelAccess(this, alphaPremultiplied));
}

bool IPlatformBitmap::writePNG(const std::string& path) const {
    cairo_surface_flush(surf);
    return cairo_surface_write_to_png(surf, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

CBitmap::CBitmap(const CResourceDescription& desc) : resource(desc) {
    platform = IPlatformBitmap::createFromPNG(getResourcePath(desc.name));
    // A missing or bad resource gives an empty 0 by 0 bitmap, so platform is never null after this
    // constructor.
    if (!platform) platform = owned(new IPlatformBitmap(0, 0));
}

// Fractional sizes round up: 10.2 by 5 gives an 11 by 5 surface.
CBitmap::CBitmap(CCoord width, CCoord height)
    : platform(owned(new IPlatformBitmap(int(std::ceil(width)), int(std::ceil(height))))) {}

CBitmap::CBitmap(IPlatformBitmap* p) : platform(p) {}

CCoord CBitmap::getWidth() const {
    // Logical size is pixels divided by the scale factor, so a 200-pixel bitmap at scale 2 is 100
    // wide.
    return platform ? platform->getSize().x / platform->getScaleFactor() : 0;
}
CCoord CBitmap::getHeight() const {
    return platform ? platform->getSize().y / platform->getScaleFactor() : 0;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha) {
    if (context) context->drawBitmap(this, rect, offset, alpha);
}

// Returns null for no bitmap or a zero-sized one. The pixel lock stays held until the returned
// object is deleted; width and height are in pixels, not logical units.
CBitmapPixelAccess* CBitmapPixelAccess::create(CBitmap* bitmap, bool alphaPremultiplied) {
    if (!bitmap || !bitmap->getPlatformBitmap()) return nullptr;
    auto lock = bitmap->getPlatformBitmap()->lockPixels(alphaPremultiplied);
    if (!lock) return nullptr;
    auto* a = new CBitmapPixelAccess();
    a->bitmap = bitmap;
    a->access = lock;
    a->width = uint32_t(bitmap->getPlatformBitmap()->getSize().x);
    a->height = uint32_t(bitmap->getPlatformBitmap()->getSize().y);
    return a;
}

bool CBitmapPixelAccess::setPosition(uint32_t px, uint32_t py) {
    // Positions outside the bitmap are refused and the previous position is kept.
    if (px >= width || py >= height) return false;
    x = px;
    y = py;
    return true;
}

void CBitmapPixelAccess::getColor(CColor& c) const {
    // Bytes are stored blue, green, red, alpha; colors are premultiplied or not as chosen in
    // create.
    const uint8_t* p = access->getAddress() + size_t(y) * access->getBytesPerRow() + size_t(x) * 4;
    c = CColor(p[2], p[1], p[0], p[3]);
}

void CBitmapPixelAccess::setColor(const CColor& c) {
    uint8_t* p = access->getAddress() + size_t(y) * access->getBytesPerRow() + size_t(x) * 4;
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
    p[3] = c.alpha;
}

CNinePartTiledBitmap::CNinePartTiledBitmap(const CResourceDescription& desc, const CNinePartTiledDescription& o)
    : CBitmap(desc), offsets(o) {}

CNinePartTiledBitmap::CNinePartTiledBitmap(IPlatformBitmap* p, const CNinePartTiledDescription& o)
    : CBitmap(p), offsets(o) {}

// Splits bitmap and destination into three columns and three rows by the offsets. Corners keep
// their size and the edges and middle repeat their source piece, clipped at the cell's edge: a
// 30-wide bitmap with left and right offsets 10 drawn 100 wide has an 80-wide middle filled by
// eight 10-wide tiles. Cells whose source or destination is empty are skipped, so a left offset of
// 0 drops the left column.
void CNinePartTiledBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint&, float alpha) {
    if (!context || !platform) return;
    const CCoord bw = getWidth(), bh = getHeight();
    if (bw <= 0 || bh <= 0) return;
    const CNinePartTiledDescription& o = offsets;
    // Source and destination columns and rows: fixed edge, tiled middle, fixed edge.
    const CCoord sx[4] = {0, o.left, bw - o.right, bw};
    const CCoord sy[4] = {0, o.top, bh - o.bottom, bh};
    const CCoord dx[4] = {rect.left, rect.left + o.left, rect.right - o.right, rect.right};
    const CCoord dy[4] = {rect.top, rect.top + o.top, rect.bottom - o.bottom, rect.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const CCoord sw = sx[col + 1] - sx[col], sh = sy[row + 1] - sy[row];
            const CRect dest(dx[col], dy[row], dx[col + 1], dy[row + 1]);
            if (sw <= 0 || sh <= 0 || dest.isEmpty()) continue;
            context->saveGlobalState();
            context->setClipRect(dest);
            for (CCoord ty = dest.top; ty < dest.bottom; ty += sh)
                for (CCoord tx = dest.left; tx < dest.right; tx += sw)
                    context->drawBitmap(this, CRect(tx, ty, tx + sw, ty + sh), CPoint(sx[col], sy[row]), alpha);
            context->restoreGlobalState();
        }
    }
}

// ---------------------------------------------------------------- paths

void CGraphicsPath::beginSubpath(const CPoint& start) {
    // Elements are only recorded here; apply replays them into cairo at draw time.
    elements.push_back({Element::kBegin, {}, start});
}
void CGraphicsPath::addLine(const CPoint& to) {
    elements.push_back({Element::kLine, {}, to});
}
void CGraphicsPath::addArc(const CRect& rect, double a0, double a1, bool clockwise) {
    // Arc angles are stored in degrees and converted in ellipseArc.
    Element e{Element::kArc, rect, {}};
    e.a0 = a0;
    e.a1 = a1;
    e.clockwise = clockwise;
    elements.push_back(e);
}
void CGraphicsPath::addRect(const CRect& rect) {
    elements.push_back({Element::kRect, rect, {}});
}
void CGraphicsPath::addEllipse(const CRect& rect) {
    elements.push_back({Element::kEllipse, rect, {}});
}
void CGraphicsPath::addRoundRect(const CRect& rect, CCoord radius) {
    Element e{Element::kRoundRect, rect, {}};
    e.radius = radius;
    elements.push_back(e);
}
void CGraphicsPath::closeSubpath() {
    elements.push_back({Element::kClose, {}, {}});
}

namespace {
// Draws part of the ellipse inscribed in r by scaling a unit circle; the restore removes the scale
// before any stroke, so line width is not distorted, while the path remains because cairo keeps it
// in device space. Empty rectangles add nothing. Degrees become radians, so 90 is pi/2; clockwise
// uses cairo_arc, whose increasing angles turn clockwise on screen with y pointing down.
void ellipseArc(cairo_t* cr, const CRect& r, double a0, double a1, bool clockwise) {
    if (r.getWidth() <= 0 || r.getHeight() <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
    cairo_scale(cr, r.getWidth() / 2, r.getHeight() / 2);
    const double k = M_PI / 180.0;
    if (clockwise)
        cairo_arc(cr, 0, 0, 1, a0 * k, a1 * k);
    else
        cairo_arc_negative(cr, 0, 0, 1, a0 * k, a1 * k);
    cairo_restore(cr);
}
}  // namespace

// Starts a fresh cairo path, so any path built before is discarded, then appends every element in
// order.
void CGraphicsPath::apply(cairo_t* cr) const {
    cairo_new_path(cr);
    for (const Element& e : elements) {
        switch (e.kind) {
            case Element::kBegin:
                cairo_move_to(cr, e.point.x, e.point.y);
                break;
            case Element::kLine:
                cairo_line_to(cr, e.point.x, e.point.y);
                break;
            case Element::kArc:
                ellipseArc(cr, e.rect, e.a0, e.a1, e.clockwise);
                break;
            case Element::kRect:
                cairo_rectangle(cr, e.rect.left, e.rect.top, e.rect.getWidth(), e.rect.getHeight());
                break;
            case Element::kEllipse:
                cairo_new_sub_path(cr);
                ellipseArc(cr, e.rect, 0, 360, true);
                cairo_close_path(cr);
                break;
            case Element::kRoundRect: {
                const CRect& r = e.rect;
                // The radius is capped at half the smaller side, so radius 10 on a 12-high
                // rectangle becomes 6. The corners run clockwise from top right, and each
                // cairo_arc draws the straight edge leading to it.
                const double rad = std::min({e.radius, r.getWidth() / 2, r.getHeight() / 2});
                cairo_new_sub_path(cr);
                cairo_arc(cr, r.right - rad, r.top + rad, rad, -M_PI / 2, 0);
                cairo_arc(cr, r.right - rad, r.bottom - rad, rad, 0, M_PI / 2);
                cairo_arc(cr, r.left + rad, r.bottom - rad, rad, M_PI / 2, M_PI);
                cairo_arc(cr, r.left + rad, r.top + rad, rad, M_PI, 1.5 * M_PI);
                cairo_close_path(cr);
                break;
            }
            case Element::kClose:
                cairo_close_path(cr);
                break;
        }
    }
}

// ---------------------------------------------------------------- context

CDrawContext::CDrawContext(cairo_surface_t* surface, double scale)
    : surf(cairo_surface_reference(surface)), cr(cairo_create(surface)), scaleFactor(scale) {
    // The context holds its own reference to the surface, released in the destructor.
    state.font = kNormalFont;
    state.fontColor = kWhiteCColor;
    // The initial scale lets all later drawing use logical units.
    cairo_scale(cr, scale, scale);
}

CDrawContext::~CDrawContext() {
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
}

void CDrawContext::endDraw() {
    cairo_surface_flush(surf);
}

// With neither a size nor a style override the given font is used as is; otherwise a new
// description copies its name and takes whichever override is given, so size 0 with a bold style
// keeps the font's size.
void CDrawContext::setFont(const CFontDesc* font, CCoord size, int32_t style) {
    if (!font) return;
    if (size <= 0 && style < 0) {
        state.font = const_cast<CFontDesc*>(font);
        return;
    }
    state.font =
        owned(new CFontDesc(font->getName(), size > 0 ? size : font->getSize(), style >= 0 ? style : font->getStyle()));
}

// The rectangle is intersected with the current clip; only restoreGlobalState widens it again.
void CDrawContext::setClipRect(const CRect& r) {
    cairo_new_path(cr);
    cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
    cairo_clip(cr);
}

CRect CDrawContext::getClipRect() const {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return CRect(x1, y1, x2, y2);
}

// Pushes the kit's state and cairo's state together so they restore together; a restore with an
// empty stack does nothing, leaving cairo's state untouched.
void CDrawContext::saveGlobalState() {
    stack.push_back(state);
    cairo_save(cr);
}

void CDrawContext::restoreGlobalState() {
    if (stack.empty()) return;
    state = stack.back();
    stack.pop_back();
    cairo_restore(cr);
}

// Applied before each primitive, since setting the kit's state does not touch cairo. Any mode
// other than anti-aliasing, ignoring the integral flag, turns anti-aliasing off; the on-off dash
// makes dashes and gaps as long as the line is wide.
void CDrawContext::applyDrawMode() {
    cairo_set_antialias(cr, state.drawMode.modeIgnoringIntegralMode() == kAntiAliasing ? CAIRO_ANTIALIAS_DEFAULT
                                                                                       : CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, state.lineWidth);
    if (state.lineStyle.kind == kLineOnOffDashKind) {
        const double dash[2] = {state.lineWidth, state.lineWidth};
        cairo_set_dash(cr, dash, 2, 0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void CDrawContext::setSource(const CColor& c) {
    // Global alpha scales each color's alpha: alpha 255 at global 0.5 paints at 0.5.
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0 * state.globalAlpha);
}

// In integral mode points go to pixel centers for odd widths and pixel edges for even ones, so a
// width-1 line at x 3.7 is drawn at 3.5 and covers one whole pixel.
CPoint CDrawContext::snapStroke(const CPoint& p) const {
    if (!state.drawMode.integralMode()) return p;
    const bool odd = (int(std::lround(state.lineWidth)) % 2) == 1;
    const double half = odd ? 0.5 : 0.0;
    return {std::floor(p.x) + half, std::floor(p.y) + half};
}

CRect CDrawContext::snapFill(const CRect& r) const {
    if (!state.drawMode.integralMode()) return r;
    CRect s = r;
    return s.makeIntegral();
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to) {
    applyDrawMode();
    const CPoint a = snapStroke(from), b = snapStroke(to);
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    setSource(state.frameColor);
    cairo_stroke(cr);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    applyDrawMode();
    // The fill is drawn before the frame, so the frame lies on top.
    if (style != kDrawStroked) {
        const CRect f = snapFill(rect);
        cairo_new_path(cr);
        cairo_rectangle(cr, f.left, f.top, f.getWidth(), f.getHeight());
        setSource(state.fillColor);
        cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        CRect s = rect;
        if (state.drawMode.integralMode()) {
            // An aliased outline lies on the pixels just inside the rectangle.
            s = snapFill(rect);
            const double h = state.lineWidth / 2;
            s.inset(h, h);
        }
        cairo_new_path(cr);
        cairo_rectangle(cr, s.left, s.top, s.getWidth(), s.getHeight());
        setSource(state.frameColor);
        cairo_stroke(cr);
    }
}

// The path is built twice because cairo_fill and cairo_stroke each consume it.
void CDrawContext::fillAndStroke(CDrawStyle style, const std::function<void()>& path) {
    if (style != kDrawStroked) {
        path();
        setSource(state.fillColor);
        cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        path();
        setSource(state.frameColor);
        cairo_stroke(cr);
    }
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
    applyDrawMode();
    // Empty ellipses draw nothing, though the draw mode has already been applied.
    if (rect.getWidth() <= 0 || rect.getHeight() <= 0) return;
    fillAndStroke(style, [&] {
        cairo_new_path(cr);
        ellipseArc(cr, rect, 0, 360, true);
        cairo_close_path(cr);
    });
}

void CDrawContext::drawPolygon(const std::vector<CPoint>& points, CDrawStyle style) {
    if (points.size() < 2) return;
    applyDrawMode();
    fillAndStroke(style, [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
        // Only paths that are filled get closed; with kDrawStroked the last point is not joined to
        // the first.
        if (style != kDrawStroked) cairo_close_path(cr);
    });
}

namespace {
// Face, size and options are set on every call, since cairo keeps them in its state. A null font
// falls back to the default font and a size of 0 or less to 12; if the face cannot be loaded,
// cairo's current face stays.
void selectFont(cairo_t* cr, const CFontDesc* font, bool antialias) {
    const CFontDesc& f = font ? *font : *kNormalFont;
    cairo_font_face_t* face = fontFace(fontFilePath(f));
    if (face) cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, f.getSize() > 0 ? f.getSize() : 12);
    // No hinting: glyph shapes then do not depend on the machine's settings.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}
}  // namespace

// The width is the advance, which includes trailing spacing, measured with anti-aliased options.
CCoord CDrawContext::getStringWidth(const std::string& text) {
    selectFont(cr, state.font.get(), true);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    return ext.x_advance;
}

void CDrawContext::drawString(const std::string& text, const CRect& rect, CHoriTxtAlign align, bool antialias) {
    if (text.empty()) return;
    selectFont(cr, state.font.get(), antialias);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_font_extents_t fext;
    cairo_font_extents(cr, &fext);
    double x = rect.left;
    // Alignment uses the advance: centered text 40 wide in a rectangle from 0 to 100 starts at 30.
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - ext.x_advance) / 2;
    else if (align == kRightText)
        x = rect.right - ext.x_advance;
    // The baseline centers the ascent-plus-descent box: height 20, ascent 10 and descent 2 put it
    // at top + 14. Text is clipped to the rectangle and starts on whole pixels.
    const double baseline = rect.top + (rect.getHeight() + fext.ascent - fext.descent) / 2;
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    cairo_move_to(cr, std::round(x), std::round(baseline));
    setSource(state.fontColor);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

void CDrawContext::clearRect(const CRect& rect) {
    cairo_save(cr);
    // The clear operator makes the area fully transparent instead of blending a color; the draw
    // mode is not applied.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_fill(cr);
    cairo_restore(cr);
}

// Puts the bitmap's offset at the destination's top left and shrinks it by the bitmap's scale, so
// at scale 2 a 200-pixel bitmap covers 100 units; the clip to dest makes offset choose the part
// shown.
void CDrawContext::paintScaled(cairo_t* target, IPlatformBitmap* pb, const CRect& dest, const CPoint& offset,
                               double alpha) {
    const double s = pb->getScaleFactor();
    cairo_save(target);
    cairo_rectangle(target, dest.left, dest.top, dest.getWidth(), dest.getHeight());
    cairo_clip(target);
    cairo_translate(target, dest.left - offset.x, dest.top - offset.y);
    cairo_scale(target, 1.0 / s, 1.0 / s);
    cairo_set_source_surface(target, pb->surface(), 0, 0);
    // Scaled bitmaps are filtered; bitmaps at their own size copy pixels.
    cairo_pattern_set_filter(cairo_get_source(target), s == scaleFactor ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(target, alpha);
    cairo_restore(target);
}

// Draws through a copy already resampled to device pixels, so repeat draws only copy pixels.
// Returns false so the caller draws directly when the transform rotates, skews or mirrors, or a
// copy cannot be made; returns true with nothing drawn when the clipped area is empty.
bool CDrawContext::drawScaledCopy(IPlatformBitmap* pb, const CRect& dest, const CPoint& offset) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
    // The whole device pixels the draw covers: the clip cut by the
    // destination, as cairo bounds a draw.
    cairo_save(cr);
    cairo_rectangle(cr, dest.left, dest.top, dest.getWidth(), dest.getHeight());
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    // The area is clamped to the target surface's pixels.
    const double area[4] = {std::max(0.0, std::floor(x0)), std::max(0.0, std::floor(y0)),
                            std::min<double>(cairo_image_surface_get_width(surf), std::ceil(x1)),
                            std::min<double>(cairo_image_surface_get_height(surf), std::ceil(y1))};
    if (!(area[2] > area[0]) || !(area[3] > area[1])) {
        cairo_restore(cr);
        return true;
    }
    // The key holds all that shapes the resampled pixels: transform scale and translation,
    // destination, offset, the bitmap's scale and the covered device area; a match also needs the
    // current pixel generation.
    const double key[15] = {m.xx,
                            m.yy,
                            m.x0,
                            m.y0,
                            dest.left,
                            dest.top,
                            dest.right,
                            dest.bottom,
                            offset.x,
                            offset.y,
                            pb->getScaleFactor(),
                            area[0],
                            area[1],
                            area[2],
                            area[3]};
    auto& copies = pb->scaledCopies;
    auto found = std::find_if(copies.begin(), copies.end(), [&](const IPlatformBitmap::ScaledCopy& c) {
        return c.generation == pb->generation && std::equal(key, key + 15, c.key);
    });
    if (found == copies.end()) {
        // The copy's pixels are the device's from its origin on: cairo hands
        // the filter positions relative to the bounds of a draw, so only the
        // same device coordinates and bounds give the same pixels as drawing
        // directly. Pages that are never written cost no memory.
        IPlatformBitmap::ScaledCopy made;
        std::copy(key, key + 15, made.key);
        made.generation = pb->generation;
        made.pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(area[2]), int(area[3]));
        if (cairo_surface_status(made.pixels) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(made.pixels);
            cairo_restore(cr);
            return false;
        }
        cairo_t* c = cairo_create(made.pixels);
        cairo_rectangle(c, area[0], area[1], area[2] - area[0], area[3] - area[1]);
        cairo_clip(c);
        cairo_transform(c, &m);
        cairo_translate(c, dest.left - offset.x, dest.top - offset.y);
        cairo_scale(c, 1.0 / pb->getScaleFactor(), 1.0 / pb->getScaleFactor());
        cairo_set_source_surface(c, pb->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint(c);
        cairo_destroy(c);
        cairo_surface_flush(made.pixels);
        // Three places: the window, the magnifier's offscreen image and a
        // redraw of a part.
        if (copies.size() >= 3) {
            cairo_surface_destroy(copies.back().pixels);
            copies.pop_back();
        }
        // Newest first; a reused copy is rotated to the front below, so the back is the least
        // recently used and goes first.
        copies.insert(copies.begin(), made);
    } else if (found != copies.begin()) {
        std::rotate(copies.begin(), found, found + 1);
    }
    // The destination's edges cut the copy as they cut a direct draw.
    cairo_restore(cr);
    cairo_save(cr);
    cairo_rectangle(cr, dest.left, dest.top, dest.getWidth(), dest.getHeight());
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    // With the identity matrix and a nearest filter the copy lands pixel for pixel at device
    // coordinates.
    cairo_set_source_surface(cr, copies.front().pixels, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha) {
    // Null bitmaps, empty destinations and zero-sized pixels draw nothing.
    if (!bitmap || !bitmap->getPlatformBitmap() || dest.isEmpty()) return;
    IPlatformBitmap* pb = bitmap->getPlatformBitmap();
    if (pb->getSize().x <= 0 || pb->getSize().y <= 0) return;
    const double opacity = alpha * state.globalAlpha;
    // The cached copy is used only when the bitmap asks for it, its scale differs from the
    // context's and the draw is fully opaque; otherwise, or when drawScaledCopy declines, the
    // bitmap is painted directly.
    if (pb->keepsScaledCopy() && pb->getScaleFactor() != scaleFactor && opacity >= 1.0 &&
        drawScaledCopy(pb, dest, offset))
        return;
    paintScaled(cr, pb, dest, offset, opacity);
}

void CDrawContext::drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode) {
    if (!path) return;
    applyDrawMode();
    path->apply(cr);
    // Stroking uses the frame color; every other mode fills with the fill color, even-odd only for
    // kPathFilledEvenOdd.
    if (mode == kPathStroked) {
        setSource(state.frameColor);
        cairo_stroke(cr);
    } else {
        cairo_set_fill_rule(cr, mode == kPathFilledEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        setSource(state.fillColor);
        cairo_fill(cr);
    }
}

// Scoped transform: the constructor saves cairo's state and multiplies in t, and the destructor's
// restore pops whatever cairo saved last, so saves and restores inside the scope must pair up.
CDrawContext::Transform::Transform(CDrawContext& c, const CGraphicsTransform& t) : context(c) {
    cairo_save(c.cr);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
    cairo_transform(c.cr, &m);
}

CDrawContext::Transform::~Transform() {
    cairo_restore(context.cr);
}

SharedPointer<CDrawContext> createMeasuringContext() {
    // A 1 by 1 surface is enough to measure text; the context keeps its own reference, so the
    // local one is released.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    auto context = owned(new CDrawContext(s, 1.0));
    cairo_surface_destroy(s);
    return context;
}

SharedPointer<COffscreenContext> COffscreenContext::create(CFrame*, CCoord width, CCoord height, double scale) {
    // Returns null when either side is under one device pixel, NaN included; otherwise 100.5 by 50
    // at scale 2 gives a 201 by 100 bitmap tagged with the scale.
    if (!(width * scale >= 1.0) || !(height * scale >= 1.0)) return {};
    const int w = int(std::ceil(width * scale)), h = int(std::ceil(height * scale));
    auto bitmap = owned(new IPlatformBitmap(w, h));
    bitmap->setScaleFactor(scale);
    return owned(new COffscreenContext(bitmap, scale));
}

// The CBitmap wraps the same platform bitmap, so what is drawn here can then be drawn onto other
// contexts.
COffscreenContext::COffscreenContext(IPlatformBitmap* b, double scale)
    : CDrawContext(b->surface(), scale), bitmap(owned(new CBitmap(b))) {}

}  // namespace VSTGUI
