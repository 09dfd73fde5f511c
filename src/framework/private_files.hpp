#pragma once

// What the program keeps on this computer is the user's alone. Every file and
// folder the program and its web view make (the web view's local storage and
// caches, the list of case folders, the temp folder) is made 0600 / 0700
// whatever the umask it was started with: the program's umask is made private
// at start, before any thread or web process exists, and the web processes
// inherit it. Files the user means to share (a case folder's files, a file
// saved where the user chose) are given the mode the user's own umask would
// have given them. Folders made by older versions are tightened at start.
// Tests: tests/unit/framework/private_files_test.cpp.

#include <sys/types.h>

#include <filesystem>

namespace qj {

// Makes the umask private (adds 077) and remembers the one the program was
// started with. Called once, first thing in the process.
void make_new_files_private();

// The umask the program was started with, for the programs it starts.
mode_t user_umask();

// The mode a new file (0666) or folder (0777) gets under the user's own umask.
mode_t user_file_mode();
mode_t user_folder_mode();

// Gives a file or folder that was just made for the user the mode of
// user_file_mode or user_folder_mode; `name` is beneath `folder`, not followed
// when it is a link. Failures are left alone: the file stays private.
void give_user_mode(int descriptor);
void give_user_folder_mode(int folder, char const* name);

// Takes the group's and others' rights off `folder` and everything beneath
// it; links are not followed. Nothing happens when it does not exist.
void make_tree_private(std::filesystem::path const& folder);

}
