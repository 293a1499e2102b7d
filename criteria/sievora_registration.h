// Registration of the criteria tool with the form-file reader, so that a form file can hold a
// TSievora. The demonstration program calls RegisterCriteriaClasses once at start-up, before
// it loads any form.
#pragma once

// Registers TSievora with its stored properties; calling it again changes nothing.
void RegisterCriteriaClasses();
