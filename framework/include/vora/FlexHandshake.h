// Build constants that the core and every front end share: the handshake words
// and the prefix of the hidden port file's name.
#pragma once

namespace vora {

// "Authorize" [kFlexVendorWord, kFlexClientIdentifier] is answered by "Permit"
// whose first string is kFlexServerIdentifier + "+" + the module name.
const char* const kFlexVendorWord = "TWQZ";
const char* const kFlexClientIdentifier = "{84307703-3A63-4529-8665-2D5260622353}";
const char* const kFlexServerIdentifier = "{0BA66FD6-E96B-4405-86E8-DC59C18BC436}";

// The port file is <home>/.<kFlexPortFilePrefix>.<module name>.
const char* const kFlexPortFilePrefix = "org.twqz";

} // namespace vora
