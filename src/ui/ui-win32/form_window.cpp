/*
 * Shows a Form model as a Win32 window with one native child per model control, and keeps the two
 * in step. The constructor registers the window class once, sizes and places the frame, runs
 * OnShow, creates the children recursively and then syncs them. form_procedure routes window
 * messages to on_message through the object pointer stored at WM_NCCREATE. Control notifications
 * become model input inside deliver, which records failures and re-syncs every native control from
 * the model. For a modal form, deliver also asks the form to close once a modal result is set. run
 * pumps messages until done, passing keys through take_key first so the model sees them.
 */
#include "ui/ui-win32/form_window.h"

#include <commctrl.h>


#include "platform/wide_text.h"
#include "ui/error.h"
#include "ui/input.h"

namespace ui::win32 {
namespace {

using platform::win32::narrow;
using platform::win32::widen;

// One class name serves every form window; it is registered by register_class.
constexpr wchar_t kFormClass[] = L"PaxtideForm";
// Child ids are this value plus the control's index in natives_, so the first child is 100 and the
// second 101.
constexpr int kFirstChildId = 100;

// Messages that arrive before WM_NCCREATE find no pointer and go to the default procedure.
LRESULT CALLBACK form_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // A null handle() sends the message to the default procedure instead of the object.
    if (self == nullptr || self->handle() == nullptr) {
        return DefWindowProcW(window, message, w, l);
    }
    return self->on_message(message, w, l);
}

void register_class() {
    // The lambda runs once per process and its result is cached. A failed registration therefore
    // throws on every later construction, not only the first.
    static const bool registered = [] {
        // The list-view classes are needed for the grid's WC_LISTVIEWW control.
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = &form_procedure;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // By Win32 convention a system colour index plus one serves as a class background brush.
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        c.lpszClassName = kFormClass;
        return RegisterClassExW(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!registered) throw Error("the form window class cannot be registered");
}

COLORREF colorref(Color c) {
    // Model colours are laid out as 0xRRGGBB. For example, 0x336699 gives red 0x33, green 0x66 and
    // blue 0x99, which RGB packs in COLORREF order.
    return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

std::string window_text(HWND window) {
    // The buffer holds the length plus a terminator. It is then cut to the count actually copied,
    // so a failed read (0) gives an empty text.
    const int n = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return narrow(text);
}

// UTF-16 units of the first `bytes` bytes of a UTF-8 text, and back: the
// model counts the caret in bytes, the edit control in UTF-16 units.
int units_of(const std::string& utf8, std::size_t bytes) {
    // Converts a byte offset to UTF-16 units. For "é1" (é is two UTF-8 bytes but one unit), 3
    // bytes give 2 units.
    return static_cast<int>(widen(std::string_view(utf8).substr(0, bytes)).size());
}
std::size_t bytes_of(const std::string& utf8, int units) {
    // The inverse conversion: 1 unit of "é1" gives 2 bytes.
    const std::wstring w = widen(utf8);
    return narrow(std::wstring_view(w).substr(0, static_cast<std::size_t>(units))).size();
}

}  // namespace

FormWindow::FormWindow(Form& form, HWND owner, Mode mode)
    : form_(form), mode_(mode), owner_(owner) {
    register_class();
    // WS_CLIPCHILDREN keeps the form's own painting off its children. WS_EX_CONTROLPARENT lets
    // dialog navigation step into the children.
    DWORD style = WS_CLIPCHILDREN;
    DWORD ex_style = WS_EX_CONTROLPARENT;
    switch (form.border_style) {
        case BorderStyle::none:
            style |= WS_POPUP;
            break;
        case BorderStyle::single:
        case BorderStyle::dialog:
            style |= WS_POPUP | WS_CAPTION | DS_MODALFRAME;
            ex_style |= WS_EX_DLGMODALFRAME;
            break;
        case BorderStyle::sizeable:
            style |= WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
            break;
    }
    // Only a framed form gets the system-menu buttons, and the maximize box also needs a sizeable
    // frame.
    if (form.border_style != BorderStyle::none && form.border_icons.system_menu) {
        style |= WS_SYSMENU;
        if (form.border_icons.minimize) style |= WS_MINIMIZEBOX;
        if (form.border_icons.maximize && form.border_style == BorderStyle::sizeable) {
            style |= WS_MAXIMIZEBOX;
        }
    }
    if (form.stay_on_top) ex_style |= WS_EX_TOPMOST;

    // The form's width and height are client sizes, with 320×200 used when either is zero or less.
    // AdjustWindowRectEx then grows them to the outer frame size for this style.
    RECT frame{0, 0, form.width > 0 ? form.width : 320, form.height > 0 ? form.height : 200};
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    int x = form.left;
    int y = form.top;
    // Any position other than designed centres the frame. It centres over a visible owner unless
    // screen_center is asked; otherwise it centres in the work area. For a 1920×1040 work area at
    // 0,0 and a 400×300 frame, x is 760 and y is 370.
    if (form.position != Position::designed) {
        RECT area{};
        if (owner_ != nullptr && form.position != Position::screen_center &&
            IsWindowVisible(owner_)) {
            GetWindowRect(owner_, &area);
        } else {
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        }
        x = area.left + (area.right - area.left - w) / 2;
        y = area.top + (area.bottom - area.top - h) / 2;
    }
    // A parent window named by the form takes precedence over the owner.
    HWND parent = form.parent_window != 0 ? reinterpret_cast<HWND>(form.parent_window) : owner_;
    // Passing this as the create parameter is what lets form_procedure store the object at
    // WM_NCCREATE.
    window_ = CreateWindowExW(ex_style, kFormClass, widen(form.caption).c_str(), style, x, y, w, h,
                              parent, nullptr, GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) {
        throw Error("form " + form.name() + " cannot be shown: " +
                    platform::win32::error_text(GetLastError()));
    }
    // Greying Close in the system menu also greys the caption's close button.
    if (!form.close_command_enabled) {
        EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    // Layout and OnShow first: the handler may still change what is shown.
    deliver([&] { form_.notify_shown(); });
    // Children are positioned from the form's client origin.
    create_children(form_, 0, 0);
    // Sync runs before the first show, so the first paint already reflects the model. Children are
    // created hidden, and sync shows only those the model shows.
    sync();
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    // Focus goes to the native window of the model's active control, once everything is visible.
    if (Control* focused = form_.active_control()) {
        for (Native& n : natives_) {
            if (n.control == focused) SetFocus(n.window);
        }
    }
}

FormWindow::~FormWindow() {
    // Timers are killed and window_ is cleared before DestroyWindow, so messages sent during
    // destruction go to the default procedure.
    if (window_ != nullptr) {
        for (const auto& [id, timer] : timers_) KillTimer(window_, id);
        HWND w = window_;
        window_ = nullptr;  // the procedure no longer reaches this object
        DestroyWindow(w);
    }
    // Only fonts this object created are in fonts_. The stock fallback font is never deleted.
    for (HFONT f : fonts_) DeleteObject(f);
    for (const auto& [color, brush] : brushes_) DeleteObject(brush);
}

// Every native child is a direct child of the form window, so a nested control's position is its
// own left/top plus the offsets of all its containers.
void FormWindow::create_children(Container& container, int x, int y) {
    for (const auto& child : container.children()) {
        create_child(*child, x + child->left, y + child->top);
        // The container's own window is created before its contents, which keeps a panel beneath
        // what sits on it.
        if (auto* inner = dynamic_cast<Container*>(child.get())) {
            create_children(*inner, x + child->left, y + child->top);
        }
    }
}

void FormWindow::create_child(Control& control, int x, int y) {
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD ex_style = 0;
    int height = control.height;
    // The tests run in order and the first match decides the window class and styles.
    if (auto* memo = dynamic_cast<Memo*>(&control)) {
        cls = L"EDIT";
        style |= WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
        if (!memo->word_wrap) style |= ES_AUTOHSCROLL | WS_HSCROLL;
        if (memo->read_only) style |= ES_READONLY;
        ex_style |= WS_EX_CLIENTEDGE;
    } else if (auto* edit = dynamic_cast<Edit*>(&control)) {
        cls = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        if (edit->read_only) style |= ES_READONLY;
        ex_style |= WS_EX_CLIENTEDGE;
    } else if (auto* button = dynamic_cast<Button*>(&control)) {
        cls = L"BUTTON";
        style |= WS_TABSTOP | BS_NOTIFY | (button->default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    } else if (dynamic_cast<CheckBox*>(&control) != nullptr) {
        cls = L"BUTTON";
        style |= WS_TABSTOP | BS_NOTIFY | BS_CHECKBOX;
    } else if (auto* combo = dynamic_cast<ComboBox*>(&control)) {
        cls = L"COMBOBOX";
        style |= WS_TABSTOP | WS_VSCROLL |
                 (combo->style == ComboStyle::drop_down_list ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
        height += 200;  // the list that drops down
    } else if (auto* grid = dynamic_cast<Grid*>(&control)) {
        cls = WC_LISTVIEWW;
        style |= WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
        ex_style |= WS_EX_CLIENTEDGE;
        (void)grid;
    } else if (auto* label = dynamic_cast<Label*>(&control)) {
        style |= SS_NOPREFIX | (label->alignment == TextAlign::center  ? SS_CENTER
                                : label->alignment == TextAlign::right ? SS_RIGHT
                                                                        : SS_LEFT);
        // Only left-aligned labels can turn wrapping off; centred and right-aligned labels keep
        // the static control's wrapping.
        if (!label->word_wrap && label->alignment == TextAlign::left) style |= SS_LEFTNOWORDWRAP;
    } else if (auto* panel = dynamic_cast<Panel*>(&control)) {
        // A panel's caption is centred both horizontally and vertically.
        style |= SS_NOPREFIX | SS_CENTER | SS_CENTERIMAGE;
        if (panel->bevel != Bevel::none) ex_style |= WS_EX_STATICEDGE;
    } else {
        style |= SS_ETCHEDFRAME;  // a picture: no image resources in this build
    }
    // natives_ only grows, so each new child gets an unused id.
    const int id = kFirstChildId + static_cast<int>(natives_.size());
    HWND child = CreateWindowExW(ex_style, cls, L"", style, x, y, control.width, height, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    if (child == nullptr) {
        throw Error("control " + control.name() + " cannot be shown: " +
                    platform::win32::error_text(GetLastError()));
    }
    Native n;
    n.control = &control;
    n.window = child;
    n.font = font_for(control);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(n.font), FALSE);
    // These flags match the new window, which is not visible and not disabled. The first
    // sync_native then changes only what differs.
    n.visible = false;
    n.enabled = true;
    if (auto* grid = dynamic_cast<Grid*>(&control)) {
        SendMessageW(child, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                     LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        // Columns are inserted in model order. The title buffer lives until the send returns.
        for (std::size_t i = 0; i < grid->columns.size(); ++i) {
            std::wstring title = widen(grid->columns[i].title);
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = grid->columns[i].width;
            column.pszText = title.data();
            SendMessageW(child, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
        }
    }
    // Panels stay beneath the controls placed on them.
    if (dynamic_cast<Panel*>(&control) != nullptr) {
        // HWND_BOTTOM places the panel under its siblings, including controls created earlier.
        SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    natives_.push_back(std::move(n));
}

HFONT FormWindow::font_for(const Control& control) {
    const Font f = control.effective_font();
    HDC screen = GetDC(nullptr);
    // Point size is converted to pixel height at the screen's vertical DPI, negated to request
    // character height rather than cell height. For example, 9 pt at 96 dpi gives -12; sizes of
    // zero or less use 9.
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(f.size > 0 ? f.size : 9, dpi, 72);
    lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
    // The Chinese character set: the system picks a face that has the
    // characters when the one named is missing.
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = widen(f.name.empty() ? std::string("SimSun") : f.name);
    // At most LF_FACESIZE-1 characters are copied. lf was zeroed, so the last element stays a
    // terminator.
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&lf);
    // The stock fallback font is not recorded, so the destructor leaves it alone.
    if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    else fonts_.push_back(font);
    return font;
}

FormWindow::Native* FormWindow::native_of(HWND child) {
    // Walks up from the given window to the form. A message from an inner window of a control,
    // such as a combo box's edit field, thus maps to that control's entry. The search is linear in
    // the number of controls for each level climbed.
    for (HWND w = child; w != nullptr && w != window_; w = GetParent(w)) {
        for (Native& n : natives_) {
            if (n.window == w) return &n;
        }
    }
    return nullptr;
}

template <class F>
void FormWindow::deliver(F&& f) {
    // delivering_ counts nested deliveries; a handler that causes another message is delivered
    // again inside this one.
    ++delivering_;
    try {
        f();
    } catch (const RefusedAction&) {
        // What the user could not reach does nothing, as on any renderer.
    } catch (...) {
        // Only the first failure is kept. Any failure sets done_, which ends run's loop, and run
        // rethrows it.
        if (!failure_) failure_ = std::current_exception();
        done_ = true;
    }
    --delivering_;
    // There is nothing to sync once the window is gone or the form is finished.
    if (window_ == nullptr || done_) return;
    sync();
    // The close check runs only at the outermost delivery, so a result set in a nested handler is
    // acted on after the outer handler returns. When accept_close returns false, the form stays
    // open.
    if (mode_ == Mode::modal && form_.modal_result() != mrNone && delivering_ == 0) {
        try {
            if (form_.accept_close()) done_ = true;
        } catch (...) {
            if (!failure_) failure_ = std::current_exception();
            done_ = true;
        }
        // Handlers run by the close query may have changed the model again.
        sync();
    }
}

void FormWindow::sync() {
    // While syncing_ is set, on_command and on_notify ignore notifications raised by these
    // programmatic changes (EN_CHANGE from SetWindowTextW, for example). Model updates therefore
    // do not echo back as user input.
    ++syncing_;
    if (window_text(window_) != form_.caption) SetWindowTextW(window_, widen(form_.caption).c_str());
    for (Native& n : natives_) sync_native(n);
    sync_timers();
    --syncing_;
}

void FormWindow::sync_native(Native& n) {
    Control& c = *n.control;
    // Each Native caches the state last applied, and only differences are sent to the window.
    const bool visible = c.shown();
    if (visible != n.visible) {
        ShowWindow(n.window, visible ? SW_SHOWNA : SW_HIDE);
        n.visible = visible;
    }
    // A hidden control is left enabled natively; only a shown control mirrors usable().
    const bool enabled = c.usable() || !visible;
    if (enabled != n.enabled) {
        EnableWindow(n.window, enabled);
        n.enabled = enabled;
    }
    if (auto* combo = dynamic_cast<ComboBox*>(&c)) {
        if (combo->items != n.items) {
            SendMessageW(n.window, CB_RESETCONTENT, 0, 0);
            for (const std::string& item : combo->items) {
                SendMessageW(n.window, CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(widen(item).c_str()));
            }
            n.items = combo->items;
            // CB_RESETCONTENT clears the selection. Setting the cache to -2 makes the check below
            // send the model's selection again.
            n.index = -2;
        }
        if (combo->item_index() != n.index) {
            // WPARAM -1 clears the selection in a combo box.
            SendMessageW(n.window, CB_SETCURSEL, static_cast<WPARAM>(combo->item_index()), 0);
            n.index = combo->item_index();
        }
        // A drop-down with no item selected shows the model's free text. The text is compared
        // first, so unchanged text is not rewritten.
        if (combo->style == ComboStyle::drop_down && combo->item_index() < 0 &&
            window_text(n.window) != combo->text()) {
            SetWindowTextW(n.window, widen(combo->text()).c_str());
        }
        return;
    }
    if (auto* grid = dynamic_cast<Grid*>(&c)) {
        // Rows are rebuilt whole on any difference. Column 0 inserts each row, and later columns
        // set its sub-items.
        if (grid->rows != n.rows) {
            SendMessageW(n.window, LVM_DELETEALLITEMS, 0, 0);
            for (std::size_t r = 0; r < grid->rows.size(); ++r) {
                for (std::size_t col = 0; col < grid->rows[r].size(); ++col) {
                    std::wstring cell = widen(grid->rows[r][col]);
                    LVITEMW item{};
                    item.mask = LVIF_TEXT;
                    item.iItem = static_cast<int>(r);
                    item.iSubItem = static_cast<int>(col);
                    item.pszText = cell.data();
                    SendMessageW(n.window, col == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0,
                                 reinterpret_cast<LPARAM>(&item));
                }
            }
            n.rows = grid->rows;
            n.index = -2;
        }
        if (grid->row() != n.index) {
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            // Only a row of zero or more is selected natively; the cache records the model's row
            // either way.
            if (grid->row() >= 0) {
                SendMessageW(n.window, LVM_SETITEMSTATE, static_cast<WPARAM>(grid->row()),
                             reinterpret_cast<LPARAM>(&state));
            }
            n.index = grid->row();
        }
        return;
    }
    if (auto* box = dynamic_cast<CheckBox*>(&c); box != nullptr && box->checked() != n.checked) {
        SendMessageW(n.window, BM_SETCHECK, box->checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        n.checked = box->checked();
    }
    auto* edit = dynamic_cast<Edit*>(&c);
    // Edits mirror their text and every other control its caption.
    const std::string& text = edit != nullptr ? edit->text() : c.caption;
    if (text != n.text) {
        SetWindowTextW(n.window, widen(text).c_str());
        n.text = text;
        if (edit != nullptr) {
            // After new text, the caret collapses to the model's byte offset sel_start, converted
            // to UTF-16 units.
            const int caret = units_of(text, edit->sel_start);
            SendMessageW(n.window, EM_SETSEL, caret, caret);
        }
    }
}

void FormWindow::sync_timers() {
    // Ids are positions in form_.timers() starting at 1, reassigned on every sync. armed_ keeps
    // each timer's last arming(), so a timer is reset only when that value changes.
    UINT_PTR id = 1;
    for (const auto& timer : form_.timers()) {
        Timer* t = timer.get();
        timers_[id] = t;
        const auto armed = armed_.find(t);
        if (armed == armed_.end() || armed->second != t->arming()) {
            KillTimer(window_, id);
            // Killed first; re-armed only when enabled with a positive interval.
            if (t->enabled() && t->interval() > 0) {
                SetTimer(window_, id, static_cast<UINT>(t->interval()), nullptr);
            }
            armed_[t] = t->arming();
        }
        ++id;
    }
}

void FormWindow::on_command(HWND child, int code) {
    Native* n = native_of(child);
    // Notifications from windows that belong to no control are ignored, as are those raised during
    // sync.
    if (n == nullptr || syncing_ > 0) return;
    Control& c = *n->control;
    if (auto* button = dynamic_cast<Button*>(&c)) {
        if (code == BN_CLICKED) deliver([&] { input::click(*button); });
    } else if (auto* box = dynamic_cast<CheckBox*>(&c)) {
        if (code == BN_CLICKED) deliver([&] { input::tick(*box); });
    } else if (auto* combo = dynamic_cast<ComboBox*>(&c)) {
        if (code == CBN_SELCHANGE) {
            // CB_GETCURSEL gives -1 when nothing is selected. The cache takes the index before
            // delivery, so the following sync does not re-send a selection the control already
            // shows.
            const auto index = static_cast<int>(SendMessageW(n->window, CB_GETCURSEL, 0, 0));
            n->index = index;
            if (index >= 0) deliver([&] { input::choose(*combo, index); });
        } else if (code == CBN_EDITCHANGE) {
            const std::string text = window_text(n->window);
            deliver([&] { combo->set_text(text); });
        }
    } else if (auto* edit = dynamic_cast<Edit*>(&c)) {
        if (code == EN_CHANGE) {
            // Text the model did not type itself (an input method, a paste).
            const std::string text = window_text(n->window);
            // The cache takes the control's text first. The sync after delivery then leaves the
            // control untouched, keeping the user's caret, unless a handler changed the text.
            n->text = text;
            deliver([&] {
                edit->set_text(text);
                DWORD from = 0;
                // EM_GETSEL writes the selection start in UTF-16 units, which are converted to the
                // model's byte offset.
                SendMessageW(n->window, EM_GETSEL, reinterpret_cast<WPARAM>(&from), 0);
                edit->sel_start = bytes_of(text, static_cast<int>(from));
            });
        }
    }
    // A focus notification from any control kind moves the model's focus, after the event handling
    // above.
    if (code == EN_SETFOCUS || code == BN_SETFOCUS || code == CBN_SETFOCUS) {
        try {
            if (c.usable()) c.set_focus();
        } catch (const Error&) {
            // A control the model thinks unreachable keeps the model's focus.
        }
    }
}

void FormWindow::on_notify(const NMHDR& header) {
    Native* n = native_of(header.hwndFrom);
    if (n == nullptr || syncing_ > 0) return;
    auto* grid = dynamic_cast<Grid*>(n->control);
    if (grid == nullptr || header.code != LVN_ITEMCHANGED) return;
    // The cast is valid because list-view notifications carry an NMLISTVIEW whose first member is
    // this header.
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // Only a row newly gaining selection, and different from the model's row, is delivered. The
    // deselection half of a change and echoes of a row set by sync are skipped.
    if ((change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0 &&
        change.iItem != grid->row()) {
        n->index = change.iItem;
        deliver([&] { input::select(*grid, change.iItem); });
    }
}

LRESULT FormWindow::on_message(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            // lParam is 0 for menu and accelerator commands; HIWORD of wParam is the notification
            // code.
            if (l != 0) on_command(reinterpret_cast<HWND>(l), HIWORD(w));
            return 0;
        case WM_NOTIFY:
            on_notify(*reinterpret_cast<const NMHDR*>(l));
            return 0;
        case WM_TIMER: {
            const auto it = timers_.find(static_cast<UINT_PTR>(w));
            if (it == timers_.end()) return 0;
            Timer* timer = it->second;
            // A timer never fires again from inside its own handler.
            if (firing_.count(timer) != 0 || !timer->enabled() || !timer->on_timer) return 0;
            // firing_ is held for the whole delivery, including any nested message loop a handler
            // runs.
            firing_.insert(timer);
            deliver([&] { timer->on_timer(); });
            firing_.erase(timer);
            return 0;
        }
        case WM_CLOSE:
            // WM_CLOSE goes to the model and never to DefWindowProcW, so the window is not
            // destroyed here. The form decides through its modal result.
            deliver([&] { input::system_close(form_); });
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT: {
            Native* n = native_of(reinterpret_cast<HWND>(l));
            if (n == nullptr) break;
            auto dc = reinterpret_cast<HDC>(w);
            const Font f = n->control->effective_font();
            // Text colour is changed only when the font names one.
            if (f.color != kDefaultColor) SetTextColor(dc, colorref(f.color));
            Color back = n->control->color;
            // A non-edit control without its own colour takes the nearest coloured container's
            // colour, so labels on a coloured panel match it. Edits are left out, since read-only
            // edits also send WM_CTLCOLORSTATIC.
            if (back == kDefaultColor && message == WM_CTLCOLORSTATIC &&
                dynamic_cast<Edit*>(n->control) == nullptr) {
                for (Container* p = n->control->parent(); p != nullptr; p = p->parent()) {
                    if (p->color != kDefaultColor) {
                        back = p->color;
                        break;
                    }
                }
            }
            if (back == kDefaultColor) {
                SetBkColor(dc, GetSysColor(message == WM_CTLCOLOREDIT ? COLOR_WINDOW
                                                                       : COLOR_BTNFACE));
                // System colour brushes are shared and are not deleted.
                return reinterpret_cast<LRESULT>(
                    GetSysColorBrush(message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE));
            }
            SetBkColor(dc, colorref(back));
            // There is one brush per colour, created on first use and deleted by the destructor.
            HBRUSH& brush = brushes_[back];
            if (brush == nullptr) brush = CreateSolidBrush(colorref(back));
            return reinterpret_cast<LRESULT>(brush);
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, w, l);
}

bool FormWindow::take_key(const MSG& msg) {
    // The return value is true when the model took the key and the message must not be dispatched.
    if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR) return false;
    // Keys for windows outside this form are left to normal dispatch.
    if (msg.hwnd != window_ && !IsChild(window_, msg.hwnd)) return false;
    Native* n = native_of(msg.hwnd);
    Control* target = n != nullptr ? n->control : nullptr;
    if (msg.message == WM_KEYDOWN) {
        if (msg.wParam == VK_TAB) {
            // The high bit of GetKeyState is set while Shift is held.
            const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            // Tab is always taken. When there is no next tab item, focus stays where it is.
            if (HWND next = GetNextDlgTabItem(window_, GetFocus(), back)) SetFocus(next);
            return true;
        }
        if (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) {
            const char key = msg.wParam == VK_RETURN ? '\r' : '\x1b';
            // A memo that wants returns takes Enter as a line break itself.
            auto* memo = dynamic_cast<Memo*>(target);
            if (key == '\r' && memo != nullptr && memo->want_returns) return false;
            deliver([&] { input::key(form_, target, key); });
            return true;
        }
        // Keys that produce a character are left for the WM_CHAR that TranslateMessage makes.
        // Other keys, such as arrows, reach key_down and are still dispatched, since false is
        // returned.
        const bool character = MapVirtualKeyW(static_cast<UINT>(msg.wParam), MAPVK_VK_TO_CHAR) != 0;
        if (!character && msg.wParam != VK_BACK) {
            const int vk = static_cast<int>(msg.wParam);
            deliver([&] { input::key_down(form_, target, vk); });
        }
        return false;
    }
    const auto ch = static_cast<wchar_t>(msg.wParam);
    // Non-ASCII characters and the keys already handled on WM_KEYDOWN go to the native control.
    // Text typed that way reaches the model through EN_CHANGE.
    if (ch >= 0x80 || ch == L'\r' || ch == L'\x1b' || ch == L'\t' || ch == L'\n') return false;
    // Character keys go through the model, which edits the text itself
    // (key handlers may change or swallow them).
    if (auto* edit = dynamic_cast<Edit*>(target)) {
        if (edit->read_only) return false;
        DWORD from = 0;
        // The model's caret is refreshed from the control before the model edits at it.
        SendMessageW(n->window, EM_GETSEL, reinterpret_cast<WPARAM>(&from), 0);
        edit->sel_start = bytes_of(edit->text(), static_cast<int>(from));
    } else if (dynamic_cast<ComboBox*>(target) != nullptr) {
        return false;  // the combo box's own edit field
    }
    // Returning true drops the native WM_CHAR, so the control's text changes only through the
    // following sync.
    deliver([&] { input::key(form_, target, static_cast<char>(ch)); });
    return true;
}

ModalResult FormWindow::run() {
    // The owner is disabled for the loop's duration, and only if it was enabled before.
    const bool owner_enabled = owner_ != nullptr && IsWindowEnabled(owner_);
    if (owner_enabled) EnableWindow(owner_, FALSE);
    // An empty delivery runs the close check for a result that is set but has not yet ended the
    // form.
    if (form_.modal_result() != mrNone && !done_) {
        deliver([] {});  // OnShow already closed it
    }
    MSG msg;
    while (!done_) {
        // GetMessageW gives 0 for WM_QUIT and -1 on error.
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The host is quitting: the form ends as cancelled and the quit
            // goes on to the host's own loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            form_.set_modal_result(mrCancel);
            break;
        }
        // An error ends the loop with whatever result the form holds.
        if (got == -1) break;
        // take_key runs before TranslateMessage, so a key the model took produces no WM_CHAR.
        if (take_key(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The owner is enabled before this window goes, so that it gets the focus back.
    if (owner_enabled) EnableWindow(owner_, TRUE);
    // The window is only hidden here; the destructor destroys it.
    ShowWindow(window_, SW_HIDE);
    // A handler's failure surfaces only after the owner is re-enabled and the window hidden.
    if (failure_) std::rethrow_exception(failure_);
    return form_.modal_result();
}

}  // namespace ui::win32
