#include "ui/transcript.h"

#include <algorithm>

namespace ui {

std::uint64_t Transcript::add(TranscriptEntry entry) {
    if (entries_.size() >= kLimit) {
        entries_.erase(entries_.begin(), entries_.begin() + kLimit / 2);
    }
    entry.id = next_id_++;
    entries_.push_back(std::move(entry));
    return entries_.back().id;
}

TranscriptEntry* Transcript::find(std::uint64_t id) {
    // Ids grow with the position, so the entry is found from the back, where
    // the form still being shown usually is.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->id == id) return &*it;
        if (it->id < id) break;
    }
    return nullptr;
}

std::vector<TranscriptEntry> Transcript::of_kind(EntryKind kind) const {
    std::vector<TranscriptEntry> out;
    std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(out),
                 [kind](const TranscriptEntry& e) { return e.kind == kind; });
    return out;
}

Transcript& transcript() {
    static Transcript instance;
    return instance;
}

}  // namespace ui
