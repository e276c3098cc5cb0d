// The local console published for the sysop's spy (lumadex --spy N): while
// it is, the machine's display and keyboard are the spy hub's, which draw
// and read where they did before and serve the node's spy socket besides.
#pragma once
#include <string>

namespace plat {

// Publishes the local console on the socket of node and of the current
// folder (the node folder) in the spy folder. False,
// with the reason, when the folder is not one only this user can reach or
// the socket cannot be made: then nothing is published.
// Spies joining, leaving or refused are told to sink.
bool PublishLocalConsole(int node, std::string& where, std::string& error,
                         void (*sink)(const std::string& event) = nullptr);

// Sends the last screen to the spies, closes the socket and puts the
// display and keyboard back. Nothing when nothing is published.
void EndLocalConsolePublishing();

}  // namespace plat
