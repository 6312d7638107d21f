/*
 * Helpers that add a named control to a container or form, set its place, size and picture name,
 * and return the new control by reference. This lets a form bind its reference members in its
 * constructor's initialiser list.
 */
#include "medtide/forms/picture_controls.h"

namespace medtide::forms {

ui::Label& placed_label(ui::Container& parent, std::string name, int left, int top,
                        std::string caption) {
    auto& l = parent.add<ui::Label>(std::move(name));
    l.left = left, l.top = top;
    // Transparent so the background picture shows around the text.
    l.transparent = true;
    l.caption = std::move(caption);
    return l;
}

ui::Button& picture_button(ui::Container& parent, std::string name, std::string picture, int left,
                           int top, int width, int height, std::string caption) {
    auto& b = parent.add<ui::Button>(std::move(name));
    b.left = left, b.top = top, b.width = width, b.height = height;
    b.picture = std::move(picture);
    b.caption = std::move(caption);
    return b;
}

ui::Picture& background_picture(ui::Form& form, std::string name, std::string picture) {
    auto& p = form.add<ui::Picture>(std::move(name));
    // Client alignment together with stretching makes the picture fill the form at any size.
    p.align = ui::Align::client;
    p.picture = std::move(picture);
    p.stretch = true;
    return p;
}

void picture_form_frame(ui::Form& form, std::string caption, int width, int height) {
    form.caption = std::move(caption);
    form.width = width;
    form.height = height;
    form.border_style = ui::BorderStyle::none;
    form.position = ui::Position::main_form_center;
    form.font.name = "宋体";
    form.font.size = 11;
}

}  // namespace medtide::forms
