#pragma once
// The plain console line that PrintText holds until its line ends.
namespace kv {

// Writes out a line still waiting for its end (at the end of the program, or when a
// screen mode is set).
void FlushPlainOutput();
// Forgets it (a test installing fresh services).
void DiscardPlainOutput();

}  // namespace kv
