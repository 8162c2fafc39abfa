#pragma once
// Start-state resets of each console module's process-wide values, used by
// ResetConsole().
namespace console {
void ResetConsoleState();   // all of the below
void ResetPrintModule();    // AnsiState as at program start
void ResetKeysModule();     // MenuSelection 1, no pending scan code
void ResetFieldsModule();   // InsertMode true
void ResetWindowsModule();  // empty window stack
}  // namespace console
