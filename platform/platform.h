// The thin seam between the program and its operating system. Windows: the module
// handle, thread locale, GetProcAddress and the shell's path functions. Linux: a small
// stand-in of our own (language from the locale environment). The catalogue's texts
// come from resources/catalogue.h, the host's callback from platform/host_callback.h.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// 1049 when the current thread's locale is Russian (exactly 0x0419 on Windows,
// ru_RU on Linux), 1033 otherwise.
int thread_language();

// The module (library or executable) that holds this code, or null.
void* own_module();

// True when `module` exports a procedure named `name`.
bool module_exports(void* module, const char* name);

// The file-name part of a path: what follows the last path separator.
std::u16string file_name_part(const std::u16string& path);

// Opens a file by its wide path ("rb" or "wb"); null when it cannot be opened.
std::FILE* open_file(const std::u16string& path, const char* mode);

// A new, empty file in the folder of `target`, under a name that no other file has,
// open for writing ("wb"); its path in `path`. Made by this call alone, so that two
// writers (two Excel processes saving one file) never share it. Null when none can be
// made. Linux: a random name created exclusively, as mkstemp does, with the
// permissions a new file gets from the umask; Windows: GetTempFileNameW.
std::FILE* create_file_beside(const std::u16string& target, std::u16string& path);

// Hands what was written to `file` to the disk and closes it; false when any of that
// failed. The file is closed either way.
bool flush_and_close(std::FILE* file);

// Puts the file `source` in the place of `target` (both in one folder) in one step:
// afterwards `target` is either the old file or the new one, never a mixture. False,
// with both untouched, when it cannot be done. On Linux the folder is then handed to
// the disk too, so that the new name survives a crash; false, with the file in place,
// when that fails. Windows tries again for about a second while another process keeps
// the target from being replaced.
bool replace_file(const std::u16string& source, const std::u16string& target);

// Deletes a file; false when there is none or it cannot be deleted.
bool remove_file(const std::u16string& path);

}  // namespace platform
