#include "shell/app.h"

int main(int argc, char* argv[])
{
    return App::exec(argc, argv);
}
