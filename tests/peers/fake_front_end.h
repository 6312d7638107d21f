// The insurance front end as the tests play it: a program that watches an
// exchange folder (a local one, or a folder of the share seen through its
// own share connection), takes the request.txt it finds there, checks that it
// is what a front end can read (GBK, every line ending in CR LF), and writes
// the reply the test asks for, whole, in parts, late or never.
//
// It acts when the test's script says, on the waiting form's clock:
//
//   FakeFrontEnd front(platform::local_folder(dir));
//   auto& waiting = op.when_shown("TfrmYBJK_Splash");
//   front.answer_at(waiting, 250, FakeFrontEnd::new_style("zysyjs", "TRUE", {{"jsid00", "J1"}}));
//
// Header-only: each test executable that plays it compiles it in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/gbk.h"
#include "platform/file_store.h"
#include "ui/scripted_operator.h"

namespace peers {

class FakeFrontEnd {
  public:
    using Lines = std::vector<std::string>;
    using Items = std::vector<std::pair<std::string, std::string>>;

    explicit FakeFrontEnd(std::unique_ptr<platform::FileStore> folder)
        : folder_(std::move(folder)) {}

    // A new-style reply: the interface code, "reply=" + flag, then the items.
    static Lines new_style(const std::string& code, const std::string& flag, const Items& items) {
        Lines lines{code, "reply=" + flag};
        for (const auto& [key, value] : items) lines.push_back(key + "=" + value);
        return lines;
    }
    // A legacy reply: "[code]", "reply=" + flag, "success=", "error=", then
    // the items.
    static Lines legacy(const std::string& code, const std::string& flag,
                        const std::string& success, const std::string& error,
                        const Items& items = {}) {
        Lines lines{"[" + code + "]", "reply=" + flag, "success=" + success, "error=" + error};
        for (const auto& [key, value] : items) lines.push_back(key + "=" + value);
        return lines;
    }
    // The reply file's bytes: GBK, CR LF after every line.
    static std::string bytes_of(const Lines& lines) {
        std::string bytes;
        for (const std::string& line : lines) bytes += text::utf8_to_gbk(line) + "\r\n";
        return bytes;
    }

    // Looks into the folder as the front end does: the request lying there,
    // in UTF-8 lines, recorded among the requests taken. Nothing when there
    // is none. A request whose lines do not all end in CR LF fails the test.
    std::optional<Lines> take_request() {
        bool listed = false;
        for (const platform::FileEntry& e : folder_->list()) listed |= e.name == "request.txt";
        if (!listed) return std::nullopt;
        const auto bytes = folder_->read("request.txt");
        if (!bytes) return std::nullopt;
        EXPECT_TRUE(bytes->empty() || bytes->ends_with("\r\n"))
            << "request without CR LF at its end";
        Lines lines;
        std::size_t start = 0;
        for (std::size_t end; (end = bytes->find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            const std::string line = bytes->substr(start, end - start);
            EXPECT_EQ(line.find('\n'), std::string::npos)
                << "a bare line feed inside a request line";
            lines.push_back(text::gbk_to_utf8(line));
        }
        requests_.push_back(lines);
        return lines;
    }

    // Writes the reply whole, in one step.
    void reply(const Lines& lines) { folder_->write("reply.txt", bytes_of(lines)); }
    // Adds part of a reply (the front end is still writing).
    void reply_part(const std::string& bytes) { folder_->append("reply.txt", bytes); }

    // `ms` after the waiting form appears, takes the request and writes the
    // whole reply. The steps join the scene of that showing, which the test
    // may go on writing (the operator's own steps).
    void answer_at(ui::ScriptedOperator::Scene& scene, std::int64_t ms, Lines reply_lines) {
        scene.after(ms).run("the front end answers", [this, reply_lines](ui::Form&) {
            EXPECT_TRUE(take_request()) << "the front end found no request";
            reply(reply_lines);
        });
    }

    // Writes the first `head` lines at `first_ms` and the rest at `rest_ms`,
    // as a front end that writes its reply line by line.
    void answer_in_two_parts(ui::ScriptedOperator::Scene& scene, std::int64_t first_ms,
                             std::int64_t rest_ms, const Lines& reply_lines, std::size_t head) {
        const auto cut = reply_lines.begin() + static_cast<std::ptrdiff_t>(head);
        const Lines first(reply_lines.begin(), cut);
        const Lines rest(cut, reply_lines.end());
        scene.after(first_ms).run("the front end starts its reply", [this, first](ui::Form&) {
            EXPECT_TRUE(take_request()) << "the front end found no request";
            reply_part(bytes_of(first));
        });
        scene.after(rest_ms).run("the front end ends its reply",
                                 [this, rest](ui::Form&) { reply_part(bytes_of(rest)); });
    }

    const std::vector<Lines>& requests() const { return requests_; }
    platform::FileStore& folder() { return *folder_; }

  private:
    std::unique_ptr<platform::FileStore> folder_;
    std::vector<Lines> requests_;
};

}  // namespace peers
