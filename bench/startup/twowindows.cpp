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

void show(QMainWindow &window, const QString &title, QSize size, bool text, int labels) {
  window.setWindowTitle(title);
  if (text)
    addText(window, labels);
  window.resize(size);
  window.show();
}

} // namespace

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  const bool text = application.arguments().contains(QStringLiteral("--text"));
  QMainWindow first;
  show(first, QStringLiteral("first"), {345, 587}, text, 20);
  QMainWindow second;
  show(second, QStringLiteral("second"), {494, 374}, text, 1);
  return application.exec();
}
