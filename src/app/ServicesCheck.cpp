// Built from every object of fidelos_services and nothing else, so it links only while no service calls
// into a window. It has nothing to do when run.

int main() { return 0; }
