// Making a profile a display's default, learning which profile a display uses, re-saving a profile under a new
// description.
#pragma once

namespace tw {
namespace profile {

// Through the helper tool beside the executable, in a process of its own. The query is no size
// query: *length is the buffer's capacity and stays; the buffer receives the tool's output cut to
// capacity - 1 bytes and zero-terminated.
bool GetCurrentICCProfileByMonitorSerialProduct(const char* serial, const char* product, char* buffer,
                                                unsigned long* length);
bool ApplyICCProfileByMonitorSerialProduct(const char* serial, const char* product, const char* profilePath);

// In process, through the frame. The two queries are size queries (*length the capacity of a
// buffer; a buffer too small gets nothing and *length the size it needs).
bool GetCurrentICCProfileByScreenID(const char* screenId, char* buffer, unsigned long* length);
bool GetCurrentICCProfileByMonitorSerial(const char* serial, char* buffer, unsigned long* length);
bool ApplyICCProfileByScreenID(const char* screenId, const char* profilePath);
bool ApplyICCProfileByMonitorSerial(const char* serial, const char* profilePath);

// Saves source as destination; with a description, desc (version 4 in en-US and ja-JP for a
// profile above version 2.2, else version 2) and dscm (en-US, ja-JP) carry it. False for a null
// path or any ProfileKit failure.
bool CopyICCProfile(const char* source, const char* destination, const char* description);

} // namespace profile
} // namespace tw
