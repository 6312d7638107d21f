#include "ui/ui-qt/qt_renderer.h"

#include <dlfcn.h>

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/headless_renderer.h"
#include "ui/prompts.h"
#include "ui/ui-qt/form_dialog.h"
#include "ui/ui-qt/x11_geometry.h"

namespace ui::qt {
namespace {

QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// Qt aborts the process when its xcb platform cannot reach the X server, so
// the display is tried first (through libxcb, which Qt's xcb platform loads
// anyway) when Qt would use xcb.
bool x_display_reachable(std::string& why) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && std::string_view(platform) != "xcb")
        return true;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        why = "no DISPLAY for Qt's xcb platform";
        return false;
    }
    void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (xcb == nullptr) {
        why = "libxcb.so.1 not loadable";
        return false;
    }
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    auto has_error = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    bool ok = false;
    if (connect != nullptr && has_error != nullptr && disconnect != nullptr) {
        void* c = connect(display, nullptr);
        ok = c != nullptr && has_error(c) == 0;
        if (c != nullptr) disconnect(c);
    }
    ::dlclose(xcb);
    if (!ok) why = std::string("X display ") + display + " not reachable";
    return ok;
}

// The application object for one call: the host's own when it runs one, or
// one made for the call and torn down after it. Widgets need a QApplication
// on the thread that calls. A form shown without blocking keeps the one made
// for it (and any call made while it is up shares it) until it is closed.
class AppScope {
  public:
    AppScope() {
        if (QCoreApplication::instance() == nullptr) {
            if (!x_display_reachable(why_)) return;
            own_ = std::make_shared<QApplication>(argc_, argv_);
            ours_ = own_;
        } else {
            own_ = ours_.lock();
        }
        app_ = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (app_ == nullptr) {
            why_ = "the host runs Qt without widgets";
        } else if (QThread::currentThread() != app_->thread()) {
            why_ = "called outside the host's GUI thread";
            app_ = nullptr;
        }
    }
    ~AppScope() { release(std::move(own_)); }
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;

    bool usable() const { return app_ != nullptr; }
    // Tells the log why this call runs unattended instead.
    void report_fallback(std::string_view what) const {
        report_to_sink("Qt dialogs unavailable for " + std::string(what) + " (" + why_ +
                       "), running unattended");
    }
    // Our application, for a form that must keep it beyond this call; null
    // when it is the host's.
    std::shared_ptr<QApplication> keep() const { return own_; }

    // Drops one hold on our application; the last one tears it down.
    static void release(std::shared_ptr<QApplication> app) {
        if (app == nullptr || app.use_count() > 1) return;
        // Widgets deleted later must go before the application does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
    }

  private:
    static inline int argc_ = 1;
    static inline char name_[] = "paxtide";
    static inline char* argv_[] = {name_, nullptr};
    // The application this plug-in made, while anything holds it.
    static inline std::weak_ptr<QApplication> ours_;
    std::shared_ptr<QApplication> own_;
    QApplication* app_ = nullptr;
    std::string why_;
};

// Puts a top-level dialog over the host window, or in the middle of the screen.
std::unique_ptr<QWindow> place(QWidget& dialog, std::uintptr_t owner) {
    std::unique_ptr<QWindow> parent;
    std::optional<QRect> area;
    if (owner != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
        parent.reset(QWindow::fromWinId(static_cast<WId>(owner)));
        dialog.winId();
        if (parent != nullptr && dialog.windowHandle() != nullptr) {
            dialog.windowHandle()->setTransientParent(parent.get());
        }
        area = x11_window_rect(owner);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area && area->isValid()) {
        dialog.adjustSize();
        dialog.move(area->center() - dialog.rect().center());
    }
    return parent;
}

QMessageBox::StandardButton standard_button(ModalResult r) {
    switch (r) {
        case mrOk:
            return QMessageBox::Ok;
        case mrCancel:
            return QMessageBox::Cancel;
        case mrAbort:
            return QMessageBox::Abort;
        case mrRetry:
            return QMessageBox::Retry;
        case mrIgnore:
            return QMessageBox::Ignore;
        case mrYes:
            return QMessageBox::Yes;
        case mrNo:
            return QMessageBox::No;
        case mrClose:
            return QMessageBox::Close;
        case mrNone:
            break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon message_icon(Icon icon) {
    switch (icon) {
        case Icon::information:
            return QMessageBox::Information;
        case Icon::warning:
            return QMessageBox::Warning;
        case Icon::error:
            return QMessageBox::Critical;
        case Icon::question:
            return QMessageBox::Question;
        case Icon::none:
            break;
    }
    return QMessageBox::NoIcon;
}

// "xml文件(*.xml)|*.xml|所有文件|*.*" -> "xml文件(*.xml) (*.xml)", "所有文件 (*.*)".
QStringList name_filters(const std::string& filter) {
    QStringList out;
    const QStringList parts = q(filter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out;
}

}  // namespace

ModalResult QtRenderer::run_modal(Form& form) {
    AppScope app;
    if (!app.usable()) {
        app.report_fallback("form " + form.name());
        return unattended_renderer().run_modal(form);
    }
    FormDialog dialog(form, owner_window());
    return dialog.run();
}

MessageReply QtRenderer::show_message(const MessageRequest& request) {
    AppScope app;
    if (!app.usable()) {
        app.report_fallback("a message box");
        return unattended_renderer().show_message(request);
    }
    QMessageBox box(message_icon(request.icon), q(request.caption), q(request.text));
    box.setObjectName(request.question ? QStringLiteral("question") : QStringLiteral("message"));
    QAbstractButton* escape = nullptr;
    for (ModalResult answer : offered_answers(request.buttons)) {
        QPushButton* b = box.addButton(standard_button(answer));
        b->setObjectName(q(std::string(to_string(answer))));
        if (answer == request.default_answer) box.setDefaultButton(b);
        if (answer == mrCancel || answer == mrNo || (escape == nullptr && answer == mrOk))
            escape = b;
    }
    box.setEscapeButton(escape);
    const auto owner = place(box, request.window != 0 ? request.window : owner_window());
    box.exec();
    MessageReply reply;
    reply.source = AnswerSource::user;
    reply.answer = mrCancel;
    if (QAbstractButton* clicked = box.clickedButton()) {
        const auto pressed = box.standardButton(clicked);
        for (ModalResult answer : offered_answers(request.buttons)) {
            if (standard_button(answer) == pressed) reply.answer = answer;
        }
    }
    return reply;
}

QtRenderer::QtRenderer() = default;
QtRenderer::~QtRenderer() = default;

struct QtRenderer::Modeless {
    // Set when the form runs unattended instead (no usable display): the
    // headless renderer's handle.
    ModelessHandle headless = 0;
    std::shared_ptr<QApplication> app;
    QPointer<FormDialog> dialog;
};

ModelessHandle QtRenderer::show_modeless(Form& form) {
    auto entry = std::make_unique<Modeless>();
    {
        AppScope app;
        if (!app.usable()) {
            app.report_fallback("form " + form.name());
            entry->headless = unattended_renderer().show_modeless(form);
        } else {
            entry->app = app.keep();
            auto dialog =
                std::make_unique<FormDialog>(form, owner_window(), FormDialog::Mode::modeless);
            dialog->show_modeless();
            entry->dialog = dialog.release();
        }
    }
    const ModelessHandle handle = ++last_handle_;
    modeless_.emplace(handle, std::move(entry));
    return handle;
}

void QtRenderer::pump() {
    for (const auto& [handle, entry] : modeless_) {
        if (entry->headless != 0) {
            // Its handlers may close forms: the map is not looked at again.
            unattended_renderer().pump();
            break;
        }
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void QtRenderer::close_modeless(ModelessHandle handle) {
    const auto it = modeless_.find(handle);
    if (it == modeless_.end()) return;
    std::unique_ptr<Modeless> entry = std::move(it->second);
    modeless_.erase(it);
    if (entry->headless != 0) {
        unattended_renderer().close_modeless(entry->headless);
        return;
    }
    if (FormDialog* dialog = entry->dialog) {
        dialog->hide();
        // Closed from one of its own handlers (a timer taking its notice
        // down): deleted once that handler has returned.
        if (dialog->delivering()) {
            dialog->deleteLater();
        } else {
            delete dialog;
        }
    }
    AppScope::release(std::move(entry->app));
}

FileDialogReply QtRenderer::show_file_dialog(const FileDialogRequest& request) {
    AppScope app;
    if (!app.usable()) {
        app.report_fallback("a file dialog");
        return unattended_renderer().show_file_dialog(request);
    }
    QFileDialog dialog(nullptr, q(request.title), q(request.initial_dir));
    dialog.setObjectName(QStringLiteral("file_dialog"));
    // Qt's own dialog: the same on every desktop, and under the offscreen platform.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.kind == FileDialogKind::save ? QFileDialog::AcceptSave
                                                              : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.kind == FileDialogKind::save ? QFileDialog::AnyFile
                                                            : QFileDialog::ExistingFile);
    if (const QStringList filters = name_filters(request.filter); !filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    std::string ext = request.default_ext;
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    if (!ext.empty()) dialog.setDefaultSuffix(q(ext));
    if (!request.file_name.empty()) dialog.selectFile(q(request.file_name));
    const auto owner = place(dialog, owner_window());
    FileDialogReply reply;
    reply.source = AnswerSource::user;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        reply.path = dialog.selectedFiles().front().toStdString();
    }
    return reply;
}

}  // namespace ui::qt

ui::Renderer* pax_ui_qt_renderer() {
    static ui::qt::QtRenderer renderer;
    return &renderer;
}
