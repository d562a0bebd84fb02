#pragma once
// The local date and time as text, for the date line of the polygon statistics.

// Writes "MM/DD/YY HH:MM:SS" (17 characters) into buffer, cut to fit bufferLen with its
// terminator; asserts that bufferLen is above 20. Also prints the date and time lines to the
// standard output.
void GetDateTimeString(char* buffer, int bufferLen);
