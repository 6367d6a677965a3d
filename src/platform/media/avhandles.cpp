#include "platform/media/avhandles.h"

namespace platform::av {

namespace {

// A playlist or a concat script saved under a movie's name must not make the decoder open other
// files or the network. A still picture under a movie's name (a PNG, JPEG or GIF renamed .mov) is
// read by a picture format, which is none of these containers; a movie container holding a
// single frame is a movie.
constexpr const char *kProtocols = "file";
constexpr const char *kContainers =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpeg,mpegts,flv,asf,mp3,wav,aac,ogg";

} // namespace

FormatHandle openMovieFile(const std::filesystem::path &path) {
  if (path.empty())
    return nullptr;
  AVDictionary *options = nullptr;
  av_dict_set(&options, "protocol_whitelist", kProtocols, 0);
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  // "file:" keeps a colon in the file's name from being read as a protocol.
  const std::string url = "file:" + path.native();
  AVFormatContext *opened = nullptr;
  const int status = avformat_open_input(&opened, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (status < 0)
    return nullptr;
  FormatHandle format(opened);
  if (avformat_find_stream_info(format.get(), nullptr) < 0)
    return nullptr;
  return format;
}

} // namespace platform::av
