#pragma once

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared before it

extern "C" {
#include <jpeglib.h>
}

namespace platform {

// How libjpeg reports to us, for reading and writing alike. An error jumps back to `failed`,
// which the caller sets with setjmp in the function that calls libjpeg, keeping anything with a
// destructor out of that function (the jump would skip it). Warnings are not printed; the ones
// that say the coded data ran out are noted in `endsEarly`, since libjpeg goes on after them,
// feeding zeroes that show as grey.
struct JpegErrors {
  jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf failed;
  bool endsEarly = false;
};

// Sets up `errors` and gives what goes into the `err` field of libjpeg's structure.
jpeg_error_mgr *jpegErrorManager(JpegErrors &errors);

} // namespace platform
