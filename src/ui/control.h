// The controls a form is built from. Appearance and placement are plain data
// a renderer reads; state whose change has consequences (text, checked state,
// selection, timer arming) goes through setters that fire the same events as
// the hosts' own controls do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/api.h"
#include "ui/modal_result.h"

namespace ui {

class Form;
class Container;

// 0xRRGGBB. kDefaultColor leaves the choice to the parent or the renderer.
using Color = std::uint32_t;
inline constexpr Color kDefaultColor = 0xFF000000u;
namespace colors {
inline constexpr Color black = 0x000000;
inline constexpr Color white = 0xFFFFFF;
inline constexpr Color red = 0xFF0000;
inline constexpr Color green = 0x008000;
inline constexpr Color blue = 0x0000FF;
inline constexpr Color teal = 0x008080;
inline constexpr Color gray = 0x808080;
inline constexpr Color button_face = 0xF0F0F0;
}  // namespace colors

// An empty name, a size of 0 or kDefaultColor take the value of the parent
// control (see Control::effective_font), so a form can set one font for all.
struct Font {
    std::string name;
    int size = 0;  // points
    bool bold = false;
    Color color = kDefaultColor;
};

// Docking inside the parent's client area, in the order top, bottom, left,
// right, then client (which takes what is left).
enum class Align { none, top, bottom, left, right, client };
enum class TextAlign { left, center, right };
enum class Bevel { none, lowered, raised, grooved };

// Anything a form owns by name: controls and timers.
class PAX_UI_API Component {
  public:
    explicit Component(std::string name);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

class PAX_UI_API Control : public Component {
  public:
    explicit Control(std::string name);
    ~Control() override;

    // What the control is ("button", "memo" ...), for messages.
    virtual std::string_view kind() const = 0;

    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Align align = Align::none;
    bool visible = true;
    bool enabled = true;
    std::string caption;  // what a label, button, check box, panel or form shows
    Font font;
    Color color = kDefaultColor;  // background

    std::function<void()> on_click;
    // Key handlers may change or clear (0) the key to stop further handling.
    std::function<void(char& key)> on_key_press;
    std::function<void(int& key)> on_key_down;

    Container* parent() const { return parent_; }
    // The form this control belongs to; nullptr while it is not on one.
    Form* form() const;
    // Visible and enabled, and so are all its parents: a user can reach it.
    bool usable() const;
    // Visible together with all its parents.
    bool shown() const;
    // Own font with the unset parts taken from the parents.
    Font effective_font() const;

    // Makes this the form's focused control. Refuses (Error) a control that is
    // hidden or disabled, as the hosts' controls do.
    void set_focus();
    bool focused() const;

  private:
    friend class Container;
    Container* parent_ = nullptr;
};

// A control that holds other controls and lays out the aligned ones.
class PAX_UI_API Container : public Control {
  public:
    explicit Container(std::string name);
    ~Container() override;

    // Creates a child control named `name` (unique on the form; empty for an
    // unnamed decoration) and returns it.
    template <class T>
    T& add(std::string name) {
        auto child = std::make_unique<T>(std::move(name));
        T& ref = *child;
        adopt(std::move(child));
        return ref;
    }

    const std::vector<std::unique_ptr<Control>>& children() const { return children_; }

    // Places aligned children (and theirs) inside the client area; hidden
    // children take no room.
    void realign();

  private:
    void adopt(std::unique_ptr<Control> child);
    std::vector<std::unique_ptr<Control>> children_;
};

class PAX_UI_API Panel : public Container {
  public:
    explicit Panel(std::string name);
    std::string_view kind() const override { return "panel"; }
    Bevel bevel = Bevel::raised;
};

class PAX_UI_API Label : public Control {
  public:
    explicit Label(std::string name);
    std::string_view kind() const override { return "label"; }
    TextAlign alignment = TextAlign::left;
    bool auto_size = true;
    bool transparent = false;
    bool word_wrap = false;
};

// Single-line text. Setting the text fires on_change when it differs, as the
// hosts' edits do; the caret goes to the end.
class PAX_UI_API Edit : public Control {
  public:
    explicit Edit(std::string name);
    std::string_view kind() const override { return "edit"; }

    const std::string& text() const { return text_; }
    void set_text(std::string_view text);
    bool read_only = false;
    // Caret position, a byte offset into text(); typing inserts here.
    std::size_t sel_start = 0;

    std::function<void()> on_change;

  private:
    std::string text_;
};

// Multi-line text; lines are separated by CR LF as the hosts' memos keep them.
class PAX_UI_API Memo : public Edit {
  public:
    explicit Memo(std::string name);
    std::string_view kind() const override { return "memo"; }

    std::vector<std::string> lines() const;
    void add_line(std::string_view line);
    void clear() { set_text({}); }
    // Enter inserts a line break instead of pressing the form's default button.
    bool want_returns = true;
    bool word_wrap = true;
};

// A push button; with `picture` set it is a picture button showing that image.
class PAX_UI_API Button : public Control {
  public:
    explicit Button(std::string name);
    std::string_view kind() const override { return "button"; }

    bool default_button = false;  // Enter on the form presses it
    bool cancel_button = false;   // Esc on the form presses it
    // Non-zero: pressing the button gives the form this modal result.
    ModalResult modal_result = mrNone;
    std::string picture;

    // What pressing does: the modal result, then on_click. Does not check
    // whether the button can be reached (ui::input does that for users).
    void click();
};

// Changing the checked state fires on_click, as the hosts' check boxes do.
class PAX_UI_API CheckBox : public Control {
  public:
    explicit CheckBox(std::string name);
    std::string_view kind() const override { return "check box"; }

    bool checked() const { return checked_; }
    void set_checked(bool checked);

  private:
    bool checked_ = false;
};

enum class ComboStyle { drop_down, drop_down_list };

// Setting the index from code fires nothing; a user's choice fires on_click
// then on_change (ui::input).
class PAX_UI_API ComboBox : public Control {
  public:
    explicit ComboBox(std::string name);
    std::string_view kind() const override { return "combo box"; }

    std::vector<std::string> items;
    ComboStyle style = ComboStyle::drop_down;

    int item_index() const { return item_index_; }
    // An index outside the items selects nothing (-1).
    void set_item_index(int index);
    // The selected item; for a drop-down also free text typed into it.
    std::string text() const;
    void set_text(std::string_view text);

    std::function<void()> on_change;

  private:
    int item_index_ = -1;
    std::string text_;
};

struct GridColumn {
    std::string title;
    int width = 64;
};

// A read-only table of text cells with one selected row. Moving the
// selection fires on_change, as scrolling the dataset behind a grid does.
class PAX_UI_API Grid : public Control {
  public:
    explicit Grid(std::string name);
    std::string_view kind() const override { return "grid"; }

    std::vector<GridColumn> columns;
    std::vector<std::vector<std::string>> rows;

    int row() const { return row_; }
    // An index outside the rows selects nothing (-1).
    void set_row(int row);
    // Cell text; empty outside the table.
    std::string cell(int row, int column) const;
    // Index of the column with this title, or -1.
    int column_index(std::string_view title) const;

    std::function<void()> on_change;

  private:
    int row_ = -1;
};

class PAX_UI_API Picture : public Control {
  public:
    explicit Picture(std::string name);
    std::string_view kind() const override { return "picture"; }
    std::string picture;  // image resource name
    bool stretch = false;
};

// A window timer. Changing `enabled` or `interval` restarts the countdown,
// so a handler that switches its timer off and on again waits a whole
// interval from then. An interval of 0 never fires.
class PAX_UI_API Timer : public Component {
  public:
    Timer(std::string name, int interval_ms, bool enabled);
    ~Timer() override;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    int interval() const { return interval_; }
    void set_interval(int interval_ms);

    std::function<void()> on_timer;

    // Changes whenever the countdown restarts; renderers compare it.
    std::uint64_t arming() const { return arming_; }

  private:
    int interval_;
    bool enabled_;
    std::uint64_t arming_ = 0;
};

}  // namespace ui
