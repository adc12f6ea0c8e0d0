/*
 * Forwards the host's calls to the one ApplicationImpl behind sharedImpl, which the first
 * constructed Application creates and the first destroyed one deletes. The work of each forwarding
 * call runs inside guarded(), which logs an exception instead of passing it on, and tests
 * sharedImpl there before using it. Calls that return a value set it beforehand, so an exception
 * or a missing agent leaves that starting value.
 */
#include "config/Application.h"

#include <exception>

#include "task/ApplicationImpl.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {

namespace {

// The host is no place for the agent's exceptions: each becomes an error line.
template <typename Call>
void guarded(const char* what, Call call)
{
    try {
        call();
    } catch (const std::exception& e) {
        GetLogStream().error() << "<Application> " << what << ": " << e.what() << std::endl;
    } catch (...) {
        GetLogStream().error() << "<Application> " << what << " failed." << std::endl;
    }
}

} // namespace

Application::Application()
{
    guarded("Create", [] {
        // When the ApplicationImpl constructor throws, the assignment never happens and sharedImpl
        // stays null.
        if (sharedImpl == nullptr)
            sharedImpl = new ApplicationImpl;
    });
}

Application::~Application()
{
    // The pointer is cleared before the delete, so a call made through another Application during
    // the teardown finds no agent. A second facade's destructor then deletes null, which does
    // nothing, and a later constructor makes a new agent.
    ApplicationImpl* impl = sharedImpl;
    sharedImpl = nullptr;
    guarded("Delete", [impl] { delete impl; });
}

void Application::init()
{
    guarded("init", [] {
        if (sharedImpl != nullptr)
            sharedImpl->init();
    });
}

int Application::initWithArgs(int argc, const char* const* argv)
{
    int result = 0;
    guarded("initWithArgs", [&] {
        if (sharedImpl != nullptr)
            result = sharedImpl->initWithArgs(argc, argv);
    });
    return result;
}

void Application::setOption(const char* key, const char* value)
{
    guarded("setOption", [&] {
        if (sharedImpl != nullptr && key != nullptr && value != nullptr)
            sharedImpl->setOption(key, value);
    });
}

void Application::addObserver(ApplicationObserver* observer)
{
    guarded("addObserver", [&] {
        // The observer belongs to the agent from this call on, so without an agent it is deleted
        // here and the host must not use the pointer again.
        if (sharedImpl != nullptr)
            sharedImpl->addObserver(observer);
        else
            delete observer;
    });
}

void Application::removeObserver(ApplicationObserver* observer)
{
    guarded("removeObserver", [&] {
        if (sharedImpl != nullptr)
            sharedImpl->removeObserver(observer);
    });
}

int Application::run(bool async)
{
    // 1 means refused, so an exception out of the agent's run() reaches the host as a refusal.
    int result = 1;
    guarded("run", [&] {
        if (sharedImpl != nullptr)
            result = sharedImpl->run(async);
    });
    return result;
}

void Application::exit()
{
    guarded("exit", [] {
        if (sharedImpl != nullptr)
            sharedImpl->exit();
    });
}

void Application::pause()
{
    guarded("pause", [] {
        if (sharedImpl != nullptr)
            sharedImpl->pause();
    });
}

void Application::resume()
{
    guarded("resume", [] {
        if (sharedImpl != nullptr)
            sharedImpl->resume();
    });
}

std::string Application::Version() { return "1.0.13.0"; }

} // namespace rizazoru
} // namespace tw
