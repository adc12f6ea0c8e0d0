/*
 * Maps negative codes to one failure text, others to "no error".
 */
#include "Error.h"

namespace ozk {

const char* Error::what() const noexcept { return code_ < 0 ? "display toolkit operation failed" : "no error"; }

} // namespace ozk
