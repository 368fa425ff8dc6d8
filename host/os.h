// The host's few needs of the operating system: loading the add-in and finding its
// exports (dlopen on Linux, LoadLibraryW on Windows), the locale the add-in reads its
// language from, and the console.
#pragma once

#include <string>
#include <vector>

using LibraryHandle = void*;
using Procedure = void (*)();

// Null on failure, with the system's reason in `error`. `path` is UTF-8.
LibraryHandle open_library(const std::string& path, std::string& error);
// This program itself, for finding its own exports; closed with close_library.
LibraryHandle open_program(std::string& error);
Procedure find_procedure(LibraryHandle library, const std::string& name);
void close_library(LibraryHandle library);
// The full path of the loaded library, as the system names it.
std::u16string library_path(LibraryHandle library, const std::string& opened_as);

// Makes the add-in that is loaded next choose its message language: `lcid` 1049 is
// Russian, anything else English. Windows: the thread locale (SetThreadLocale);
// Linux: LC_ALL.
bool set_addin_language(int lcid);

// The command line as UTF-8 texts (on Windows read from the wide command line).
std::vector<std::string> command_line(int argc, char** argv);
// Standard output and error take bytes as they are: UTF-8 and "\n" line ends.
void use_binary_console();
