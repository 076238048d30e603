// Host paths of the command line turned into the DOS paths the engine works with.
#pragma once

#include <string>

/// True for a path written in DOS form, a drive letter and a colon ("C:\LOGS", "d:x.log").
bool is_dos_form(const std::string& path);

/// A path in DOS form as the terminal gave it (UTF-8) in code page 932, the program's own text.
/// Empty with `error` set when a character of it has no code page 932 form.
std::string dos_form_text(const std::string& path, std::string& error);

/// The DOS path of an existing host folder: through the drive that holds it when that path is
/// plain ASCII, leaves room for an 8.3 name within the program's 79 characters and leads back
/// to the folder, else through a free drive letter mapped to the folder for this run, as subst
/// would. Empty with `error` set when no letter is free or the folder does not exist.
std::string dos_folder(const std::string& host_dir, std::string& error);

/// Whether a host path and a DOS path name the same file (or both nothing).
bool names_same_file(const std::string& host_path, const std::string& dos_path);

/// The DOS path of a file given on the command line (host or DOS form): its folder as
/// dos_folder gives it, a backslash and its name. Empty with `error` set when it cannot fit or
/// the name would read as another file in DOS form. A path in DOS form is taken as it is.
std::string dos_file(const std::string& path, std::string& error);

/// The DOS path of a folder given on the command line (host or DOS form).
std::string dos_dir(const std::string& path, std::string& error);
