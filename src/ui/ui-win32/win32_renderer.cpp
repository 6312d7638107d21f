/*
 * Carries forms, message boxes and file dialogs to native windows, and hands a request to the
 * unattended renderer, with a line to the sink, when the native window or message box cannot be
 * made. Modal forms live only for the length of run_modal. Modeless forms sit in modeless_ under
 * increasing handles. A modeless window closed while one of its own handlers runs is hidden and
 * parked in deferred_, and drop_deferred destroys it at a later show_modeless or pump once that
 * handler has returned.
 */
#include "ui/ui-win32/win32_renderer.h"

#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "platform/wide_text.h"
#include "ui/error.h"
#include "ui/headless_renderer.h"
#include "ui/prompts.h"
#include "ui/ui-win32/form_window.h"

namespace ui::win32 {
namespace {

using platform::win32::narrow;
using platform::win32::widen;

// Zero and handles of windows that no longer exist both become null, so a dialog opens without an
// owner instead of over a dead handle.
HWND owner_handle(std::uintptr_t window) {
    HWND w = reinterpret_cast<HWND>(window);
    return w != nullptr && IsWindow(w) ? w : nullptr;
}

UINT button_style(Buttons b) {
    switch (b) {
        case Buttons::ok:
            return MB_OK;
        case Buttons::ok_cancel:
            return MB_OKCANCEL;
        case Buttons::yes_no:
            return MB_YESNO;
        case Buttons::yes_no_cancel:
            return MB_YESNOCANCEL;
        case Buttons::retry_cancel:
            return MB_RETRYCANCEL;
        case Buttons::abort_retry_ignore:
            return MB_ABORTRETRYIGNORE;
    }
    // Reached only for a value outside the enumerators.
    return MB_OK;
}

UINT icon_style(Icon icon) {
    switch (icon) {
        case Icon::information:
            return MB_ICONINFORMATION;
        case Icon::warning:
            return MB_ICONWARNING;
        case Icon::error:
            return MB_ICONERROR;
        case Icon::question:
            return MB_ICONQUESTION;
        case Icon::none:
            break;
    }
    // Icon::none adds no icon flag to the style.
    return 0;
}

// "xml文件(*.xml)|*.xml" -> L"xml文件(*.xml)\0*.xml\0\0".
std::wstring filter_list(const std::string& filter) {
    std::wstring out = widen(filter);
    for (wchar_t& c : out) {
        if (c == L'|') c = L'\0';
    }
    // The first null ends the last pattern and the second ends the list: "a|b" becomes "a\0b\0\0".
    out.push_back(L'\0');
    out.push_back(L'\0');
    return out;
}

}  // namespace

Win32Renderer::Win32Renderer() = default;
Win32Renderer::~Win32Renderer() = default;

ModalResult Win32Renderer::run_modal(Form& form) {
    std::unique_ptr<FormWindow> window;
    // Only a failure to create the window falls back; an exception from a handler comes out of
    // run() after the window is gone.
    try {
        window = std::make_unique<FormWindow>(form, owner_handle(owner_window()),
                                              FormWindow::Mode::modal);
    } catch (const Error& e) {
        report_to_sink(std::string("native dialogs unavailable (") + e.what() +
                       "), running unattended");
        return unattended_renderer().run_modal(form);
    }
    return window->run();
}

MessageReply Win32Renderer::show_message(const MessageRequest& request) {
    const std::vector<ModalResult> answers = offered_answers(request.buttons);
    UINT style = button_style(request.buttons) | icon_style(request.icon) | MB_TASKMODAL;
    // The default is the position of default_answer among the offered answers, up to the third: a
    // default that is offered second gives i == 1 and MB_DEFBUTTON2. An unoffered default adds no
    // flag.
    for (std::size_t i = 0; i < answers.size() && i < 3; ++i) {
        if (answers[i] == request.default_answer) {
            style |= i == 0 ? MB_DEFBUTTON1 : i == 1 ? MB_DEFBUTTON2 : MB_DEFBUTTON3;
        }
    }
    // An owner named in the request wins over the renderer's own owner window.
    HWND owner = owner_handle(request.window != 0 ? request.window : owner_window());
    const int pressed = MessageBoxW(owner, widen(request.text).c_str(),
                                    widen(request.caption).c_str(), style);
    MessageReply reply;
    // MessageBoxW returns 0 only when the box could not be shown, so a real press is never taken
    // for failure.
    if (pressed == 0) {
        report_to_sink("native message box unavailable (" +
                       platform::win32::error_text(GetLastError()) + "), running unattended");
        return unattended_renderer().show_message(request);
    }
    // The system's answer codes are the model's (IDOK 1 ... IDCLOSE 8).
    reply.answer = static_cast<ModalResult>(pressed);
    reply.source = AnswerSource::user;
    return reply;
}

FileDialogReply Win32Renderer::show_file_dialog(const FileDialogRequest& request) {
    // The start of the buffer carries the suggested name in and the chosen path out; the trailing
    // nulls terminate both.
    std::wstring file(32768, L'\0');
    const std::wstring name = widen(request.file_name);
    file.replace(0, name.size(), name);
    const std::wstring filters = filter_list(request.filter);
    const std::wstring title = widen(request.title);
    const std::wstring folder = widen(request.initial_dir);
    std::wstring ext = widen(request.default_ext);
    // lpstrDefExt takes the extension without its dot, so ".xml" becomes "xml".
    if (!ext.empty() && ext.front() == L'.') ext.erase(0, 1);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner_handle(owner_window());
    // filters is never empty because of its two closing nulls, so the request's own text decides.
    ofn.lpstrFilter = request.filter.empty() ? nullptr : filters.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                (request.kind == FileDialogKind::save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = request.kind == FileDialogKind::save ? GetSaveFileNameW(&ofn)
                                                             : GetOpenFileNameW(&ofn);
    FileDialogReply reply;
    reply.source = AnswerSource::user;
    // On cancel the path stays empty, but the answer still counts as the user's.
    if (chosen) reply.path = narrow(file.c_str());
    return reply;
}

struct Win32Renderer::Modeless {
    // Set when the form runs unattended instead: the headless renderer's handle.
    ModelessHandle headless = 0;
    std::unique_ptr<FormWindow> window;
};

ModelessHandle Win32Renderer::show_modeless(Form& form) {
    drop_deferred();
    auto entry = std::make_unique<Modeless>();
    try {
        entry->window = std::make_unique<FormWindow>(form, owner_handle(owner_window()),
                                                     FormWindow::Mode::modeless);
    } catch (const Error& e) {
        report_to_sink(std::string("native dialogs unavailable (") + e.what() +
                       "), running unattended");
        // On this path window stays null and headless holds the unattended handle. The entry still
        // gets a handle of its own.
        entry->headless = unattended_renderer().show_modeless(form);
    }
    // Handles start at 1, so 0 is never a live handle.
    const ModelessHandle handle = ++last_handle_;
    modeless_.emplace(handle, std::move(entry));
    return handle;
}

void Win32Renderer::drop_deferred() {
    // A parked window stays until its handler has returned.
    std::erase_if(deferred_, [](const std::unique_ptr<FormWindow>& w) { return !w->delivering(); });
}

void Win32Renderer::pump() {
    drop_deferred();
    // The unattended renderer is pumped once, however many entries use it.
    for (const auto& [handle, entry] : modeless_) {
        if (entry->headless != 0) {
            unattended_renderer().pump();
            break;
        }
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Reposting leaves the quit for the host's loop to see, and pumping stops here.
            PostQuitMessage(static_cast<int>(msg.wParam));  // for the host's own loop
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Win32Renderer::close_modeless(ModelessHandle handle) {
    const auto it = modeless_.find(handle);
    if (it == modeless_.end()) return;
    // The entry leaves the map before anything is destroyed, so a second close of the same handle
    // returns at once.
    std::unique_ptr<Modeless> entry = std::move(it->second);
    modeless_.erase(it);
    if (entry->headless != 0) {
        unattended_renderer().close_modeless(entry->headless);
        return;
    }
    // Closed from one of its own handlers: the window goes once the handler
    // has returned, by a message to itself.
    if (entry->window && entry->window->delivering()) {
        // Ownership moves to deferred_ and the window is only hidden. Without this the entry's
        // destructor would destroy the window under its running handler.
        FormWindow* window = entry->window.release();
        ShowWindow(window->handle(), SW_HIDE);
        deferred_.push_back(std::unique_ptr<FormWindow>(window));
        return;
    }
}

Win32Renderer& native_renderer() {
    // A function-local static, built on the first call and shared by every later one.
    static Win32Renderer renderer;
    return renderer;
}

}  // namespace ui::win32
