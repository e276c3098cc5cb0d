#include "platform/exit_chain.h"

int main() { return 0; }
