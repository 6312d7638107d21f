// Drives the Qt renderer's dialogs as a person would: once the dialog named
// in a step is the front modal window (and the step's condition holds), the
// step acts on its real widgets with QTest. Widgets are found by objectName,
// which is the control's name. Steps not taken stay listed in remaining().
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ui::qt::testing {

class WidgetDriver {
  public:
    using Action = std::function<void(QWidget& dialog)>;
    using Ready = std::function<bool(QWidget& dialog)>;

    WidgetDriver() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    // When the dialog with that objectName is in front (and `ready` says so).
    WidgetDriver& when(std::string dialog, std::string description, Action action,
                       Ready ready = {}) {
        steps_.push_back(
            {std::move(dialog), std::move(description), std::move(action), std::move(ready)});
        return *this;
    }

    std::vector<std::string> remaining() const {
        std::vector<std::string> out;
        for (const Step& s : steps_) out.push_back(s.dialog + ": " + s.description);
        return out;
    }

    template <class W = QWidget>
    static W* child(QWidget& dialog, const char* name) {
        return dialog.findChild<W*>(QString::fromLatin1(name));
    }

  private:
    struct Step {
        std::string dialog;
        std::string description;
        Action action;
        Ready ready;
    };

    void poll() {
        if (steps_.empty()) return;
        QWidget* front = QApplication::activeModalWidget();
        if (front == nullptr || !front->isVisible() ||
            front->objectName().toStdString() != steps_.front().dialog) {
            return;
        }
        if (steps_.front().ready && !steps_.front().ready(*front)) return;
        Step step = std::move(steps_.front());
        steps_.pop_front();
        // Taken off first, and run outside this timer's slot: an action may
        // open a nested dialog (a question), and Qt does not fire a timer
        // again while its own slot runs, so the poll must return to go on.
        QPointer<QWidget> target(front);
        QTimer::singleShot(0, front, [target, action = std::move(step.action)] {
            if (target) action(*target);
        });
    }

    QTimer timer_;
    std::deque<Step> steps_;
};

}  // namespace ui::qt::testing
