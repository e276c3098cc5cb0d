// What the caller's telnet client told of itself (its terminal type and
// window size), and the caller's screen height from it.
//
// Just above the line (kit/fossil), below the caller's stream: the stream's
// VT form needs the caller's rows on every byte it sends, and the terminal
// choice (kit/terminal_choice), which resets the stream, reads the same
// client.
#pragma once

namespace plat {
struct TelnetClientInfo;
}

// The client of the open line, or nullptr (no line, or no telnet client).
const plat::TelnetClientInfo* DoorCallerClient();

// The caller's screen height: what the client's window size says, else 25.
int DoorCallerRows();
