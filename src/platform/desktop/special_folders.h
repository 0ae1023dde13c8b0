#pragma once
// The user's special folders: Preferences (~/.config), Pictures (~/Pictures) and the temporary
// folder, and the application bundle. Empty references when the system cannot name them.

#include "platform/desktop/folder_item.h"

namespace platform {

FolderItem preferencesFolder();
FolderItem picturesFolder();
FolderItem temporaryFolder();
// The application bundle folder: the parent of the folder holding the executable.
FolderItem applicationBundle();
// The bundle's Resources folder.
FolderItem bundleResources();
// Points the bundle somewhere else (tests); an empty item restores the executable's bundle.
void setApplicationBundle(const FolderItem& bundle);

} // namespace platform
