// Registers the engine's datasets (TTable, TQuery) with the form-file class registry, so that
// a data module's form file can create them with their stored settings.
#pragma once

void RegisterEngineClasses();
