// The anchor of the start-up benchmark: a bare Qt Widgets program that shows two empty main
// windows and waits in its event loop, the least any Qt 6 program with two windows pays to start.
// Its windows have the sizes of the application's two.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QMainWindow first;
  first.setWindowTitle(QStringLiteral("first"));
  first.resize(345, 587);
  first.show();
  QMainWindow second;
  second.setWindowTitle(QStringLiteral("second"));
  second.resize(494, 374);
  second.show();
  return application.exec();
}
