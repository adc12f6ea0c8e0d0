// Identity of the calling thread, used to match answers to synchronous requests.
#pragma once

namespace vora {

unsigned long GetCurrentThreadID();

} // namespace vora
