#include "common/stop.hpp"

int main() { return 0; }
