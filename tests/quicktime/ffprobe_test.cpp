// FFmpeg, a reader that shares no code with ours, agrees on what we write.
#include "quicktime/tempfolder.h"

#include "quicktime/atommovie.h"
#include "quicktime/editablemovie.h"
#include "quicktime/vantelmovie.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

namespace kelvory::quicktime {
namespace {

using namespace testing;

// The path is wrapped in single quotes for the shell, and each quote inside becomes '\'' (close,
// escaped quote, reopen). For example, a'b becomes 'a'\''b'.
std::string quoted(const std::filesystem::path &path) {
  std::string q = "'";
  for (char c : path.string())
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the command through the shell and returns all it wrote to standard output, read in
// 4096-byte blocks. A failed popen returns nothing. A nonzero exit status fails the test without
// stopping it.
Bytes run(const std::string &command) {
  Bytes out;
  std::FILE *pipe = popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

// ffprobe's "stream|key=value|..." lines, one map per stream.
std::vector<std::map<std::string, std::string>> probe(const std::filesystem::path &file) {
  // Compact output gives one line per stream, such as stream|index=0|codec_type=video|..., holding
  // only the entries listed here.
  const Bytes raw =
      run(std::string(KELVORY_FFPROBE) +
          " -v error -show_entries "
          "stream=index,codec_type,codec_name,codec_tag_string,width,height,nb_frames,duration "
          "-of compact " +
          quoted(file));
  std::vector<std::map<std::string, std::string>> streams;
  std::istringstream lines(std::string(raw.begin(), raw.end()));
  for (std::string line; std::getline(lines, line);) {
    std::map<std::string, std::string> fields;
    std::istringstream parts(line);
    // Each line is split at '|' and each part at its first '='. The leading "stream" part has no
    // '=' and is dropped.
    for (std::string part; std::getline(parts, part, '|');)
      if (auto eq = part.find('='); eq != std::string::npos)
        fields[part.substr(0, eq)] = part.substr(eq + 1);
    streams.push_back(fields);
  }
  return streams;
}

// ffmpeg copies one stream's packets unchanged to standard output with no container around them,
// so the result can be compared with the bytes that went in.
Bytes streamBytes(const std::filesystem::path &file, int stream) {
  return run(std::string(KELVORY_FFMPEG) + " -v error -i " + quoted(file) +
             " -map 0:" + std::to_string(stream) + " -c copy -f data pipe:1");
}

// Builds a movie from the still image by appending the still movie's whole duration, and saves it
// when closed.
std::filesystem::path makePoster(const TempFolder &folder) {
  const auto file = folder / "clip_KVR.mov";
  auto still = EditableMovie::openStillImage(stillImage());
  auto poster = EditableMovie::create(file);
  EXPECT_TRUE(still && poster);
  poster->setSaveOnClose(true);
  EXPECT_TRUE(poster->appendMovieSegment(*still, 0, still->duration(), true));
  EXPECT_TRUE(poster->close());
  return file;
}

TEST(QuickTimeFfprobe, OneFrameMovieIsOneJpegFrame) {
  TempFolder folder;
  const auto file = makePoster(folder);
  const auto streams = probe(file);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].at("codec_type"), "video");
  EXPECT_EQ(streams[0].at("codec_name"), "mjpeg");
  EXPECT_EQ(streams[0].at("codec_tag_string"), "jpeg");
  EXPECT_EQ(streams[0].at("width"), "64");
  EXPECT_EQ(streams[0].at("height"), "48");
  EXPECT_EQ(streams[0].at("nb_frames"), "1");
  EXPECT_EQ(streams[0].at("duration"), "1.000000");
  // The stream's bytes equal the JPEG file, so the frame was stored as given.
  EXPECT_EQ(streamBytes(file, 0), readFile<Bytes>(stillImage()));
}

class QuickTimeFfprobeTemplate : public ::testing::TestWithParam<const char *> {};

TEST_P(QuickTimeFfprobeTemplate, IsOneStreamOfTheSpriteTracksDuration) {
  const auto file = wiredTemplate(GetParam());
  auto movie = AtomMovie::open(file);
  ASSERT_TRUE(movie) << movie.error().message;
  const auto streams = probe(file);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].at("codec_tag_string"), "sprt");
  EXPECT_EQ(streams[0].at("nb_frames"), "1");
  // The expected length is the track header's duration, which is in movie time-scale units,
  // converted to seconds.
  const double seconds = double(movie->trackHeader(0).duration) / movie->timeScale();
  EXPECT_DOUBLE_EQ(std::stod(streams[0].at("duration")), seconds);
}

INSTANTIATE_TEST_SUITE_P(Wired, QuickTimeFfprobeTemplate,
                         ::testing::Values("url_int", "url_ext", "url_start"));

TEST(QuickTimeFfprobe, PosterWithInsertedSpriteTrack) {
  TempFolder folder;
  const auto file = makePoster(folder);
  {
    VantelMovie poster(file, false);
    VantelMovie sprite(wiredTemplate("url_ext"), false);
    poster.setQtDuration(sprite.qtDuration());
    poster.qtInsertTrack(sprite.qtTrack(0), std::nullopt, true);
    // qtInsertTrack added the sprite track at the end, so the last index is that track.
    poster.qtTrack(poster.qtTracksCount() - 1).setQtTrackLayer(-100);
    poster.qtFlush();
    ASSERT_FALSE(poster.lastError().has_value()) << poster.lastError()->message;
  }
  const auto streams = probe(file);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].at("codec_name"), "mjpeg");
  EXPECT_EQ(streams[1].at("codec_tag_string"), "sprt");
  EXPECT_EQ(streamBytes(file, 0), readFile<Bytes>(stillImage()));
  auto original = AtomMovie::open(wiredTemplate("url_ext"));
  ASSERT_TRUE(original);
  // The second stream must equal the first sample of the template's track 0.
  EXPECT_EQ(streamBytes(file, 1), original->trackSamples(0)->at(0));
}

} // namespace
} // namespace kelvory::quicktime
