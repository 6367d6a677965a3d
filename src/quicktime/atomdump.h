#pragma once

#include "quicktime/atom.h"

#include <ostream>
#include <vector>

namespace kelvory::quicktime {

// Writes the atom tree as indented text: one line per atom with its size, and the fields of the
// atoms the library knows. Sprite property atoms ('code') are shown as QT atom trees.
void dumpAtoms(const std::vector<Atom> &atoms, std::ostream &out);

} // namespace kelvory::quicktime
