// qtdump: prints the atom tree of QuickTime movies, for tests and for anyone looking into a poster.
#include "quicktime/atomdump.h"

#include <iostream>

int main(int argc, char **argv) {
  namespace qt = kelvory::quicktime;
  if (argc < 2) {
    std::cerr << "usage: qtdump <movie.mov>...\n";
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (argc > 2)
      std::cout << argv[i] << ":\n";
    auto source = qt::ByteSource::openFile(argv[i]);
    if (!source) {
      std::cerr << "qtdump: " << source.error().message << "\n";
      status = 1;
      continue;
    }
    auto atoms = qt::readTopLevelAtoms(**source);
    if (!atoms) {
      std::cerr << "qtdump: " << argv[i] << ": " << atoms.error().message << "\n";
      status = 1;
      continue;
    }
    qt::dumpAtoms(*atoms, std::cout);
  }
  return status;
}
