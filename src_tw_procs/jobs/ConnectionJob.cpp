/*
 * Ties a job to the registry handle of the connection that created it.
 */
#include "ConnectionJob.h"

#include "caljob/ConnectionRegistry.h"

ConnectionJob::ConnectionJob(void* mediator) : connection_(ConnectionRegistry::handleFor(mediator)) {}

ConnectionJob::~ConnectionJob() = default;
