#include "platform/media/movieplayer.h"

#include "platform/media/controllerbar.h"
#include "platform/media/moviedecoder.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QHBoxLayout>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <QVideoWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

MoviePlayer::MoviePlayer(QWidget *parent) : QWidget(parent) {
  player_ = new QMediaPlayer(this);
  video_ = new QVideoWidget(this);
  video_->setObjectName(QStringLiteral("moviePicture"));
  // Qt Multimedia plays only with somewhere to put its frames.
  clock_ = new QVideoSink(this);
  player_->setVideoSink(clock_);
  // Without any audio device Qt Multimedia fails when it is given an output: such a machine
  // plays the movie silently.
  if (!QMediaDevices::audioOutputs().isEmpty()) {
    audio_ = new QAudioOutput(this);
    player_->setAudioOutput(audio_);
  }

  buildController();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(video_, 1);
  layout->addWidget(controller_);

  // The played frames are reported from the decoder's thread. The newest is noted there, so
  // that here the frames queued behind it are passed over when showing one takes longer than
  // playing it.
  connect(
      clock_, &QVideoSink::videoFrameChanged, clock_,
      [this](const QVideoFrame &frame) { playedUs_ = frame.startTime(); }, Qt::DirectConnection);
  connect(clock_, &QVideoSink::videoFrameChanged, this, &MoviePlayer::followPlayer);
  connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 milliseconds) {
    // A movie with pictures moves with its frames (followPlayer); one without, with its sound.
    // Only playing moves the position: a seek's echo would undo a step taken meanwhile.
    if (pictures_ || player_->playbackState() != QMediaPlayer::PlayingState)
      return;
    positionMs_ = std::clamp<qint64>(milliseconds, 0, std::max<qint64>(durationMs_, 0));
    showPosition();
  });
  connect(player_, &QMediaPlayer::playbackStateChanged, this,
          [this](QMediaPlayer::PlaybackState state) {
            const bool playing = state == QMediaPlayer::PlayingState;
            playButton_->setIcon(
                style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
            playButton_->setToolTip(playing ? tr("Pause") : tr("Play"));
          });
  connect(video_->videoSink(), &QVideoSink::videoFrameChanged, this,
          [this] { Q_EMIT frameShown(); });
}

MoviePlayer::~MoviePlayer() {
  // Stop the decoder before the sink it reports to, and what it reports into, go away.
  player_->stop();
  player_->setVideoSink(nullptr);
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

  if (audio_) {
    speakerButton_ = makeButton("speakerButton", QStyle::SP_MediaVolume, tr("Sound"));
    speakerButton_->setCheckable(true);
    connect(speakerButton_, &QToolButton::toggled, this, [this](bool muted) {
      audio_->setMuted(muted);
      speakerButton_->setIcon(
          style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    });
  }
  playButton_ = makeButton("playButton", QStyle::SP_MediaPlay, tr("Play"));
  connect(playButton_, &QToolButton::clicked, this, &MoviePlayer::togglePlay);

  scrubBar_ = new QSlider(Qt::Horizontal, controller_);
  scrubBar_->setObjectName(QStringLiteral("scrubBar"));
  scrubBar_->setFocusPolicy(Qt::NoFocus);
  scrubBar_->setRange(0, 0);
  bar->addWidget(scrubBar_, 1);
  // Code moves the bar with its signals blocked, so a change here is the user's: a drag, a
  // click on the groove or a key.
  connect(scrubBar_, &QSlider::valueChanged, this, [this](int milliseconds) {
    pause();
    setPosition(milliseconds / 1000.0);
  });

  stepBackButton_ =
      makeButton("stepBackButton", QStyle::SP_MediaSeekBackward, tr("Previous frame"));
  connect(stepBackButton_, &QToolButton::clicked, this, &MoviePlayer::stepBackward);
  stepForwardButton_ =
      makeButton("stepForwardButton", QStyle::SP_MediaSeekForward, tr("Next frame"));
  connect(stepForwardButton_, &QToolButton::clicked, this, &MoviePlayer::stepForward);
}

void MoviePlayer::setMovie(const MovieDecoder *movie) {
  player_->stop();
  positionMs_ = 0;
  shownStart_ = std::numeric_limits<double>::quiet_NaN();
  pictures_.reset();
  hasMovie_ = movie != nullptr;
  if (!movie) {
    player_->setSource(QUrl());
    delete sourceFile_;
    sourceFile_ = nullptr;
    durationMs_ = 0;
    display(QImage());
    showPosition();
    return;
  }
  durationMs_ = static_cast<qint64>(std::floor(movie->duration() * 1000));
  frameDuration_ = movie->frameDuration() > 0 ? movie->frameDuration() : 1.0 / 25;
  scrubBar_->setRange(0, static_cast<int>(std::min<qint64>(durationMs_, INT_MAX)));
  if (movie->hasVideo())
    pictures_ = MovieDecoder::open(movie->file());
  setSource(*movie);
  resize(movie->movieWidth(), movie->movieHeight() + kControllerBarHeight);
  display(QImage());
  showFrameAt(0);
  showPosition();
}

void MoviePlayer::setSource(const MovieDecoder &movie) {
  QFile *previous = sourceFile_;
  sourceFile_ = nullptr;
  const QByteArray bytes = QByteArray::fromStdString(movie.file().native());
  const QString name = QFile::decodeName(bytes);
  if (QFile::encodeName(name) == bytes) {
    player_->setSource(QUrl::fromLocalFile(name));
  } else {
    // Qt Multimedia opens a file by a name in Qt's encoding, which has no way to hold a name
    // that is not UTF-8; such a file is opened here by its bytes and read as a device.
    sourceFile_ = new QFile(this);
    const int descriptor = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0 &&
        sourceFile_->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      player_->setSourceDevice(sourceFile_, QUrl::fromLocalFile(name));
    } else {
      if (descriptor >= 0)
        ::close(descriptor);
      player_->setSource(QUrl());
    }
  }
  // Only now does the player no longer read the device it had.
  delete previous;
}

bool MoviePlayer::isPlaying() const {
  return player_->playbackState() == QMediaPlayer::PlayingState;
}

void MoviePlayer::play() {
  if (!hasMovie_ || isPlaying())
    return;
  // From the last frame, playing starts again at the first.
  if (frameStartMs(frameIndexAt(positionMs_) + 1) >= durationMs_)
    seekTo(0);
  // Qt Multimedia goes to the first frame that starts at or after the time it is given, and
  // plays on from the one after it: from the start of the frame on the screen, the next frame
  // comes next.
  qint64 from = positionMs_;
  if (std::isfinite(shownStart_))
    from = std::clamp<qint64>(static_cast<qint64>(std::floor(shownStart_ * 1000 + 1e-6)), 0,
                              positionMs_);
  player_->setPosition(from);
  player_->play();
}

void MoviePlayer::pause() {
  if (!isPlaying())
    return;
  // The frame on the screen stays, and the position already names it (followPlayer).
  player_->pause();
}

void MoviePlayer::togglePlay() {
  if (isPlaying())
    pause();
  else
    play();
}

void MoviePlayer::setPosition(double seconds) {
  if (!hasMovie_ || !std::isfinite(seconds))
    return;
  seekTo(static_cast<qint64>(std::llround(std::clamp(seconds, 0.0, durationMs_ / 1000.0) * 1000)));
}

qint64 MoviePlayer::frameStartMs(qint64 frame) const {
  // The first whole millisecond inside the frame; the small allowance absorbs the error of a
  // product that lands exactly on a millisecond.
  return static_cast<qint64>(std::ceil(frame * frameDuration_ * 1000 - 1e-6));
}

qint64 MoviePlayer::frameIndexAt(qint64 milliseconds) const {
  return static_cast<qint64>(std::floor(milliseconds / 1000.0 / frameDuration_ + 1e-6));
}

void MoviePlayer::stepForward() {
  if (!hasMovie_)
    return;
  pause();
  const qint64 next = frameStartMs(frameIndexAt(positionMs_) + 1);
  if (next < durationMs_)
    seekTo(next);
}

void MoviePlayer::stepBackward() {
  if (!hasMovie_)
    return;
  pause();
  const qint64 frame = frameIndexAt(positionMs_);
  seekTo(frame > 0 ? frameStartMs(frame - 1) : 0);
}

void MoviePlayer::seekTo(qint64 milliseconds) {
  positionMs_ = milliseconds;
  showFrameAt(milliseconds);
  showPosition();
}

void MoviePlayer::showFrameAt(qint64 milliseconds) {
  if (!pictures_)
    return;
  double start = 0;
  const QImage picture = pictures_->frameAt(milliseconds / 1000.0, start);
  // A frame that cannot be decoded leaves the last one on the screen.
  if (picture.isNull())
    return;
  shownStart_ = start;
  display(picture);
}

void MoviePlayer::followPlayer(const QVideoFrame &frame) {
  if (!pictures_ || !isPlaying() || frame.startTime() < 0 || frame.startTime() != playedUs_)
    return;
  // The frame's start to the microsecond, rounded either way: one more lies inside the frame.
  double start = 0;
  const QImage picture = pictures_->frameAt((frame.startTime() + 1) / 1.0e6, start);
  if (picture.isNull())
    return;
  shownStart_ = start;
  display(picture);
  // The first whole millisecond of the frame shown, as a step gives (frameStartMs).
  const double first = std::isfinite(start) ? start : frame.startTime() / 1.0e6;
  positionMs_ = std::clamp<qint64>(static_cast<qint64>(std::ceil(first * 1000 - 1e-6)), 0,
                                   std::max<qint64>(durationMs_, 0));
  showPosition();
}

void MoviePlayer::display(const QImage &picture) {
  QVideoSink *screen = video_->videoSink();
  if (picture.isNull()) {
    screen->setVideoFrame(QVideoFrame());
    return;
  }
  const QImage rows = picture.convertToFormat(QImage::Format_RGB32);
  QVideoFrame frame(QVideoFrameFormat(
      rows.size(), QVideoFrameFormat::pixelFormatFromImageFormat(QImage::Format_RGB32)));
  if (!frame.map(QVideoFrame::WriteOnly))
    return;
  const size_t rowBytes = static_cast<size_t>(rows.width()) * 4;
  for (int y = 0; y < rows.height(); ++y)
    std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), rows.constScanLine(y),
                rowBytes);
  frame.unmap();
  screen->setVideoFrame(frame);
}

void MoviePlayer::showPosition() {
  const QSignalBlocker quiet(scrubBar_);
  scrubBar_->setValue(static_cast<int>(std::min<qint64>(positionMs_, INT_MAX)));
  Q_EMIT positionChanged(position());
}

} // namespace platform
