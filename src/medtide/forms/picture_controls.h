// Building blocks of the borderless picture forms: placed labels, pictures
// and picture buttons (a clickable image that acts as a button). The images
// are drawn by the renderer from their names (see ui-qt/form_pictures.h);
// the headless renderer sees the buttons as plain named buttons.
#pragma once

#include <string>

#include "ui/form.h"

namespace medtide::forms {

ui::Label& placed_label(ui::Container& parent, std::string name, int left, int top,
                        std::string caption);

ui::Button& picture_button(ui::Container& parent, std::string name, std::string picture, int left,
                           int top, int width, int height, std::string caption = {});

// The form's background picture, filling its client area.
ui::Picture& background_picture(ui::Form& form, std::string name, std::string picture);

// Borderless, centred on the main form, in the hosts' Chinese font.
void picture_form_frame(ui::Form& form, std::string caption, int width, int height);

}  // namespace medtide::forms
