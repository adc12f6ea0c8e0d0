/*
 * Turns each system event into a message without arguments, sent to every connection subscribed at
 * that moment; nothing is stored for later subscribers.
 */
#include "vora/SystemNotificationManager.h"

namespace vora {

// Built during static initialization, so static constructors in other source files must not rely
// on it.
SystemNotificationManager SystemNotificationManager::inst;

SystemNotificationManager& SystemNotificationManager::Inst() { return inst; }

void SystemNotificationManager::notifyHotKey() { dispatchMessageAsync("HotKey", {}); }
void SystemNotificationManager::notifySessionActivate() { dispatchMessageAsync("SessionActivate", {}); }
void SystemNotificationManager::notifySessionDeactivate() { dispatchMessageAsync("SessionDeactivate", {}); }
void SystemNotificationManager::notifySessionLock() { dispatchMessageAsync("SessionLock", {}); }
void SystemNotificationManager::notifySessionUnlock() { dispatchMessageAsync("SessionUnlock", {}); }
void SystemNotificationManager::notifySystemTimeChange() { dispatchMessageAsync("SystemTimeChange", {}); }

} // namespace vora
