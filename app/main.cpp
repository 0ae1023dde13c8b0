#include "platform/picture/memory_tuning.h"
#include "shell/app.h"

int main(int argc, char* argv[])
{
    platform::tuneAllocatorForPictures();
    return App::exec(argc, argv);
}
