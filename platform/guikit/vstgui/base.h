// Geometry, colours, input states and reference counting of the plug-in's GUI
// kit. The kit draws with cairo into image surfaces; everything here is plain
// data, shared by views, controls and drawing contexts.
//
// Conventions of the kit, stated once:
// - Coordinates are points, x to the right, y downwards; a CRect is
//   (left, top, right, bottom). A view's rectangle is relative to the
//   container that holds it.
// - Objects derived from CBaseObject are reference counted; a new object holds
//   one reference, remember() adds one, forget() drops one and deletes the
//   object when none is left. SharedPointer does this automatically.
// - Mouse handlers answer a CMouseEventResult; keyboard handlers answer 1 when
//   they used the key, -1 otherwise.
// - Nothing here is thread-safe: the kit runs on the editor's one thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace VSTGUI {

using CCoord = double;
using int32 = int32_t;
using uint32 = uint32_t;
using int16 = int16_t;
using uint8 = uint8_t;
using IdStringPtr = const char*;
using UTF8StringPtr = const char*;
using UTF8String = std::string;

struct CPoint {
    CCoord x = 0;
    CCoord y = 0;
    CPoint() = default;
    CPoint(CCoord x_, CCoord y_) : x(x_), y(y_) {}
    CPoint& offset(CCoord dx, CCoord dy) {
        x += dx;
        y += dy;
        return *this;
    }
    CPoint& offset(const CPoint& p) { return offset(p.x, p.y); }
    CPoint& operator+=(const CPoint& p) { return offset(p.x, p.y); }
    CPoint& operator-=(const CPoint& p) { return offset(-p.x, -p.y); }
    CPoint operator+(const CPoint& p) const { return {x + p.x, y + p.y}; }
    CPoint operator-(const CPoint& p) const { return {x - p.x, y - p.y}; }
    bool operator==(const CPoint& p) const { return x == p.x && y == p.y; }
    bool operator!=(const CPoint& p) const { return !(*this == p); }
};

struct CRect {
    CCoord left = 0, top = 0, right = 0, bottom = 0;
    CRect() = default;
    CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
    CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y) {}

    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    CRect& setWidth(CCoord w) {
        right = left + w;
        return *this;
    }
    CRect& setHeight(CCoord h) {
        bottom = top + h;
        return *this;
    }
    CPoint getTopLeft() const { return {left, top}; }
    CPoint getTopRight() const { return {right, top}; }
    CPoint getBottomLeft() const { return {left, bottom}; }
    CPoint getBottomRight() const { return {right, bottom}; }
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    CPoint getCenter() const { return {left + getWidth() / 2, top + getHeight() / 2}; }
    CRect& offset(CCoord dx, CCoord dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& offset(const CPoint& p) { return offset(p.x, p.y); }
    CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    CRect& moveTo(const CPoint& p) { return moveTo(p.x, p.y); }
    CRect& inset(CCoord dx, CCoord dy) {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    CRect& inset(const CPoint& p) { return inset(p.x, p.y); }
    CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }
    CRect& setTopLeft(const CPoint& p) {
        left = p.x;
        top = p.y;
        return *this;
    }
    CRect& setSize(const CPoint& s) {
        right = left + s.x;
        bottom = top + s.y;
        return *this;
    }
    bool isEmpty() const { return right <= left || bottom <= top; }
    // Half-open: the left and top edges are inside, the right and bottom not.
    bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool rectOverlap(const CRect& r) const {
        return !(r.right <= left || r.left >= right || r.bottom <= top || r.top >= bottom);
    }
    CRect& bound(const CRect& r) {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        right = std::min(right, r.right);
        bottom = std::min(bottom, r.bottom);
        if (right < left) right = left;
        if (bottom < top) bottom = top;
        return *this;
    }
    CRect& unite(const CRect& r) {
        if (r.isEmpty()) return *this;
        if (isEmpty()) return *this = r;
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }
    CRect& makeIntegral() {
        left = std::floor(left + 0.5);
        top = std::floor(top + 0.5);
        right = std::floor(right + 0.5);
        bottom = std::floor(bottom + 0.5);
        return *this;
    }
    bool operator==(const CRect& r) const {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const CRect& r) const { return !(*this == r); }
};

struct CColor {
    uint8_t red = 255, green = 255, blue = 255, alpha = 255;
    constexpr CColor() = default;
    constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red(r), green(g), blue(b), alpha(a) {}
    bool operator==(const CColor& c) const {
        return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
    }
    bool operator!=(const CColor& c) const { return !(*this == c); }
};
inline constexpr CColor MakeCColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r, g, b, a};
}
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kTransparentCColor{255, 255, 255, 0};

// Mouse buttons and modifier keys of a mouse event. kControl is the kit's
// control modifier: the Command key of the original platform, the Ctrl key on
// X11.
enum CButton : int32_t {
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 1 << 3,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kButton4 = 1 << 7,
    kButton5 = 1 << 8,
    kDoubleClick = 1 << 9,
    // The third press of a triple click; it carries kDoubleClick too.
    kTripleClick = 1 << 10,
};
inline constexpr int32_t kAllMouseButtons = kLButton | kMButton | kRButton | kButton4 | kButton5;

struct CButtonState {
    int32_t state = 0;
    CButtonState() = default;
    CButtonState(int32_t s) : state(s) {}
    int32_t getButtonState() const { return state & kAllMouseButtons; }
    int32_t getModifierState() const { return state & (kShift | kControl | kAlt); }
    bool isLeftButton() const { return (state & kLButton) != 0; }
    bool isRightButton() const { return (state & kRButton) != 0; }
    bool isDoubleClick() const { return (state & kDoubleClick) != 0; }
    bool isTripleClick() const { return (state & kTripleClick) != 0; }
    int32_t operator()() const { return state; }
    CButtonState& operator|=(int32_t s) {
        state |= s;
        return *this;
    }
    bool operator&(int32_t s) const { return (state & s) != 0; }
    bool operator==(const CButtonState& b) const { return state == b.state; }
    bool operator!=(const CButtonState& b) const { return state != b.state; }
};

// Keyboard modifiers of a VstKeyCode. MODIFIER_CONTROL is the kit's control
// modifier (Command on the original platform, Ctrl on X11).
enum VstModifierKey : uint8_t {
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_CONTROL = 1 << 3,
};

// Keys without a character.
enum VstVirtualKey : uint8_t {
    VKEY_NONE = 0,
    VKEY_BACK = 1,
    VKEY_TAB = 2,
    VKEY_RETURN = 3,
    VKEY_ESCAPE = 4,
    VKEY_LEFT = 5,
    VKEY_UP = 6,
    VKEY_RIGHT = 7,
    VKEY_DOWN = 8,
    VKEY_DELETE = 9,
    VKEY_ENTER = 10,
    VKEY_HOME = 11,
    VKEY_END = 12,
};

// One key press: a lower-case character (0 for keys without one), a virtual
// key and the modifier flags. `typed` is the character as the keyboard gave
// it, for text: its case from Shift and Caps Lock, AltGr's level, a composed
// dead key; 0 when the press says none (then text takes the character with
// Shift's case).
struct VstKeyCode {
    int32_t character = 0;
    uint8_t virt = 0;
    uint8_t modifier = 0;
    char32_t typed = 0;
};

enum CMouseEventResult : int32_t {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,
    kMouseEventNotHandled = 2,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
    kMouseMoveEventHandledButDontNeedMoreEvents = 4,
};

enum CMessageResult : int32_t {
    kMessageUnknown = 0,
    kMessageNotified = 1,
};

enum CMouseWheelAxis : int32_t { kMouseWheelAxisX = 0, kMouseWheelAxisY = 1 };

enum CCursorType : int32_t {
    kCursorDefault = 0,
    kCursorWait,
    kCursorHSize,
    kCursorVSize,
    kCursorSizeAll,
    kCursorNESWSize,
    kCursorNWSESize,
    kCursorCopy,
    kCursorNotAllowed,
    kCursorHand,
};

class CBaseObject {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : refCount(1) {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    virtual void remember() { ++refCount; }
    virtual void forget() {
        if (--refCount == 0) {
            beforeDelete();
            delete this;
        }
    }
    int32_t getNbReference() const { return refCount; }
    // Called once, just before the last forget() deletes the object.
    virtual void beforeDelete() {}
    virtual CMessageResult notify(CBaseObject* sender, IdStringPtr message) { return kMessageUnknown; }

private:
    int32_t refCount = 1;
};

// Counted reference to a CBaseObject. Construction from a raw pointer takes a
// new reference; adopt() (or owned()) takes over the caller's one.
template <class T>
class SharedPointer {
public:
    SharedPointer() = default;
    SharedPointer(T* p, bool remember = true) : ptr(p) {
        if (ptr && remember) ptr->remember();
    }
    SharedPointer(const SharedPointer& o) : SharedPointer(o.ptr) {}
    SharedPointer(SharedPointer&& o) noexcept : ptr(o.ptr) { o.ptr = nullptr; }
    template <class U>
    SharedPointer(const SharedPointer<U>& o) : SharedPointer(static_cast<T*>(o.get())) {}
    ~SharedPointer() {
        if (ptr) ptr->forget();
    }
    SharedPointer& operator=(const SharedPointer& o) {
        reset(o.ptr);
        return *this;
    }
    SharedPointer& operator=(SharedPointer&& o) noexcept {
        if (this != &o) {
            if (ptr) ptr->forget();
            ptr = o.ptr;
            o.ptr = nullptr;
        }
        return *this;
    }
    SharedPointer& operator=(T* p) {
        reset(p);
        return *this;
    }
    void reset(T* p = nullptr) {
        if (p == ptr) return;
        if (p) p->remember();
        T* old = ptr;
        ptr = p;
        if (old) old->forget();
    }
    // Takes over one reference the caller already holds.
    SharedPointer& adopt(T* p) {
        if (ptr) ptr->forget();
        ptr = p;
        return *this;
    }
    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    operator T*() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    template <class U>
    U* cast() const {
        return dynamic_cast<U*>(ptr);
    }

private:
    T* ptr = nullptr;
};

template <class T>
SharedPointer<T> owned(T* p) {
    return SharedPointer<T>(p, false);
}

template <class T, class... Args>
SharedPointer<T> makeOwned(Args&&... args) {
    return owned(new T(std::forward<Args>(args)...));
}

}  // namespace VSTGUI
