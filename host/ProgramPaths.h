#pragma once

#include <string>

namespace r50::host {

// The two files the emulator keeps: the flash memory and the window position.
struct ProgramPaths {
  std::string flash;           // <program without extension>.dat
  std::string windowPosition;  // <program without extension>.ini
  // The files are in the user's data and config folders, not beside the program.
  bool inUserFolders = false;
};

// Cuts only the file name's own extension (a program without one keeps its whole name; dots in
// folder names are left alone) and appends ".dat" and ".ini".
ProgramPaths derivePaths(const std::string& programPath);

// The user's folders as the environment names them ($HOME, $XDG_DATA_HOME, $XDG_CONFIG_HOME);
// empty when not set.
struct UserFolders {
  std::string home;
  std::string dataHome;
  std::string configHome;
};
UserFolders userFoldersFromEnvironment();

// The files of an installed program: the flash in $XDG_DATA_HOME/r50emu/r50emu.dat and the
// window position in $XDG_CONFIG_HOME/r50emu/r50emu.ini. A folder variable that is unset, empty
// or not an absolute path is ignored for its default, ~/.local/share or ~/.config.
ProgramPaths userPaths(const UserFolders& folders);

// Whether the program may keep its files beside itself: its folder is writable, and it is not an
// installed copy (a bin/ folder with share/applications/r50emu.desktop beside it), whose folder
// belongs to the system even for the superuser.
bool keepsFilesBesideItself(const std::string& programPath);

// Where this program keeps its files: beside itself when it may, else in the user's folders.
ProgramPaths programPaths(const std::string& programPath, const UserFolders& folders);

// Makes the user's folders that the files go into (owner only); an empty path is skipped.
// Nothing to do for files beside the program; a folder that cannot be made shows later as a
// file that cannot be used.
void makeUserFolders(const ProgramPaths& paths);

// The path of the running program: the executable itself, or `argv0` if the host cannot tell.
std::string runningProgramPath(const char* argv0);

}  // namespace r50::host
