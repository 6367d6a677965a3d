/*
 * Routes libjpeg's reports through a JpegErrors: errors longjmp to its `failed` buffer instead of
 * exiting, and warnings only mark data that ran out.
 */
#include "platform/picturedata/jpegerrors.h"

extern "C" {
#include <jerror.h>
}

namespace platform {

namespace {

[[noreturn]] void jpegFailed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->failed, 1);
}

void jpegMessage(j_common_ptr info, int level) {
  // libjpeg passes a negative level for warnings.
  if (level >= 0)
    return; // trace output, not a warning
  const int code = info->err->msg_code;
  if (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF)
    reinterpret_cast<JpegErrors *>(info->err)->endsEarly = true;
}

} // namespace

jpeg_error_mgr *jpegErrorManager(JpegErrors &errors) {
  jpeg_error_mgr *manager = jpeg_std_error(&errors.manager);
  manager->error_exit = jpegFailed;
  manager->emit_message = jpegMessage;
  // Cleared here so that each new read starts without an earlier read's mark.
  errors.endsEarly = false;
  return manager;
}

} // namespace platform
