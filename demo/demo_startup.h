// Start-up of the demonstration program, kept apart from main so that tests can run it.
#pragma once

// Initialises the application, creates the launcher and the data module and runs the message
// loop; returns 0 when the launcher closes. When start-up fails (the database cannot be
// opened, a form file is missing), says why in a message box and returns 1 without showing
// the launcher.
int RunDemo();
