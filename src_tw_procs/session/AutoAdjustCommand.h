// What both auto-adjust commands do: delay, start the monitor's adjustment, restart the wait, reply.
#pragma once

// libraryKind 1 size, 2 range; replyName the command's "...Result".
bool RunAutoAdjustCommand(void* mediator, const unsigned char* data, unsigned long len, int libraryKind,
                          const char* replyName);
