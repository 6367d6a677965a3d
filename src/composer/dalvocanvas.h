#pragma once

#include "platform/base/folderitem.h"
#include "platform/canvas.h"
#include "platform/picture.h"

// The composer's background canvas: it holds the composed background picture, accepts
// dropped images and movies, and scrolls.
//
// Where it is defined:
//   composer/dalvocanvas.cpp    construction, Event_Open, AcceptFileDrop and the drag and drop
//                               events that take the files in
//   composer/dropimport.cpp     Event_DropObject (a dropped image or movie), ReturnExtension
//   composer/placement.cpp      Scrollmeto, Event_Paint
class DalvoCanvas : public platform::Canvas {
public:
  explicit DalvoCanvas(QWidget *parent = nullptr);

  // The composed background, always a 32-bit picture once the canvas has opened.
  platform::Picture pic;

  void Event_DropObject(const platform::FolderItem &obj);
  void Event_Open();
  void Event_Paint(platform::Graphics &g);
  void Scrollmeto(int x, int y);
  // A file name's last four bytes (the whole name when shorter) when it holds a "." anywhere,
  // else empty: ".mov" for "clip.mov", "jpeg" for "photo.jpeg", "" for "README".
  static QString ReturnExtension(const QString &name);

  // Accepts dropped files of the named types (";"-joined registered names).
  void AcceptFileDrop(const QString &types);

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  QString acceptedTypes_;
};
