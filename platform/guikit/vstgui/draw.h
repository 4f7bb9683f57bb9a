// Drawing of the GUI kit: fonts, bitmaps (PNG files of the plug-in bundle),
// pixel access, nine-part tiled bitmaps, graphics paths and drawing contexts.
// All drawing goes to cairo image surfaces (32-bit, premultiplied alpha, one
// uint32 per pixel, so BGRA in memory on little-endian machines); any drawing
// can be made offscreen and written out as PNG.
#pragma once

#include "vstgui/base.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CFrame;
class CDrawContext;

// ---------------------------------------------------------------- fonts

enum CTxtFace : int32_t {
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
};

// A font by family name, size in points and style. Every family maps to
// FreeSans (bold and italic to its faces), so that rendered images are the
// same on every machine that has the Debian package fonts-freefont-ttf.
class CFontDesc : public CBaseObject {
public:
    CFontDesc(const std::string& name = "", CCoord size = 0, int32_t style = 0)
        : name(name), size(size), style(style) {}
    const std::string& getName() const { return name; }
    CCoord getSize() const { return size; }
    int32_t getStyle() const { return style; }
    void setName(const std::string& n) { name = n; }
    void setSize(CCoord s) { size = s; }
    void setStyle(int32_t s) { style = s; }

private:
    std::string name;
    CCoord size;
    int32_t style;
};
using CFontRef = CFontDesc*;
// The kit's standard font: the sans family at 12 points.
extern const CFontRef kNormalFont;

// Path of the font file a CFontDesc is drawn with.
std::string fontFilePath(const CFontDesc& font);

// ---------------------------------------------------------------- bitmaps

// Byte layout of one pixel in memory.
enum class PixelFormat { kARGB, kRGBA, kABGR, kBGRA };

class IPlatformBitmapPixelAccess : public CBaseObject {
public:
    virtual uint8_t* getAddress() const = 0;
    virtual uint32_t getBytesPerRow() const = 0;
    virtual PixelFormat getPixelFormat() const = 0;
};

// Pixels of a bitmap: a cairo ARGB32 image surface of a size in pixels, and a
// scale factor (pixels per point) that sets its size in points.
class IPlatformBitmap : public CBaseObject {
public:
    IPlatformBitmap(int width, int height);
    explicit IPlatformBitmap(cairo_surface_t* adopted);
    ~IPlatformBitmap() override;
    static SharedPointer<IPlatformBitmap> createFromPNG(const std::string& path);

    CPoint getSize() const { return {double(width), double(height)}; }
    double getScaleFactor() const { return scale; }
    void setScaleFactor(double s) { scale = s > 0 ? s : 1.0; }
    // Pixels for reading and writing, as BGRA bytes; with alphaPremultiplied
    // false the colours are divided by alpha while locked and multiplied back
    // when the lock is released.
    SharedPointer<IPlatformBitmapPixelAccess> lockPixels(bool alphaPremultiplied);
    cairo_surface_t* surface() const { return surf; }
    bool writePNG(const std::string& path) const;

    // Drawn scaled, a bitmap is filtered anew each time. One that keeps a
    // scaled copy keeps the filtered pixels of its last three draws (of its
    // current pixels) instead: drawn again at the same place, through the
    // same clip, it copies them, pixel for pixel what filtering gives. Only
    // for a bitmap whose pixels change through lockPixels alone (drawing into
    // its surface directly would leave the copies stale); the preview's
    // frames are such bitmaps.
    void setKeepsScaledCopy(bool keep);
    bool keepsScaledCopy() const { return keepScaled; }
    // Counts the pixel locks released so far.
    uint64_t getPixelGeneration() const { return generation; }
    void pixelsChanged();

private:
    friend class CDrawContext;
    struct ScaledCopy {
        // The context's scale and translation, the destination, the offset
        // into the bitmap, its scale factor and the device pixels drawn.
        double key[15] = {};
        uint64_t generation = 0;
        cairo_surface_t* pixels = nullptr;
    };
    void dropScaledCopies();
    cairo_surface_t* surf = nullptr;
    int width = 0, height = 0;
    double scale = 1.0;
    bool keepScaled = false;
    uint64_t generation = 0;
    std::vector<ScaledCopy> scaledCopies;  // the most recently used first
};

// Name of a bundle resource ("button.png").
struct CResourceDescription {
    std::string name;
    CResourceDescription() = default;
    CResourceDescription(const char* n) : name(n ? n : "") {}
    CResourceDescription(const std::string& n) : name(n) {}
};

class CBitmap : public CBaseObject {
public:
    // Loads the PNG of that name from the bundle's Contents/Resources; a
    // missing or unreadable file gives a bitmap of 0 x 0.
    explicit CBitmap(const CResourceDescription& desc);
    // A new transparent bitmap of that many pixels.
    CBitmap(CCoord width, CCoord height);
    explicit CBitmap(IPlatformBitmap* platformBitmap);
    ~CBitmap() override = default;

    CCoord getWidth() const;
    CCoord getHeight() const;
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    const CResourceDescription& getResourceDescription() const { return resource; }
    IPlatformBitmap* getPlatformBitmap() const { return platform.get(); }
    void setPlatformBitmap(IPlatformBitmap* p) { platform = p; }
    uint32_t getNumBitmaps() const { return platform ? 1 : 0; }
    // Draws the part of the bitmap that starts at offset (in points) into rect,
    // unscaled beyond the bitmap's own scale factor.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0), float alpha = 1.f);

protected:
    CResourceDescription resource;
    SharedPointer<IPlatformBitmap> platform;
};

// Read and write access to the pixels of a bitmap, one pixel at a time.
class CBitmapPixelAccess : public CBaseObject {
public:
    // Null for a bitmap without pixels. The caller holds the one reference.
    static CBitmapPixelAccess* create(CBitmap* bitmap, bool alphaPremultiplied = true);

    // Moves to pixel (x, y); false, not moving, when it lies outside.
    bool setPosition(uint32_t x, uint32_t y);
    uint32_t getX() const { return x; }
    uint32_t getY() const { return y; }
    uint32_t getBitmapWidth() const { return width; }
    uint32_t getBitmapHeight() const { return height; }
    void getColor(CColor& c) const;
    void setColor(const CColor& c);
    uint8_t* getAddress() const { return access->getAddress(); }
    uint32_t getBytesPerRow() const { return access->getBytesPerRow(); }
    PixelFormat getPixelFormat() const { return access->getPixelFormat(); }

private:
    CBitmapPixelAccess() = default;
    SharedPointer<CBitmap> bitmap;
    SharedPointer<IPlatformBitmapPixelAccess> access;
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

struct CNinePartTiledDescription {
    CCoord left = 0, top = 0, right = 0, bottom = 0;
    CNinePartTiledDescription() = default;
    CNinePartTiledDescription(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
};

// A bitmap drawn in nine parts: the four corners unscaled, the four edges and
// the middle tiled to fill the rectangle.
class CNinePartTiledBitmap : public CBitmap {
public:
    CNinePartTiledBitmap(const CResourceDescription& desc, const CNinePartTiledDescription& offsets);
    CNinePartTiledBitmap(IPlatformBitmap* platformBitmap, const CNinePartTiledDescription& offsets);
    const CNinePartTiledDescription& getPartOffsets() const { return offsets; }
    void setPartOffsets(const CNinePartTiledDescription& o) { offsets = o; }
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
              float alpha = 1.f) override;

private:
    CNinePartTiledDescription offsets;
};

// ---------------------------------------------------------------- paths

class CGraphicsPath : public CBaseObject {
public:
    void beginSubpath(const CPoint& start);
    void addLine(const CPoint& to);
    // Arc of the ellipse inside rect from startAngle to endAngle in degrees
    // (0 at the right, growing clockwise on screen), joined to the current
    // point by a line.
    void addArc(const CRect& rect, double startAngle, double endAngle, bool clockwise);
    void addRect(const CRect& rect);
    void addEllipse(const CRect& rect);
    void addRoundRect(const CRect& rect, CCoord radius);
    void closeSubpath();
    // Replays the path into a cairo context.
    void apply(cairo_t* cr) const;

private:
    struct Element {
        enum Kind { kBegin, kLine, kArc, kRect, kEllipse, kRoundRect, kClose } kind;
        CRect rect;
        CPoint point;
        double a0 = 0, a1 = 0, radius = 0;
        bool clockwise = true;
    };
    std::vector<Element> elements;
};

// ---------------------------------------------------------------- context

enum CDrawStyle : int32_t { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };

// Draw modes; kNonIntegralMode may be or-ed to either.
enum CDrawModeFlags : int32_t {
    kAliasing = 0,
    kAntiAliasing = 1,
    kNonIntegralMode = 0x0F000000,
};
struct CDrawMode {
    int32_t mode = kAliasing;
    CDrawMode(int32_t m = kAliasing) : mode(m) {}
    int32_t modeIgnoringIntegralMode() const { return mode & ~kNonIntegralMode; }
    bool integralMode() const { return (mode & kNonIntegralMode) == 0; }
    bool operator==(const CDrawMode& o) const { return mode == o.mode; }
    bool operator!=(const CDrawMode& o) const { return mode != o.mode; }
};

enum CLineStyleKind { kLineSolidKind, kLineOnOffDashKind };
struct CLineStyle {
    CLineStyleKind kind = kLineSolidKind;
    bool operator==(const CLineStyle& o) const { return kind == o.kind; }
};
inline const CLineStyle kLineSolid{kLineSolidKind};
inline const CLineStyle kLineOnOffDash{kLineOnOffDashKind};

enum CHoriTxtAlign : int32_t { kLeftText = 0, kCenterText, kRightText };

struct CGraphicsTransform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    CGraphicsTransform& translate(CCoord x, CCoord y) {
        dx += x;
        dy += y;
        return *this;
    }
    CGraphicsTransform& translate(const CPoint& p) { return translate(p.x, p.y); }
    CGraphicsTransform& scale(double sx, double sy) {
        m11 *= sx;
        m22 *= sy;
        dx *= sx;
        dy *= sy;
        return *this;
    }
};

// Drawing state and operations on one cairo surface. Coordinates are those of
// the view that draws; containers translate the context for their children.
class CDrawContext : public CBaseObject {
public:
    enum PathDrawMode { kPathFilled, kPathFilledEvenOdd, kPathStroked };

    // Draws into the surface (one reference taken) at the given points-to-
    // pixels scale.
    CDrawContext(cairo_surface_t* surface, double scale = 1.0);
    ~CDrawContext() override;

    virtual void beginDraw() {}
    virtual void endDraw();

    void setFrameColor(const CColor& c) { state.frameColor = c; }
    const CColor& getFrameColor() const { return state.frameColor; }
    void setFillColor(const CColor& c) { state.fillColor = c; }
    const CColor& getFillColor() const { return state.fillColor; }
    void setFontColor(const CColor& c) { state.fontColor = c; }
    const CColor& getFontColor() const { return state.fontColor; }
    void setLineWidth(CCoord w) { state.lineWidth = w; }
    CCoord getLineWidth() const { return state.lineWidth; }
    void setLineStyle(const CLineStyle& s) { state.lineStyle = s; }
    const CLineStyle& getLineStyle() const { return state.lineStyle; }
    void setDrawMode(CDrawMode m) { state.drawMode = m; }
    CDrawMode getDrawMode() const { return state.drawMode; }
    void setFont(const CFontDesc* font, CCoord size = 0, int32_t style = -1);
    const CFontDesc* getFont() const { return state.font.get(); }
    void setGlobalAlpha(float a) { state.globalAlpha = a; }
    float getGlobalAlpha() const { return state.globalAlpha; }
    // Narrows the clip to the rectangle (current view's coordinates); the
    // enclosing saveGlobalState/restoreGlobalState pair ends it.
    void setClipRect(const CRect& r);
    CRect getClipRect() const;

    void saveGlobalState();
    void restoreGlobalState();

    void drawLine(const CPoint& from, const CPoint& to);
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawPolygon(const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked);
    // Text in the current font and font colour, centred vertically in rect.
    void drawString(const std::string& text, const CRect& rect, CHoriTxtAlign align = kCenterText,
                    bool antialias = true);
    CCoord getStringWidth(const std::string& text);
    void clearRect(const CRect& rect);
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(0, 0), float alpha = 1.f);
    CGraphicsPath* createGraphicsPath() { return new CGraphicsPath(); }
    void drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode = kPathFilled);

    // Translation (and scale) applied while it lives.
    class Transform {
    public:
        Transform(CDrawContext& context, const CGraphicsTransform& t);
        ~Transform();
        Transform(const Transform&) = delete;
        Transform& operator=(const Transform&) = delete;

    private:
        CDrawContext& context;
    };

    cairo_t* getCairo() const { return cr; }
    cairo_surface_t* getSurface() const { return surf; }
    double getScaleFactor() const { return scaleFactor; }

private:
    // Draws the bitmap's kept scaled copy (made first when there is none for
    // this place); false when the context's transform is not a plain scale
    // and translation, so the bitmap is filtered as usual.
    bool drawScaledCopy(IPlatformBitmap* bitmap, const CRect& dest, const CPoint& offset);
    void paintScaled(cairo_t* target, IPlatformBitmap* bitmap, const CRect& dest, const CPoint& offset, double alpha);
    void applyDrawMode();
    void setSource(const CColor& c);
    // Fills the path made by path() when the style asks, then strokes it.
    void fillAndStroke(CDrawStyle style, const std::function<void()>& path);
    // Coordinates snapped so that aliased strokes of odd width hit pixel
    // centres and fills cover whole pixels.
    CPoint snapStroke(const CPoint& p) const;
    CRect snapFill(const CRect& r) const;

    struct State {
        CColor frameColor = kBlackCColor;
        CColor fillColor = kWhiteCColor;
        CColor fontColor = kWhiteCColor;
        CCoord lineWidth = 1.0;
        CLineStyle lineStyle = kLineSolid;
        CDrawMode drawMode = kAliasing;
        SharedPointer<CFontDesc> font;
        float globalAlpha = 1.f;
    };
    State state;
    std::vector<State> stack;
    cairo_surface_t* surf = nullptr;
    cairo_t* cr = nullptr;
    double scaleFactor = 1.0;
};

// A context on a 1 x 1 image, for measuring text where nothing is drawn.
SharedPointer<CDrawContext> createMeasuringContext();

// A drawing context on an image of its own, whose pixels become a CBitmap.
class COffscreenContext : public CDrawContext {
public:
    // Null when the size is below one pixel. The caller holds the reference.
    static SharedPointer<COffscreenContext> create(CFrame* frame, CCoord width, CCoord height, double scale = 1.0);
    COffscreenContext(IPlatformBitmap* bitmap, double scale);
    CBitmap* getBitmap() const { return bitmap; }
    CCoord getWidth() const { return bitmap ? bitmap->getWidth() : 0; }
    CCoord getHeight() const { return bitmap ? bitmap->getHeight() : 0; }

private:
    SharedPointer<CBitmap> bitmap;
};

// ---------------------------------------------------------------- bundle

// Folder of the plug-in bundle (the one that holds Contents/Resources); empty
// when unknown. Bitmaps are loaded from <bundle>/Contents/Resources/<name>.
const std::string& getBundlePath();
void setBundlePath(const std::string& path);
std::string getResourcePath(const std::string& name);

}  // namespace VSTGUI
