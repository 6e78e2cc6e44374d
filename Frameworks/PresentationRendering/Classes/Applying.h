#pragma once

namespace Vek {

// Counts a renderer's own writes into its widget for as long as it lives: the
// widget's signals meanwhile answer the model, they are not the user's input.
class TVprApplying {
public:
    explicit TVprApplying(int& counter) noexcept : FCounter(counter) { ++FCounter; }
    ~TVprApplying() { --FCounter; }
    TVprApplying(const TVprApplying&) = delete;
    TVprApplying& operator=(const TVprApplying&) = delete;

private:
    int& FCounter;
};

} // namespace Vek
