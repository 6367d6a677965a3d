// The anchors of the start-up benchmark: a bare Qt Widgets program that shows two empty main
// windows and waits in its event loop, the least any Qt 6 program with two windows pays to start.
// Its windows have the sizes of the application's two. With --text, each window also has a menu
// bar and a column of labels: what drawing any text at all adds (the font database, the fonts'
// files, shaping).

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

void addText(QMainWindow &window, int labels) {
  for (const char *title : {"File", "Edit", "Window", "Help"})
    window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
  auto *column = new QWidget;
  auto *layout = new QVBoxLayout(column);
  for (int i = 0; i < labels; ++i)
    layout->addWidget(new QLabel(QStringLiteral("Label number %1").arg(i + 1)));
  window.setCentralWidget(column);
}

} // namespace

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  const bool text = application.arguments().contains(QStringLiteral("--text"));
  QMainWindow first;
  first.setWindowTitle(QStringLiteral("first"));
  if (text)
    addText(first, 20);
  first.resize(345, 587);
  first.show();
  QMainWindow second;
  second.setWindowTitle(QStringLiteral("second"));
  if (text)
    addText(second, 1);
  second.resize(494, 374);
  second.show();
  return application.exec();
}
