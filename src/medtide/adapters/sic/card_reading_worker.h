// TYHDDJSDK_Thead_dll: the asynchronous card reading. The settlement
// interface starts it and returns at once; the worker reads the card through
// SicClient and, when done, posts the message 2029 (first parameter 1, second
// the reading's status) to the host form that asked (MainFormHandle).
//
// The rules that keep it apart from the calls that follow:
// - it works on copies of what it needs (request, library folder, window,
//   log settings) and on a record of its own, never on the context that the
//   next call resets;
// - it reads into its own reply area of 20 481 bytes;
// - while it runs it holds SicClient: another reading is refused, and every
//   other SicClient call answers kReadingInProgress instead of reaching the
//   library.
// The record keeps the last reading's outcome until the next reading starts.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "medtide/context/ybjk_log.h"

namespace medtide::adapters::sic {

// The message the worker posts when the reading has ended.
inline constexpr std::uint32_t kCardReadMessage = 2029;

// The worker's record.
struct AsyncCardReading {
    bool running = false;
    // The reading's status (0 read) once it has ended; -1 while it runs.
    int32_t status = -1;
    // The card reply (JSON) and the reader's or library's message.
    std::string reply;
    std::string message;
    // Counts the readings started in this process.
    std::uint64_t number = 0;
};

// What a reading is started with, all of it taken on the calling thread.
struct CardReadingStart {
    std::string request;
    std::string folder;
    std::uintptr_t window = 0;
    YbjkLogSnapshot log{{}, false};
};

class TYHDDJSDK_Thead_dll {
  public:
    // Starts a reading and returns without waiting for it. False with the
    // reason in `why` when a reading is still running (kReadingInProgress)
    // or the thread could not be started.
    static bool Start(CardReadingStart start, std::string& why);
    // A copy of the record.
    static AsyncCardReading last();
    // Waits until no reading runs, at most `limit`; true when none runs.
    static bool wait(std::chrono::milliseconds limit);
};

}  // namespace medtide::adapters::sic
