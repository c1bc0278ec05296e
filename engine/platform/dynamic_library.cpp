/*
 * Opens a shared library by trying names in order and turns failures into readable text. The
 * constructor settles the handle, name and open error; failed lookups by find() later add to the
 * missing list, which error() and problem() report.
 */
#include "engine/platform/dynamic_library.h"

#include <dlfcn.h>

namespace engine {

DynamicLibrary::DynamicLibrary(std::initializer_list<const char*> names)
    : DynamicLibrary(std::vector<std::string>(names.begin(), names.end())) {}

DynamicLibrary::DynamicLibrary(std::vector<std::string> names) {
    for (const auto& n : names) {
        handle_ = dlopen(n.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            name_ = n;
            return;
        }
        // The first name's reason is the telling one: later names are fallbacks.
        if (openError_.empty())
            if (const char* e = dlerror()) openError_ = e;
        // Two failed names leave "a.so or b.so" here; a later success overwrites the list with the
        // name that loaded.
        name_ += (name_.empty() ? "" : " or ") + n;
    }
    if (openError_.empty()) openError_ = "no library name given";
}

std::string DynamicLibrary::error() const {
    // openError_ may still hold an earlier name's failure after a fallback loaded, so the handle
    // decides.
    if (!handle_) return openError_;
    if (missing_.empty()) return {};
    std::string out = name_ + " lacks ";
    for (size_t i = 0; i < missing_.size(); ++i) out += (i ? ", " : "") + missing_[i];
    return out;
}

std::string DynamicLibrary::problem(const std::string& what) const {
    if (!handle_) return "cannot open " + what + " (" + error() + ")";
    if (!missing_.empty()) return "cannot use " + what + " (" + error() + ")";
    return {};
}

void* DynamicLibrary::symbol(const char* symbol) const {
    return handle_ ? dlsym(handle_, symbol) : nullptr;
}

}  // namespace engine
