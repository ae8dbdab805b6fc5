#pragma once
// The application object and ending the process.

#include <QString>
#include <functional>

namespace plat {

namespace App {
QString Path();     // folder of the running program, without a trailing separator
QString EXEName();  // file name of the running program
QString ExePath();  // full path of the running program
QString Title();
void SetTitle(const QString& title);
int Major();
int Minor();
int Revision();
void SetVersion(int major, int minor, int revision);
}  // namespace App

// Folder of the shared object (library or program) whose code holds `address`.
// A component calls it with the address of one of its own functions.
QString ModuleFolder(const void* address);
QString ModuleFile(const void* address);

// Ends the process at once: no closing events, nothing more runs.
[[noreturn]] void End(int exitCode = 0);
using EndHandler = std::function<void(int)>;  // tests: must not return (throw)
void SetEndHandler(EndHandler handler);

}  // namespace plat
