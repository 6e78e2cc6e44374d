#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Vek::Testing {

// A pseudo-terminal pair that looks like a serial port to the program: the
// program opens SlavePath(); the test is the device at the master end. The
// fixture keeps its own descriptor of the slave open, so the line survives
// the program closing and reopening it, and the test can read its settings.
class TPtyPair {
public:
    using TBytes = std::vector<uint8_t>;

    TPtyPair();
    ~TPtyPair();
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;

    const std::string& SlavePath() const noexcept { return FSlavePath; }
    int MasterFd() const noexcept { return FMaster; }
    int SlaveFd() const noexcept { return FSlave; }

    // The device's side.
    void Write(const TBytes& bytes);
    // The device hangs up (an adapter pulled): its end of the line closes.
    void CloseMaster();
    // Reads until at least `count` bytes came or the time ran out.
    TBytes Read(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Runs the far end on a thread of its own: every chunk read from the line
    // goes to `respond`, and what it answers is written back.
    void StartResponder(std::function<TBytes(const TBytes& chunk)> respond);
    void StopResponder();

private:
    int FMaster = -1;
    int FSlave = -1;
    std::string FSlavePath;
    std::thread FResponder;
    std::atomic<bool> FStop{false};
};

} // namespace Vek::Testing
