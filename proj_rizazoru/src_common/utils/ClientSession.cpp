/*
 * Keeps one process-wide atomic flag, false until first set, behind a setter and a getter.
 */
#include "utils/ClientSession.h"

#include <atomic>

namespace tw {
namespace rizazoru {

namespace {
std::atomic<bool> running{false};
}

void SetRunningClientSession(bool value) { running.store(value); }

bool GetRunningClientSession() { return running.load(); }

} // namespace rizazoru
} // namespace tw
