#pragma once
// Starting other programs.

#include <QString>
#include <QStringList>
#include <functional>

namespace plat {

// Starts a program with its arguments, never through a shell. The window
// style is the runtime's (1 = normal with focus). Returns the process id;
// raises File not found (53) when the program cannot be started.
long long Shell(const QString& program, const QStringList& arguments = {}, int windowStyle = 1);
using ProcessStarter = std::function<long long(const QString&, const QStringList&)>;
void SetProcessStarter(ProcessStarter starter);  // tests; empty restores

}  // namespace plat
