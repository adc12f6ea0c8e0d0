/*
 * Ties each exception type to an error code: the derived types take only a message and hand the
 * base a fixed code. A base exception built from a message alone gets kErrorGeneral.
 */
#include "vora/Exception.h"

#include <utility>

namespace vora {

exception::exception(ErrorCode code, std::string message) : code_(code), message_(std::move(message)) {}
exception::exception(std::string message) : exception(kErrorGeneral, std::move(message)) {}

invalid_argument::invalid_argument(std::string message) : exception(kErrorInvalidArgument, std::move(message)) {}
timeout_error::timeout_error(std::string message) : exception(kErrorTimeout, std::move(message)) {}
invalid_connection::invalid_connection(std::string message) : exception(kErrorInvalidConnection, std::move(message)) {}
no_data::no_data(std::string message) : exception(kErrorNoData, std::move(message)) {}

} // namespace vora
