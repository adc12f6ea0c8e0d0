/*
 * Carries a job from request to release. Creation puts it into the connection job table, answers
 * the handle and only then initialises and starts it; cleanup takes it out of the table again and
 * joins its worker.
 */
#include "emu3d/Emu3DJobCommands.h"

#include <climits>
#include <exception>

#include "ConnectionJobs.h"
#include "twbase/dxerror_exception.h"
#include "vora/FlexByteArray.h"

void Emu3DJobCommands::beginCreation(std::unique_ptr<Emu3DProc> job, const unsigned char* data, unsigned long len)
{
    // The table takes ownership below, so the raw pointer is kept to go on using the job after the
    // move.
    Emu3DProc* created = job.get();
    vora::FlexByteArray reply;
    reply.writeInt(ConnectionJobs::instance().add(std::move(job)));
    // Sent before the worker can start, so the completion message cannot overtake the handle it
    // belongs to.
    created->connection().sendBytesAsync("ReturnFlexTWEmu3DBeginCreation", reply.data(),
                                         static_cast<unsigned>(reply.size()));
    if (len > UINT_MAX)
        return;
    try {
        if (created->init(data, static_cast<unsigned>(len)))
            created->begin();
    } catch (const dxerror_exception&) {
        // The monitor could not be read: the job stays as created, and its cleanup returns at once.
    }
}

void Emu3DJobCommands::cleanupCreation(void* mediator, const unsigned char* data, unsigned long len)
{
    try {
        // A length beyond UINT_MAX is read as an empty request, which then ends at the shortRead
        // test.
        vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
        const int32_t handle = args.readInt();
        if (args.shortRead() || handle == 0)
            return;
        if (std::unique_ptr<Emu3DProc> job = ConnectionJobs::instance().remove<Emu3DProc>(handle, mediator))
            job->cancel();
    } catch (const std::exception&) {
        // Nothing is reported from a cleanup.
    }
}
