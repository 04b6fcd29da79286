/*
 * Turns a C++ type into the dotted name that on-demand singletons carry, and logs a warning when
 * one has to be created.
 */
#include "framework/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/Debug.h"

namespace framework_detail {

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so the pointer frees it with std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Skipping the second colon makes a::b::C come out as a.b.C.
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

void WarnCreatedOnDemand(const std::string& objectName) {
    engine::Debug::LogWarning("Singleton created on demand: " + objectName);
}

}  // namespace framework_detail
