#include <QApplication>

#include "app/startup.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    return Startup::run();
}
