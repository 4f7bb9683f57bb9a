#pragma once
// The effect's editor view. For now only what the component calls on it.

#include "kv_source/kv1_view.h"

namespace kv1 {

class huvola_ui : public cview_v1 {
public:
    explicit huvola_ui(std::weak_ptr<icomponent_v1> component);

    // After a stored state was applied.
    virtual void select_first_point();
    // The preview pass's result.
    virtual void set_preview_image(std::shared_ptr<image> picture);

    int select_first_point_calls = 0;
    std::shared_ptr<image> preview_image;
};

}  // namespace kv1
