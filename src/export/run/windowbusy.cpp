#include "export/run/windowbusy.h"

#include "platform/textstyle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

WindowBusy::WindowBusy() {
  Layout();
  CreateControls();
  AddMenuHandlers();
}

void WindowBusy::Layout() {
  setWindowTitle(QStringLiteral("Untitled"));
  // A small dialog-like window of its own; it stays above the composer and the inspector while
  // the export holds them up.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinMaxButtonsHint);
  setContentSize(388, 82);
  setContentMinimumSize(64, 64);
  setContentMaximumSize(32000, 32000);
  setWindowModality(Qt::ApplicationModal);
}

void WindowBusy::endRun() {
  running_ = false;
  close();
}

void WindowBusy::closeEvent(QCloseEvent *event) {
  if (running_) {
    event->ignore();
    return;
  }
  platform::Window::closeEvent(event);
}

void WindowBusy::CreateControls() { _CreateControls0(); }

void WindowBusy::_CreateControls0() {
  ProgressBar1 = new QProgressBar(content());
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(39, 50, 308, 12);
  // Maximum 0: a bar without a value, which only shows that work goes on.
  ProgressBar1->setRange(0, 0);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  StaticText1 = new QLabel(QStringLiteral("Kelvory : Work in progress"), content());
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  StaticText1->setGeometry(44, 14, 308, 20);
  StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  StaticText1->setFont(platform::systemFont(12));
  platform::setTextColor(StaticText1, Qt::black);
}

WindowBusy &windowBusy() { return platform::windowInstance<WindowBusy>(); }
