#include "platform/desktop/sound_player.h"
#include "platform/picture/memory_tuning.h"
#include "shell/app.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    platform::tuneAllocatorForPictures();
    const int code = App::exec(argc, argv);
    // Everything of the program's own has ended; a sound thread stuck in the audio library
    // would make that library's clean-up abort.
    if (platform::SoundPlayer::anyLeftBehind()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
