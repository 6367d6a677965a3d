// The three templates of the folder "Wired", as the build generated them.
#include "quicktime/tempfolder.h"

#include "quicktime/atomdump.h"
#include "quicktime/atommovie.h"
#include "quicktime/qtatomcontainer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelvory::quicktime {
namespace {

using namespace testing;

// Follows one (type, id) pair per level down from `at`, and returns nullptr at the first child
// that is missing.
const QtAtom *find(const QtAtom &at, std::initializer_list<std::pair<FourCC, std::uint32_t>> path) {
  const QtAtom *node = &at;
  for (auto [type, id] : path) {
    node = node->child(type, id);
    if (!node)
      return nullptr;
  }
  return node;
}

// Returns the leaf's bytes without their final zero. A missing leaf, empty data or a missing
// terminator gives a marker that no expected value equals.
std::string cString(const QtAtom *leaf) {
  if (!leaf || leaf->data.empty() || leaf->data.back() != 0)
    return "<not a C string>";
  return std::string(leaf->data.begin(), leaf->data.end() - 1);
}

std::int32_t actionCode(const QtAtom *action) {
  const QtAtom *which = action ? action->child(fourcc("whic")) : nullptr;
  // Gives the action's four-byte 'whic' child as a code, or -1 if that child is missing or is not
  // exactly four bytes long.
  return which && which->data.size() == 4 ? std::int32_t(readU32(which->data.data())) : -1;
}

// A template as read: the movie, the atom container in its 'code' atom, and the container in its
// single sample, which is the key frame.
struct Template {
  AtomMovie movie;
  QtAtom properties;
  QtAtom keyFrame;
};

// EXPECT is used instead of ASSERT so that the function can still return a value.
Template load(const std::string &name) {
  auto movie = AtomMovie::open(wiredTemplate(name));
  EXPECT_TRUE(movie) << (movie ? "" : movie.error().message);
  const Atom *code = movie->atoms()[1].descendant(
      {fourcc("trak"), fourcc("mdia"), fourcc("minf"), fourcc("code")});
  EXPECT_NE(code, nullptr);
  auto properties = parseAtomContainer(code->payload);
  auto samples = movie->trackSamples(0);
  EXPECT_TRUE(properties && samples && samples->size() == 1);
  auto keyFrame = parseAtomContainer(samples->at(0));
  EXPECT_TRUE(keyFrame);
  return {std::move(*movie), std::move(*properties), std::move(*keyFrame)};
}

class QuickTimeSpriteTemplate : public ::testing::TestWithParam<const char *> {};

TEST_P(QuickTimeSpriteTemplate, IsOneWiredSpriteTrackCoveringTheTrack) {
  const Template t = load(GetParam());
  const AtomMovie &movie = t.movie;
  ASSERT_EQ(movie.trackCount(), 1);
  EXPECT_EQ(movie.handlerType(0), fourcc("sprt"));
  EXPECT_EQ(movie.trackName(0), GetParam());
  EXPECT_EQ(movie.trackBounds(0), (Rect{0, 0, 320, 240}));
  EXPECT_GT(movie.duration(), 0u);
  // The sprite track lasts as long as the whole movie.
  EXPECT_EQ(movie.trackHeader(0).duration, movie.duration());

  const QtAtom *hasActions = t.properties.child(105);
  ASSERT_NE(hasActions, nullptr);
  // The properties container must have atom 105 holding the single byte 1, which the dump test
  // also looks for.
  EXPECT_EQ(hasActions->data, Bytes{1});

  // One key frame: one image, one sprite showing it, scaled over the whole track.
  const QtAtom *image =
      find(t.keyFrame,
           {{fourcc("dflt"), 1}, {fourcc("imct"), 1}, {fourcc("imag"), 1}, {fourcc("imda"), 1}});
  ASSERT_NE(image, nullptr);
  ASSERT_GE(image->data.size(), 86u);
  const int imageWidth = readU16(image->data.data() + 32);
  const int imageHeight = readU16(image->data.data() + 34);
  // The image description's field at byte 44 counts the picture bytes that follow its 86 bytes.
  EXPECT_EQ(image->data.size(), 86u + readU32(image->data.data() + 44));
  const auto sprites = std::count_if(t.keyFrame.children.begin(), t.keyFrame.children.end(),
                                     [](const QtAtom &a) { return a.type == fourcc("sprt"); });
  EXPECT_EQ(sprites, 1);
  const QtAtom *sprite = t.keyFrame.child(fourcc("sprt"));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->child(100)->data, (Bytes{0, 1}));
  const Matrix m = Matrix::read(sprite->child(1)->data.data());
  double right = 0, bottom = 0;
  // The matrix maps the image's far corner onto 320,240, so the sprite fills the track whatever
  // size the image has.
  m.map(imageWidth, imageHeight, right, bottom);
  EXPECT_EQ(right, 320);
  EXPECT_EQ(bottom, 240);
  // The sprite must respond to a click with at least one action.
  EXPECT_NE(find(*sprite, {{fourcc("evnt"), fourcc("clik")}, {fourcc("actn"), 1}}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Wired, QuickTimeSpriteTemplate,
                         ::testing::Values("url_int", "url_ext", "url_start"));

// The URL the click builds: "<" + targetmovie + ">T<myself>E<controller=" + controller + "
// autoplay=true>".
std::string describe(const QtAtom &parameter) {
  // A parameter with no children is a string constant and is shown quoted. Otherwise it must be an
  // expression with a single operand: type 10243 is shown as its two parameters joined by "+",
  // type 7170 as list(...) around its parameter's string, and anything else as "?". Nested joins
  // produce the long string checked below.
  if (parameter.children.empty())
    return "\"" + cString(&parameter) + "\"";
  const QtAtom *operand = find(parameter, {{fourcc("expr"), 1}, {fourcc("oprn"), 1}});
  if (!operand || operand->children.size() != 1)
    return "?";
  const QtAtom &op = operand->children[0];
  if (op.type == 10243)
    return describe(*op.child(fourcc("parm"), 1)) + "+" + describe(*op.child(fourcc("parm"), 2));
  if (op.type == 7170)
    return "list(" + cString(op.child(fourcc("parm"), 1)) + ")";
  return "?";
}

TEST(QuickTimeSpriteTemplate, InternalListGoesToTheListedMovie) {
  const Template t = load("url_int");
  const QtAtom *action = find(
      t.keyFrame, {{fourcc("sprt"), 1}, {fourcc("evnt"), fourcc("clik")}, {fourcc("actn"), 1}});
  EXPECT_EQ(actionCode(action), 6146);
  EXPECT_EQ(describe(*action->child(fourcc("parm"), 1)),
            "\"<\"+list(movielist.targetmovie)+\">T<myself>E<controller=\"+list(movielist."
            "controller)+\" autoplay=true>\"");
}

TEST(QuickTimeSpriteTemplate, ExternalListLoadsQuelmThenGoes) {
  const Template t = load("url_ext");
  const QtAtom *load = find(
      t.keyFrame, {{fourcc("sprt"), 1}, {fourcc("evnt"), fourcc("clik")}, {fourcc("actn"), 1}});
  EXPECT_EQ(actionCode(load), 13317);
  // The first click action names Quelm.xml; a second action on the 'list' event then builds the
  // URL from the list.
  EXPECT_EQ(cString(load->child(fourcc("parm"), 1)), "Quelm.xml");
  const QtAtom *go = find(
      t.keyFrame, {{fourcc("sprt"), 1}, {fourcc("evnt"), fourcc("list")}, {fourcc("actn"), 1}});
  EXPECT_EQ(actionCode(go), 6146);
  EXPECT_NE(describe(*go->child(fourcc("parm"), 1)).find("list(movielist.targetmovie)"),
            std::string::npos);
}

TEST(QuickTimeSpriteTemplate, ChainedMoviesPlayThePosterToItsEnd) {
  const Template t = load("url_start");
  const QtAtom *action = find(
      t.keyFrame, {{fourcc("sprt"), 1}, {fourcc("evnt"), fourcc("clik")}, {fourcc("actn"), 1}});
  EXPECT_EQ(actionCode(action), 1025);
  EXPECT_EQ(action->child(fourcc("parm"), 1)->data, (Bytes{0, 1, 0, 0}));
  // The action must carry a target that is a movie.
  EXPECT_NE(find(*action, {{fourcc("targ"), 1}, {fourcc("moov"), 1}}), nullptr);
}

TEST(QuickTimeSpriteTemplate, DumpShowsTheWiredTrack) {
  const Template t = load("url_start");
  std::ostringstream text;
  dumpAtoms(t.movie.atoms(), text);
  const std::string dump = text.str();
  // The substrings match dumpAtoms' output exactly, so a change in its format or in the template's
  // layout fails here.
  EXPECT_NE(dump.find("hdlr (53) @312 'mhlr' 'sprt'"), std::string::npos) << dump;
  EXPECT_NE(dump.find("name (17) @"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"url_start\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("'105' id 1 data 1: 01"), std::string::npos) << dump;
}

} // namespace
} // namespace kelvory::quicktime
