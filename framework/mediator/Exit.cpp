/*
 * Takes the command and does nothing, so no reply is sent.
 */
#include "Exit.h"

namespace vora_proc {

void Exit::operator()(vora::FlexMediator*, const std::vector<std::string>&) {}

} // namespace vora_proc
