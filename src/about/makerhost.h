#pragma once

#include <QString>

// The maker's web server, home of the update feed and the product page. The host is a build
// setting (KELVORY_MAKER_HOST); it may carry a port ("127.0.0.1:8080").
QString makerHost();
// Points the application at another server for the rest of the run (tests run their own);
// an empty host returns to the build setting.
void setMakerHost(const QString &host);

// "http://" + host + path: the feed, the product page and the about box's link.
QString makerAddress(const QString &path);
