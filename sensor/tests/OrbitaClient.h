// A plain C client of the colorimeter interface, for the tests: one open, identity and close.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OrbitaClientSession {
    int openResult;
    long handle;
    int apiResult;
    char api[16];
    int firmwareResult;
    char firmware[32];
    int serialResult;
    char serial[32];
    int tempResult;
    float temperature;
} OrbitaClientSession;

// Opens at the given diagnostics level; when that worked, reads versions, serial and temperature and closes.
void orbitaClientSession(int level, OrbitaClientSession* session);

#ifdef __cplusplus
}
#endif
