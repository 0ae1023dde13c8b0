#include "shell/app.h"

#include <QApplication>

int App::exec(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return 0;
}
