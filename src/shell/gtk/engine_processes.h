// The engine's own processes (its web, network and GPU processes) are children of the program.
#pragma once

#include <chrono>

namespace shell::gtk {

// Ends the engine's child processes and reaps them, those that have already ended included: asked to
// stop first, killed once `grace` has passed, and waited for at most `killed_grace` more (a process
// the size of a web process can take a while to go on a loaded machine; one stuck in the kernel is
// left behind). Called before the program starts again in this same process: left alone, they would
// go on beside the new start until they noticed their connections gone (the old network process
// still writing the data folder the new one opens), and then stay behind as zombies that nobody
// waits for, more with every restart. Other children (an application the program launched) are
// left alone.
void end_engine_processes(std::chrono::milliseconds grace, std::chrono::milliseconds killed_grace);

// Called first thing in a start: a program started in place of another one (a restart) inherits its
// children. Reaps those that have ended, ends the engine's, and has the others reaped when they end,
// so that none of them stays behind as a zombie. A start with no children pays one system call.
void end_inherited_processes();

}  // namespace shell::gtk
