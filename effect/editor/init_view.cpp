// Building the editor: the frame, the preview, the top bar and the column of
// three panels, their controls made from the layout tables.
#include "editor/huvola_ui.h"
#include "editor/layout_tables.h"
#include "kv_source/kv1_utils.h"
#include "toolbar/kv_plugin_toolbar.h"

#include <map>

namespace kv1 {

using namespace VSTGUI;

namespace {

// Colours and sizes shared by the frame, scroll views, labels and column.
constexpr CColor editor_grey{47, 47, 47, 255};
constexpr CColor black{0, 0, 0, 255};
constexpr CColor text_colour{198, 213, 210, 255};
constexpr CColor transparent{255, 255, 255, 0};
// Width of the right-hand column: 482 for the panels plus the 12-point scrollbar. The preview gets
// the rest of the width.
constexpr double column_width = 494;
constexpr double bar_height = 64;

// Bundles the target panel, the language and the slider handle, so the helpers below add controls
// to one panel.
struct builder {
    huvola_ui& view;
    CViewContainer* panel;
    uint32_t language;
    CBitmap* handle;

    std::string text(const char* bilingual) const { return translate_text(language, bilingual); }

    // A null tooltip leaves the view without one.
    void tooltip(CView* v, const char* bilingual) const {
        if (bilingual) v->setTooltipText(text(bilingual).c_str());
    }

    // Labels are drawn without background or frame and are centred unless left is set.
    void label(const CRect& r, const std::string& title, bool left = false) const {
        auto* l = new CTextLabel(r, title, nullptr, 0);
        l->setAntialias(true);
        l->setFont(kNormalFont);
        l->setBackColor(transparent);
        l->setFontColor(text_colour);
        l->setFrameColor(transparent);
        if (left) l->setHoriAlign(kLeftText);
        panel->addView(l);
    }

    // Buttons never take focus, so keys stay with the editor's keyboard hook rather than going to
    // the button.
    CKVButton* button(const CRect& r, int32 tag, CTextButton::Style style, const char* background, const char* icon,
                      bool hidden, const char* tip) const {
        auto* b = new CKVButton(r, &view, tag, style, background);
        b->setIcon(owned(new CBitmap(CResourceDescription(icon))));
        if (hidden) b->setVisible(false);
        b->setWantsFocus(false);
        tooltip(b, tip);
        panel->addView(b);
        return b;
    }

    template <class Slider>
    Slider* slider(const CRect& r, int32 tag) const {
        // The handle may travel from the rect's left edge to its right edge minus the handle
        // width. For example, right 271 with a 16-wide handle gives 255. The slider is returned
        // without being added; callers add it.
        const int32 max_pos = int32(r.right - (handle ? handle->getWidth() : 0));
        auto* s = new Slider(r, &view, tag, int32(r.left), max_pos, handle, nullptr, CPoint(0, 0),
                             CSlider::kLeft | CSlider::kHorizontal);
        return s;
    }

    // Unlike button, the field is not added to the panel here.
    CKVTextEdit* field(double right, double top, int32 tag) const {
        auto* f = new CKVTextEdit(layout::field_rect(right, top), &view, tag);
        return f;
    }
};

}  // namespace

void huvola_ui::init_view() {
    // Sets the modifier for every CControl, so an Alt-click resets a control to its default value.
    CControl::kDefaultValueModifier = kAlt;
    iutils* utils = iutils::get_instance();
    const double scale = utils->get_dpi_scale();
    const rect size = get_rect();
    // The window size is in pixels. Dividing by the DPI scale gives logical units, and setZoom
    // maps them back: 1976 pixels at scale 2 gives 988, of which the preview gets 494.
    const double W = size.width / scale;
    const double H = size.height / scale;

    drop_frame();
    // The frame's own reference is dropped by CFrame::close; this one is ours.
    frame = new CFrame(CRect(0, 0, W, H), nullptr);
    // Without a window, or when opening fails, the frame is released and init_view builds nothing.
    if (!window || !frame->open(window->content_view)) {
        // A frame that never opened is released at once: the view stays closed.
        frame->forget();
        frame = nullptr;
        return;
    }
    if (frame->getBackgroundColor() != editor_grey) frame->setBackgroundColor(editor_grey);
    // Tooltips appear after 4000 ms.
    if (!frame->tooltipsEnabled()) frame->enableTooltips(true, 4000);
    frame->setZoom(scale);

    preview = new CKVImagePreview<huvola_ui>(CRect(0, 0, W - column_width, H), component);
    preview->setWantsFocus(false);
    preview_scroll = new CKVScrollView(
        CRect(0, 0, W - column_width, H), CRect(0, 0, W - column_width, H),
        CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar | CScrollView::kAutoHideScrollbars, 16);
    preview_scroll->setBackgroundColor(black);
    preview_scroll->setScrollbarWidth(12);
    // A scrollbar may be absent, so each is checked; both start centred.
    for (CScrollbar* bar : {preview_scroll->getHorizontalScrollbar(), preview_scroll->getVerticalScrollbar()}) {
        if (!bar) continue;
        bar->setBackgroundColor(black);
        bar->setFrameColor(black);
        bar->setScrollerColor(editor_grey);
        bar->setValue(0.5f);
    }
    preview_scroll->addView(preview);
    frame->addView(preview_scroll);

    std::shared_ptr<icomponent_v1> c = component.lock();
    uint32_t language = 0;
    // Language 0 is used when there is no component or host.
    if (c)
        if (auto host = c->get_host()) language = host->get_language();

    // One nine-part bitmap with 3-point edges is shared by all three panels and prepared for each
    // panel's size.
    auto panel_source =
        owned(new CNinePartTiledBitmap(CResourceDescription("panel.png"), CNinePartTiledDescription(3, 3, 3, 3)));
    auto panel_bitmap = owned(new CCachedNinePartTiledBitmap(panel_source));
    panel_background = panel_bitmap;

    // The toolbar sits above the column and also listens for parameter changes.
    toolbar = new CKVPluginToolbar(CRect(W - column_width, 0, W, bar_height), frame, component, window);
    register_parameter_change_listener(toolbar);
    frame->addView(toolbar);

    // The column's content is 800 high, the sum of the three panels (550, 130 and 120). It scrolls
    // only vertically, below the toolbar.
    side_scroll = new CScrollView(CRect(W - column_width, bar_height, W, H), CRect(0, 0, column_width, 800),
                                  CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame, 16);
    side_scroll->setBackgroundColor(editor_grey);
    side_scroll->setScrollbarWidth(12);
    // Only a vertical scrollbar was requested, so the horizontal one may be null.
    if (CScrollbar* bar = side_scroll->getHorizontalScrollbar()) {
        bar->setBackgroundColor(black);
        bar->setFrameColor(black);
        bar->setScrollerColor(editor_grey);
        bar->setValue(0.5f);
    }
    if (CScrollbar* bar = side_scroll->getVerticalScrollbar()) {
        bar->setBackgroundColor(black);
        bar->setFrameColor(black);
        bar->setScrollerColor(editor_grey);
        // Value 0 is the top. valueChanged makes the view scroll there at once.
        bar->setValue(0.f);
        bar->valueChanged();
    }
    frame->addView(side_scroll);

    auto handle = owned(new CBitmap(CResourceDescription("slider_handle.png")));
    // The panels are stacked top to bottom; each row names the member to fill and the method that
    // fills it.
    const struct {
        CViewContainer* huvola_ui::*member;
        CRect rect;
        void (huvola_ui::*build)(uint32_t, CBitmap*);
    } panels[3] = {
        {&huvola_ui::point_panel, CRect(0, 0, 482, 550), &huvola_ui::build_point_panel},
        {&huvola_ui::skin_panel, CRect(0, 550, 482, 680), &huvola_ui::build_skin_panel},
        {&huvola_ui::global_panel, CRect(0, 680, 482, 800), &huvola_ui::build_global_panel},
    };
    for (const auto& p : panels) {
        auto* panel = new CViewContainer(p.rect);
        panel_bitmap->prepareSize(frame, p.rect.getWidth(), p.rect.getHeight());
        panel->setBackground(panel_bitmap);
        side_scroll->addView(panel);
        // The member is set before its build method runs, because that method adds its controls
        // through that member.
        this->*p.member = panel;
        (this->*p.build)(language, handle);
    }

    // Empties the editor's history; the first state has no selection and unset values.
    ui_states[0] = ui_state{};
    ui_state_end = ui_state_count = ui_state_pos = 0;
    // Lets the editor see key presses before the focused view does.
    frame->registerKeyboardHook(this);
}

namespace {

// The uids of the parameters that tag the fixed controls, read from the
// component; a missing one leaves its controls with the invalid uid.
std::map<std::string, int32> parameter_tags(const std::shared_ptr<icomponent_v1>& c) {
    // With no component, every name maps to the invalid uid.
    std::map<std::string, int32> tags;
    for (const char* name : layout::tagged_parameters) {
        std::shared_ptr<iparameter_v1> p = c ? c->get_parameter(std::string(name)) : nullptr;
        tags[name] = tag_of(p ? p->get_uid() : invalid_uid);
    }
    return tags;
}

}  // namespace

void huvola_ui::build_point_panel(uint32_t language, CBitmap* handle) {
    const builder b{*this, point_panel, language, handle};
    const auto tags = parameter_tags(component.lock());
    auto cone_image = owned(new CBitmap(CResourceDescription("cone.png")));
    const double wc = cone_image->getWidth(), hc = cone_image->getHeight();
    // Centres the cone horizontally in the 482-wide panel. The tool row starts 5 below the cone,
    // which begins at 11.
    const double x0 = (482 - wc) / 2;
    const double yt = hc + 16;

    cone = new CBiCone(CRect(x0, 11, x0 + wc, 11 + hc), this, 0, nullptr);
    cone->setBackground(cone_image);
    point_panel->addView(cone);

    for (const layout::tool_row& row : layout::tool_rows) {
        int32 tag = 0;
        // Action rows are tagged by the name's hash, as in action_tag, and parameter rows by the
        // component's uid. Other rows get 0. tags.at throws for a name not in
        // layout::tagged_parameters.
        if (row.source == layout::tag_source::action)
            tag = int32(fnv1a(row.tag_name));
        else if (row.source == layout::tag_source::parameter)
            tag = tags.at(row.tag_name);
        const double left = row.left.at(x0);
        CKVButton* button = b.button(CRect(left, yt, left + row.width, yt + 22), tag, row.style, row.background,
                                     row.icon, row.hidden, row.tooltip);
        // Rows without a member are built but not kept.
        if (row.member) this->*row.member = button;
    }

    const char* colour_names[2] = {"Source Color 0", "Target Color 0"};
    for (int i = 0; i < 2; ++i) {
        const double L = layout::colour_column_left[i].at(x0);
        // Every control of a side starts with point 0's colour parameter as its tag, the tag
        // show_parameter compares against.
        const int32 c = tags.at(colour_names[i]);
        const auto& rows = layout::colour_slider_rows;
        hue_slider[i] = b.slider<CHueSlider>(CRect(L, rows[0].top, L + 176, rows[0].top + 16), c);
        // Kept just below 1, so a full turn never reaches the end of the track; show_colour keeps
        // the old hue at or past two_pi times this maximum.
        hue_slider[i]->setMax(0.99999988f);
        chroma_slider[i] = b.slider<CChromaSlider>(CRect(L, rows[1].top, L + 176, rows[1].top + 16), c);
        luma_slider[i] = b.slider<CLumaSlider>(CRect(L, rows[2].top, L + 176, rows[2].top + 16), c);
        CColorComponentSlider* three[3] = {hue_slider[i], chroma_slider[i], luma_slider[i]};
        for (int k = 0; k < 3; ++k) {
            // The point's colour controls start hidden.
            three[k]->setVisible(false);
            b.tooltip(three[k], rows[k].tooltip[i]);
            point_panel->addView(three[k]);
        }
        // Each slider links to the other two of its side, and the twin links below join the same
        // component across the two sides.
        hue_slider[i]->firstSibling = chroma_slider[i];
        hue_slider[i]->secondSibling = luma_slider[i];
        chroma_slider[i]->firstSibling = hue_slider[i];
        chroma_slider[i]->secondSibling = luma_slider[i];
        luma_slider[i]->firstSibling = hue_slider[i];
        luma_slider[i]->secondSibling = chroma_slider[i];
        CKVTextEdit** fields[3] = {&hue_field[i], &chroma_field[i], &luma_field[i]};
        for (int k = 0; k < 3; ++k) {
            *fields[k] = b.field(L + 176, rows[k].top, c);
            (*fields[k])->setVisible(false);
            point_panel->addView(*fields[k]);
        }
        // The pipette button and the swatch sit in one row under the sliders; the pipette starts
        // hidden.
        pipette_button[i] = b.button(CRect(L + 118, 387, L + 141, 409), c, CTextButton::kOnOffStyle, "button.png",
                                     "pipette.png", true, layout::pipette_tooltips[i]);
        color_panel[i] = new CKVColorPanel(CRect(L + 146, 387, L + 168, 409), this, c);
        color_panel[i]->setVisible(false);
        point_panel->addView(color_panel[i]);
        b.label(CRect(L + 6, 393, L + 48, 407), b.text(layout::side_titles[i]));
        for (int k = 0; k < 3; ++k) b.label(CRect(L - 16, rows[k].top, L, rows[k].top + 16), layout::hcl_letters[k]);
    }
    hue_slider[0]->twinSlider = hue_slider[1];
    hue_slider[1]->twinSlider = hue_slider[0];
    chroma_slider[0]->twinSlider = chroma_slider[1];
    chroma_slider[1]->twinSlider = chroma_slider[0];
    luma_slider[0]->twinSlider = luma_slider[1];
    luma_slider[1]->twinSlider = luma_slider[0];

    auto falloff = owned(new CBitmap(CResourceDescription("falloff.png")));
    // The fall-off bitmap holds three frames stacked vertically, one per switch position, so each
    // frame is a third of its height.
    const double wf = falloff->getWidth(), hs = falloff->getHeight() / 3;
    // The 12-high label is centred vertically on one switch frame.
    b.label(CRect(x0 + 5, 483 + (hs - 12) / 2, x0 + 47, 495 + (hs - 12) / 2), "Radius:");
    fall_off_switch = new CHorizontalSwitch(CRect(x0 + 52, 483, x0 + 52 + wf, 483 + hs), this, tags.at("Fall Off 0"), 3,
                                            hs, 3, falloff, CPoint(0, 0));
    fall_off_switch->setVisible(false);
    b.tooltip(fall_off_switch, layout::fall_off_tooltip);
    point_panel->addView(fall_off_switch);
    radius_slider = b.slider<CSimpleSlider>(CRect(x0, 488 + hs, x0 + 176, 504 + hs), tags.at("Radius 0"));
    radius_slider->setVisible(false);
    b.tooltip(radius_slider, layout::radius_tooltip);
    point_panel->addView(radius_slider);
    radius_field = b.field(x0 + 176, 488 + hs, tags.at("Radius 0"));
    radius_field->setVisible(false);
    point_panel->addView(radius_field);
    // Covers the radius slider and its field (220 wide) and is shown while auto radius is on.
    radius_blocker = new CBlocker(CRect(x0, 486 + hs, x0 + 220, 510 + hs));
    radius_blocker->setVisible(false);
    point_panel->addView(radius_blocker);
}

void huvola_ui::build_skin_panel(uint32_t language, CBitmap* handle) {
    const builder b{*this, skin_panel, language, handle};
    const auto tags = parameter_tags(component.lock());
    // Skin sliders reset on right click to their row's default value.
    auto make_slider = [&](const layout::skin_row& row) {
        CSkintoneSlider* s = b.slider<CSkintoneSlider>(row.slider, tags.at(row.parameter));
        s->resetOnRightClick = true;
        s->drawCentreMark = row.centre_mark;
        s->setDefaultValue(row.default_value);
        this->*row.slider_member = s;
        skin_panel->addView(s);
    };
    auto make_field = [&](const layout::skin_row& row) {
        CKVTextEdit* f = b.field(row.slider.right, row.slider.top, tags.at(row.parameter));
        this->*row.field_member = f;
        skin_panel->addView(f);
    };
    // Controls are added in this order: two labels, two sliders and their fields, then the third
    // label, slider and field.
    b.label(layout::skin_labels[0].rect, b.text(layout::skin_labels[0].text), true);
    b.label(layout::skin_labels[1].rect, b.text(layout::skin_labels[1].text), true);
    make_slider(layout::skin_rows[0]);
    make_slider(layout::skin_rows[1]);
    make_field(layout::skin_rows[0]);
    make_field(layout::skin_rows[1]);
    b.label(layout::skin_labels[2].rect, b.text(layout::skin_labels[2].text), true);
    make_slider(layout::skin_rows[2]);
    make_field(layout::skin_rows[2]);
}

void huvola_ui::build_global_panel(uint32_t language, CBitmap* handle) {
    const builder b{*this, global_panel, language, handle};
    const auto tags = parameter_tags(component.lock());
    for (const layout::label_row& l : layout::global_labels) b.label(l.rect, b.text(l.text), l.left_aligned);
    auto box_image = owned(new CBitmap(CResourceDescription("checkbox.png")));
    for (const layout::global_row& row : layout::global_rows) {
        // Each global row holds a slider from 95 to 271, its field at 271 and the x8 box at 314.
        const CRect r(95, row.top, 271, row.top + 16);
        CCCLSlider* s = b.slider<CCCLSlider>(r, tags.at(row.parameter));
        s->drawCentreMark = true;
        s->resetOnRightClick = true;
        this->*row.slider_member = s;
        global_panel->addView(s);
        CKVTextEdit* f = b.field(r.right, r.top, tags.at(row.parameter));
        this->*row.field_member = f;
        global_panel->addView(f);
        auto* box =
            new CCheckBox(CRect(314, row.top, 364, row.top + 16), this, tags.at(row.x8_parameter), "x8", box_image, 0);
        box->setWantsFocus(false);
        this->*row.box_member = box;
        global_panel->addView(box);
    }
}

}  // namespace kv1
