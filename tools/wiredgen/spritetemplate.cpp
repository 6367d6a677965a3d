#include "wiredgen/spritetemplate.h"

#include "quicktime/qtatomcontainer.h"

#include <string_view>

namespace kelvory::wiredgen {
namespace {

using quicktime::Bytes;
using quicktime::fourcc;
using quicktime::QtAtom;

constexpr int kTrackWidth = 320;
constexpr int kTrackHeight = 240;
// The sprite's picture is tiny and scaled up by the sprite matrix: the track is an invisible hot
// spot, so only its extent matters, and a small image keeps the template (and every poster) small.
constexpr int kImageWidth = 8;
constexpr int kImageHeight = 6;
constexpr std::uint32_t kTimeScale = 600;
constexpr std::uint32_t kDuration =
    600; // one second, as long as the still-image movie of the poster

// Sprite and sprite-track property atom types, and the wired action and operand codes used here.
constexpr quicktime::FourCC kSpriteMatrix = 1;
constexpr quicktime::FourCC kSpriteVisible = 4;
constexpr quicktime::FourCC kSpriteLayer = 5;
constexpr quicktime::FourCC kSpriteImageIndex = 100;
constexpr quicktime::FourCC kTrackBackgroundColor = 101;
constexpr quicktime::FourCC kTrackSampleFormat = 103;
constexpr quicktime::FourCC kTrackHasActions = 105;
constexpr quicktime::FourCC kTrackVisible = 106;
constexpr std::uint32_t kKeyFrameAndAllOverrides = 4;
constexpr std::int32_t kActionMovieSetRate = 1025;
constexpr std::int32_t kActionGoToURL = 6146;
constexpr std::int32_t kActionListSetFromURL = 13317;
constexpr quicktime::FourCC kOperandListGetElementValue = 7170;
constexpr quicktime::FourCC kOperandStringConcat = 10243;

Bytes u16(std::uint16_t v) {
  Bytes b;
  quicktime::appendU16(b, v);
  return b;
}

Bytes u32(std::uint32_t v) {
  Bytes b;
  quicktime::appendU32(b, v);
  return b;
}

// String parameters of wired actions are C strings, the terminating NUL included.
Bytes cString(std::string_view text) {
  Bytes b(text.begin(), text.end());
  b.push_back(0);
  return b;
}

QtAtom movieTarget() {
  return QtAtom::parent(fourcc("targ"), 1, {QtAtom::leaf(fourcc("moov"), 1, {})});
}

QtAtom action(std::uint32_t id, std::int32_t which, std::vector<QtAtom> parameters,
              bool targetsMovie) {
  std::vector<QtAtom> children{QtAtom::leaf(fourcc("whic"), 1, u32(std::uint32_t(which)))};
  for (QtAtom &p : parameters)
    children.push_back(std::move(p));
  if (targetsMovie)
    children.push_back(movieTarget());
  return QtAtom::parent(fourcc("actn"), id, std::move(children));
}

// A piece of a string expression: literal text or an operand atom.
struct Piece {
  std::string text;
  std::optional<QtAtom> operand;
};

QtAtom parameterOf(std::uint32_t id, const Piece &piece) {
  if (!piece.operand)
    return QtAtom::leaf(fourcc("parm"), id, cString(piece.text));
  return QtAtom::parent(
      fourcc("parm"), id,
      {QtAtom::parent(fourcc("expr"), 1, {QtAtom::parent(fourcc("oprn"), 1, {*piece.operand})})});
}

// The value of an element of the movie's QT list.
Piece listValue(std::string_view path) {
  return {{},
          QtAtom::parent(kOperandListGetElementValue, 1,
                         {QtAtom::leaf(fourcc("parm"), 1, cString(path)), movieTarget()})};
}

// Joins the pieces left to right with the two-operand string concatenation.
Piece concatenate(std::vector<Piece> pieces) {
  Piece joined = pieces.front();
  for (std::size_t i = 1; i < pieces.size(); ++i)
    joined = {{},
              QtAtom::parent(kOperandStringConcat, 1,
                             {parameterOf(1, joined), parameterOf(2, pieces[i])})};
  return joined;
}

// "<movie>T<myself>E<controller=... autoplay=true>": the plug-in's own syntax for loading a movie
// into itself, with the movie's controller setting taken from the same list.
QtAtom goToListedMovie(std::uint32_t id) {
  const Piece url = concatenate({{"<", {}},
                                 listValue("movielist.targetmovie"),
                                 {">T<myself>E<controller=", {}},
                                 listValue("movielist.controller"),
                                 {" autoplay=true>", {}}});
  return action(id, kActionGoToURL, {parameterOf(1, url)}, false);
}

std::vector<QtAtom> eventHandlers(EmbedMode mode) {
  const auto handler = [](const char(&event)[5], std::vector<QtAtom> actions) {
    return QtAtom::parent(fourcc("evnt"), fourcc(event), std::move(actions));
  };
  switch (mode) {
  case EmbedMode::InternalList: return {handler("clik", {goToListedMovie(1)})};
  case EmbedMode::ExternalList:
    // The list arrives asynchronously; going on is the job of the list-received event.
    return {handler("clik", {action(1, kActionListSetFromURL,
                                    {QtAtom::leaf(fourcc("parm"), 1, cString("Quelm.xml")),
                                     QtAtom::leaf(fourcc("parm"), 2, cString(""))},
                                    true)}),
            handler("list", {goToListedMovie(1)})};
  case EmbedMode::ChainedMovies:
    return {handler("clik", {action(1, kActionMovieSetRate,
                                    {QtAtom::leaf(fourcc("parm"), 1, u32(0x00010000))}, true)})};
  }
  return {};
}

Bytes keyFrame(EmbedMode mode) {
  Bytes image = quicktime::makeImageDescription(fourcc("raw "), kImageWidth, kImageHeight, 32,
                                                kImageWidth * kImageHeight * 4, "", 0);
  // Inside a sprite image the description carries version 1, revision 1 and no data reference.
  quicktime::writeU16(image.data() + 16, 1);
  quicktime::writeU16(image.data() + 18, 1);
  image.resize(image.size() + kImageWidth * kImageHeight * 4, 0); // ARGB, fully transparent

  quicktime::Matrix scale;
  scale.values[0] = (kTrackWidth / kImageWidth) << 16;
  scale.values[4] = (kTrackHeight / kImageHeight) << 16;
  Bytes matrix(36);
  scale.write(matrix.data());

  std::vector<QtAtom> sprite{
      QtAtom::leaf(kSpriteMatrix, 1, matrix),
      QtAtom::leaf(kSpriteVisible, 1, u16(1)),
      QtAtom::leaf(kSpriteLayer, 1, u16(0)),
      QtAtom::leaf(kSpriteImageIndex, 1, u16(1)),
  };
  for (QtAtom &h : eventHandlers(mode))
    sprite.push_back(std::move(h));

  return quicktime::makeAtomContainer({
      QtAtom::parent(fourcc("dflt"), 1,
                     {QtAtom::parent(fourcc("imct"), 1,
                                     {QtAtom::parent(fourcc("imag"), 1,
                                                     {QtAtom::leaf(fourcc("imda"), 1, image)})})}),
      QtAtom::parent(fourcc("sprt"), 1, std::move(sprite)),
  });
}

Bytes trackProperties() {
  return quicktime::makeAtomContainer({
      QtAtom::leaf(kTrackBackgroundColor, 1, Bytes(6, 0xFF)),
      QtAtom::leaf(kTrackSampleFormat, 1, u32(kKeyFrameAndAllOverrides)),
      QtAtom::leaf(kTrackHasActions, 1, Bytes{1}),
      // An invisible sprite track still takes the clicks: a hot spot over the poster's picture.
      QtAtom::leaf(kTrackVisible, 1, Bytes{0}),
  });
}

Bytes spriteDescription() {
  Bytes b;
  quicktime::appendU32(b, 28);
  quicktime::appendU32(b, fourcc("sprt"));
  quicktime::appendZeros(b, 6);
  quicktime::appendU16(b, 1);
  quicktime::appendZeros(b, 12); // version, decompressor type, sample flags
  return b;
}

} // namespace

std::string templateName(EmbedMode mode) {
  switch (mode) {
  case EmbedMode::InternalList: return "url_int";
  case EmbedMode::ExternalList: return "url_ext";
  case EmbedMode::ChainedMovies: return "url_start";
  }
  return {};
}

quicktime::AtomMovie makeSpriteTemplate(EmbedMode mode) {
  quicktime::AtomMovie movie = quicktime::AtomMovie::create(kTimeScale);
  quicktime::NewTrack track;
  track.handler = fourcc("sprt");
  track.handlerName = "Sprite Media Handler";
  track.mediaTimeScale = kTimeScale;
  track.width = kTrackWidth;
  track.height = kTrackHeight;
  track.sampleDescription = spriteDescription();
  track.samples.push_back({keyFrame(mode), kDuration, true});
  track.mediaProperties = trackProperties();
  // The export recognises a poster that already has this sprite track by this name.
  track.name = templateName(mode);
  movie.addTrack(track);
  return movie;
}

} // namespace kelvory::wiredgen
