// The whole shell, linked with the layers below it and nothing above: the link fails as soon as
// one of the shell's files needs a room's code.
int main() { return 0; }
