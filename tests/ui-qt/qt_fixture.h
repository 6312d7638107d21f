// A host with its own QApplication (the renderer must reuse it) and the Qt
// renderer installed for the length of a test, on the offscreen platform.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "ui/renderer.h"
#include "ui/transcript.h"
#include "ui/ui-qt/qt_renderer.h"
#include "widget_driver.h"

namespace ui::qt::testing {

// Qt's offscreen platform for every test of the executable, before any Qt
// object exists (the renderer-choice test reads it too).
inline const bool offscreen_platform = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}();

class QtHost : public ::testing::Test {
  protected:
    void SetUp() override {
        app_ = std::make_unique<QApplication>(argc_, argv_);
        previous_ = set_renderer(pax_ui_qt_renderer());
        transcript().clear();
        driver_ = std::make_unique<WidgetDriver>();
    }
    void TearDown() override {
        driver_.reset();
        set_renderer(previous_);
        app_.reset();
    }
    WidgetDriver& driver() { return *driver_; }

  private:
    static inline int argc_ = 1;
    static inline char name_[] = "ui_qt_tests";
    static inline char* argv_[] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<WidgetDriver> driver_;
    Renderer* previous_ = nullptr;
};

}  // namespace ui::qt::testing
