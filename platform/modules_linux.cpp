// Modules on Linux: the host program's exported callback and our own library's symbols.
#include <dlfcn.h>
#include <link.h>

#include "platform/host_callback.h"
#include "platform/platform.h"

namespace platform {

Excel12Callback find_host_callback() {
    // The host is the main program; it exports its callback like a Windows host does.
    void* host = dlopen(nullptr, RTLD_LAZY);
    if (host == nullptr) {
        return nullptr;
    }
    void* callback = dlsym(host, "MdCallBack12");
    dlclose(host);
    return reinterpret_cast<Excel12Callback>(callback);
}

void* own_module() {
    Dl_info info{};
    link_map* object = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&own_module), &info, reinterpret_cast<void**>(&object),
                RTLD_DL_LINKMAP) == 0 ||
        object == nullptr) {
        return nullptr;
    }
    // The main program has no name of its own in the loader's list.
    const bool main_program = object->l_name == nullptr || object->l_name[0] == '\0';
    // RTLD_NOLOAD only looks the loaded object up; the reference it adds is dropped at
    // once, since an object cannot be unloaded while its own code runs.
    void* module = main_program ? dlopen(nullptr, RTLD_LAZY) : dlopen(object->l_name, RTLD_LAZY | RTLD_NOLOAD);
    if (module != nullptr) {
        dlclose(module);
    }
    return module;
}

bool module_exports(void* module, const char* name) {
    return module != nullptr && dlsym(module, name) != nullptr;
}

}  // namespace platform
