/*
 * Creates the application object first, then returns the result of Startup::run as the exit code.
 */
#include "app/startup.h"

int main(int argc, char** argv) {
    OrvApplication qapp(argc, argv);
    return Startup::run();
}
