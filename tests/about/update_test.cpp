/*
 * Drives Help > Check for updates against a FeedServer that the tests set as the maker's host, and
 * checks what the user sees. The check fetches the feed and compares its CurrentVersion with the
 * application's 1.2.3. If they match, it shows a message. If they differ, it offers an upgrade
 * dialog. Failed answers and failed redirects are reported with a numeric communication error
 * code. In every case the window closes itself. ScriptedDialogs records the messages, dialogs and
 * opened addresses and answers with the scripted buttons. The static helpers for version
 * comparison, element extraction and socket error mapping are also tested directly.
 */
#include "about/feedserver.h"

#include "about/makerhost.h"
#include "about/updatewindow.h"
#include "shell/app.h"
#include "support/testsupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

// Readable failures: the messages shown, not their bytes.
void PrintTo(const QStringList &list, std::ostream *out) {
  *out << '{' << list.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace {

using platform::DialogButton;

const QString kCurrentMessage =
    QStringLiteral("You are using the current version. No update is available.");

// Builds a complete feed; the defaults make a free upgrade with an http download address. The
// description keeps its newline so the dialog's text can be compared verbatim.
QByteArray feed(const QByteArray &version, const QByteArray &free = "Yes",
                const QByteArray &url = "http://downloads.example.org/kelvory-1.3.dmg") {
  return "<?xml version=\"1.0\"?>\n<Kelvory>\n  <CurrentVersion>" + version +
         "</CurrentVersion>\n  <Description>Faster export.\nNew templates.</Description>\n  "
         "<Free>" +
         free + "</Free>\n  <DownloadURLOSX>" + url + "</DownloadURLOSX>\n</Kelvory>\n";
}

// The application with the dialogs answering as the test says and the maker's server
// replaced by the test's own.
class UpdateCheck : public ::testing::Test {
protected:
  // The host must be set before any check runs. The cleared message comes from the application's
  // first start.
  void SetUp() override {
    setMakerHost(server.host());
    dialogs.messages.clear(); // the first start's "Preferences updated"
  }
  void TearDown() override { setMakerHost(QString()); }

  // Help > Check for updates, then waits until the window has closed itself.
  void checkAndWaitForClose() {
    // The QPointer turns null once the window is destroyed, which is how the wait knows that the
    // window closed itself.
    app()._updates_Action();
    QPointer<UpdateWindow> window = &updateWindow();
    ASSERT_TRUE(waitFor([&] { return window.isNull(); })) << "the update window stayed open";
  }

  // Members are built in the order declared, so the scripted dialogs are already in place when the
  // application starts and records its first-start message into them.
  ScriptedDialogs dialogs;
  RunningApp running;
  FeedServer server;
};

class CurrentVersion : public UpdateCheck, public ::testing::WithParamInterface<const char *> {};

// The callback runs while the message box is up, so it captures the window's label and bar as they
// look behind the box, not after the window has gone.
TEST_P(CurrentVersion, ConfirmsTheVersionWithTheLabelBehindTheBoxThenCloses) {
  server.setPage(feed(GetParam()));
  QString labelWhileBoxUp;
  bool barVisibleWhileBoxUp = true;
  dialogs.onMessageBox = [&](const QString &) {
    labelWhileBoxUp = updateWindow().StaticText1->text();
    barVisibleWhileBoxUp = updateWindow().ProgressBar1->isVisible();
  };

  checkAndWaitForClose();

  EXPECT_EQ(dialogs.messages, QStringList{kCurrentMessage});
  EXPECT_EQ(labelWhileBoxUp, QStringLiteral("This version is current."));
  EXPECT_FALSE(barVisibleWhileBoxUp);
  EXPECT_TRUE(dialogs.dialogsShown.empty());
  // Exactly one request is sent, to the feed's fixed path.
  EXPECT_EQ(server.requests, QStringList{QStringLiteral("GET /kelvory/kelvory.xml HTTP/1.1")});
}

// Every feed here names the application's own 1.2.3: a fourth field is ignored, a leading
// blank is no part of the number.
INSTANTIATE_TEST_SUITE_P(Feeds, CurrentVersion,
                         ::testing::Values("1.2.3", "1.2.3.7", "1.2.3.0", " 1.2.3"));

// The comparison is an equality test, not an ordering: "1.2.4" is as much "not current" as
// "1.2.2". Each field takes its leading number ("1.2b.3x" gives 1, 2, 3), a field with none counts
// as 0 ("1.beta.0" gives 1, 0, 0, and "1..3" gives 1, 0, 3), and a sign is accepted ("1.2.-3"
// matches -3).
TEST(VersionComparison, GoesFieldByFieldOverTheFirstThree) {
  struct Case {
    const char *feed;
    int major, minor, bug;
    bool current;
  };
  const Case cases[] = {
      {"1.2.3", 1, 2, 3, true},    {"1.2", 1, 2, 0, true},      {"1.2.3.7", 1, 2, 3, true},
      {"1.2.2", 1, 2, 3, false},   {"1.2.4", 1, 2, 3, false},   {"0.9.9", 1, 2, 3, false},
      {"2", 2, 0, 0, true},        {"", 0, 0, 0, true},         {"", 1, 2, 3, false},
      {"1.2b.3x", 1, 2, 3, true},  {"1.beta.0", 1, 0, 0, true}, {"1..3", 1, 0, 3, true},
      {"01.02.03", 1, 2, 3, true}, {"1.2.-3", 1, 2, -3, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(UpdateWindow::isCurrentVersion(QString::fromLatin1(c.feed), c.major, c.minor, c.bug),
              c.current)
        << '"' << c.feed << "\" against " << c.major << '.' << c.minor << '.' << c.bug;
}

// returnValue finds the first exact opening tag and the next closing tag after it. It returns ""
// if either is missing, or if the tag carries attributes. The content comes back raw, with its
// whitespace and entities untouched.
TEST(ElementExtraction, IsAPlainTextSearch) {
  struct Case {
    const char *content;
    const char *value;
  };
  const Case cases[] = {
      {"<CurrentVersion>1.3</CurrentVersion>", "1.3"},
      {"<CurrentVersion>1.3</CurrentVersion><CurrentVersion>9.9</CurrentVersion>", "1.3"},
      {"<CurrentVersion>1.3", ""},
      {"</CurrentVersion><CurrentVersion>1.3", ""},
      {"<CurrentVersion id=\"x\">1.3</CurrentVersion>", ""},
      {"<CurrentVersion>\n 1.3 &amp; \n</CurrentVersion>", "\n 1.3 &amp; \n"},
      {"<CurrentVersion></CurrentVersion>", ""},
      {"no feed at all", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(
        UpdateWindow::returnValue(QString::fromLatin1(c.content), QStringLiteral("CurrentVersion")),
        QString::fromLatin1(c.value))
        << c.content;
}

// The offer appears even for the lower 1.2.2, because any difference counts. The on-screen test
// below shows that icon 3 appears as the question mark.
TEST_F(UpdateCheck, ALowerVersionOffersTheFreeUpgradeWordForWord) {
  server.setPage(feed("1.2.2", "Yes"));
  dialogs.answerDialog(DialogButton::Cancel);
  checkAndWaitForClose();

  ASSERT_EQ(dialogs.dialogsShown.size(), 1u);
  const platform::MessageDialog &d = dialogs.dialogsShown.front();
  EXPECT_EQ(d.title, QStringLiteral("New version available!"));
  EXPECT_EQ(d.message,
            QStringLiteral("Version 1.2.2 is now available. (You are using version 1.2.3.) "
                           "This is a free upgrade. Would you like to automatically download "
                           "this update (using your web browser)?"));
  EXPECT_EQ(d.explanation, QStringLiteral("Faster export.\nNew templates."));
  EXPECT_TRUE(d.actionButton.visible);
  EXPECT_TRUE(d.cancelButton.visible);
  EXPECT_TRUE(d.alternateActionButton.visible);
  EXPECT_EQ(d.alternateActionButton.caption, QStringLiteral("Go to Website"));
  EXPECT_EQ(d.icon, 3);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

class PaidWording : public UpdateCheck, public ::testing::WithParamInterface<const char *> {};

// A null parameter builds a page with no Free element at all. Only the exact text "Yes" is free,
// so "yes" and " Yes" count as paid.
TEST_P(PaidWording, AnythingButYesIsAPaidUpgrade) {
  const QByteArray page =
      GetParam() ? feed("1.3.0", GetParam())
                 : QByteArray("<CurrentVersion>1.3.0</CurrentVersion>"); // no Free at all
  server.setPage(page);
  checkAndWaitForClose();

  ASSERT_EQ(dialogs.dialogsShown.size(), 1u);
  EXPECT_EQ(dialogs.dialogsShown.front().message,
            QStringLiteral("Version 1.3.0 is now available. (You are using version 1.2.3.) "
                           "This is a paid upgrade. Would you like to automatically download "
                           "the trial version (using your web browser)?"));
}

INSTANTIATE_TEST_SUITE_P(FreeTexts, PaidWording,
                         ::testing::Values("No", "", "yes", " Yes",
                                           static_cast<const char *>(nullptr)));

// "1.2" parses as 1, 2, 0, which differs from 1.2.3, so the upgrade is offered.
TEST_F(UpdateCheck, AMissingFieldCountsAsZeroSoTwoFieldsOfferTheUpgradeTo123) {
  server.setPage(feed("1.2"));
  checkAndWaitForClose();
  ASSERT_EQ(dialogs.dialogsShown.size(), 1u);
  EXPECT_TRUE(dialogs.dialogsShown.front().message.startsWith(
      QStringLiteral("Version 1.2 is now available. ")));
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

struct ButtonCase {
  const char *label;
  DialogButton button;
  QString downloadAddress;
  // The expected addresses opened; the test fills in {product} from the server's host.
  QStringList opened; // "{product}" stands for the product page
  QStringList messages;
};

void PrintTo(const ButtonCase &c, std::ostream *os) { *os << c.label; }

class UpgradeButtons : public UpdateCheck, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(UpgradeButtons, EachButtonOpensItsAddressAndClosesTheWindow) {
  const ButtonCase &c = GetParam();
  server.setPage(feed("1.3", "Yes", c.downloadAddress.toUtf8()));
  dialogs.answerDialog(c.button);
  checkAndWaitForClose();

  QStringList expected = c.opened;
  expected.replaceInStrings(QStringLiteral("{product}"),
                            QStringLiteral("http://") + server.host() + QStringLiteral("/kelvory"));
  EXPECT_EQ(dialogs.openedUrls, expected);
  EXPECT_EQ(dialogs.messages, c.messages);
}

const QString kNotAWebAddress =
    QStringLiteral("The download address given by the website is not a web address (http or "
                   "https), so it was not opened.");

// Only an http or https address with a host is opened, its scheme matched in any case and the
// address passed on unchanged, query included. Cancel opens nothing and says nothing.
INSTANTIATE_TEST_SUITE_P(
    Buttons, UpgradeButtons,
    ::testing::Values(
        // The download address, exactly as the feed gives it.
        ButtonCase{"DownloadHttp",
                   DialogButton::Action,
                   "http://downloads.example.org/k.dmg?a=1&b=2",
                   {"http://downloads.example.org/k.dmg?a=1&b=2"},
                   {}},
        ButtonCase{"DownloadHttpsInCapitals",
                   DialogButton::Action,
                   "HTTPS://downloads.example.org/k.dmg",
                   {"HTTPS://downloads.example.org/k.dmg"},
                   {}},
        // "Go to Website" opens the product page, never the download address.
        ButtonCase{"GoToWebsite",
                   DialogButton::Alternate,
                   "http://downloads.example.org/k.dmg",
                   {"{product}"},
                   {}},
        ButtonCase{"Cancel", DialogButton::Cancel, "http://downloads.example.org/k.dmg", {}, {}},
        // Anything but a web address stays unopened, and the user hears why.
        ButtonCase{"FileAddressRefused",
                   DialogButton::Action,
                   "file:///etc/passwd",
                   {},
                   {kNotAWebAddress}},
        ButtonCase{"ScriptAddressRefused",
                   DialogButton::Action,
                   "javascript:alert(1)",
                   {},
                   {kNotAWebAddress}},
        ButtonCase{"PathRefused", DialogButton::Action, "/usr/bin/xterm", {}, {kNotAWebAddress}},
        ButtonCase{"EmptyAddressRefused", DialogButton::Action, "", {}, {kNotAWebAddress}},
        ButtonCase{
            "HttpWithoutHostRefused", DialogButton::Action, "http://", {}, {kNotAWebAddress}}),
    [](const auto &info) { return std::string(info.param.label); });

// An empty body closes the window without a word. A feed whose version is empty instead reports
// -399, as in the table below.
TEST_F(UpdateCheck, AnEmptyReplyClosesTheWindowSilently) {
  server.setPage(QByteArray());
  checkAndWaitForClose();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(dialogs.dialogsShown.empty());
  EXPECT_EQ(server.requests.size(), 1);
}

QString communicationError(int code) {
  return QStringLiteral("There was a communication error with the website. Please try again "
                        "later. (Code: %1)")
      .arg(code);
}

// sizeof minus one drops the literal's terminating zero; fromRawData with that length keeps every
// byte before it, the embedded zero included.
const char kGarbage[] = "\x01\xff garbage \x00 bytes";

// The status the server answers with and the code expected in the message: the HTTP status itself
// for an error status, or -399 for a 200 that is not a usable feed.
struct FailedAnswerCase {
  const char *name;
  int status;
  QByteArray body;
  int code;
};

void PrintTo(const FailedAnswerCase &c, std::ostream *out) { *out << c.name; }

class FailedAnswers : public UpdateCheck, public ::testing::WithParamInterface<FailedAnswerCase> {};

// Only a successful answer that holds a version can be the feed: an error page reports its
// status whatever it carries, and anything else is not the feed (Qt's protocol failure, 399).
TEST_P(FailedAnswers, AreReportedAsCommunicationErrorsWithTheirCode) {
  const FailedAnswerCase &c = GetParam();
  server.setPage(c.body, c.status);
  checkAndWaitForClose();
  EXPECT_EQ(dialogs.messages, QStringList{communicationError(c.code)});
  EXPECT_TRUE(dialogs.dialogsShown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedAnswers,
    ::testing::Values(
        FailedAnswerCase{"ServerErrorPage", 500, "<html><body>Internal error</body></html>", 500},
        FailedAnswerCase{"ServerErrorWithoutText", 500, "", 500},
        FailedAnswerCase{"NotFoundThoughItCarriesTheFeed", 404, feed("1.2.3"), 404},
        FailedAnswerCase{"ServiceUnavailableCarryingANewerFeed", 503, feed("1.3"), 503},
        FailedAnswerCase{"Garbage", 200, QByteArray::fromRawData(kGarbage, sizeof kGarbage - 1),
                         -399},
        FailedAnswerCase{"AWebPage", 200, "<html><body>Welcome!</body></html>", -399},
        FailedAnswerCase{"AnEmptyVersion", 200, feed(""), -399},
        FailedAnswerCase{"AVersionWithoutANumber", 200, feed("latest"), -399},
        FailedAnswerCase{"AnUnclosedVersion", 200, "<CurrentVersion>1.3", -399}),
    [](const ::testing::TestParamInfo<FailedAnswerCase> &info) {
      return std::string(info.param.name);
    });

// The whole feed arrived, but not the whole answer the server announced.
TEST_F(UpdateCheck, AnAnswerCutShortIsALostConnection) {
  // The server announces more than it sends, so even a complete feed gives 102.
  server.setPage(feed("1.2.3"));
  server.cutShort();
  checkAndWaitForClose();
  EXPECT_EQ(dialogs.messages, QStringList{communicationError(102)});
}

// Both addresses appear in the requests, in order, and the moved feed is then judged as usual.
TEST_F(UpdateCheck, ARedirectToTheFeedIsFollowed) {
  server.setPage(feed("1.2.3"));
  server.redirect("/kelvory/kelvory.xml", "/moved/kelvory.xml");
  checkAndWaitForClose();
  EXPECT_EQ(dialogs.messages, QStringList{kCurrentMessage});
  EXPECT_EQ(server.requests, (QStringList{QStringLiteral("GET /kelvory/kelvory.xml HTTP/1.1"),
                                          QStringLiteral("GET /moved/kelvory.xml HTTP/1.1")}));
}

struct RedirectCase {
  const char *name;
  const char *location; // "{self}" stands for the feed's own address
  int code;
};

void PrintTo(const RedirectCase &c, std::ostream *out) { *out << c.name; }

class FailedRedirects : public UpdateCheck, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(FailedRedirects, AreReportedAsCommunicationErrorsWithTheirCode) {
  const RedirectCase &c = GetParam();
  server.setPage(feed("1.2.3"));
  QByteArray location(c.location);
  // {self} makes the feed redirect to itself, a loop that gives -10; a redirect to a local file
  // gives -301.
  location.replace("{self}", "http://" + server.host().toLatin1() + "/kelvory/kelvory.xml");
  server.redirect("/kelvory/kelvory.xml", location);
  checkAndWaitForClose();
  EXPECT_EQ(dialogs.messages, QStringList{communicationError(c.code)});
  EXPECT_TRUE(dialogs.dialogsShown.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, FailedRedirects,
                         ::testing::Values(RedirectCase{"ALoop", "{self}", -10},
                                           RedirectCase{"ToALocalFile", "file:///etc/passwd",
                                                        -301}),
                         [](const ::testing::TestParamInfo<RedirectCase> &info) {
                           return std::string(info.param.name);
                         });

enum class Slowness { Stalled, Dripping };

struct SlowCase {
  const char *name;
  Slowness slowness;
};

void PrintTo(const SlowCase &c, std::ostream *out) { *out << c.name; }

// The check's deadline shortened to half a second, so that the test need not wait 30 s.
class SlowServers : public UpdateCheck, public ::testing::WithParamInterface<SlowCase> {
protected:
  // The base SetUp runs first so the host is already set; TearDown undoes the two steps in reverse
  // order.
  void SetUp() override {
    UpdateCheck::SetUp();
    setUpdateCheckDeadline(std::chrono::milliseconds(500));
  }
  void TearDown() override {
    setUpdateCheckDeadline(std::chrono::milliseconds::zero());
    UpdateCheck::TearDown();
  }
};

// A server that never answers, or drips its feed a byte at a time (each byte well within the
// deadline, the whole far beyond it), gives up at the deadline with a time-out (-4).
TEST_P(SlowServers, TimeOutAtTheDeadline) {
  // Dripping one byte every 100 ms stays under the 500 ms deadline for each byte but not for the
  // whole feed. So the deadline covers the whole answer, not the gap between bytes.
  server.setPage(feed("1.2.3"));
  if (GetParam().slowness == Slowness::Stalled)
    server.holdAnswers();
  else
    server.dripEvery(100);
  checkAndWaitForClose();
  EXPECT_EQ(dialogs.messages, QStringList{communicationError(-4)});
  EXPECT_TRUE(dialogs.dialogsShown.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, SlowServers,
                         ::testing::Values(SlowCase{"Stalled", Slowness::Stalled},
                                           SlowCase{"Dripping", Slowness::Dripping}),
                         [](const ::testing::TestParamInfo<SlowCase> &info) {
                           return std::string(info.param.name);
                         });

TEST_F(UpdateCheck, ARefusedConnectionReportsItsCode) {
  // Nothing listens on closedPort(), so the connection is refused, which maps to 102.
  setMakerHost(QStringLiteral("127.0.0.1:%1").arg(closedPort()));
  checkAndWaitForClose();
  EXPECT_EQ(dialogs.messages,
            QStringList{QStringLiteral("There was a communication error with the website. Please "
                                       "try again later. (Code: 102)")});
  EXPECT_TRUE(dialogs.dialogsShown.empty());
}

TEST_F(UpdateCheck, AConnectionDroppedWithoutAnswerReportsItsCode) {
  server.dropInsteadOfAnswering();
  checkAndWaitForClose();
  EXPECT_EQ(dialogs.messages,
            QStringList{QStringLiteral("There was a communication error with the website. Please "
                                       "try again later. (Code: 102)")});
}

TEST_F(UpdateCheck, AnAnswerLargerThanAnyFeedIsCutOffAndReported) {
  // 3 << 20 is 3,145,728 bytes of 'x'; the check stops reading and reports -5.
  server.setPage(QByteArray(3 << 20, 'x'));
  checkAndWaitForClose();
  EXPECT_EQ(
      dialogs.messages,
      QStringList{QStringLiteral(
          "There was a communication error with the website. Please try again later. (Code: -5)")});
  EXPECT_TRUE(dialogs.dialogsShown.empty());
}

// While the answer is held, the window stays up with its busy title, busy label and a bar whose
// maximum of 0 makes it an indefinite busy bar. A second command reuses that window and sends no
// second request.
TEST_F(UpdateCheck, WhileWaitingTheWindowIsBusyAndTheCommandSendsNoSecondRequest) {
  server.holdAnswers();
  app()._updates_Action();
  UpdateWindow *first = &updateWindow();
  ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Check for updates ..."));
  EXPECT_EQ(first->StaticText1->text(), QStringLiteral("Checking for updates ..."));
  EXPECT_EQ(first->ProgressBar1->maximum(), 0);

  app()._updates_Action();
  settle(200);
  EXPECT_EQ(&updateWindow(), first);
  EXPECT_EQ(server.requests.size(), 1);
  // Closed by hand because the held answer would otherwise never let it close.
  first->close();
}

// After Cancel destroys the window, the reply released later must produce no message, dialog or
// opened address. The next check builds a new window, so the server sees a second request.
TEST_F(UpdateCheck, CancelClosesTheWindowAndTheLateReplyChangesNothing) {
  server.setPage(feed("1.3"));
  server.holdAnswers();
  app()._updates_Action();
  QPointer<UpdateWindow> window = &updateWindow();
  ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));

  QTest::mouseClick(window->PushButton1, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return window.isNull(); }));

  server.releaseAnswers();
  settle(300);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(dialogs.dialogsShown.empty());
  EXPECT_TRUE(dialogs.openedUrls.isEmpty());

  // The next command is a new window with a request of its own.
  server.setPage(feed("1.2.3"));
  checkAndWaitForClose();
  EXPECT_EQ(dialogs.messages, QStringList{kCurrentMessage});
  EXPECT_EQ(server.requests.size(), 2);
}

// The held connection is dropped only after the close box; that late failure must not bring up a
// message.
TEST_F(UpdateCheck, ALateFailureAfterTheCloseBoxChangesNothing) {
  server.holdAnswers();
  server.dropInsteadOfAnswering();
  app()._updates_Action();
  QPointer<UpdateWindow> window = &updateWindow();
  ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));

  window->close();
  server.releaseAnswers();
  settle(300);
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The real dialog, as the user sees it: the feed's description shows as written, even when it
// looks like markup, and the icon is the question mark.
TEST(UpgradeDialogOnScreen, ShowsTheFeedsTextsAsWrittenAndAnswersWithThePressedButton) {
  // The singleShot fires once showModal's event loop is running, reads the box while it is modal,
  // then clicks Go to Website to end it.
  platform::MessageDialog d;
  d.title = QStringLiteral("New version available!");
  d.message = QStringLiteral("Version <1.3> is now available.");
  d.explanation = QStringLiteral("<b>Bold?</b> <img src=\"file:///etc/hosts\"> & more");
  d.cancelButton = {QStringLiteral("Cancel"), true};
  d.alternateActionButton = {QStringLiteral("Go to Website"), true};
  d.icon = 3;

  QString shownMessage, shownExplanation;
  QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
  QTimer::singleShot(0, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shownIcon = box->icon();
    for (QLabel *label : box->findChildren<QLabel *>()) {
      QTextDocument rendered;
      // Each label is rendered the way QLabel would treat it, so the comparison sees what the user
      // reads. Markup in the feed must come through as literal characters.
      if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
        rendered.setPlainText(label->text());
      else
        rendered.setHtml(label->text());
      if (label->objectName() == QLatin1String("qt_msgbox_label"))
        shownMessage = rendered.toPlainText();
      else if (label->objectName() == QLatin1String("qt_msgbox_informativelabel"))
        shownExplanation = rendered.toPlainText();
    }
    for (QAbstractButton *button : box->buttons()) {
      if (button->text() == QLatin1String("Go to Website"))
        button->click();
    }
  });
  // Go to Website answers as the alternate button.
  EXPECT_EQ(platform::dialogs().showModal(d), platform::DialogButton::Alternate);
  EXPECT_EQ(shownMessage, d.message);
  EXPECT_EQ(shownExplanation, d.explanation);
  EXPECT_EQ(shownIcon, QMessageBox::Question);
}

// Refused, closed and temporary failures all give 102, the code the refused and dropped connection
// tests expect. A missing host gives 103, a time-out -4 as in the slow-server tests, and a failed
// SSL handshake -6.
TEST(HTTPSocketErrors, MapToTheClassicSocketNumbersWhereOneFits) {
  EXPECT_EQ(HTTPSocket::classicErrorCode(QNetworkReply::ConnectionRefusedError), 102);
  EXPECT_EQ(HTTPSocket::classicErrorCode(QNetworkReply::RemoteHostClosedError), 102);
  EXPECT_EQ(HTTPSocket::classicErrorCode(QNetworkReply::TemporaryNetworkFailureError), 102);
  EXPECT_EQ(HTTPSocket::classicErrorCode(QNetworkReply::HostNotFoundError), 103);
  EXPECT_EQ(HTTPSocket::classicErrorCode(QNetworkReply::TimeoutError), -4);
  EXPECT_EQ(HTTPSocket::classicErrorCode(QNetworkReply::SslHandshakeFailedError), -6);
}

} // namespace
