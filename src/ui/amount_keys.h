// The keys an edit holding an amount in yuan takes as the cashier types:
// digits, one decimal point, and no more than the two digits of the cents
// behind it.
#pragma once

#include <string>

#include "ui/control.h"

namespace ui {

// For an edit's on_key_press: Backspace passes; a digit or the point passes
// when the amount stays well-formed; anything else is cleared (0). A form that
// gives Enter a meaning handles it before.
inline void filter_amount_key(const Edit& edit, char& key) {
    if (key == '\b') return;
    const std::string& text = edit.text();
    const std::size_t point = text.find('.');
    if (key == '.') {
        if (point != std::string::npos) key = 0;
        return;
    }
    if (key < '0' || key > '9') {
        key = 0;
        return;
    }
    if (point != std::string::npos && edit.sel_start > point && text.size() - point - 1 >= 2) {
        key = 0;
    }
}

}  // namespace ui
