#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QUrl>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <thread>

#include "aktesting.h"
#include "appkit.h"

using namespace appkit;
using namespace appkit::testing;

TEST(OpenDocument, OnlyPlainFilesAndWebAddresses) {
  ScriptedUi ui;
  QTemporaryDir dir;
  QString file = dir.filePath("guide.pdf");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_TRUE(OpenDocument(file.toStdString()));
  EXPECT_TRUE(OpenDocument("https://example.org/page?a=1"));
  EXPECT_TRUE(OpenDocument("HTTP://example.org/"));
  for (const char* bad : {"ftp://example.org/x", "file:///etc/passwd", "javascript:alert(1)",
                          "/nonexistent/file.pdf", "", "http://"}) {
    EXPECT_FALSE(OpenDocument(bad)) << bad;
  }
  EXPECT_FALSE(OpenDocument(dir.path().toStdString()));  // a folder
  ASSERT_EQ(ui.urls.size(), 3u);
  EXPECT_EQ(ui.urls[0], QUrl::fromLocalFile(file).toString().toStdString());
}

TEST(Help, ContextPageOrItsAbsenceSaid) {
  ScriptedUi ui;
  EXPECT_FALSE(ShowHelp(1105));  // no help set
  EXPECT_FALSE(ShowHelpContents());
  QTemporaryDir dir;
  for (const char* name : {"30157.html", "index.html"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  SetHelpFolder(dir.path().toStdString());
  EXPECT_TRUE(ShowHelp(30157));
  ASSERT_NE(HelpWindow::current(), nullptr);
  EXPECT_EQ(HelpWindow::current()->page(), QUrl::fromLocalFile(dir.filePath("30157.html")));
  EXPECT_TRUE(ShowHelpContents());
  EXPECT_EQ(HelpWindow::current()->page(), QUrl::fromLocalFile(dir.filePath("index.html")));
  EXPECT_FALSE(ShowHelp(1));  // missing page: said, nothing opened
  EXPECT_EQ(HelpWindow::current()->page(), QUrl::fromLocalFile(dir.filePath("index.html")));
  SetHelpFolder("");
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[0].text, "There is no help page for this window.\n\nNo help folder is set.");
  EXPECT_EQ(ui.messages[2].text, "There is no help page for this window.\n\n" +
                                     dir.filePath("1.html").toStdString() + " is missing.");
  EXPECT_TRUE(ui.urls.empty());  // never the desktop's viewer
}

TEST(RunAndWait, ExitCodesArgumentsTimeOutAndCancel) {
  EXPECT_EQ(RunAndWait("/bin/sh", {"-c", "exit 3"}, "", 10000), 3);
  // Arguments reach the program as they are: no shell in between.
  EXPECT_EQ(RunAndWait("/bin/sh", {"-c", "test \"$1\" = 'a;b $(x) *'", "sh", "a;b $(x) *"}, "", 10000), 0);
  QTemporaryDir dir;
  EXPECT_EQ(RunAndWait("/bin/sh", {"-c", "test \"$(pwd)\" = \"$1\"", "sh", dir.path().toStdString()},
                       dir.path().toStdString(), 10000),
            0);
  EXPECT_EQ(RunAndWait("/nonexistent/program", {}, "", 1000), -1);
  EXPECT_EQ(RunAndWait("/bin/sleep", {"10"}, "", 200), -1);
  int polls = 0;
  EXPECT_EQ(RunAndWait("/bin/sleep", {"10"}, "", 0, [&] { return ++polls > 2; }), -1);
}

TEST(FindOnPath, MatchesNamesWithoutRegardToCase) {
  QTemporaryDir dir;
  QFile f(dir.filePath("YieldTbl.Dbf"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QByteArray old = qgetenv("PATH");
  qputenv("PATH", "/nonexistent:" + dir.path().toUtf8());
  std::string found = FindOnPath("YIELDTBL.DBF");
  std::string none = FindOnPath("SpecTrt.Dbf");
  qputenv("PATH", old);
  EXPECT_EQ(found, dir.filePath("YieldTbl.Dbf").toStdString());
  EXPECT_EQ(none, "");
}

TEST(SingleInstance, ASecondCopyActivatesTheFirst) {
  const std::string key = "appkit-test-" + std::to_string(QCoreApplication::applicationPid());
  SingleInstance first(key);
  QWidget window;
  first.setWindow(&window);
  int activations = 0;
  QObject::connect(&first, &SingleInstance::activated, [&] { ++activations; });
  ASSERT_TRUE(first.listen());

  SingleInstance second(key);
  EXPECT_FALSE(second.listen());  // someone serves already

  std::atomic<int> answer{-1};
  std::thread other([&] { answer = SingleInstance::sendActivate(key, 3000) ? 1 : 0; });
  while (answer < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  other.join();
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(SingleInstance::sendActivate(key + "-none", 200));
}
