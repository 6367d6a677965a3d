// wiredgen: writes the three sprite-track templates of the folder "Wired" into the given folder.
#include "wiredgen/spritetemplate.h"

#include <filesystem>
#include <iostream>

// Makes the output folder and any missing parents, then builds one sprite template for each embed
// mode and saves it as the mode's template name plus ".mov". A wrong argument count returns 2. A
// folder that cannot be made, or the first save that fails, returns 1, and the remaining templates
// are then left unwritten.
int main(int argc, char **argv) {
  namespace wg = kelvory::wiredgen;
  if (argc != 2) {
    std::cerr << "usage: wiredgen <output folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::cerr << "wiredgen: cannot create " << folder << ": " << error.message() << "\n";
    return 1;
  }
  for (auto mode :
       {wg::EmbedMode::InternalList, wg::EmbedMode::ExternalList, wg::EmbedMode::ChainedMovies}) {
    kelvory::quicktime::AtomMovie movie = wg::makeSpriteTemplate(mode);
    const std::filesystem::path file = folder / (wg::templateName(mode) + ".mov");
    if (auto saved = movie.save(file); !saved) {
      std::cerr << "wiredgen: " << saved.error().message << "\n";
      return 1;
    }
  }
  return 0;
}
