/*
 * Ties one connection to the loaded plug-ins: the constructor asks each plug-in for a context, the
 * will and did calls hand that context back around a command, and the destructor releases it. The
 * bindings hold copies of the plug-in records, so the set and its order stay fixed for the life of
 * the delegate. Strings-form and bytes-form commands go to separate entry points, each of which is
 * optional and tested before use.
 */
#include "CustomFlexMediatorDelegate.h"

namespace {

// The argument strings as the plug-ins take them: null and 0 when there are none.
struct ArgumentArray {
    // Holds borrowed c_str() pointers, so the argument vector must outlive this object and stay
    // unchanged; the pointers end with the call they are made for.
    explicit ArgumentArray(const std::vector<std::string>& arguments)
    {
        pointers.reserve(arguments.size());
        for (const auto& argument : arguments)
            pointers.push_back(argument.c_str());
    }
    const char** data() { return pointers.empty() ? nullptr : pointers.data(); }
    unsigned long size() const { return pointers.size(); }
    std::vector<const char*> pointers;
};

} // namespace

CustomFlexMediatorDelegate::CustomFlexMediatorDelegate(vora::FlexMediator* mediator,
                                                       const std::vector<PluginDllData>& plugins)
    : mediator_(mediator)
{
    bindings_.reserve(plugins.size());
    for (const auto& plugin : plugins) {
        // A plug-in without a create entry point is still bound, with a null context, so its other
        // entry points are called.
        void* context = plugin.createProcs ? plugin.createProcs(mediator) : nullptr;
        bindings_.emplace_back(context, plugin);
    }
}

// The mediator pointer is passed on to the plug-ins here, so the delegate has to be destroyed
// while that pointer may still be used.
CustomFlexMediatorDelegate::~CustomFlexMediatorDelegate()
{
    for (const auto& binding : bindings_)
        if (binding.second.deleteProcs)
            binding.second.deleteProcs(mediator_, binding.first);
}

bool CustomFlexMediatorDelegate::willProc(const std::string& name, vora::FlexMediator* mediator,
                                          const std::vector<std::string>& arguments)
{
    ArgumentArray argv(arguments);
    // A plug-in lacking the entry point counts as agreeing. Answers of true, false, true give
    // false, and the third plug-in has still seen the command.
    bool goOn = true;
    // Every plug-in is asked, whatever the ones before answered.
    for (const auto& binding : bindings_)
        if (binding.second.willProc &&
            !binding.second.willProc(binding.first, mediator, name.c_str(), argv.data(), argv.size()))
            goOn = false;
    return goOn;
}

bool CustomFlexMediatorDelegate::willProc(const char* name, vora::FlexMediator* mediator, const unsigned char* data,
                                          unsigned long length)
{
    bool goOn = true;
    for (const auto& binding : bindings_)
        if (binding.second.willProcBytes &&
            !binding.second.willProcBytes(binding.first, mediator, name, length ? data : nullptr, length))
            goOn = false;
    return goOn;
}

void CustomFlexMediatorDelegate::didProc(const std::string& name, vora::FlexMediator* mediator,
                                         const std::vector<std::string>& arguments)
{
    ArgumentArray argv(arguments);
    for (const auto& binding : bindings_)
        if (binding.second.didProc)
            binding.second.didProc(binding.first, mediator, name.c_str(), argv.data(), argv.size());
}

void CustomFlexMediatorDelegate::didProc(const char* name, vora::FlexMediator* mediator, const unsigned char* data,
                                         unsigned long length)
{
    for (const auto& binding : bindings_)
        if (binding.second.didProcBytes)
            binding.second.didProcBytes(binding.first, mediator, name, length ? data : nullptr, length);
}
