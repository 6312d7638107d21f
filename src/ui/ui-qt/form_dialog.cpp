/*
 * Shows one model form as a QDialog and keeps it in step with the model. The constructor builds
 * one widget per control, recursing into panels; watch links each widget and its control both ways
 * and filters the widget's events. Every user action and timer tick goes through deliver to
 * ui::input or the model, and then refresh re-reads the whole form into the widgets. A modal
 * result that the form accepts leads to finish, which closes the dialog from the event loop. A
 * handler's exception is kept in failure_: run rethrows it, and after show_modeless has returned
 * it is sent to the sink instead.
 */
#include "ui/ui-qt/form_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <string>

#include "ui/error.h"
#include "ui/input.h"
#include "ui/prompts.h"
#include "ui/ui-qt/form_pictures.h"
#include "ui/ui-qt/x11_geometry.h"

namespace ui::qt {
namespace {

// Converts by explicit byte count rather than scanning for a terminator; the int cast bounds the
// size Qt is given.
QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}
// Qt's toStdString produces UTF-8, the encoding q reads back.
std::string u8(const QString& s) {
    return s.toStdString();
}

constexpr int kDefaultPointSize = 9;

// Color packs red in bits 16–23, green in 8–15 and blue in 0–7; for example 0x336699 gives red 51,
// green 102, blue 153.
QColor qcolor(Color c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// The model keeps memo lines with CR LF; Qt shows LF.
QString display_text(const std::string& text) {
    QString s = q(text);
    // Only CR LF pairs are turned into LF; a lone CR is left as it is.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// The caret is a byte offset into the UTF-8 text; Qt counts characters.
int caret_chars(const std::string& text, std::size_t sel_start) {
    // The prefix is converted and counted in UTF-16 units; for example "a\r\nb" with sel_start 3
    // gives "a\n", caret 2. A sel_start past the end is clamped to the text's length.
    return display_text(text.substr(0, std::min(sel_start, text.size()))).size();
}

// Virtual-key codes of the keys without a character.
int virtual_key_of(int qt_key) {
    switch (qt_key) {
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        default:
            break;
    }
    // Qt's F1..F24 codes are consecutive, so F1 gives 112 and F5 gives 116; any other key gives 0,
    // and key_to_model then does not report it as a key down.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return 112 + (qt_key - Qt::Key_F1);
    return 0;
}

// kDefaultColor on either the font colour or the control colour leaves the palette Qt inherited
// for those roles.
void apply_colors(QWidget& w, const Control& c) {
    QPalette pal = w.palette();
    const Font f = c.effective_font();
    if (f.color != kDefaultColor) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(role, qcolor(f.color));
    }
    if (c.color != kDefaultColor) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            pal.setColor(role, qcolor(c.color));
    }
    // Set once, then only when it changes: a form's timers refresh every
    // widget ten times a second, and Qt resolves a palette or font against
    // the parent's even when it is the one the widget already has.
    if (!w.testAttribute(Qt::WA_SetPalette) || !(pal == w.palette())) w.setPalette(pal);
    const auto* label = dynamic_cast<const Label*>(&c);
    // A transparent label never fills its background, so the parent shows through it even when the
    // label has a colour.
    w.setAutoFillBackground(c.color != kDefaultColor && (label == nullptr || !label->transparent));

    QFont font = w.font();
    // An empty font name keeps the widget's current family.
    if (!f.name.empty()) font.setFamily(q(f.name));
    // The forms are laid out for the hosts' 9-point default font.
    font.setPointSize(f.size > 0 ? f.size : kDefaultPointSize);
    font.setBold(f.bold);
    if (!w.testAttribute(Qt::WA_SetFont) || !(font == w.font())) w.setFont(font);
}

Qt::Alignment qt_alignment(TextAlign a) {
    switch (a) {
        case TextAlign::center:
            return Qt::AlignCenter;
        case TextAlign::right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case TextAlign::left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// CustomizeWindowHint shows only the buttons added below. A frameless form returns before them, so
// its border icons have no effect.
Qt::WindowFlags window_flags(const Form& f) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    // A borderless form may still have to stay in front (a waiting notice).
    if (f.stay_on_top) flags |= Qt::WindowStaysOnTopHint;
    if (f.border_style == BorderStyle::none) return flags | Qt::FramelessWindowHint;
    flags |= Qt::WindowTitleHint;
    if (f.border_icons.system_menu && f.close_command_enabled)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (f.border_icons.minimize) flags |= Qt::WindowMinimizeButtonHint;
    if (f.border_icons.maximize && f.border_style == BorderStyle::sizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

}  // namespace

// Widgets are built here, but none shows model values until the first refresh, which run and
// show_modeless make before showing.
FormDialog::FormDialog(Form& form, std::uintptr_t owner, Mode mode)
    : QDialog(nullptr), form_(form), mode_(mode) {
    setObjectName(q(form.name()));
    setWindowFlags(window_flags(form));
    setModal(mode == Mode::modal);
    build(form, this);
    // The form's own parent_window takes precedence over the owner the caller passes.
    const std::uintptr_t window = form.parent_window != 0 ? form.parent_window : owner;
    // A foreign window is wrapped only on X11 (xcb). Elsewhere owner_ stays null and place centres
    // the dialog on the primary screen.
    if (window != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
        owner_.reset(QWindow::fromWinId(static_cast<WId>(window)));
    }
}

FormDialog::~FormDialog() = default;

// Recursive through make_widget, which calls build again for each panel with its frame as parent.
void FormDialog::build(Container& container, QWidget* parent) {
    for (const auto& child : container.children()) make_widget(*child, parent);
}

QWidget* FormDialog::make_widget(Control& c, QWidget* parent) {
    QWidget* w = nullptr;
    // A control takes the first branch whose cast succeeds. Memo is tested before Edit here and in
    // sync, so keep both chains in the same order.
    if (auto* panel = dynamic_cast<Panel*>(&c)) {
        auto* frame = new QFrame(parent);
        switch (panel->bevel) {
            case Bevel::none:
                frame->setFrameShape(QFrame::NoFrame);
                break;
            case Bevel::lowered:
                frame->setFrameShape(QFrame::Panel), frame->setFrameShadow(QFrame::Sunken);
                break;
            case Bevel::raised:
                frame->setFrameShape(QFrame::Panel), frame->setFrameShadow(QFrame::Raised);
                break;
            case Bevel::grooved:
                frame->setFrameShape(QFrame::Box), frame->setFrameShadow(QFrame::Sunken);
                break;
        }
        // A panel shows its caption centred, beneath its children.
        auto* caption = new QLabel(frame);
        caption->setAlignment(Qt::AlignCenter);
        caption->setProperty("pax_panel_caption", true);
        w = frame;
        build(*panel, frame);
    } else if (dynamic_cast<Label*>(&c) != nullptr) {
        w = new QLabel(parent);
    } else if (auto* memo = dynamic_cast<Memo*>(&c)) {
        auto* text = new QPlainTextEdit(parent);
        text->setLineWrapMode(memo->word_wrap ? QPlainTextEdit::WidgetWidth
                                              : QPlainTextEdit::NoWrap);
        text->setContextMenuPolicy(Qt::NoContextMenu);
        text->setAcceptDrops(false);
        w = text;
    } else if (dynamic_cast<Edit*>(&c) != nullptr) {
        auto* line = new QLineEdit(parent);
        line->setContextMenuPolicy(Qt::NoContextMenu);
        line->setAcceptDrops(false);
        w = line;
    } else if (auto* button = dynamic_cast<Button*>(&c)) {
        auto* b = new QPushButton(parent);
        // Enter and Esc are the form's dialog keys, handled by the model.
        b->setAutoDefault(false);
        b->setDefault(false);
        // A picture button the renderer cannot draw shows a stock icon
        // beside its caption (see show_picture).
        if (!button->picture.empty()) {
            b->setIcon(b->style()->standardIcon(QStyle::SP_DialogOkButton));
        }
        // The click goes through deliver, so the model handles it and the form is re-read after.
        connect(b, &QPushButton::clicked, this,
                [this, button] { deliver([button] { input::click(*button); }); });
        w = b;
    } else if (auto* box = dynamic_cast<CheckBox*>(&c)) {
        auto* b = new QCheckBox(parent);
        connect(b, &QCheckBox::clicked, this,
                [this, box] { deliver([box] { input::click(*box); }); });
        w = b;
    } else if (auto* combo = dynamic_cast<ComboBox*>(&c)) {
        auto* b = new QComboBox(parent);
        // Only drop_down combos are editable. Other styles have no lineEdit, and the text
        // connection below is skipped for them.
        b->setEditable(combo->style == ComboStyle::drop_down);
        connect(b, QOverload<int>::of(&QComboBox::activated), this, [this, combo](int index) {
            deliver([combo, index] { input::choose(*combo, index); });
        });
        if (QLineEdit* line = b->lineEdit()) {
            connect(line, &QLineEdit::textEdited, this, [this, combo](const QString& text) {
                // Typed text is written straight to the model and on_change is called, rather than
                // going through ui::input.
                deliver([combo, t = u8(text)] {
                    combo->set_text(t);
                    if (combo->on_change) combo->on_change();
                });
            });
        }
        w = b;
    } else if (auto* grid = dynamic_cast<Grid*>(&c)) {
        auto* t = new QTableWidget(parent);
        // Cells cannot be edited in place; sync rewrites their text from the model.
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->verticalHeader()->setVisible(false);
        // Rows are chosen by a press or by the keys (see key_to_model); the
        // current cell Qt sets on its own (on focus) is not a user's choice.
        connect(t, &QTableWidget::cellPressed, this, [this, grid](int row, int) {
            deliver([grid, row] { input::select(*grid, row); });
        });
        w = t;
    } else if (dynamic_cast<Picture*>(&c) != nullptr) {
        // Its image comes with the first sync, at the control's size.
        auto* l = new QLabel(parent);
        l->setAlignment(Qt::AlignCenter);
        w = l;
    } else {
        w = new QWidget(parent);
    }
    // Tests and tools look widgets up by this name.
    w->setObjectName(q(c.name()));
    watch(w, c);
    return w;
}

// controls_ lets eventFilter find the control of any watched object, including an editable combo's
// inner line edit. widgets_ keeps only the first widget registered for a control, which refresh
// then syncs.
void FormDialog::watch(QWidget* widget, Control& control) {
    widget->installEventFilter(this);
    controls_[widget] = &control;
    if (widgets_.find(&control) == widgets_.end()) widgets_[&control] = widget;
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->lineEdit()) {
        combo->lineEdit()->installEventFilter(this);
        controls_[combo->lineEdit()] = &control;
    }
}

void FormDialog::place() {
    if (owner_ != nullptr) {
        // The window manager keeps a transient child above its owner and
        // takes it along; the hint must be there before the window maps.
        winId();
        if (QWindow* handle = windowHandle()) handle->setTransientParent(owner_.get());
        // Qt does not track a foreign window's geometry; the X server knows.
        const QRect g = x11_window_rect(owner_->winId()).value_or(owner_->geometry());
        if (g.isValid()) move(g.center() - rect().center());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// refresh comes before place so that rect() already has the form's size when the dialog is
// centred. exec returns once finish's queued done() runs.
ModalResult FormDialog::run() {
    refresh();
    place();
    exec();
    for (auto& [timer, state] : timers_) state.timer->stop();
    // A stored failure wins over the modal result.
    if (failure_) std::rethrow_exception(failure_);
    return form_.modal_result();
}

// handed_over_ is set only after processEvents, so a handler that fails during the first show or
// paint still throws to this caller.
void FormDialog::show_modeless() {
    refresh();
    place();
    show();
    // The caller goes on with blocking work right after this: the notice
    // must be on the screen, painted, before control returns.
    repaint();
    QCoreApplication::processEvents();
    if (failure_) std::rethrow_exception(failure_);
    handed_over_ = true;
}

// Once closing_ is set, every action is dropped. delivering_ is a counter because a handler that
// opens a nested dialog can let further actions in.
void FormDialog::deliver(const std::function<void()>& action) {
    if (closing_) return;
    ++delivering_;
    try {
        action();
    } catch (const RefusedAction&) {
        // Out of the user's reach (a hidden or disabled control): nothing happens.
    } catch (const std::exception& e) {
        --delivering_;
        fail(std::current_exception(), e.what());
        return;
    } catch (...) {
        --delivering_;
        fail(std::current_exception(), "unknown exception");
        return;
    }
    --delivering_;
    refresh();
}

// Stores the failure and then closes with mrNone. After hand-over it is logged and cleared, so
// nothing is rethrown later.
void FormDialog::fail(std::exception_ptr failure, const char* what) {
    failure_ = std::move(failure);
    // A modeless dialog's caller has moved on; only the log can hear of it.
    if (mode_ == Mode::modeless && handed_over_) {
        report_to_sink("form " + form_.name() + " [" + form_.caption + "] closed: " + what);
        failure_ = nullptr;
    }
    finish(mrNone);
}

void FormDialog::refresh() {
    // refreshing_ stops re-entry from events that resize or setFocus raise here; it also makes
    // eventFilter ignore the FocusIn this causes.
    if (refreshing_ || closing_) return;
    refreshing_ = true;
    // realign runs first so that the geometry read below is current.
    form_.realign();
    setWindowTitle(q(form_.caption));
    apply_colors(*this, form_);
    // Sizeable forms get a plain resize the user can change; all others are fixed to the form's
    // size.
    if (width() != form_.width || height() != form_.height) {
        if (form_.border_style == BorderStyle::sizeable) {
            resize(form_.width, form_.height);
        } else {
            setFixedSize(form_.width, form_.height);
        }
    }
    for (auto& [control, widget] : widgets_) sync(*control, widget);
    sync_timers();
    // Focus is pushed only when the model's active control has changed since the last refresh, so
    // a focus change Qt made itself is not undone on every tick.
    if (Control* active = form_.active_control(); active != focused_) {
        focused_ = active;
        if (auto it = widgets_.find(active); it != widgets_.end()) it->second->setFocus();
    }
    refreshing_ = false;
    // Checked after refreshing_ is cleared. If accept_close refuses, the dialog stays open and a
    // later refresh asks again.
    if (form_.modal_result() != mrNone && form_.accept_close()) finish(form_.modal_result());
}

void FormDialog::sync(Control& c, QWidget* w) {
    // Blocks w's signals while model values are written, so these writes do not reach the handlers
    // make_widget connected.
    const QSignalBlocker quiet(w);
    apply_colors(*w, c);
    w->setEnabled(c.enabled);
    if (auto* label = dynamic_cast<Label*>(&c)) {
        auto* l = static_cast<QLabel*>(w);
        l->setText(q(label->caption));
        // QLabel lays its text out afresh (and repaints) on every alignment
        // or wrap setting, even an unchanged one: a form's timers refresh it
        // ten times a second.
        if (const Qt::Alignment a = qt_alignment(label->alignment); l->alignment() != a)
            l->setAlignment(a);
        if (l->wordWrap() != label->word_wrap) l->setWordWrap(label->word_wrap);
        // An auto-sized label takes its text's size and keeps only its position; a wrapping label
        // with a set width keeps the model's full geometry.
        if (label->auto_size && (label->width == 0 || !label->word_wrap)) {
            l->adjustSize();
            l->move(c.left, c.top);
        } else {
            l->setGeometry(c.left, c.top, c.width, c.height);
        }
    } else {
        w->setGeometry(c.left, c.top, c.width, c.height);
    }
    if (auto* memo = dynamic_cast<Memo*>(&c)) {
        auto* t = static_cast<QPlainTextEdit*>(w);
        t->setReadOnly(memo->read_only);
        const QString shown = display_text(memo->text());
        // The text and caret are replaced only when the text differs, so the user's own caret and
        // scroll survive refreshes. Edit below sets its caret on every sync.
        if (t->toPlainText() != shown) {
            t->setPlainText(shown);
            QTextCursor cursor = t->textCursor();
            cursor.setPosition(caret_chars(memo->text(), memo->sel_start));
            t->setTextCursor(cursor);
            t->ensureCursorVisible();
        }
    } else if (auto* edit = dynamic_cast<Edit*>(&c)) {
        auto* l = static_cast<QLineEdit*>(w);
        l->setReadOnly(edit->read_only);
        if (l->text() != q(edit->text())) l->setText(q(edit->text()));
        l->setCursorPosition(caret_chars(edit->text(), edit->sel_start));
    } else if (auto* button = dynamic_cast<Button*>(&c)) {
        auto* b = static_cast<QPushButton*>(w);
        // With no picture, or one that cannot be drawn, the button shows its caption; the stock
        // icon from make_widget stays beside it.
        if (button->picture.empty() || !show_picture_button(*b, *button))
            b->setText(q(button->caption));
    } else if (auto* picture = dynamic_cast<Picture*>(&c)) {
        show_picture(*static_cast<QLabel*>(w), *picture);
    } else if (auto* box = dynamic_cast<CheckBox*>(&c)) {
        auto* b = static_cast<QCheckBox*>(w);
        b->setText(q(box->caption));
        b->setChecked(box->checked());
    } else if (auto* combo = dynamic_cast<ComboBox*>(&c)) {
        auto* b = static_cast<QComboBox*>(w);
        QStringList items;
        for (const auto& item : combo->items) items << q(item);
        QStringList current;
        for (int i = 0; i < b->count(); ++i) current << b->itemText(i);
        // The item list is rebuilt only when it differs, which avoids resetting the widget on
        // every timer refresh.
        if (items != current) {
            b->clear();
            b->addItems(items);
        }
        b->setCurrentIndex(combo->item_index());
        // For editable combos the edit text follows the model's text whenever the two differ.
        if (b->isEditable() && b->currentText() != q(combo->text())) {
            b->setEditText(q(combo->text()));
        }
    } else if (auto* grid = dynamic_cast<Grid*>(&c)) {
        auto* t = static_cast<QTableWidget*>(w);
        t->setColumnCount(static_cast<int>(grid->columns.size()));
        t->setRowCount(static_cast<int>(grid->rows.size()));
        for (int col = 0; col < t->columnCount(); ++col) {
            const GridColumn& column = grid->columns[static_cast<std::size_t>(col)];
            // Header items and cells are created or retitled only when their text differs.
            if (!t->horizontalHeaderItem(col) ||
                t->horizontalHeaderItem(col)->text() != q(column.title))
                t->setHorizontalHeaderItem(col, new QTableWidgetItem(q(column.title)));
            t->setColumnWidth(col, column.width);
            for (int row = 0; row < t->rowCount(); ++row) {
                const QString text = q(grid->cell(row, col));
                QTableWidgetItem* item = t->item(row, col);
                if (item == nullptr) {
                    t->setItem(row, col, new QTableWidgetItem(text));
                } else if (item->text() != text) {
                    item->setText(text);
                }
            }
        }
        // A negative model row clears the selection and the current cell; the selection is touched
        // only when the rows disagree.
        if (t->currentRow() != grid->row()) {
            if (grid->row() < 0) {
                t->clearSelection();
                t->setCurrentCell(-1, -1);
            } else {
                t->selectRow(grid->row());
            }
        }
    } else if (dynamic_cast<Panel*>(&c) != nullptr) {
        for (QObject* child : w->children()) {
            auto* caption = qobject_cast<QLabel*>(child);
            // Only the label marked in make_widget is a caption; other children are widgets of the
            // panel's controls.
            if (caption == nullptr || !caption->property("pax_panel_caption").toBool()) continue;
            caption->setText(q(c.caption));
            caption->setGeometry(0, 0, c.width, c.height);
            // lower() keeps the caption beneath the panel's child widgets.
            caption->lower();
        }
    }
    // Visibility is applied last, after geometry and contents.
    w->setVisible(c.visible);
}

namespace {

// What a drawn picture depends on: redrawn only when that changes.
QString picture_key(const std::string& name, QSize size, const QString& caption,
                    const QFont& font) {
    // For example picture "ok", 80x24 and caption "Save" gives "ok|80x24|Save|" followed by the
    // font string.
    return q(name) + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x') +
           QString::number(size.height()) + QLatin1Char('|') + caption + QLatin1Char('|') +
           font.toString();
}

}  // namespace

bool FormDialog::show_picture_button(QPushButton& b, const Button& button) {
    const QSize size(button.width, button.height);
    const QString caption = q(button.caption);
    const QString key = picture_key(button.picture, size, caption, b.font());
    // The key is stored only after a successful draw, so a missing picture is looked up again on
    // every sync.
    if (b.property("pax_picture").toString() == key) return true;
    const QPixmap face = form_picture(button.picture, size, caption, b.font());
    if (face.isNull()) return false;
    // The picture is the whole button, caption included.
    b.setText(QString());
    b.setFlat(true);
    b.setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; }"));
    b.setIcon(QIcon(face));
    b.setIconSize(size);
    b.setAccessibleName(caption);
    b.setProperty("pax_picture", key);
    return true;
}

void FormDialog::show_picture(QLabel& l, const Picture& picture) {
    // Clamped to at least 1x1 so a zero-sized control still gets a valid pixmap size.
    const QSize size(std::max(1, picture.width), std::max(1, picture.height));
    const QString key = picture_key(picture.picture, size, QString(), l.font());
    // The key is stored before drawing, so a missing picture is not retried until the key changes.
    if (l.property("pax_picture").toString() == key) return;
    l.setProperty("pax_picture", key);
    QPixmap image = form_picture(picture.picture, size, QString(), l.font());
    if (image.isNull()) {
        // A picture the renderer does not draw: the information icon.
        const int side = std::max(16, std::min(picture.width, picture.height));
        image = l.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(side, side);
        l.setScaledContents(picture.stretch);
    } else {
        l.setScaledContents(false);
    }
    l.setPixmap(image);
}

// Each model timer gets a QTimer owned by the dialog, created on first sight. arming starts at all
// bits set, so the first pass applies the timer's state unless arming() returns that value.
void FormDialog::sync_timers() {
    for (const auto& t : form_.timers()) {
        TimerState& state = timers_[t.get()];
        if (state.timer == nullptr) {
            state.timer = new QTimer(this);
            state.timer->setObjectName(q(t->name()));
            Timer* timer = t.get();
            connect(state.timer, &QTimer::timeout, this, [this, timer] { fire(*timer); });
        }
        // Start or stop only when arming() changes, since start() would restart the interval on
        // every refresh.
        if (t->arming() == state.arming) continue;
        state.arming = t->arming();
        if (t->enabled() && t->interval() > 0) {
            state.timer->start(t->interval());
        } else {
            state.timer->stop();
        }
    }
}

// deliver catches every exception, so in_handler is always reset after the handler.
void FormDialog::fire(Timer& timer) {
    TimerState& state = timers_[&timer];
    // A handler showing a nested dialog keeps the event loop running; its own
    // timer must not fire again until it has returned.
    if (state.in_handler || !timer.on_timer) return;
    state.in_handler = true;
    deliver([&timer] { timer.on_timer(); });
    state.in_handler = false;
}

// closing_ makes deliver and refresh ignore everything until the queued done() runs; the timers
// are stopped so no tick arrives before it.
void FormDialog::finish(ModalResult result) {
    closing_ = true;
    for (auto& [timer, state] : timers_) state.timer->stop();
    // Closed from the event loop, not from inside a handler or a show event.
    QTimer::singleShot(0, this, [this, result] { done(result); });
}

// Returns true to consume the event. Tab and Backtab stay with Qt's focus chain. Grids and combos
// get each key in both places, the model first and Qt's own handling after; other targets leave
// the key to the model alone.
bool FormDialog::key_to_model(Control* target, QKeyEvent* key) {
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
    auto* grid = dynamic_cast<Grid*>(target);
    const bool navigable = grid != nullptr || dynamic_cast<ComboBox*>(target) != nullptr;
    if (grid != nullptr) {
        // Qt moves the current row after this filter; the move is then the
        // user's selection.
        auto* table = qobject_cast<QTableWidget*>(widgets_[grid]);
        // Deferred so it reads the row after Qt has moved it; only a real change is delivered.
        QTimer::singleShot(0, this, [this, grid, table] {
            const int row = table->currentRow();
            if (row >= 0 && row != grid->row()) deliver([grid, row] { input::select(*grid, row); });
        });
    }
    const QString text = key->text();
    // One ASCII character other than NUL goes to input::key. Space on a button or check box is
    // left to Qt, whose clicked signal then delivers the click.
    if (text.size() == 1 && text[0].unicode() > 0 && text[0].unicode() < 0x80) {
        const char ch = static_cast<char>(text[0].unicode());
        // Space presses a focused button or ticks a box the Qt way (clicked).
        if (ch == ' ' && (dynamic_cast<Button*>(target) != nullptr ||
                          dynamic_cast<CheckBox*>(target) != nullptr)) {
            return false;
        }
        deliver([this, target, ch] { input::key(form_, target, ch); });
        return !navigable;
    }
    // Non-ASCII text, such as an accented letter, is typed into an Edit; on other controls it is
    // swallowed unless the target is navigable.
    if (!text.isEmpty() && text[0].unicode() >= 0x80) {
        if (auto* edit = dynamic_cast<Edit*>(target)) {
            deliver([edit, t = u8(text)] { input::type(*edit, t); });
            return true;
        }
        return !navigable;
    }
    // Keys without text, mapped by virtual_key_of; F2, for example, gives 113.
    if (const int vk = virtual_key_of(key->key()); vk != 0) {
        deliver([this, target, vk] { input::key_down(form_, target, vk); });
        return !navigable;
    }
    // Keys matched by none of the cases above, such as modifiers, are left to Qt.
    return false;
}

bool FormDialog::eventFilter(QObject* watched, QEvent* event) {
    const auto it = controls_.find(watched);
    if (it == controls_.end()) return QDialog::eventFilter(watched, event);
    Control* control = it->second;
    switch (event->type()) {
        case QEvent::KeyPress:
            return key_to_model(control, static_cast<QKeyEvent*>(event));
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(event);
            // An input method's committed text is typed into an Edit as one string.
            if (auto* edit = dynamic_cast<Edit*>(control); edit && !im->commitString().isEmpty()) {
                deliver([edit, t = u8(im->commitString())] { input::type(*edit, t); });
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            // Focus Qt gives during a refresh is ignored; otherwise the model is told, and if it
            // refuses, its idea of the active control stays as it was.
            if (!refreshing_ && control->usable()) {
                try {
                    control->set_focus();
                    focused_ = control;
                } catch (const Error&) {
                    // Refused by the model: Qt's focus stays where it went.
                }
            }
            break;
        case QEvent::MouseButtonRelease:
            // Clickable decorations (labels, pictures, panels) have no signal.
            if (control->on_click && (dynamic_cast<Label*>(control) != nullptr ||
                                      dynamic_cast<Picture*>(control) != nullptr ||
                                      dynamic_cast<Panel*>(control) != nullptr)) {
                deliver([control] { input::click(*control); });
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

// Keys that reach the dialog itself, not a watched widget, go to the model with no target;
// whatever it does not take goes to Qt.
void FormDialog::keyPressEvent(QKeyEvent* event) {
    if (!key_to_model(nullptr, event)) QDialog::keyPressEvent(event);
}

// The window manager's close is turned into the form's system close; the dialog closes only when a
// later refresh finds a result the form accepts.
void FormDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    deliver([this] { input::system_close(form_); });
}

// notify_shown runs once, on the first show only, and deliver refreshes the form after it.
void FormDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    deliver([this] { form_.notify_shown(); });
}

}  // namespace ui::qt
