// The installer's part of the desktop program: a prefix that does not exist yet is made with
// its Windows directory, a settings file that works as it is, and the sample script and logs.
#pragma once

#include <string>
#include <vector>

/// The folder of the sample script and logs: share/snipex/examples beside the installed
/// program, else the installation folder or the source tree named at build time; empty
/// when there is none.
std::string find_samples();

/// The DOS form, through drive Z:, of the first of `candidates` that is a program in one of
/// the folders of `search_path` (as $PATH has them); empty when none is.
std::string find_program(const std::vector<std::string>& candidates, const std::string& search_path);
/// The editor and the browser that a new settings file names, found on this desktop.
std::string default_editor();
std::string default_browser();

/// The text of the settings file of a new prefix.
std::string default_settings(const std::string& editor, const std::string& browser);

/// Makes `prefix` when nothing is there: drive_c/windows with snipex.ini, C:\SNIPEX with the
/// scripts of `samples`, C:\SNIPEX\LOGS with its logs (dated as they were captured) and the
/// empty output folder C:\SNIPEX\OUT. The prefix appears whole or not at all. A prefix that
/// exists is left as it is, even without its settings file. False, with `error`, when it
/// cannot be made.
bool make_missing_prefix(const std::string& prefix, const std::string& samples, std::string& error);
