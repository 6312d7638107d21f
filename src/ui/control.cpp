/*
 * Controls are named components linked to their parent by a back pointer, and most queries climb
 * that chain: form() stops at the root, usable() and shown() stop at the first hidden or disabled
 * link, and effective_font() fills in unset parts. Containers own their children, register each
 * name with the form when they add the child, and lay out docked children by Align order. Setters
 * fire their event only when the value actually changes, and timers count restarts in arming_ for
 * renderers to compare.
 */
#include "ui/control.h"

#include <algorithm>

#include "ui/error.h"
#include "ui/form.h"

namespace ui {

Component::Component(std::string name) : name_(std::move(name)) {}
Component::~Component() = default;

Control::Control(std::string name) : Component(std::move(name)) {}
Control::~Control() = default;

Form* Control::form() const {
    const Control* c = this;
    while (c->parent_ != nullptr) c = c->parent_;
    // The root is cast, not assumed to be a form, so a control in a container that is not yet on a
    // form gets nullptr.
    return dynamic_cast<Form*>(const_cast<Control*>(c));
}

bool Control::usable() const {
    for (const Control* c = this; c != nullptr; c = c->parent_) {
        if (!c->visible || !c->enabled) return false;
    }
    return true;
}

bool Control::shown() const {
    for (const Control* c = this; c != nullptr; c = c->parent_) {
        if (!c->visible) return false;
    }
    return true;
}

Font Control::effective_font() const {
    Font f = font;
    for (const Control* c = parent_; c != nullptr; c = c->parent_) {
        // Each unset part comes from the nearest ancestor that sets it, and once filled it is
        // never overwritten: own size 0, parent 10, grandparent 12 gives 10.
        if (f.name.empty()) f.name = c->font.name;
        if (f.size == 0) f.size = c->font.size;
        if (f.color == kDefaultColor) f.color = c->font.color;
    }
    return f;
}

void Control::set_focus() {
    // The focus is stored on the form, so a control with no form has nowhere to record it.
    Form* f = form();
    if (f == nullptr) throw Error("cannot focus " + name() + ": it is not on a form");
    // The form itself is always visible from the model's point of view while
    // it is being shown, so only the path below it counts.
    for (const Control* c = this; c != f; c = c->parent_) {
        if (!c->visible || !c->enabled) {
            throw Error("cannot focus " + name() + " on " + f->name() +
                        ": it is disabled or invisible");
        }
    }
    // Only the form's pointer changes; no event fires and the previous control is not told.
    f->active_control_ = this;
}

bool Control::focused() const {
    const Form* f = form();
    return f != nullptr && f->active_control() == this;
}

Container::Container(std::string name) : Control(std::move(name)) {}
Container::~Container() = default;

void Container::adopt(std::unique_ptr<Control> child) {
    // The name is registered only if this container already reaches a form. A duplicate throws
    // before push_back, and the child is destroyed with the parameter.
    child->parent_ = this;
    if (Form* f = form()) f->register_name(*child);
    children_.push_back(std::move(child));
}

void Container::realign() {
    // l, t, r and b bound the client area still free; each docked child shrinks it from its own
    // side.
    int l = 0;
    int t = 0;
    int r = width;
    int b = height;
    // Aligned children are placed by kind, in the order they were added.
    constexpr Align order[] = {Align::top, Align::bottom, Align::left, Align::right, Align::client};
    for (const Align a : order) {
        for (const auto& child : children_) {
            Control& c = *child;
            if (c.align != a || !c.visible) continue;
            switch (a) {
                case Align::top:
                    c.left = l, c.top = t, c.width = r - l;
                    t += c.height;
                    break;
                case Align::bottom:
                    c.left = l, c.width = r - l, c.top = b - c.height;
                    b -= c.height;
                    break;
                case Align::left:
                    c.left = l, c.top = t, c.height = b - t;
                    l += c.width;
                    break;
                case Align::right:
                    c.top = t, c.height = b - t, c.left = r - c.width;
                    r -= c.width;
                    break;
                case Align::client:
                    c.left = l, c.top = t, c.width = r - l, c.height = b - t;
                    break;
                case Align::none:
                    break;
            }
            // If earlier children used more than the space, r - l or b - t is negative; sizes are
            // clamped to 0 but positions are not.
            c.width = std::max(c.width, 0);
            c.height = std::max(c.height, 0);
        }
    }
    // Inner containers are laid out after their own size is final, including hidden and undocked
    // ones.
    for (const auto& child : children_) {
        if (auto* inner = dynamic_cast<Container*>(child.get())) inner->realign();
    }
}

Panel::Panel(std::string name) : Container(std::move(name)) {}
Label::Label(std::string name) : Control(std::move(name)) {}

Edit::Edit(std::string name) : Control(std::move(name)) {}

void Edit::set_text(std::string_view text) {
    // The caret moves to the end even when the text is unchanged and on_change does not fire.
    sel_start = text.size();
    if (text == text_) return;
    text_ = std::string(text);
    if (on_change) on_change();
}

Memo::Memo(std::string name) : Edit(std::move(name)) {}

std::vector<std::string> Memo::lines() const {
    std::vector<std::string> out;
    const std::string& s = text();
    if (s.empty()) return out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // CR, LF and CR LF each end a line, so "a\r\nb\n" gives "a","b" and "a\n\nb" gives
        // "a","","b".
        if (s[i] != '\r' && s[i] != '\n') continue;
        out.push_back(s.substr(start, i - start));
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A final line break does not open another line.
    if (start < s.size()) out.push_back(s.substr(start));
    return out;
}

void Memo::add_line(std::string_view line) {
    std::string s = text();
    // A separator goes in only between existing text and the new line, so the first line does not
    // start with a break and text already ending in a break does not get a second one.
    if (!s.empty() && s.back() != '\n' && s.back() != '\r') s += "\r\n";
    s += line;
    set_text(s);
}

Button::Button(std::string name) : Control(std::move(name)) {}

void Button::click() {
    // The form's result is set before on_click runs, so the handler sees it and can change it.
    if (modal_result != mrNone) {
        if (Form* f = form()) f->set_modal_result(modal_result);
    }
    if (on_click) on_click();
}

CheckBox::CheckBox(std::string name) : Control(std::move(name)) {}

void CheckBox::set_checked(bool checked) {
    // Only a change fires on_click, so setting the current state again does nothing.
    if (checked == checked_) return;
    checked_ = checked;
    if (on_click) on_click();
}

ComboBox::ComboBox(std::string name) : Control(std::move(name)) {}

void ComboBox::set_item_index(int index) {
    // An invalid index clears the selection but leaves text_ as it was.
    item_index_ = index >= 0 && static_cast<std::size_t>(index) < items.size() ? index : -1;
    if (item_index_ >= 0) text_ = items[static_cast<std::size_t>(item_index_)];
}

std::string ComboBox::text() const {
    // A drop-down list shows only the selected item. The bound is checked again because items can
    // be replaced after selecting.
    if (style == ComboStyle::drop_down_list) {
        return item_index_ >= 0 && static_cast<std::size_t>(item_index_) < items.size()
                   ? items[static_cast<std::size_t>(item_index_)]
                   : std::string();
    }
    return text_;
}

void ComboBox::set_text(std::string_view text) {
    text_ = std::string(text);
    // The first equal item is selected. With no match the index is -1, and in a drop-down list
    // text() then gives empty.
    const auto it = std::find(items.begin(), items.end(), text_);
    item_index_ = it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

Grid::Grid(std::string name) : Control(std::move(name)) {}

void Grid::set_row(int row) {
    // Any out-of-range row becomes -1, so selecting two different bad rows fires on_change at most
    // once.
    const int next = row >= 0 && static_cast<std::size_t>(row) < rows.size() ? row : -1;
    if (next == row_) return;
    row_ = next;
    if (on_change) on_change();
}

std::string Grid::cell(int row, int column) const {
    // Rows may be shorter than the columns; missing cells read as empty.
    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= rows.size()) return {};
    const auto& r = rows[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < r.size() ? r[static_cast<std::size_t>(column)]
                                                       : std::string();
}

int Grid::column_index(std::string_view title) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // With repeated titles the first one wins.
        if (columns[i].title == title) return static_cast<int>(i);
    }
    return -1;
}

Picture::Picture(std::string name) : Control(std::move(name)) {}

Timer::Timer(std::string name, int interval_ms, bool enabled)
    : Component(std::move(name)), interval_(interval_ms), enabled_(enabled) {}
Timer::~Timer() = default;

void Timer::set_enabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Each change counts as a restart, even enabling a timer with interval 0.
    ++arming_;
}

void Timer::set_interval(int interval_ms) {
    if (interval_ms == interval_) return;
    interval_ = interval_ms;
    ++arming_;
}

}  // namespace ui
