#pragma once
// Start-up and end of the process.
namespace Startup {
// Runs the program in its start-up order, then the event loop; returns the exit code.
int run();
}
