#include "platform/media/movieplayer.h"

#include "platform/media/controllerbar.h"
#include "platform/media/moviedecoder.h"
#include "platform/media/picturefeed.h"
#include "platform/media/soundplayer.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>

namespace platform {

// Where the frames are painted, at the size they were converted to.
class MoviePicture final : public QWidget {
public:
  MoviePicture(QWidget *parent, std::function<void()> painted)
      : QWidget(parent), painted_(std::move(painted)) {
    setObjectName(QStringLiteral("moviePicture"));
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  const QImage &picture() const { return picture_; }

  // Shows `picture` and gives back the one it replaces.
  QImage show(QImage picture) {
    std::swap(picture_, picture);
    fresh_ = true;
    update();
    return picture;
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    if (picture_.isNull()) {
      painter.fillRect(rect(), Qt::black);
      return;
    }
    if (picture_.size() == size())
      painter.drawImage(0, 0, picture_);
    else
      painter.drawImage(rect(), picture_);
    if (std::exchange(fresh_, false))
      painted_();
  }

private:
  const std::function<void()> painted_;
  QImage picture_;
  bool fresh_ = false;
};

namespace {

// A click in the scrub bar's groove takes the handle to the click, as in the players users know,
// rather than a page towards it; the press then drags the handle from there.
class ScrubBar final : public QSlider {
public:
  explicit ScrubBar(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

protected:
  void mousePressEvent(QMouseEvent *event) override {
    if (event->button() == Qt::LeftButton && maximum() > minimum()) {
      QStyleOptionSlider option;
      initStyleOption(&option);
      const QRect handle =
          style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
      const QPoint at = event->position().toPoint();
      if (!handle.contains(at)) {
        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        setValue(QStyle::sliderValueFromPosition(
            minimum(), maximum(), at.x() - groove.x() - handle.width() / 2,
            groove.width() - handle.width(), option.upsideDown));
      }
    }
    QSlider::mousePressEvent(event);
  }
};

// Frames' planes and pictures are far larger; the allocator's own small blocks far smaller.
constexpr int kOwnMappingBytes = 256 * 1024;

int milliseconds(double seconds) {
  return static_cast<int>(
      std::clamp(std::llround(seconds * 1000), 0LL, static_cast<long long>(INT_MAX)));
}

} // namespace

MoviePlayer::MoviePlayer(QWidget *parent) : QWidget(parent) {
  // A movie's pictures and the decoder's buffers are large and come and go with the player: each
  // is mapped on its own and handed back whole when freed. Left to itself the allocator would
  // raise this threshold after the first such free and keep later pictures in its heaps, which
  // it does not give back.
  static const bool mapped = mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes) != 0;
  Q_UNUSED(mapped);
  picture_ = new MoviePicture(this, [this] { Q_EMIT frameShown(); });
  buildController();
  buildKeys();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(picture_, 1);
  layout->addWidget(controller_);

  nextFrame_.setSingleShot(true);
  nextFrame_.setTimerType(Qt::PreciseTimer);
  connect(&nextFrame_, &QTimer::timeout, this, &MoviePlayer::tick);
}

MoviePlayer::~MoviePlayer() {
  feed_.reset();
  sound_.reset();
  pictures_.reset();
  // A movie's pictures are large; what they held goes back to the system rather than staying
  // with the process for pictures that will not come.
  malloc_trim(0);
}

void MoviePlayer::buildController() {
  controller_ = new QWidget(this);
  controller_->setObjectName(QStringLiteral("movieController"));
  controller_->setFixedHeight(kControllerBarHeight);
  auto *bar = new QHBoxLayout(controller_);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);

  const auto makeButton = [this, bar](const char *name, QStyle::StandardPixmap icon,
                                      const QString &tip) {
    auto *button = new QToolButton(controller_);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kControllerBarHeight + 4, kControllerBarHeight);
    button->setIconSize(QSize(kControllerBarHeight - 4, kControllerBarHeight - 4));
    bar->addWidget(button);
    return button;
  };

  speakerButton_ = makeButton("speakerButton", QStyle::SP_MediaVolume, tr("Sound"));
  speakerButton_->setCheckable(true);
  speakerButton_->hide();
  connect(speakerButton_, &QToolButton::toggled, this, [this](bool muted) {
    if (sound_)
      sound_->setMuted(muted);
    speakerButton_->setIcon(
        style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
  });
  playButton_ = makeButton("playButton", QStyle::SP_MediaPlay, tr("Play"));
  connect(playButton_, &QToolButton::clicked, this, &MoviePlayer::togglePlay);

  scrubBar_ = new ScrubBar(controller_);
  scrubBar_->setObjectName(QStringLiteral("scrubBar"));
  scrubBar_->setFocusPolicy(Qt::NoFocus);
  scrubBar_->setRange(0, 0);
  bar->addWidget(scrubBar_, 1);
  // Code moves the bar with its signals blocked, so a change here is the user's: a drag or a
  // click on the groove.
  connect(scrubBar_, &QSlider::valueChanged, this, [this](int value) {
    pause();
    setPosition(value / 1000.0);
  });

  stepBackButton_ =
      makeButton("stepBackButton", QStyle::SP_MediaSeekBackward, tr("Previous frame"));
  connect(stepBackButton_, &QToolButton::clicked, this, &MoviePlayer::stepBackward);
  stepForwardButton_ =
      makeButton("stepForwardButton", QStyle::SP_MediaSeekForward, tr("Next frame"));
  connect(stepForwardButton_, &QToolButton::clicked, this, &MoviePlayer::stepForward);
}

void MoviePlayer::buildKeys() {
  // The keys of a movie controller, while the player's window is the active one.
  const auto key = [this](QKeySequence sequence, void (MoviePlayer::*action)()) {
    auto *shortcut = new QShortcut(sequence, this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this, action);
  };
  key(QKeySequence(Qt::Key_Space), &MoviePlayer::togglePlay);
  key(QKeySequence(Qt::Key_Right), &MoviePlayer::stepForward);
  key(QKeySequence(Qt::Key_Left), &MoviePlayer::stepBackward);
}

void MoviePlayer::setMovie(const MovieDecoder *movie) {
  pause();
  ahead_.clear();
  sound_.reset();
  pictures_.reset();
  position_ = 0;
  shownStart_ = std::numeric_limits<double>::quiet_NaN();
  hasMovie_ = movie != nullptr;
  file_ = movie ? movie->file() : std::filesystem::path();
  duration_ = movie ? std::max(movie->duration(), 0.0) : 0.0;
  {
    const QSignalBlocker quiet(scrubBar_);
    scrubBar_->setRange(0, milliseconds(duration_));
  }
  picture_->show(QImage());
  if (!movie) {
    speakerButton_->hide();
    showPosition();
    malloc_trim(0);
    return;
  }
  // The player reads the file on its own, so that the frames it shows do not depend on where
  // the caller's decoder stands.
  if (movie->hasVideo())
    pictures_ = MovieDecoder::open(movie->file());
  sound_ = SoundPlayer::open(movie->file(), clock_);
  speakerButton_->setVisible(sound_ != nullptr);
  if (sound_ && speakerButton_->isChecked())
    sound_->setMuted(true);
  resize(movie->movieWidth(), movie->movieHeight() + kControllerBarHeight);
  setPosition(0);
  showPosition();
}

QSize MoviePlayer::pictureSize() const {
  // The player's size less the controller bar, which the picture takes once the layout has run.
  return QSize(std::max(width(), 1), std::max(height() - kControllerBarHeight, 1));
}

void MoviePlayer::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The frame on the screen again, converted to the new size.
  if (pictures_ && !playing_ && std::isfinite(shownStart_) &&
      picture_->picture().size() != pictureSize()) {
    ahead_.clear();
    double start = 0;
    QImage picture = pictures_->frameOn(shownStart_, start, pictureSize());
    if (!picture.isNull())
      picture_->show(std::move(picture));
  }
}

void MoviePlayer::showFrame(QImage picture, double start) {
  QImage previous = picture_->show(std::move(picture));
  if (feed_)
    feed_->recycle(std::move(previous));
  shownStart_ = start;
  if (std::isfinite(start))
    position_ = std::clamp(start, 0.0, std::max(duration_, start));
  showPosition();
}

void MoviePlayer::setPosition(double seconds) {
  if (!hasMovie_ || !std::isfinite(seconds))
    return;
  pause();
  const double target = std::clamp(seconds, 0.0, duration_);
  if (!pictures_) {
    position_ = target;
    showPosition();
    return;
  }
  ahead_.clear();
  double start = 0;
  QImage picture = pictures_->frameOn(target, start, pictureSize());
  // A frame that cannot be decoded leaves the last one on the screen.
  if (!picture.isNull())
    showFrame(std::move(picture), start);
}

void MoviePlayer::stepForward() {
  if (!hasMovie_ || !pictures_)
    return;
  pause();
  if (takeAhead())
    return;
  double start = 0;
  QImage picture = pictures_->frameAfter(position_, start, pictureSize());
  if (!picture.isNull())
    showFrame(std::move(picture), start);
}

void MoviePlayer::stepBackward() {
  if (!hasMovie_ || !pictures_)
    return;
  pause();
  ahead_.clear();
  double start = 0;
  QImage picture = pictures_->frameBefore(position_, start, pictureSize());
  if (!picture.isNull())
    showFrame(std::move(picture), start);
}

void MoviePlayer::togglePlay() {
  if (playing_)
    pause();
  else
    play();
}

void MoviePlayer::play() {
  if (!hasMovie_ || playing_)
    return;
  if (pictures_) {
    // The decoder plays on from the frame on the screen, so the next frame is the first shown.
    if (!decoderFollowsShown()) {
      ahead_.clear();
      double start = 0;
      pictures_->frameOn(position_, start, pictureSize());
    }
    // From the last frame, playing starts again at the first.
    if (ahead_.empty() && pictures_->atLastFrame())
      setPosition(0);
  } else if (position_ >= duration_) {
    position_ = 0;
  }
  clock_.start(position_);
  if (pictures_)
    feed_ = std::make_unique<PictureFeed>(
        std::move(pictures_), pictureSize(), clock_, [this] { wake(); }, std::move(ahead_));
  if (sound_)
    sound_->start(position_);
  setPlaying(true);
  tick();
}

void MoviePlayer::pause() {
  if (!playing_)
    return;
  nextFrame_.stop();
  if (sound_)
    sound_->stop();
  clock_.stop();
  if (feed_) {
    pictures_ = feed_->stop(&ahead_);
    feed_.reset();
    keepFramesThatFollowOn();
  }
  setPlaying(false);
  showPosition();
}

void MoviePlayer::keepFramesThatFollowOn() {
  // A frame dropped while playing breaks the chain: from there on the frames are decoded again.
  double previous = shownStart_;
  for (auto frame = ahead_.begin(); frame != ahead_.end(); ++frame) {
    if (!(frame->after == previous) || frame->picture.size() != pictureSize()) {
      ahead_.erase(frame, ahead_.end());
      break;
    }
    previous = frame->start;
  }
}

bool MoviePlayer::decoderFollowsShown() const {
  const double last = ahead_.empty() ? shownStart_ : ahead_.back().start;
  return pictures_ && pictures_->currentStart() == last;
}

bool MoviePlayer::takeAhead() {
  if (ahead_.empty() || !decoderFollowsShown()) {
    ahead_.clear();
    return false;
  }
  PictureFeed::Frame frame = std::move(ahead_.front());
  ahead_.pop_front();
  showFrame(std::move(frame.picture), frame.start);
  return true;
}

void MoviePlayer::setPlaying(bool playing) {
  playing_ = playing;
  playButton_->setIcon(
      style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  playButton_->setToolTip(playing ? tr("Pause") : tr("Play"));
}

void MoviePlayer::wake() {
  // From the feed's thread: one wake on its way is enough.
  if (woken_.exchange(true))
    return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        woken_ = false;
        tick();
      },
      Qt::QueuedConnection);
}

void MoviePlayer::tick() {
  if (!playing_)
    return;
  const double now = clock_.now();
  if (!feed_) {
    // Sound alone: the position follows the clock to the end.
    position_ = std::min(now, duration_);
    showPosition();
    if (now >= duration_)
      pause();
    else
      nextFrame_.start(40);
    return;
  }
  double nextStart = 0;
  if (std::optional<PictureFeed::Frame> frame = feed_->due(now, nextStart))
    showFrame(std::move(frame->picture), frame->start);
  // Played to its end: the last frame stays on the screen.
  if (feed_->finished()) {
    pause();
    return;
  }
  if (std::isfinite(nextStart))
    nextFrame_.start(std::max(0, static_cast<int>(std::ceil((nextStart - clock_.now()) * 1000))));
}

void MoviePlayer::showPosition() {
  const QSignalBlocker quiet(scrubBar_);
  scrubBar_->setValue(milliseconds(position_));
  Q_EMIT positionChanged(position_);
}

} // namespace platform
