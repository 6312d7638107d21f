// The message dialog, message boxes, questions and file dialogs through real
// Qt widgets give what the headless renderer gives for the same actions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/message_dialog.h"
#include "qt_fixture.h"
#include "ui/prompts.h"
#include "ui/test_scenario.h"

namespace ui::qt::testing {
namespace {

using ::testing::IsEmpty;

// Shorthand for WidgetDriver::child<QPushButton>, used wherever a test clicks a dialog button by
// its object name, such as "bt_Close", "Yes" or "OK".
QPushButton* button(QWidget& d, const char* name) {
    return WidgetDriver::child<QPushButton>(d, name);
}

// One way of closing the message dialog, given twice: script feeds the headless renderer's
// scripted operator, and act performs the same action on the real Qt widget. The text in what
// labels both the SCOPED_TRACE and the driver step.
struct MessageCase {
    std::string what;
    std::function<void(ScriptedOperator::Scene&)> script;
    std::function<void(QWidget&)> act;
};

// The one form entry and the return value of ShowMsgBox.
struct Outcome {
    // Every show_message_dialog call overwrites this, so -1 stays only in a default-constructed
    // Outcome, such as headless before its run.
    int returned = -1;
    // Left default-constructed when the transcript holds no form entry.
    TranscriptEntry entry;
};

// Shows the same payment-failure message under whichever renderer is installed. It then takes the
// newest form entry from the transcript, so the caller must clear the transcript between runs for
// that entry to belong to this call.
Outcome show_message_dialog() {
    Outcome o;
    o.returned = dialogs::ShowMsgBox("[JKZLPAY]支付失败!", "错误码:05 余额不足",
                                     "<RespCode>05</RespCode>", false);
    const auto forms = transcript().of_kind(EntryKind::form);
    if (!forms.empty()) o.entry = forms.back();
    return o;
}

class QtMessageDialog : public QtHost {};

TEST_F(QtMessageDialog, ClosesTheWayTheHeadlessRendererDoes) {
    // There are three closing paths: the close button, Esc in the message memo, and ticking the
    // detail checkbox followed by Enter in the detail memo. Each must give the same return value,
    // answer and texts as its headless script.
    const std::vector<MessageCase> cases{
        {"close button", [](auto& s) { s.click("bt_Close"); },
         [](QWidget& d) { QTest::mouseClick(button(d, "bt_Close"), Qt::LeftButton); }},
        {"Esc in the message", [](auto& s) { s.key("MemoMsg", 27); },
         [](QWidget& d) { QTest::keyClick(WidgetDriver::child(d, "MemoMsg"), Qt::Key_Escape); }},
        {"unfold, then Enter in the detail",
         [](auto& s) { s.tick("CB_CWMX").key("memoMsgDetails", '\r'); },
         [](QWidget& d) {
             // The folded height is taken first, so that unfolding the detail can also be checked
             // as growth of the window, not only as the panel becoming visible.
             const int folded = d.height();
             EXPECT_FALSE(WidgetDriver::child(d, "pnl_detail")->isVisible());
             QTest::mouseClick(WidgetDriver::child<QCheckBox>(d, "CB_CWMX"), Qt::LeftButton);
             EXPECT_TRUE(WidgetDriver::child<QCheckBox>(d, "CB_CWMX")->isChecked());
             EXPECT_TRUE(WidgetDriver::child(d, "pnl_detail")->isVisible());
             EXPECT_GT(d.height(), folded);
             QTest::keyClick(WidgetDriver::child(d, "memoMsgDetails"), Qt::Key_Return);
         }},
    };
    // Each case runs headless inside its own block, so its TestScenario ends before the Qt
    // renderer shows the dialog.
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome headless;
        {
            TestScenario s;
            // when_shown ties the scripted steps to the form name; an empty remaining() afterwards
            // shows that every step was used.
            c.script(s.op().when_shown("TfrmPayMessage"));
            headless = show_message_dialog();
            EXPECT_THAT(s.op().remaining(), IsEmpty());
        }
        // Cleared so that the Qt run's form entry is the only one, and back() in
        // show_message_dialog cannot return the headless entry.
        transcript().clear();
        // The driver runs this callback once a widget for TfrmPayMessage is up. It checks what is
        // shown before it performs the case's action.
        driver().when("TfrmPayMessage", c.what, [&](QWidget& d) {
            // What the cashier reads, in Chinese, in the real widgets.
            EXPECT_EQ(WidgetDriver::child<QPlainTextEdit>(d, "MemoMsg")->toPlainText(),
                      QString::fromUtf8("错误码:05 余额不足"));
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8("[JKZLPAY]支付失败!"));
            c.act(d);
        });
        const Outcome qt = show_message_dialog();
        EXPECT_THAT(driver().remaining(), IsEmpty());
        EXPECT_EQ(qt.returned, headless.returned);
        EXPECT_EQ(qt.entry.form, "TfrmPayMessage");
        EXPECT_EQ(qt.entry.answer, headless.entry.answer);
        EXPECT_EQ(qt.entry.texts, headless.entry.texts);
        // The entries must match in content, but the Qt answer must be recorded as given by the
        // user.
        EXPECT_EQ(qt.entry.source, AnswerSource::user);
    }
}

TEST_F(QtMessageDialog, QuestionsOfferTheirDefaultButtonAndIcon) {
    driver().when("question", "check and answer Yes", [](QWidget& d) {
        auto& box = static_cast<QMessageBox&>(d);
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->objectName(), QStringLiteral("No"));
        EXPECT_EQ(box.text(), QString::fromUtf8("取消等待?"));
        QTest::mouseClick(button(d, "Yes"), Qt::LeftButton);
    });
    // The default is mrNo with a warning icon. The callback confirms "No" is the default button
    // and then clicks Yes, so mrYes shows that the click decided the answer, not the default.
    EXPECT_EQ(ask("取消等待?", "取消等待确认", Buttons::yes_no, mrNo, Icon::warning), mrYes);

    // Esc takes the safe answer; Enter the default one.
    driver().when("question", "Esc", [](QWidget& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    // With yes_no_cancel and mrYes as the default, Esc yields mrCancel rather than the default.
    EXPECT_EQ(ask("继续?", "确认", Buttons::yes_no_cancel, mrYes), mrCancel);
    driver().when("question", "Enter", [](QWidget& d) { QTest::keyClick(&d, Qt::Key_Return); });
    // With yes_no and mrYes as the default, Enter yields the default.
    EXPECT_EQ(ask("继续?", "确认", Buttons::yes_no, mrYes), mrYes);

    driver().when("message", "OK", [](QWidget& d) {
        EXPECT_EQ(static_cast<QMessageBox&>(d).icon(), QMessageBox::Information);
        QTest::mouseClick(button(d, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(message_box("保存成功", "提示", Icon::information), mrOk);
    EXPECT_THAT(driver().remaining(), IsEmpty());

    // SetUp cleared the transcript, so it holds exactly the three questions and the message, in
    // call order.
    const auto& entries = transcript().entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].kind, EntryKind::question);
    EXPECT_EQ(entries[0].answer, mrYes);
    EXPECT_EQ(entries[3].kind, EntryKind::message);
}

TEST_F(QtMessageDialog, FileDialogsFilterAndReturnTheChosenPath) {
    // The process id in the folder name keeps test processes that run at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ui-qt-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    FileDialogRequest save;
    save.kind = FileDialogKind::save;
    save.title = "导出配置";
    // The filter is a pipe-separated list of label and pattern pairs. The Qt dialog is expected to
    // show each pair as "label (pattern)", so "xml文件(*.xml)" with "*.xml" becomes "xml文件(*.xml)
    // (*.xml)".
    save.filter = "xml文件(*.xml)|*.xml|所有文件|*.*";
    save.default_ext = "xml";
    save.initial_dir = dir.string();

    driver().when("file_dialog", "type a name and press Enter", [](QWidget& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        EXPECT_EQ(dialog.nameFilters(), (QStringList{QString::fromUtf8("xml文件(*.xml) (*.xml)"),
                                                     QString::fromUtf8("所有文件 (*.*)")}));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("导出配置"));
        auto* name = WidgetDriver::child<QLineEdit>(d, "fileNameEdit");
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, "config");
        QTest::keyClick(name, Qt::Key_Return);
    });
    // The name is typed without an extension, and the returned path puts default_ext on it inside
    // initial_dir: "config" becomes config.xml.
    EXPECT_EQ(file_dialog(save), (dir / "config.xml").string());

    driver().when("file_dialog", "Esc", [](QWidget& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    // Cancelling gives an empty optional, not an empty path.
    EXPECT_EQ(file_dialog(save), std::nullopt);
    EXPECT_THAT(driver().remaining(), IsEmpty());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ui::qt::testing
