// One form of the model shown as a QDialog, modal or not. The widgets only display
// the model and pass the user's actions to it through ui::input, the path the
// scripted operator takes too; after every action the whole form is read
// again, since the model announces no changes. Each widget carries the name
// of its control as objectName, so tests and tools find it by that name.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>

#include "ui/form.h"

class QTimer;
class QWindow;

namespace ui::qt {

class FormDialog final : public QDialog {
  public:
    enum class Mode { modal, modeless };

    FormDialog(Form& form, std::uintptr_t owner, Mode mode = Mode::modal);
    ~FormDialog() override;

    // Runs the dialog until the form agrees to close; rethrows what a
    // handler of the form raised.
    ModalResult run();
    // Shows it without blocking and paints it before returning. What a
    // handler raises later cannot reach the caller: it is reported to the
    // sink and the dialog closes.
    void show_modeless();
    // True while a user action or timer tick runs on the model.
    bool delivering() const { return delivering_ > 0; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Esc belongs to the form (its cancel button or key handlers).
    void reject() override {}

  private:
    struct TimerState {
        QTimer* timer = nullptr;
        std::uint64_t arming = ~std::uint64_t{0};
        bool in_handler = false;
    };

    void build(Container& container, QWidget* parent);
    QWidget* make_widget(Control& control, QWidget* parent);
    void watch(QWidget* widget, Control& control);
    // Runs a user action or a timer tick on the model, then reads it again.
    void deliver(const std::function<void()>& action);
    void refresh();
    void sync(Control& control, QWidget* widget);
    void sync_timers();
    // Draws a picture button's image (caption inside); false when the
    // renderer has no picture of that name.
    bool show_picture_button(QPushButton& button_widget, const Button& button);
    void show_picture(QLabel& label, const Picture& picture);
    void fire(Timer& timer);
    bool key_to_model(Control* target, QKeyEvent* key);
    void finish(ModalResult result);
    // A handler raised: the modal caller gets it back from run().
    void fail(std::exception_ptr failure, const char* what);
    // Over the host's window (its transient child), or centred on the screen.
    void place();

    Form& form_;
    Mode mode_;
    int delivering_ = 0;
    // A modeless dialog whose show_modeless has returned.
    bool handed_over_ = false;
    std::map<Control*, QWidget*> widgets_;
    std::map<QObject*, Control*> controls_;
    std::map<const Timer*, TimerState> timers_;
    std::unique_ptr<QWindow> owner_;
    Control* focused_ = nullptr;
    bool shown_ = false;
    bool closing_ = false;
    bool refreshing_ = false;
    std::exception_ptr failure_;
};

}  // namespace ui::qt
