// The top bar: construction, the drop-down theme and the placement of its
// widgets.
#include "toolbar/kv_plugin_toolbar.h"

#include "kv_source/kv1_types.h"

namespace kv1 {

using namespace VSTGUI;

namespace {

// Wraps a named resource in a CKVBitmap at scale 2 unless another scale is given; owned() gives
// the only reference to the returned SharedPointer.
SharedPointer<CKVBitmap> bar_bitmap(const char* name, double scale = 2) {
    return owned(new CKVBitmap(CResourceDescription(name), scale));
}

// Tiles the bitmap with fixed 3-pixel borders on all four sides, so a panel's edges keep their
// size while the middle stretches. The cached wrapper is sized per panel in layoutViews.
SharedPointer<CCachedNinePartTiledBitmap> panel_bitmap(const char* name) {
    auto plain = owned(new CBitmap(CResourceDescription(name)));
    auto nine = owned(new CNinePartTiledBitmap(plain->getPlatformBitmap(), CNinePartTiledDescription(3, 3, 3, 3)));
    return owned(new CCachedNinePartTiledBitmap(nine));
}

// Built on the first call; the theme and the name field share this one object.
CFontDesc* bar_font() {
    static CFontDesc* font = new CFontDesc("Arial", 12, kBoldFace);
    return font;
}

}  // namespace

// Created on the first call and shared by every toolbar; each constructor rewrites all the fields
// it sets.
GenericOptionMenuTheme& CKVPluginToolbar::theme() {
    static GenericOptionMenuTheme* record = new GenericOptionMenuTheme;
    return *record;
}

CKVPluginToolbar::CKVPluginToolbar(const CRect& size, CFrame* editor_frame, std::weak_ptr<icomponent_v1> owner,
                                   std::weak_ptr<kv1::window> editor_window)
    : CAutoLayoutContainerView(size),
      preset_manager(owner),
      frame(editor_frame),
      component(std::move(owner)),
      window(std::move(editor_window)) {
    // language stays 0 when the component is gone or has no host; tip below translates with it, so
    // it must be set first.
    std::shared_ptr<icomponent_v1> c = component.lock();
    if (c)
        if (auto host = c->get_host()) language = host->get_language();
    auto tip = [&](CView* v, const char* bilingual) { v->setTooltipText(translate_text(language, bilingual).c_str()); };
    // Every button has tag -1 and this toolbar as listener, and gets a translated tooltip.
    auto button = [&](const CRect& r, CTextButton::Style style, const char* background, CBitmap* icon,
                      const char* bilingual) {
        auto b = owned(new CKVButton(r, this, -1, style, background));
        b->setIcon(icon);
        tip(b, bilingual);
        return b;
    };

    auto top_background = panel_bitmap("panel_top.png");
    auto first_background = panel_bitmap("panel_first.png");
    // The top panel takes the upper half of the bar and the preset panel the lower half.
    const double w = size.getWidth(), h = size.getHeight();

    top_panel = new CViewContainer(CRect(0, 0, w, h / 2));
    top_panel->setBackground(top_background);
    addView(top_panel);

    auto logo_bitmap = bar_bitmap("logo_small.png");
    // Sized to its bitmap at origin 0,0; layoutViews sets the real position.
    logo = new CView(CRect(0, 0, logo_bitmap->getWidth(), logo_bitmap->getHeight()));
    logo->setBackground(logo_bitmap);
    top_panel->addView(logo);

    manual_button = button(CRect(0, 0, 23, 22), CTextButton::kKickStyle, "button.png", bar_bitmap("help.png"),
                           "{en:Open Manual}{de:Handbuch öffnen}");
    // remember() supplies the reference that addView takes over, so the member pointer keeps its
    // own.
    manual_button->remember();
    top_panel->addView(manual_button);

    preset_panel = new CViewContainer(CRect(0, h / 2, w, h));
    preset_panel->setBackground(first_background);
    addView(preset_panel);

    GenericOptionMenuTheme& t = theme();
    t.font = bar_font();
    t.backgroundColor = CColor(47, 47, 47, 252);
    t.textColor = CColor(200, 200, 200, 235);
    t.selectedTextColor = CColor(100, 100, 100, 255);
    t.selectedBackgroundColor = CColor(0, 0, 0, 255);
    t.disabledTextColor = CColor(150, 150, 150, 255);
    t.titleTextColor = CColor(100, 100, 100, 255);
    t.separatorColor = CColor(100, 100, 100, 255);
    t.inset = CPoint(6, 6);
    t.menuAnimationTime = 240;
    // The shared theme is installed only when a frame and its platform frame exist.
    if (frame)
        if (IPlatformFrame* platform = frame->getPlatformFrame()) platform->setupGenericOptionMenu(true, &t);

    auto menu_bitmap = bar_bitmap("preset_menu.png");
    auto menu_clicked = bar_bitmap("preset_menu_clicked.png");
    const CRect menu_rect(0, 0, menu_bitmap->getWidth(), menu_bitmap->getHeight());
    preset_menu = owned(new COptionMenu(menu_rect, this, -1, menu_bitmap, menu_clicked, 0));
    // Alpha 0 hides the menu's own title, and the name field laid over it shows the text instead.
    preset_menu->setFontColor(CColor(255, 255, 255, 0));
    // Must follow the menu's creation, since load_preset_list returns early without it.
    load_preset_list();
    tip(preset_menu, "{en:Select preset}{de:Preset auswählen}");
    preset_menu->remember();
    preset_panel->addView(preset_menu);

    // Shares the menu's rect at first; layoutViews reshapes it to sit inside the menu.
    preset_name = owned(new CTextEdit(menu_rect, this, -1, "Preset:", nullptr, 0));
    preset_name->setTextInset(CPoint(5, 0));
    preset_name->setFrameColor(CColor(255, 255, 255, 0));
    preset_name->setBackColor(CColor(255, 255, 255, 0));
    preset_name->setFontColor(CColor(100, 100, 100, 255));
    preset_name->setHoriAlign(kLeftText);
    preset_name->setFont(bar_font());
    preset_name->remember();
    preset_panel->addView(preset_name);

    const CRect small(0, 0, 23, 22);
    save_button = button(small, CTextButton::kKickStyle, "button.png", bar_bitmap("save.png"),
                         "{en:Save preset}{de:Preset speichern}");
    save_button->setWantsFocus(false);
    delete_icon = bar_bitmap("delete.png");
    delete_icon_disabled = bar_bitmap("delete_disabled.png");
    // Delete starts with the disabled icon and without mouse input; enable_delete_button and
    // parameter_changed switch the two together.
    delete_button = button(small, CTextButton::kKickStyle, "button.png", delete_icon_disabled,
                           "{en:Delete current preset}{de:Ausgewähltes Preset löschen}");
    delete_button->setMouseEnabled(false);
    iobject* exporter = nullptr;
    // The export button exists only when the component answers "lut_exporter" with a non-null
    // object; otherwise it stays null.
    if (c && c->query_interface("lut_exporter", &exporter) && exporter)
        export_button = button(CRect(0, 0, 46, 22), CTextButton::kKickStyle, "button_lut.png",
                               bar_bitmap("lut_export.png"), "{en:Export LUT}{de:LUT exportieren}");
    // Undo and redo use scale 1 and start hidden.
    undo_button = button(small, CTextButton::kKickStyle, "button.png", bar_bitmap("step_back.png", 1),
                         "{en:Undo of last change}{de:Zurücksetzen der letzten Änderung}");
    undo_button->setVisible(false);
    redo_button = button(small, CTextButton::kKickStyle, "button.png", bar_bitmap("step_forward.png", 1),
                         "{en:Redo of last change}{de:Wiederherstellen der letzten Änderung}");
    redo_button->setVisible(false);
    close_button = button(small, CTextButton::kKickStyle, "button.png", bar_bitmap("close.png"),
                          "{en:Reset and close GUI}{de:Zurücksetzen und GUI-Fenster schließen}");
    reset_button =
        button(small, CTextButton::kKickStyle, "button.png", bar_bitmap("reset.png"), "{en:Reset}{de:Zurücksetzen}");
    // A toggle, present only when the component reports a bypass.
    if (c && c->has_bypass())
        bypass_button = button(small, CTextButton::kOnOffStyle, "button.png", bar_bitmap("bypass.png"),
                               "{en:Bypass effect}{de:Effekt ausschalten}");
    // Buttons that were not created are null in this list and are skipped.
    for (CKVButton* b : {save_button.get(), delete_button.get(), export_button.get(), undo_button.get(),
                         redo_button.get(), close_button.get(), reset_button.get(), bypass_button.get()})
        if (b) {
            b->remember();
            preset_panel->addView(b);
        }

    // Fires every 1000/idleRate ms, with integer division, so an idleRate of 30 would give 33 ms.
    // It starts at once, and each tick reaches notify and then timer_tick.
    timer = owned(new CVSTGUITimer(this, uint32_t(1000 / CView::idleRate), true));
}

// The copy shares the original's child views, frame and timer rather than building new ones;
// pending_bypass is not copied and takes -1.
CKVPluginToolbar::CKVPluginToolbar(const CKVPluginToolbar& other)
    : CAutoLayoutContainerView(other),
      IControlListener(other),
      preset_manager(other),
      iparameter_change_listener_v1(other),
      in_timer_callback(other.in_timer_callback),
      language(other.language),
      top_panel(other.top_panel),
      preset_panel(other.preset_panel),
      logo(other.logo),
      manual_button(other.manual_button),
      delete_icon(other.delete_icon),
      delete_icon_disabled(other.delete_icon_disabled),
      preset_menu(other.preset_menu),
      preset_name(other.preset_name),
      save_button(other.save_button),
      delete_button(other.delete_button),
      export_button(other.export_button),
      undo_button(other.undo_button),
      redo_button(other.redo_button),
      close_button(other.close_button),
      reset_button(other.reset_button),
      bypass_button(other.bypass_button),
      frame(other.frame),
      timer(other.timer),
      component(other.component),
      window(other.window),
      export_requested(other.export_requested) {}

CKVPluginToolbar::~CKVPluginToolbar() {
    window.reset();
    component.reset();
    // Stopped before the pointer is dropped, so no further tick is sent to this listener.
    if (timer) timer->stop();
    timer = nullptr;
    frame = nullptr;
}

void CKVPluginToolbar::layoutViews() {
    const CViewContainer* panels[2] = {top_panel, preset_panel};
    // Cached backgrounds are prepared at the panels' current sizes before any widget is placed.
    for (const CViewContainer* panel : panels)
        if (panel)
            if (auto* cached = dynamic_cast<CCachedNinePartTiledBitmap*>(panel->getBackground()))
                cached->prepareSize(frame, panel->getWidth(), panel->getHeight());

    // Places a view at x = left, centred vertically in the panel; the mouse area follows unless
    // mouseable is false, as for the logo.
    auto centred = [](CView* v, const CViewContainer* panel, double left, bool mouseable = true) {
        CRect r = v->getViewSize();
        r.moveTo(left, (panel->getHeight() - r.getHeight()) / 2);
        v->setViewSize(r);
        if (mouseable) v->setMouseableArea(r);
    };
    if (top_panel) {
        if (logo) centred(logo, top_panel, 20, false);
        // The manual button is right-aligned with a 20-pixel margin.
        if (manual_button) centred(manual_button, top_panel, top_panel->getWidth() - 20 - manual_button->getWidth());
    }
    if (!preset_panel) return;
    double cursor = 20;
    if (preset_menu && preset_name) {
        centred(preset_menu, preset_panel, cursor);
        const CRect m = preset_menu->getViewSize();
        // Only the menu's rightmost 17 px take clicks, so a click elsewhere reaches the name
        // field. For a menu spanning 20..220, the menu takes 203..220 and the name field covers
        // 22..200.
        preset_menu->setMouseableArea(CRect(m.right - 17, m.top, m.right, m.bottom));
        const CRect name(m.left + 2, m.top + 2, m.right - 20, m.bottom - 2);
        preset_name->setViewSize(name);
        preset_name->setMouseableArea(name);
        // The left-hand buttons follow 4 px after the menu.
        cursor = m.right + 4;
    }
    // Placed left to right with 4 px gaps; when export is missing, the next button closes up.
    for (CKVButton* b : {save_button.get(), delete_button.get(), export_button.get()})
        if (b) {
            centred(b, preset_panel, cursor);
            cursor += b->getWidth() + 4;
        }
    // Placed right to left from 20 px before the edge: bypass is rightmost, then reset, close,
    // redo and undo. The hidden undo and redo still take their space.
    cursor = preset_panel->getWidth() - 20;
    for (CKVButton* b :
         {bypass_button.get(), reset_button.get(), close_button.get(), redo_button.get(), undo_button.get()})
        if (b) {
            centred(b, preset_panel, cursor - b->getWidth());
            cursor -= b->getWidth() + 4;
        }
}

}  // namespace kv1
