// Short builders for the controls most forms lay out the same way: a panel
// docked to one side, a memo filling its parent, a button in a left column.
#pragma once

#include <string>
#include <utility>

#include "ui/control.h"

namespace ui {

inline Panel& panel(Container& parent, std::string name, Align align, int width, int height) {
    auto& p = parent.add<Panel>(std::move(name));
    p.align = align;
    p.width = width;
    p.height = height;
    return p;
}

inline Memo& client_memo(Container& parent, std::string name) {
    auto& m = parent.add<Memo>(std::move(name));
    m.align = Align::client;
    return m;
}

// A 81 × 30 button at the left edge of its panel, `top` from its top.
inline Button& column_button(Container& parent, std::string name, std::string caption, int top) {
    auto& b = parent.add<Button>(std::move(name));
    b.caption = std::move(caption);
    b.left = 12, b.top = top, b.width = 81, b.height = 30;
    return b;
}

}  // namespace ui
