// Start-up of the browser: the database from the command line (or the sample database), the
// window, the message loop.
#pragma once

#include <string>
#include <vector>

// The database opened when none is given: dbdemos.sqlite beside the program, or where the
// build or the installation keeps the demonstration's copy.
std::string DefaultBrowseDatabase();
// Runs the browser over argv's [DATABASE] [TABLE]; returns the program's exit code.
int RunBrowser(int argc, char** argv);
