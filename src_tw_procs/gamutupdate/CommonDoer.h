// Step counting, progress and cancelling shared by the plug-in's measuring jobs.
#pragma once

#include <atomic>
#include <cstdint>

class CommonDoerDelegate;

class CommonDoer {
public:
    explicit CommonDoer(CommonDoerDelegate& doer) : doer_(doer) {}
    virtual ~CommonDoer() = default;

    // From any thread; the worker sees it at its next cancel check.
    void cancel() { cancel_ = true; }
    bool cancelled() const { return cancel_; }

protected:
    CommonDoerDelegate& doer() const { return doer_; }
    // Throws the cancel code when a cancel was asked for.
    void checkCancel() const;
    void clearCancel() { cancel_ = false; }
    void startSteps(uint32_t total);
    // One counted step done: progress, then a cancel check.
    void stepDone();

    uint32_t completedSteps() const { return completed_; }
    uint32_t totalSteps() const { return total_; }

private:
    CommonDoerDelegate& doer_;
    uint32_t completed_ = 0;
    uint32_t total_ = 0;
    std::atomic<bool> cancel_{false};
};
