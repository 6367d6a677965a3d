// The whole composer, linked with the layers below it and without the export run above it: the
// link fails as soon as one of the composer's files needs the run's code.
int main() { return 0; }
