// Written in C on purpose: the interface must serve a C client as it is.
#include "OrbitaClient.h"

#include <string.h>

#include "ORBITA/ORBITA.h"

void orbitaClientSession(int level, OrbitaClientSession* session)
{
    ORBITAdevhdl handle = -1;
    memset(session, 0, sizeof *session);
    session->openResult = ORBITAopen(&handle, level);
    session->handle = handle;
    if (session->openResult != ORBITA_OK)
        return;
    session->apiResult = ORBITAgetapiversion(handle, session->api);
    session->firmwareResult = ORBITAgetfirmwareversion(handle, session->firmware);
    session->serialResult = ORBITAgetserial(handle, session->serial);
    session->tempResult = ORBITAgettemp(handle, &session->temperature);
    ORBITAclose(handle);
}
